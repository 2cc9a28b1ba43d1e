// The install of this build into a staging directory, and the files made for
// it: desktop entry, AppStream metadata, icons and manual pages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli_run.h"
#include "install_paths.h"
#include "known_records.h"
#include "test_files.h"

namespace lmv::test {
namespace {

namespace fs = std::filesystem;

// These are paths as the install sees them, inside its prefix; staged() turns them into paths
// under the staging directory.
const std::string kPrefix = LMV_INSTALL_TEST_PREFIX;
const std::string kBinDir = kPrefix + "/" LMV_INSTALL_TEST_BINDIR;
const std::string kDataDir = kPrefix + "/" LMV_INSTALL_TEST_DATADIR;
const std::string kManDir = kPrefix + "/" LMV_INSTALL_TEST_MANDIR "/man1";
const std::string kFilesDir = kPrefix + "/" LMV_INSTALL_TEST_FILESDIR;
const std::string kAppId = LMV_APP_ID;
// The desktop entry and metainfo are compared against these generated build-tree copies, both here
// and after install.
const std::string kDesktopEntry = LMV_PACKAGING_BINARY_DIR "/" LMV_APP_ID ".desktop";
const std::string kMetainfo = LMV_PACKAGING_BINARY_DIR "/" LMV_APP_ID ".metainfo.xml";

std::vector<std::string> programs() {
  std::vector<std::string> names = {"lumetrevisor-cli", "lumetrevisor-sim"};
  // The desktop program is put first, and only when this tree builds it.
  if (kHaveDesktopProgram) names.insert(names.begin(), "lumetrevisor");
  return names;
}

const char kNoDesktopProgram[] =
    "the desktop program lumetrevisor is not built in this tree: its desktop entry, icons, metadata, manual "
    "page, Pictures and Manuals are not installed and not checked";

// One install of this build per test program, into a private staging tree.
class StagedInstall : public testing::Test {
 protected:
  // The install runs once per test program, with DESTDIR set so every file goes below the stage.
  // Its status is stored rather than asserted here, so that SetUp fails each test with the
  // install's output; installStatus_ starts at -1 in case this never set it.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const ShellRun run = runShell("DESTDIR=" + shellQuoted(stage()) + " " + shellQuoted(LMV_CMAKE_COMMAND) +
                                  " --install " + shellQuoted(LMV_BINARY_DIR));
    installStatus_ = run.exitCode;
    installOutput_ = run.out;
  }
  // Dropping the TempDir removes the stage together with everything installed into it.
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installOutput_; }

  static std::string stage() { return dir_->file("stage"); }
  // The path is appended as is, so it must begin with '/' to land inside the stage.
  static std::string staged(const std::string& path) { return stage() + path; }

  static void expectFile(const std::string& path) {
    EXPECT_TRUE(fs::is_regular_file(staged(path))) << path << " is not installed";
  }
  // The ASSERT here returns only from this helper, so the calling test goes on to its next check.
  // (st_mode & 0111) == 0111 requires the execute bit for owner, group and others alike.
  static void expectProgram(const std::string& path) {
    struct stat st {};
    ASSERT_EQ(::stat(staged(path).c_str(), &st), 0) << path << " is not installed";
    EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0111) << path << " is not an executable for all";
  }
  static void expectFolderWithFiles(const std::string& path) {
    ASSERT_TRUE(fs::is_directory(staged(path))) << path << " is not installed";
    size_t files = 0;
    // Each regular file adds 1 through the bool-to-size_t conversion, so subfolders count nothing
    // themselves.
    for (const auto& entry : fs::recursive_directory_iterator(staged(path))) files += entry.is_regular_file();
    EXPECT_GT(files, 0u) << path << " is empty";
  }

  static std::unique_ptr<TempDir> dir_;
  static int installStatus_;
  static std::string installOutput_;
};

// These are out-of-class definitions of the static members shared by every test of the fixture.
std::unique_ptr<TempDir> StagedInstall::dir_;
int StagedInstall::installStatus_ = -1;
std::string StagedInstall::installOutput_;

