// lumetrevisor-cli record and export against the simulated meter and real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cli_run.h"
#include "files/record_file.h"
#include "sim_fixture.h"
#include "test_files.h"
#include "unprivileged.h"

namespace lmv {
namespace {

using test::runCli;
using test::wholeFile;

class RecordCli : public ::testing::Test {
 protected:
  RecordCli() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
    // rather than a string literal. The failure check is only an EXPECT, so after a failure dir
    // holds the unchanged pattern.
    char pattern[] = "/tmp/lmv-cli-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // Removes the folder and everything a test left in it. The path is wrapped in single quotes for
  // the shell, and the folder must be writable again by then, which is why tests that chmod a
  // folder to 0555 restore it first.
  ~RecordCli() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // A settings file that does not exist: the first-start values.
  std::vector<std::string> withDefaults(std::vector<std::string> args) const {
    // These are appended after the caller's arguments. A case that needs its own --settings must
    // bypass this helper, as ExportFiles does, or the command line would carry two of them.
    args.push_back("--settings");
    args.push_back(dir + "/none.ini");
    args.push_back("--lang");
    args.push_back("en");
    return args;
  }

  // Reads back a file the CLI wrote into the test folder and decodes it with the library decoder,
  // so a test checks the file's contents and not only the exit code.
  RecordFileDecodeResult decoded(const std::string& name) const {
    const std::string bytes = wholeFile(dir + "/" + name);
    return decodeRecordFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }

