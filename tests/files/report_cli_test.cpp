// lumetrevisor-cli report on a record file of known samples: the PDF in
// either language, a span and a class, and the usage errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/settings.h"
#include "cli_run.h"
#include "known_records.h"
#include "pdf_text.h"
#include "ui/text_table.h"

namespace lmv {
namespace {

class ReportCli : public ::testing::Test {
 protected:
  test::CliRun run(std::vector<std::string> extra) {
    std::vector<std::string> args{"report", file_, "--settings", dir_.file("none.ini")};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::runCli(args, dir_.path());
  }
  test::TempDir dir_;
  std::string file_ = test::writeKnownRecordFile(dir_);
};

TEST_F(ReportCli, WritesTheReportOfASpanInEitherLanguage) {
  const std::string en = dir_.file("en.pdf");
  const test::CliRun r = run({"--pdf", en, "--lang", "en", "--from", "+0:0:1", "--to", "2026/01/02,10:00:02",
                              "--threshold", "250", "--class", "high"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string text = test::pdfText(en);
  // 300 and 200 lx: the span of two samples, half of its second above 250 lx.
  for (const char* words : {"Recording Report", "Lumen Works", "Span start", "2026/01/02 10:00:01", "250 lx",
                            "CIE 157 judgement: high responsivity", "Time above 250 lx", "50.0 %"})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;

  // Without --lang the language of the program's settings.
  AppSettings japanese;
  japanese.language = kLanguageJapanese;
  test::writeFileBytes(dir_.file("ja.ini"), encodeSettings(japanese));
  const std::string ja = dir_.file("ja.pdf");
  ASSERT_EQ(test::runCli({"report", file_, "--pdf", ja, "--settings", dir_.file("ja.ini")}, dir_.path()).exitCode, 0);
  EXPECT_NE(test::pdfText(ja).find("照度記録報告書"), std::string::npos);
}

TEST_F(ReportCli, RefusesWhatItCannotDo) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const std::string pdf = dir_.file("r.pdf");
  const std::vector<Case> cases = {
      {{}, 2},  // no --pdf
      {{"--pdf"}, 2},
      {{"--pdf", pdf, "--lang", "fr"}, 2},
      {{"--pdf", pdf, "--from", "yesterday"}, 2},
      {{"--pdf", pdf, "--threshold", "-5"}, 2},
      {{"--pdf", pdf, "--threshold", "nan"}, 2},
      {{"--pdf", pdf, "--threshold", "5", "--threshold", "5"}, 2},
      {{"--pdf", pdf, "--from", "+0:0:5", "--to", "+0:0:1"}, 2},
      {{"--pdf", pdf, "--lit", "-1"}, 2},
      {{"--pdf", pdf, "--from", "+1:0:0"}, 3},  // no sample in the span
      {{"--pdf", pdf, "--class", "irresponsive"}, 2},
      {{"--pdf", pdf, "--json"}, 2},
      {{"--pdf", dir_.file("no/such/dir.pdf")}, 1},
  };
  for (const Case& c : cases) {
    const test::CliRun r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << testing::PrintToString(c.args) << r.err;
    EXPECT_FALSE(r.err.empty()) << testing::PrintToString(c.args) << ": says why";
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(test::runCli({"report", "--pdf", pdf}, dir_.path()).exitCode, 2);  // no record file
  EXPECT_EQ(test::runCli({"report", dir_.file("none.lxrd"), "--pdf", pdf}, dir_.path()).exitCode, 1);
  // A record file without samples is refused.
  const std::string empty = dir_.file("empty.lxrd");
  test::writeFileBytes(empty, encodeRecordFile(RecordFileContents{}));
  EXPECT_EQ(test::runCli({"report", empty, "--pdf", pdf}, dir_.path()).exitCode, 3);
}

}  // namespace
}  // namespace lmv