TEST_F(StagedInstall, HoldsTheProgramsTheirManualPagesCompletionUdevRuleAndFiles) {
  for (const auto& program : programs()) {
    expectProgram(kBinDir + "/" + program);
    expectFile(kManDir + "/" + program + ".1.gz");
    // gzip -t checks that each manual page is a complete, readable gzip stream, not just a file
    // with the right name.
    EXPECT_EQ(runShell("gzip -t " + shellQuoted(staged(kManDir + "/" + program + ".1.gz"))).exitCode, 0);
  }
  expectFile(kDataDir + "/bash-completion/completions/lumetrevisor-cli");
  // The installed completion must be byte for byte the generated file that the completion tests
  // source.
  EXPECT_EQ(wholeFile(staged(kDataDir + "/bash-completion/completions/lumetrevisor-cli")),
            wholeFile(LMV_PACKAGING_BINARY_DIR "/completion/lumetrevisor-cli"));

  // LMV_UDEV_RULES_DIR is used without the prefix: the rule goes to that directory whatever the
  // install prefix is.
  expectFile(LMV_UDEV_RULES_DIR "/70-lumetrevisor.rules");
  EXPECT_EQ(wholeFile(staged(LMV_UDEV_RULES_DIR "/70-lumetrevisor.rules")),
            wholeFile(LMV_PACKAGING_SOURCE_DIR "/udev/70-lumetrevisor.rules"));

  expectFile(kFilesDir + "/Languages/lang.txt");
  const std::string language = wholeFile(staged(kFilesDir + "/Languages/lang.txt"));
  // The shipped language file must name exactly one of the two languages, followed by a newline.
  EXPECT_TRUE(language == "English\n" || language == "Japanese\n") << language;

  expectFile(kDataDir + "/doc/lumetrevisor/copyright");
  expectFile(kDataDir + "/doc/lumetrevisor/changelog.Debian.gz");
  expectFile(kDataDir + "/lintian/overrides/lumetrevisor");
}

TEST_F(StagedInstall, HoldsTheDesktopProgramsEntryIconsMetadataPicturesAndManuals) {
  const std::string desktopEntry = kDataDir + "/applications/" + kAppId + ".desktop";
  const std::string metainfo = kDataDir + "/metainfo/" + kAppId + ".metainfo.xml";
  const std::string hicolor = kDataDir + "/icons/hicolor";
  // Without the desktop program, none of its launcher files may be installed. GTEST_SKIP then
  // returns from the test.
  if (!kHaveDesktopProgram) {
    // No launcher of a program that is not there.
    EXPECT_FALSE(fs::exists(staged(desktopEntry)));
    EXPECT_FALSE(fs::exists(staged(metainfo)));
    EXPECT_FALSE(fs::exists(staged(hicolor)));
    GTEST_SKIP() << kNoDesktopProgram;
  }
  expectFile(desktopEntry);
  EXPECT_EQ(wholeFile(staged(desktopEntry)), wholeFile(kDesktopEntry));
  expectFile(metainfo);
  EXPECT_EQ(wholeFile(staged(metainfo)), wholeFile(kMetainfo));
  // One PNG is expected for each size in iconSizes(), in a folder named like "48x48".
  for (const int size : iconSizes()) {
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    expectFile(hicolor + "/" + dims + "/apps/" + kAppId + ".png");
  }
  expectFile(hicolor + "/scalable/apps/" + kAppId + ".svg");
  expectFolderWithFiles(kFilesDir + "/Pictures");
  expectFolderWithFiles(kFilesDir + "/Manuals");
}

// The installed program reads Languages/lang.txt from its install's files
// folder (and keeps its settings in the user's configuration folder).
TEST_F(StagedInstall, ProgramFindsItsFilesInItsOwnInstall) {
  // The test overwrites the staged language file in place, and restores it after the loop so that
  // later tests see the shipped text. The failures in the loop are EXPECTs, so the restore still
  // runs when one of them fails.
  const std::string langFile = staged(kFilesDir + "/Languages/lang.txt");
  const std::string shipped = wholeFile(langFile);
  // HOME and XDG_CONFIG_HOME point into the temp folder, so the user's real settings are neither
  // read nor written. The export of a missing file must fail with exit code 1 and a message in the
  // chosen language.
  const std::string command = "cd " + shellQuoted(dir_->path()) + " && HOME=" + shellQuoted(dir_->file("home")) +
                              " XDG_CONFIG_HOME=" + shellQuoted(dir_->file("config")) + " LC_ALL=C.UTF-8 " +
                              shellQuoted(staged(kBinDir + "/lumetrevisor-cli")) +
                              " export missing.lxrd --csv out.csv";
  const struct {
    const char* language;
    const char* message;
  } cases[] = {{"Japanese\n", "ファイル missing.lxrd を読み込めません。"},
               {"English\n", "Can not read the file missing.lxrd."}};
  for (const auto& c : cases) {
    writeFileBytes(langFile, std::vector<uint8_t>(c.language, c.language + std::string(c.language).size()));
    const ShellRun run = runShell(command);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.language << run.out;
  }
  writeFileBytes(langFile, std::vector<uint8_t>(shipped.begin(), shipped.end()));
  // This checks that running the program leaves no settings file beside the installed binary.
  EXPECT_FALSE(fs::exists(staged(kBinDir + "/LX5810appli.ini")));
}