  std::string dir;
};

// Records with the simulated meter, then checks the sample lines printed, the record file's
// contents and spacing, the meter's last command, and that a later export rebuilds the CSV written
// during recording byte for byte.
TEST_F(RecordCli, RecordsFiveSamplesASecondApartAndExportReproducesTheCsv) {
  test::SimulatedMeter meter;
  const auto run = runCli(withDefaults({"record", "--port", meter.path(), "--count", "5", "--interval", "0:0:1",
                                        "--out", "a.lxrd", "--csv", "a.csv"}),
                          dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Each sample is printed on its own line, starting with its number and a tab. A line for 5 and
  // none for 6 shows that recording stopped exactly at --count.
  EXPECT_NE(run.out.find("\n5\t"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\n6\t"), std::string::npos) << run.out;

  const RecordFileDecodeResult file = decoded("a.lxrd");
  ASSERT_EQ(file.outcome, RecordFileOutcome::Read);
  const RecordArray& records = file.contents.records;
  ASSERT_EQ(records.size(), 5u);
  for (size_t i = 1; i < records.size(); ++i) {
    // dtTimeDays is in days, so multiplying by 86400 gives seconds. lround absorbs small timing
    // jitter: a gap of 0.0000116 days is 1.002 s, which rounds to 1, matching --interval 0:0:1.
    EXPECT_EQ(std::lround((records[i].dtTimeDays - records[i - 1].dtTimeDays) * 86400.0), 1) << i;
  }
  EXPECT_EQ(file.contents.state.recordCount, 5);
  EXPECT_EQ(file.contents.state.runCount, 5);
  EXPECT_EQ(file.contents.settings.dataCount, 5);
  EXPECT_EQ(file.contents.identity.serialNumberText, "10000123");

  // The meter went back to local operation after the recording.
  const auto log = meter.simulator().commandLog();
  ASSERT_FALSE(log.empty());
  // Only the last command is checked: whatever else was sent, the session must end with the
  // return-to-local command.
  EXPECT_EQ(log.back(), ":SYST:GTL");

  const std::string csv = wholeFile(dir + "/a.csv");
  // The header block ends with the buffer count and the column row. CRLF line endings are part of
  // the expected format.
  EXPECT_NE(csv.find("\r\nBuffer:,5\r\nNo,Date,Time,Range,Measured Value,Unit,OVER\r\n"), std::string::npos) << csv;
  const auto exported = runCli(withDefaults({"export", "a.lxrd", "--csv", "b.csv"}), dir);
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  // Export rebuilds the CSV from the record file alone. Any difference between the CSV written
  // while recording and the exported one fails here.
  EXPECT_EQ(wholeFile(dir + "/b.csv"), csv);
}

TEST_F(RecordCli, ExportOverridesTheFilesSymbolsModeAndLanguage) {
  {
    sim::MeterConfig config;
    // A constant source makes every sample and the expected CSV row predictable.
    config.source = sim::IlluminanceSource::constant(12.3);  // range 20 lx, two decimals
    test::SimulatedMeter meter(config);
    ASSERT_EQ(runCli(withDefaults({"record", "--port", meter.path(), "--count", "2", "--fast", "2", "--out",
                                   "f.lxrd"}),
                     dir)
                  .exitCode,
              0);
  }
  // withDefaults is not used here, because --lang must be ja rather than en. The absent settings
  // file is still given, so stored settings cannot change the result.
  const auto run = runCli({"export", "f.lxrd", "--csv", "f.csv", "--relative", "--decimal", "comma", "--separator",
                           "semicolon", "--lang", "ja", "--settings", dir + "/none.ini"},
                          dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string csv = wholeFile(dir + "/f.csv");
  EXPECT_NE(csv.find("\r\nレコードデータ\r\n"), std::string::npos);
  EXPECT_NE(csv.find("基準時刻:;"), std::string::npos);
  // With --relative, the date column is empty and the first sample's time is 00:00:00. The comma
  // decimal symbol turns 12.30 into 12,30, fields are split by semicolons, and the trailing
  // separator leaves the OVER column empty.
  EXPECT_NE(csv.find("\r\n1;;00:00:00;20;12,30;lx;\r\n"), std::string::npos) << csv;
}

TEST_F(RecordCli, ADamagedFileIsRefusedWithItsMessage) {
  // A plain-text file with the record extension. It must be refused with the fixed format message.
  std::ofstream(dir + "/foreign.lxrd") << "not a record file";
  const auto foreign = runCli(withDefaults({"export", "foreign.lxrd", "--csv", "x.csv"}), dir);
  EXPECT_EQ(foreign.exitCode, 1);
  EXPECT_NE(foreign.err.find("Incorrect file format."), std::string::npos) << foreign.err;
  // access returning -1 shows that no CSV was created at all, not even an empty one.
  EXPECT_EQ(::access((dir + "/x.csv").c_str(), F_OK), -1);

  // A valid encoding of three default records, written 10 bytes short so the file ends inside its
  // data.
  RecordFileContents contents;
  contents.records.resize(3);
  contents.state.recordCount = 3;
  const std::vector<uint8_t> bytes = encodeRecordFile(contents);
  std::ofstream(dir + "/cut.lxrd", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() - 10));
  const auto cut = runCli(withDefaults({"export", "cut.lxrd", "--csv", "x.csv"}), dir);
  EXPECT_EQ(cut.exitCode, 1);
  // For a cut file the message must name the file, unlike the fixed message given for a foreign
  // one.
  EXPECT_NE(cut.err.find("cut.lxrd"), std::string::npos) << cut.err;
  EXPECT_EQ(::access((dir + "/x.csv").c_str(), F_OK), -1);
}

// One refused record invocation: the extra arguments, the expected exit code, and a fragment that
// must appear in stderr. name becomes the test's name suffix.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  const char* message;
};

class RecordCliUsage : public RecordCli, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RecordCliUsage, RefusedBeforeConnecting) {
  // The port is /dev/null, so a case that wrongly got past the argument checks could not reach a
  // meter. The final check shows that u.lxrd was never created.
  std::vector<std::string> args = {"record", "--port", "/dev/null", "--out", "u.lxrd"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const auto run = runCli(withDefaults(args), dir);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(::access((dir + "/u.lxrd").c_str(), F_OK), -1);
}

// Every usage error here exits with 2. The count limit is 1..1048576, so 1048577 is one over.
// "./u.lxrd" must be seen as the same file as "u.lxrd". none.ini is the settings path that
// withDefaults supplies.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordCliUsage,
    ::testing::Values(UsageCase{"CountAndTime", {"--count", "5", "--time", "0:0:9"}, 2, "one of '--count'"},
                      UsageCase{"NoStopCondition", {}, 2, "one of '--count'"},
                      UsageCase{"ZeroInterval", {"--count", "5", "--interval", "0:0:0"}, 2,
                                "Please enter more than or equal to 1 sec."},
                      UsageCase{"RecordTimeShorterThanInterval", {"--time", "0:0:5", "--interval", "0:0:10"}, 2,
                                "Please set the record time longer than the time interval."},
                      UsageCase{"BadTime", {"--time", "1:2"}, 2, "H:M:S"},
                      UsageCase{"CountTooLarge", {"--count", "1048577"}, 2, "1..1048576"},
                      UsageCase{"CsvOntoTheRecordFile", {"--count", "5", "--csv", "./u.lxrd"}, 2,
                                "--out 'u.lxrd' is the same file as --csv './u.lxrd'"},
                      UsageCase{"RecordFileOntoTheSettingsFile", {"--count", "5", "--out", "none.ini"}, 2,
                                "is the same file as the settings file"},
                      UsageCase{"CsvOntoTheSettingsFile", {"--count", "5", "--csv", "none.ini"}, 2,
                                "--csv 'none.ini' is the same file as the settings file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A small record file written without the meter.
void writeRecordFile(const std::string& path, uint64_t sparseSize = 0) {
  // Two default records are enough for a decodable file; no meter is involved.
  RecordFileContents contents;
  contents.records.resize(2);
  contents.state.recordCount = 2;
  test::writeFileBytes(path, encodeRecordFile(contents));
  if (sparseSize > 0) {
    // truncate extends the file to sparseSize with bytes that read as zero and need no disk
    // blocks, so a very long file is cheap. The ASSERT in a void helper returns only from the
    // helper.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(sparseSize)), 0);
  }
}

// One export invocation and the file it must leave untouched. setUp may be null.
struct ExportCase {
  const char* name;
  std::function<void(const std::string& dir)> setUp;  // after a.lxrd is written
  std::vector<std::string> args;                      // after "export"
  int exitCode;
  const char* message;   // in stderr
  const char* keptFile;  // must still hold what it held (nullptr: none)
};

class ExportFiles : public RecordCli, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportFiles, NeverClobbersAFile) {
  // keptFile's content is read after setUp and compared after the run, so a refused export must
  // leave that file byte for byte as it was.
  const ExportCase& c = GetParam();
  writeRecordFile(dir + "/a.lxrd");
  if (c.setUp) c.setUp(dir);
  const std::string kept = c.keptFile ? wholeFile(dir + "/" + c.keptFile) : "";
  std::vector<std::string> args = {"export"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  // A case that passes its own --settings skips withDefaults, which would otherwise add a second
  // one.
  const bool ownSettings = std::find(args.begin(), args.end(), "--settings") != args.end();
  const auto run = runCli(ownSettings ? args : withDefaults(args), dir);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  if (c.keptFile) {
    EXPECT_EQ(wholeFile(dir + "/" + c.keptFile), kept) << c.keptFile;
  }
}

// Returns a setUp callback. The outer lambda captures name and mode by value, so each callback
// stays valid after the Values list has been built.
const auto writeOld = [](const std::string& name, mode_t mode = 0644) {
  return [name, mode](const std::string& dir) {
    std::ofstream(dir + "/" + name) << "old";
    // chmod after writing sets the exact mode regardless of umask. With 0444 the file is
    // read-only.
    ASSERT_EQ(::chmod((dir + "/" + name).c_str(), mode), 0);
  };
};

// The symlink and hard-link cases require sameness to be judged by the file itself, not by its
// name, and the --overwrite variants show that overwrite never permits writing onto the record or
// settings file. 200 << 20 is 209715200 bytes: a two-record file that long must be refused as a
// wrong format.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFiles,
    ::testing::Values(
        ExportCase{"CsvIsTheRecordFile", nullptr, {"a.lxrd", "--csv", "a.lxrd"}, 2,
                   "--csv 'a.lxrd' is the same file as the record file 'a.lxrd'", "a.lxrd"},
        ExportCase{"CsvIsTheRecordFileEvenWithOverwrite", nullptr, {"a.lxrd", "--csv", "a.lxrd", "--overwrite"}, 2,
                   "is the same file as the record file", "a.lxrd"},
        ExportCase{"CsvIsALinkToTheRecordFile",
                   [](const std::string& dir) { std::filesystem::create_symlink(dir + "/a.lxrd", dir + "/l.csv"); },
                   {"a.lxrd", "--csv", "l.csv", "--overwrite"}, 2, "is the same file as the record file", "a.lxrd"},
        ExportCase{"CsvIsAHardLinkToTheRecordFile",
                   [](const std::string& dir) {
                     // link gives the record file a second name for the same inode, so no
                     // comparison of names or paths could detect it.
                     ASSERT_EQ(::link((dir + "/a.lxrd").c_str(), (dir + "/h.csv").c_str()), 0);
                   },
                   {"a.lxrd", "--csv", "h.csv", "--overwrite"}, 2, "is the same file as the record file", "a.lxrd"},
        ExportCase{"CsvIsTheSettingsFile", writeOld("s.ini"),
                   {"a.lxrd", "--csv", "s.ini", "--overwrite", "--settings", "s.ini", "--lang", "en"}, 2,
                   "is the same file as the settings file 's.ini'", "s.ini"},
        ExportCase{"AnExistingCsvIsKept", writeOld("b.csv"), {"a.lxrd", "--csv", "b.csv"}, 1,
                   "b.csv is kept; give --overwrite to replace it", "b.csv"},
        ExportCase{"AReadOnlyCsvIsKeptEvenWithOverwrite", writeOld("b.csv", 0444),
                   {"a.lxrd", "--csv", "b.csv", "--overwrite"}, 1, "Can not open b.csv.", "b.csv"},
        ExportCase{"AFileFarLongerThanItsRecords",
                   [](const std::string& dir) { writeRecordFile(dir + "/big.lxrd", 200 << 20); },
                   {"big.lxrd", "--csv", "x.csv"}, 1, "Incorrect file format.", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --overwrite replaces an existing CSV, and the help text must mention the option.
TEST_F(RecordCli, ExportReplacesAnExistingCsvWithOverwrite) {
  writeRecordFile(dir + "/a.lxrd");
  std::ofstream(dir + "/b.csv") << "old";
  const auto run = runCli(withDefaults({"export", "a.lxrd", "--csv", "b.csv", "--overwrite"}), dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The replaced file begins with the program's title line instead of "old".
  EXPECT_TRUE(wholeFile(dir + "/b.csv").starts_with("Lumetrevisor for LX5810/LX5811  Ver1.10\r\n"));
  const auto help = runCli({"export", "--help"}, dir);
  EXPECT_NE(help.out.find("--overwrite"), std::string::npos) << help.out;
}

TEST_F(RecordCli, ExportAsAnUnprivilegedUserWritesOnlyWhatTheUserMay) {
  // As root (CI) the program runs under setpriv, so that the folder's and
  // the files' permissions count.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  // The prefix that makes runCli start the CLI as the unprivileged user.
  const auto prefix = test::unprivilegedCommandPrefix();
  const auto probe = runCli({"--help"}, dir, prefix);
  // The probe makes the test skip, rather than fail, where the unprivileged run cannot start at
  // all.
  if (probe.exitCode != 0) GTEST_SKIP() << "lumetrevisor-cli cannot run as uid 65534 here: " << probe.err;
  const std::string folder = dir + "/shared";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  writeRecordFile(folder + "/a.lxrd");
  std::ofstream(folder + "/mine.csv") << "old";
  std::ofstream(folder + "/foreign.csv") << "old";  // root's (or the test user's) when run as root
  // a.lxrd and mine.csv are handed to the unprivileged user, while foreign.csv keeps the creator's
  // ownership. Only that ownership decides which CSVs may be written.
  test::giveToUnprivileged(folder, 0755);
  test::giveToUnprivileged(folder + "/mine.csv", 0644);
  test::giveToUnprivileged(folder + "/a.lxrd", 0644);
  ASSERT_EQ(::chmod((folder + "/foreign.csv").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);  // takes no new file

  // --overwrite is given in every run, so only permissions can refuse a write.
  const std::vector<std::string> common = {"--settings", dir + "/none.ini", "--lang", "en", "--overwrite"};
  auto args = [&](const std::string& csv) {
    std::vector<std::string> a = {"export", folder + "/a.lxrd", "--csv", folder + "/" + csv};
    a.insert(a.end(), common.begin(), common.end());
    return a;
  };
  const auto mine = runCli(args("mine.csv"), dir, prefix);
  EXPECT_EQ(mine.exitCode, 0) << mine.err;
  // mine.csv is replaced although the folder takes no new entries, so the export must write into
  // the existing file rather than through a new one.
  EXPECT_TRUE(wholeFile(folder + "/mine.csv").starts_with("Lumetrevisor for LX5810/LX5811")) << "written in place";
  // new.csv would need a new directory entry, which the 0555 folder refuses.
  const auto fresh = runCli(args("new.csv"), dir, prefix);
  EXPECT_EQ(fresh.exitCode, 1);
  EXPECT_NE(fresh.err.find("Can not open new.csv."), std::string::npos) << fresh.err;
  // foreign.csv belongs to another user only when the test itself runs as root; otherwise it is
  // the same user's file and is not checked.
  if (::geteuid() == 0) {
    const auto foreign = runCli(args("foreign.csv"), dir, prefix);
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_NE(foreign.err.find("Can not open foreign.csv."), std::string::npos) << foreign.err;
    EXPECT_EQ(wholeFile(folder + "/foreign.csv"), "old");
  }
  // Write permission is restored before counting and so the fixture's rm -rf can clean up.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  // Three entries — a.lxrd, mine.csv and foreign.csv — show that no new.csv and no leftover
  // temporary file remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
}

TEST_F(RecordCli, AReadOnlyRecordFileIsRefusedBeforeRecording) {
  std::ofstream(dir + "/u.lxrd") << "old";
  ASSERT_EQ(::chmod((dir + "/u.lxrd").c_str(), 0444), 0);
  // The port is /dev/null and the command is refused before recording, so the unwritable --out
  // file must be detected up front.
  const auto run = runCli(withDefaults({"record", "--port", "/dev/null", "--out", "u.lxrd", "--count", "5"}), dir);
  EXPECT_EQ(run.exitCode, 1);
  // The message carries the system error text after the file name.
  EXPECT_NE(run.err.find("cannot write 'u.lxrd': Permission denied"), std::string::npos) << run.err;
  EXPECT_EQ(wholeFile(dir + "/u.lxrd"), "old");
}

// The record file becomes impossible to write while the recording runs;
// the records then go to a rescue file under $TMPDIR, whose name no one
// could have prepared, never through a planted link.
struct RescueCase {
  // out is the --out path relative to the test folder. breakOut makes that path unwritable while
  // recording runs.
  const char* name;
  const char* out;
  std::function<void(const std::string& dir)> breakOut;
};

class RecordRescue : public RecordCli, public ::testing::WithParamInterface<RescueCase> {};

TEST_P(RecordRescue, WritesAFreshFileAndNothingElse) {
  test::SimulatedMeter meter;
  const std::string tmp = dir + "/tmp";
  ASSERT_EQ(::mkdir(tmp.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0755), 0);
  std::ofstream(dir + "/victim.txt") << "victim";
  std::ofstream(dir + "/sub/out.lxrd") << "old";
  // TMPDIR points into the test folder, so the rescue file can be found there. A count of 100000
  // keeps the recording running until the signal arrives.
  test::BackgroundCli cli(
      withDefaults({"record", "--port", meter.path(), "--count", "100000", "--fast", "1", "--out", GetParam().out}),
      dir, {"TMPDIR=" + tmp});
  // Waiting for the first sample line makes sure recording is under way before the link is planted
  // and --out is broken.
  ASSERT_TRUE(cli.waitForOutput("1\t")) << "no sample was recorded";
  // The name the rescue file once had, predictable from the process id.
  const std::string planted = tmp + "/lumetrevisor-record-" + std::to_string(cli.pid()) + ".lxrd";
  // A link to victim.txt is placed at the predictable name. Writing through it would overwrite the
  // victim.
  std::filesystem::create_symlink(dir + "/victim.txt", planted);
  GetParam().breakOut(dir);
  cli.signal(SIGINT);  // as the Stop button: then the files are written
  const auto run = cli.wait();

  // Exit code 1 even though the records were rescued, since --out could not be written.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(wholeFile(dir + "/victim.txt"), "victim");
  // Both the victim's content and the planted link itself must survive.
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  std::vector<std::string> rescued;
  for (const auto& entry : std::filesystem::directory_iterator(tmp))
    if (!entry.is_symlink()) rescued.push_back(entry.path().string());
  ASSERT_EQ(rescued.size(), 1u);
  const std::string name = std::filesystem::path(rescued[0]).filename().string();
  EXPECT_TRUE(name.starts_with("lumetrevisor-record-") && name.ends_with(".lxrd")) << name;
  // The rescue file is readable by its owner only.
  EXPECT_EQ(std::filesystem::status(rescued[0]).permissions(), std::filesystem::perms(0600));
  EXPECT_NE(run.err.find("the records were written to " + rescued[0]), std::string::npos) << run.err;
  const std::string bytes = wholeFile(rescued[0]);
  const RecordFileDecodeResult file = decodeRecordFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_EQ(file.outcome, RecordFileOutcome::Read);
  EXPECT_GE(file.contents.records.size(), 1u);
  // The meter is still returned to local operation on this failing path.
  EXPECT_EQ(meter.simulator().commandLog().back(), ":SYST:GTL");
}

// FolderRemoved removes sub, and with it the folder that --out points into. RecordFileMadeReadOnly
// keeps sub/out.lxrd, which already held "old", but makes it read-only.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordRescue,
    ::testing::Values(RescueCase{"FolderRemoved", "sub/new.lxrd",
                                 [](const std::string& dir) { std::filesystem::remove_all(dir + "/sub"); }},
                      RescueCase{"RecordFileMadeReadOnly", "sub/out.lxrd",
                                 [](const std::string& dir) {
                                   ASSERT_EQ(::chmod((dir + "/sub/out.lxrd").c_str(), 0444), 0);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv
