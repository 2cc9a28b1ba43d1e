// The CSV files of the command line in each character set, byte for byte:
// the record export, its refusal of a text CP932 cannot hold, and the
// survey's points.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "known_records.h"

namespace lmv::test {
namespace {

std::string bytesOf(const std::string& path) {
  const std::vector<uint8_t> b = fileBytes(path);
  return std::string(b.begin(), b.end());
}

class CsvEncodingCli : public testing::Test {
 protected:
  CliRun exportAs(const std::string& encoding, const std::string& out, const std::string& record) {
    return runCli({"export", record, "--csv", out, "--lang", "ja", "--encoding", encoding,
                   "--settings", dir_.file("none.ini")},
                  dir_.path());
  }
  TempDir dir_;
};

TEST_F(CsvEncodingCli, TheRecordExportIsWrittenInTheChosenCharacterSet) {
  const std::string record = writeKnownRecordFile(dir_);
  // The Japanese column heading "日付" (date) in each encoding.
  const struct {
    const char* encoding;
    std::string start;    // the file's first bytes
    std::string heading;  // 日付
  } cases[] = {
      {"locale", "Lumetrevisor", "\xE6\x97\xA5\xE4\xBB\x98"},
      {"utf-8-bom", "\xEF\xBB\xBFLumetrevisor", "\xE6\x97\xA5\xE4\xBB\x98"},
      {"cp932", "Lumetrevisor", "\x93\xFA\x95\x74"},
  };
  for (const auto& c : cases) {
    const std::string out = dir_.file(std::string(c.encoding) + ".csv");
    const CliRun run = exportAs(c.encoding, out, record);
    ASSERT_EQ(run.exitCode, 0) << c.encoding << run.err;
    const std::string bytes = bytesOf(out);
    EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << c.encoding;
    EXPECT_NE(bytes.find(c.heading), std::string::npos) << c.encoding;
    // The records are the same bytes in every encoding.
    EXPECT_NE(bytes.find("\r\n2,"), std::string::npos) << c.encoding;
  }
  EXPECT_EQ(exportAs("sjis", dir_.file("x.csv"), record).exitCode, 2);
}

TEST_F(CsvEncodingCli, Cp932RefusesAHeaderTextItCannotHoldAndWritesNothing) {
  RecordFileContents contents = knownRecordFile();
  contents.header.memoText = "照度 😀";
  const std::string record = dir_.file("emoji.lxrd");
  writeFileBytes(record, encodeRecordFile(contents));
  const std::string out = dir_.file("refused.csv");
  const CliRun refused = exportAs("cp932", out, record);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("Shift_JIS (CP932)"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("😀"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  // UTF-8 holds it.
  ASSERT_EQ(exportAs("utf-8-bom", out, record).exitCode, 0);
  EXPECT_NE(bytesOf(out).find("照度 😀"), std::string::npos);
}

TEST_F(CsvEncodingCli, TheRefusalNamesEveryCharacterItCannotHoldWithItsField) {
  RecordFileContents contents = knownRecordFile();
  contents.header.memoText = "照度 😀 and 𠮷";
  contents.header.operatorText = "🌞 Ito";
  contents.header.titleText = "①②③ 🍎🍏🍐🍊🍋🍌🍉🍇🍓";  // CP932 holds the circled numbers
  const std::string record = dir_.file("many.lxrd");
  writeFileBytes(record, encodeRecordFile(contents));
  const std::string out = dir_.file("refused.csv");
  const CliRun english = runCli({"export", record, "--csv", out, "--lang", "en", "--encoding", "cp932", "--settings",
                                 dir_.file("none.ini")},
                                dir_.path());
  EXPECT_EQ(english.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(out));
  // Ten named, in the order of the file, each with its field; the rest counted.
  for (const char* named : {"'🍎' in Title", "'🍓' in Title", "'🌞' in Operator"})
    EXPECT_NE(english.err.find(named), std::string::npos) << named << "\n" << english.err;
  for (const char* counted : {"😀", "𠮷"})  // the eleventh and twelfth
    EXPECT_EQ(english.err.find(counted), std::string::npos) << counted << "\n" << english.err;
  EXPECT_NE(english.err.find("and 2 more"), std::string::npos) << english.err;
  EXPECT_EQ(english.err.find("①"), std::string::npos) << english.err;
  const CliRun japanese = exportAs("cp932", out, record);
  EXPECT_EQ(japanese.exitCode, 1);
  EXPECT_NE(japanese.err.find("「測定者」の「🌞」"), std::string::npos) << japanese.err;
  EXPECT_NE(japanese.err.find("ほか 2 個"), std::string::npos) << japanese.err;
}

// In the "C" locale (plain ASCII) the locale's character set would turn
// every Japanese text into "?": the file is written in UTF-8 instead, and
// the user is told so. An ASCII file is the same bytes either way.
TEST_F(CsvEncodingCli, ThePlainAsciiLocaleGivesWayToUtf8AndSaysSo) {
  const std::string record = writeKnownRecordFile(dir_);
  const auto exportIn = [&](const char* locale, const char* language, const std::string& out) {
    return runCli({"export", record, "--csv", out, "--lang", language, "--settings", dir_.file("none.ini")},
                  dir_.path(), {"env", std::string("LC_ALL=") + locale});
  };
  const CliRun japanese = exportIn("C", "ja", dir_.file("c-ja.csv"));
  ASSERT_EQ(japanese.exitCode, 0) << japanese.err;
  const CliRun utf8 = exportIn("C.UTF-8", "ja", dir_.file("utf8-ja.csv"));
  ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
  EXPECT_EQ(bytesOf(dir_.file("c-ja.csv")), bytesOf(dir_.file("utf8-ja.csv")));
  EXPECT_NE(bytesOf(dir_.file("c-ja.csv")).find("\xE6\x97\xA5\xE4\xBB\x98"), std::string::npos) << "日付";
  EXPECT_EQ(bytesOf(dir_.file("c-ja.csv")).find('?'), std::string::npos);
  EXPECT_NE(japanese.err.find("UTF-8"), std::string::npos) << japanese.err;
  EXPECT_NE(japanese.err.find("c-ja.csv"), std::string::npos) << japanese.err;
  EXPECT_EQ(utf8.err, "");
  // English words only: nothing to tell.
  const CliRun english = exportIn("C", "en", dir_.file("c-en.csv"));
  ASSERT_EQ(english.exitCode, 0) << english.err;
  EXPECT_EQ(english.err, "");
  ASSERT_EQ(exportIn("C.UTF-8", "en", dir_.file("utf8-en.csv")).exitCode, 0);
  EXPECT_EQ(bytesOf(dir_.file("c-en.csv")), bytesOf(dir_.file("utf8-en.csv")));
}

TEST_F(CsvEncodingCli, SurveyPointsTakeTheEncodingToo) {
  ASSERT_EQ(runCli({"survey", "new", dir_.file("site.lxsv"), "--area", "Room", "--length", "4", "--width", "3"},
                   dir_.path())
                .exitCode,
            0);
  const CliRun run = runCli({"survey", "report", dir_.file("site.lxsv"), "--csv", dir_.file("points.csv"),
                             "--encoding", "utf-8-bom", "--settings", dir_.file("none.ini")},
                            dir_.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(bytesOf(dir_.file("points.csv")).substr(0, 9), "\xEF\xBB\xBFNo,Row");
}

}  // namespace
}  // namespace lmv::test