// The two file types, by name and, renamed, by their first bytes alone, as
// the desktop's MIME database knows them once the package's definition is
// in it.
TEST_F(StagedInstall, RecordFilesAndWorkbooksAreKnownByNameAndByTheirFirstBytes) {
  if (!kHaveDesktopProgram) GTEST_SKIP() << kNoDesktopProgram;
  const std::string share = staged(kDataDir);
  expectFile(kDataDir + "/mime/packages/" + kAppId + ".xml");
  expectFile(kDataDir + "/icons/hicolor/scalable/mimetypes/application-x-lumetrevisor-record.svg");
  expectFile(kDataDir + "/icons/hicolor/scalable/mimetypes/application-x-lumetrevisor-survey.svg");
  // update-mime-database builds the lookup cache inside the staged mime folder from the package's
  // definition installed above.
  ASSERT_EQ(runShell("update-mime-database " + shellQuoted(share + "/mime")).exitCode, 0);
  TempDir files;
  const std::string record = writeKnownRecordFile(files);
  const ShellRun made = runShell(shellQuoted(kCliPath) + " survey new " + shellQuoted(files.file("site.lxsv")) +
                                 " --area Room --length 4 --width 3");
  ASSERT_EQ(made.exitCode, 0) << made.out;
  // The .bin copies have names that match no pattern, so only their first bytes can decide their
  // type.
  ASSERT_EQ(runShell("cp " + shellQuoted(record) + " " + shellQuoted(files.file("record.bin")) + " && cp " +
                     shellQuoted(files.file("site.lxsv")) + " " + shellQuoted(files.file("workbook.bin")))
                .exitCode,
            0);
  const auto type = [&](const std::string& path) {
    // XDG_DATA_HOME points at a folder that does not exist, so no per-user definitions take part.
    // The staged share comes before /usr/share in XDG_DATA_DIRS. The sed keeps only the type, with
    // its trailing newline, which is why the expected values end in "\n".
    const ShellRun run = runShell("XDG_DATA_HOME=" + shellQuoted(files.file("empty")) + " XDG_DATA_DIRS=" +
                                  shellQuoted(share) + ":/usr/share gio info -a standard::content-type " +
                                  shellQuoted(path) + " | sed -n 's/^ *standard::content-type: //p'");
    return run.out;
  };
  EXPECT_EQ(type(record), "application/x-lumetrevisor-record\n");
  EXPECT_EQ(type(files.file("record.bin")), "application/x-lumetrevisor-record\n");
  EXPECT_EQ(type(files.file("site.lxsv")), "application/x-lumetrevisor-survey\n");
  EXPECT_EQ(type(files.file("workbook.bin")), "application/x-lumetrevisor-survey\n");
}

// Empty output is required as well, because hints and warnings are printed even when the exit code
// is 0.
TEST(DesktopEntry, PassesDesktopFileValidate) {
  const ShellRun run = runShell("desktop-file-validate " + shellQuoted(kDesktopEntry));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "") << "hints or warnings";
}

