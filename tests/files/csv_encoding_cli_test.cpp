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
