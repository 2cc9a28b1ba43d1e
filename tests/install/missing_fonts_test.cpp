// The package depends on the faces its PDFs are set in. On a machine that
// lacks one (a font configuration that hides it), every PDF writer refuses
// with a message that names the face and its Debian package, in the
// document's language, and writes nothing: never a report of empty boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "install_paths.h"
#include "known_records.h"
#include "test_files.h"

namespace lmv::test {
namespace {

namespace fs = std::filesystem;

// The folder of the file fontconfig gives for family.
std::string folderOf(const char* family) {
  const ShellRun match = runShell(std::string("fc-match -f '%{file}' '") + family + "'");
  EXPECT_EQ(match.exitCode, 0) << match.out;
  return fs::path(match.out).parent_path().string();
}

struct Face {
  const char* family;
  const char* package;
};
const Face kNoto{"Noto Sans CJK JP", "fonts-noto-cjk"};
const Face kDejaVu{"DejaVu Sans", "fonts-dejavu-core"};

class MissingFonts : public testing::Test {
 protected:
  // A font configuration that knows only the fonts in folders.
  std::string configWith(const std::string& name, const std::vector<std::string>& folders) {
    std::string config = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const std::string& folder : folders) config += "  <dir>" + folder + "</dir>\n";
    config += "  <cachedir>" + dir_.file("cache") + "</cachedir>\n</fontconfig>\n";
    const std::string path = dir_.file(name + ".conf");
    writeFileBytes(path, std::vector<uint8_t>(config.begin(), config.end()));
    return path;
  }

  TempDir dir_;
  const std::string record_ = writeKnownRecordFile(dir_);
  const std::string workbook_ = dir_.file("site.lxsv");
};

TEST_F(MissingFonts, EveryPdfWriterRefusesWithTheFaceAndItsPackageNamed) {
  ASSERT_EQ(
      runCli({"survey", "new", workbook_, "--area", "Office", "--length", "4", "--width", "3"}, dir_.path()).exitCode,
      0);
  const std::string noto = folderOf(kNoto.family), dejavu = folderOf(kDejaVu.family);
  const struct {
    std::string config;
    std::vector<Face> missing;
  } machines[] = {{configWith("none", {}), {kNoto, kDejaVu}},
                  {configWith("latin", {dejavu}), {kNoto}},
                  {configWith("cjk", {noto}), {kDejaVu}}};
  struct Writer {
    std::string name;
    bool japanese;
    std::vector<std::string> args;  // lumetrevisor-cli's; empty: the manual printer
  };
  const std::string pdf = dir_.file("out.pdf");
  std::vector<Writer> writers = {
      {"survey report", true, {"survey", "report", workbook_, "--pdf", pdf, "--lang", "ja"}},
      {"survey report", false, {"survey", "report", workbook_, "--pdf", pdf, "--lang", "en"}},
      {"recording report",
       true,
       {"report", record_, "--pdf", pdf, "--lang", "ja", "--settings", dir_.file("none.ini")}},
      {"recording report",
       false,
       {"report", record_, "--pdf", pdf, "--lang", "en", "--settings", dir_.file("none.ini")}},
      {"mains-failure report",
       true,
       {"emergency", "judge", record_, "--requirement", "en1838-open-area", "--pdf", pdf, "--lang", "ja"}},
      {"mains-failure test", false,
       // Refused before it looks for a meter: nobody learns it after a test of hours.
       {"emergency", "test", "--port", dir_.file("no-meter"), "--requirement", "en1838-open-area", "--out",
        dir_.file("test.lxrd"), "--pdf", pdf, "--lang", "en", "--settings", dir_.file("none.ini")}}};
  if (kHaveDesktopProgram) writers.push_back({"manual", false, {}});

  for (const auto& machine : machines) {
    for (const Writer& writer : writers) {
      SCOPED_TRACE(writer.name + (writer.japanese ? " ja, " : " en, ") + machine.config);
      std::string message;
      if (writer.args.empty()) {
        const ShellRun run = runShell("FONTCONFIG_FILE=" + shellQuoted(machine.config) +
                                      " QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 " LMV_GUI_BINARY_DIR
                                      "/lmv_gui_build_tool manual " +
                                      shellQuoted(LMV_MANUAL_SOURCE_DIR "/UsersManual_Jpn.md") + " " +
                                      shellQuoted(pdf) + " " LMV_GUI_BINARY_DIR "/ManualPictures");
        EXPECT_EQ(run.exitCode, 1) << run.out;
        message = run.out;
      } else {
        const CliRun run = runCli(writer.args, dir_.path(), {"env", "FONTCONFIG_FILE=" + machine.config});
        EXPECT_EQ(run.exitCode, 3) << run.err;
        message = run.err;
      }
      EXPECT_FALSE(fs::exists(pdf));
      for (const Face& face : {kNoto, kDejaVu}) {
        const bool named = message.find(face.family) != std::string::npos;
        const bool missing = std::any_of(machine.missing.begin(), machine.missing.end(),
                                         [&](const Face& m) { return m.family == face.family; });
        EXPECT_EQ(named, missing) << face.family << " in: " << message;
        if (missing) {
          EXPECT_NE(message.find(face.package), std::string::npos) << message;
        }
      }
      EXPECT_NE(message.find(writer.japanese ? "インストールされていません" : "not installed on this computer"),
                std::string::npos)
          << message;
    }
  }

  // With both faces there the same configuration makes the report.
  const CliRun made = runCli({"report", record_, "--pdf", pdf, "--lang", "ja", "--settings", dir_.file("none.ini")},
                             dir_.path(), {"env", "FONTCONFIG_FILE=" + configWith("both", {noto, dejavu})});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  EXPECT_TRUE(fs::exists(pdf));
}

}  // namespace
}  // namespace lmv::test