TEST(DesktopEntry, StartsTheDesktopProgramWithItsIconAndJapaneseTexts) {
  const std::string entry = wholeFile(kDesktopEntry);
  // Entries that end in "=" check only that the key is present, whatever its localized text.
  for (const std::string line : {"Type=Application\n", "Exec=lumetrevisor %f\n", "Icon=" LMV_APP_ID "\n",
                                 "MimeType=application/x-lumetrevisor-record;application/x-lumetrevisor-survey;\n",
                                 "Name=Lumetrevisor\n", "Name[ja]=", "Comment=", "Comment[ja]=", "Terminal=false\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  // A leftover "@" would be a configure-time placeholder that was never substituted.
  EXPECT_EQ(entry.find("@"), std::string::npos) << "a placeholder is left";
}

TEST(AppStreamMetadata, PassesAppstreamcliValidate) {
  const ShellRun run = runShell("appstreamcli validate --no-net --strict " + shellQuoted(kMetainfo));
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST(AppStreamMetadata, NamesTheDesktopEntryAndThisVersion) {
  const std::string metadata = wholeFile(kMetainfo);
  EXPECT_NE(metadata.find("<id>" LMV_APP_ID "</id>"), std::string::npos);
  EXPECT_NE(metadata.find("<launchable type=\"desktop-id\">" LMV_APP_ID ".desktop</launchable>"), std::string::npos);
  // Only the version is pinned; the release date may be any value.
  EXPECT_NE(metadata.find("<release version=\"" LMV_PROJECT_VERSION "\" date=\""), std::string::npos);
  EXPECT_NE(metadata.find("<name xml:lang=\"ja\">"), std::string::npos);
  EXPECT_EQ(metadata.find("@"), std::string::npos) << "a placeholder is left";
}

// Width and height from a PNG's header chunk.
TEST(Icons, RenderedAtEachSizeOfTheIconTheme) {
  for (const int size : iconSizes()) {
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    const std::vector<uint8_t> png = fileBytes(LMV_PACKAGING_BINARY_DIR "/icons/" + dims + "/" LMV_APP_ID ".png");
    ASSERT_GE(png.size(), 24u) << dims;
    // Byte 0 of the PNG signature is not a letter, so bytes 1–3 are compared with "PNG". Bytes
    // 12–15 are the type of the first chunk.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << dims;
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR") << dims;
    // The value is read big-endian, so a 48-pixel width stored as 00 00 00 30 gives 48. Width sits
    // at offset 16 and height at 20.
    auto be32 = [&](size_t at) {
      return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), static_cast<uint32_t>(size)) << dims;
    EXPECT_EQ(be32(20), static_cast<uint32_t>(size)) << dims;
  }
}

class ManPage : public testing::TestWithParam<std::string> {};

TEST_P(ManPage, RendersWithoutWarningsAndHoldsTheProgramsHelp) {
  if (GetParam() == "lumetrevisor" && !kHaveDesktopProgram) GTEST_SKIP() << kNoDesktopProgram;
  const std::string page = LMV_PACKAGING_BINARY_DIR "/man/" + GetParam() + ".1.gz";
  // The redirection order sends stderr into the captured output and then discards stdout, so out
  // holds only the warnings.
  const ShellRun warnings = runShell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + shellQuoted(page) + " 2>&1 >/dev/null");
  EXPECT_EQ(warnings.exitCode, 0);
  EXPECT_EQ(warnings.out, "");

  // A width of 200 keeps man from wrapping help lines, so each one can be found in the page
  // verbatim.
  const ShellRun rendered = runShell("LC_ALL=C.UTF-8 MANWIDTH=200 man -l " + shellQuoted(page));
  ASSERT_EQ(rendered.exitCode, 0) << rendered.out;
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "SEE ALSO"})
    EXPECT_NE(rendered.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  EXPECT_NE(rendered.out.find(GetParam() + " - "), std::string::npos);

  // Every line of the program's help is in the page.
  const ShellRun help = runShell("QT_QPA_PLATFORM=offscreen " + shellQuoted(LMV_BINARY_DIR) + "/src/*/" + GetParam() + " --help 2>/dev/null");
  ASSERT_EQ(help.exitCode, 0) << help.out;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    // Usage lines and blank lines are skipped. Leading spaces are stripped because the page
    // indents text differently from the help.
    if (line.rfind("Usage: ", 0) == 0 || line.find_first_not_of(' ') == std::string::npos) continue;
    EXPECT_NE(rendered.out.find(line.substr(line.find_first_not_of(' '))), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPage, testing::Values("lumetrevisor", "lumetrevisor-cli", "lumetrevisor-sim"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // gtest parameter names allow only letters, digits and underscores, so
                           // "lumetrevisor-cli" becomes "lumetrevisor_cli".
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(ManPage, LumetrevisorCliHasASectionForEachCommand) {
  const ShellRun help = runShell(shellQuoted(LMV_BINARY_DIR "/src/cli/lumetrevisor-cli") + " --help");
  const ShellRun rendered =
      runShell("LC_ALL=C.UTF-8 MANWIDTH=200 man -l " + shellQuoted(LMV_PACKAGING_BINARY_DIR "/man/lumetrevisor-cli.1.gz"));
  std::istringstream lines(help.out.substr(help.out.find("Commands:\n") + 10));
  int commands = 0;
  for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
    const std::string command = line.substr(2, line.find(' ', 2) - 2);
    ++commands;
    // Each command needs its own subsection heading (a line indented three spaces) and its usage
    // line in the rendered page.
    EXPECT_NE(rendered.out.find("\n   " + command + "\n"), std::string::npos) << command;
    EXPECT_NE(rendered.out.find("Usage: lumetrevisor-cli " + command), std::string::npos) << command;
  }
  EXPECT_GE(commands, 9);
}

TEST_F(StagedInstall, PutsTheLogsSystemdUserUnitWhereTheUsersServiceManagerFindsIt) {
  // The unit is a template, as its '@' shows. Its directory is used without the prefix, as the
  // udev rule's is.
  const std::string unit = std::string(LMV_SYSTEMD_USER_UNIT_DIR) + "/lumetrevisor-log@.service";
  expectFile(unit);
  std::ifstream in(staged(unit));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // ExecStart must name the CLI by its installed, unstaged path, since the service manager runs it
  // from where the install puts it.
  EXPECT_NE(text.find("ExecStart=" + kBinDir + "/lumetrevisor-cli log --config "), std::string::npos) << text;
}

}  // namespace
}  // namespace lmv::test
