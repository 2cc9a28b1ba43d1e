// Every command that reads record files refuses a damaged or cut-short one
// with the program's own words, in the language the command speaks (its
// --lang, else the program's), as File > Open does; and report speaks that
// language in its other errors too.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/settings.h"
#include "cli_run.h"
#include "known_records.h"
#include "ui/text_table.h"

namespace lmv::test {
namespace {

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;  // FILE stands for the record file, PDF and CSV for the outputs
  const char* settingsLanguage;   // "ja" or "en": the program's language
  int exitCode;
  const char* message;  // the whole first line of standard error, FILE for the record file
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

constexpr char kCutEnglish[] = "The file FILE is damaged or cut short: it ends before its last record.";
constexpr char kCutJapanese[] = "ファイル FILE は壊れているか、途中で切れています（最後のデータまでありません）。";

class RecordFileRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RecordFileRefusal, SpeaksTheCommandsLanguage) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  // Cut in the middle of its records.
  std::vector<uint8_t> bytes = encodeRecordFile(knownRecordFile());
  bytes.resize(bytes.size() - 100);
  const std::string file = dir.file("cut.lxrd");
  writeFileBytes(file, bytes);
  AppSettings settings;
  settings.language = std::string(c.settingsLanguage) == "ja" ? kLanguageJapanese : kLanguageEnglish;
  writeFileBytes(dir.file("s.ini"), encodeSettings(settings));
  std::vector<std::string> args;
  for (const std::string& a : c.args)
    args.push_back(a == "FILE" ? file : a == "PDF" ? dir.file("r.pdf") : a == "CSV" ? dir.file("r.csv") : a);
  args.insert(args.end(), {"--settings", dir.file("s.ini")});
  const CliRun run = runCli(args, dir.path());
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  std::string expected = c.message;
  expected.replace(expected.find("FILE"), 4, file);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), expected) << run.err;
  EXPECT_EQ(run.err.find("beyond the end"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("r.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("r.csv")));
}

INSTANTIATE_TEST_SUITE_P(
    EveryReader, RecordFileRefusal,
    ::testing::Values(RefusalCase{"ExportJapanese", {"export", "FILE", "--csv", "CSV", "--lang", "ja"}, "en", 1,
                                  kCutJapanese},
                      RefusalCase{"ExportEnglish", {"export", "FILE", "--csv", "CSV", "--lang", "en"}, "ja", 1,
                                  kCutEnglish},
                      RefusalCase{"ExportProgramLanguage", {"export", "FILE", "--csv", "CSV"}, "ja", 1, kCutJapanese},
                      RefusalCase{"StatsProgramLanguageJapanese", {"stats", "FILE"}, "ja", 1, kCutJapanese},
                      RefusalCase{"StatsProgramLanguageEnglish", {"stats", "FILE"}, "en", 1, kCutEnglish},
                      RefusalCase{"ReportJapanese", {"report", "FILE", "--pdf", "PDF", "--lang", "ja"}, "en", 1,
                                  kCutJapanese},
                      RefusalCase{"ReportEnglish", {"report", "FILE", "--pdf", "PDF", "--lang", "en"}, "ja", 1,
                                  kCutEnglish},
                      RefusalCase{"ReportProgramLanguage", {"report", "FILE", "--pdf", "PDF"}, "ja", 1,
                                  kCutJapanese}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportErrors, SpeakTheReportsLanguage) {
  TempDir dir;
  const std::string empty = dir.file("empty.lxrd");
  writeFileBytes(empty, encodeRecordFile(RecordFileContents{}));
  const CliRun noSamples = runCli({"report", empty, "--pdf", dir.file("r.pdf"), "--lang", "ja", "--settings",
                                   dir.file("none.ini")},
                                  dir.path());
  EXPECT_EQ(noSamples.exitCode, 3);
  EXPECT_EQ(noSamples.err, "記録ファイル " + empty + " には測定データがありません。\n");
  const std::string known = writeKnownRecordFile(dir);
  const CliRun cannotWrite = runCli({"report", known, "--pdf", dir.file("no/such/folder/r.pdf"), "--lang", "ja",
                                     "--settings", dir.file("none.ini")},
                                    dir.path());
  EXPECT_EQ(cannotWrite.exitCode, 1);
  EXPECT_NE(cannotWrite.err.find("ファイル " + dir.file("no/such/folder/r.pdf") + " に書き込めません。"),
            std::string::npos)
      << cannotWrite.err;
}

}  // namespace
}  // namespace lmv::test
