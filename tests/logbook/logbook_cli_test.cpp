// stats, report and export of a logbook of known samples, end to end: the
// figures worked out by hand, every meter side by side, a span, the CSV
// merged by time and read back by Python's csv module, one CSV per day, the
// report read back, and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli_run.h"
#include "logbook/logbook_writer.h"
#include "pdf_text.h"
#include "test_files.h"

namespace lmv {
namespace {

constexpr int64_t kT0 = 1767265200000;  // 2026-01-01T11:00:00Z; TZ=UTC in the runs

// Meter "roof": 100, 300, 200 lx a second apart, an over-range sample, 400
// lx, then after an hour (a gap) 10 fc (107.64 lx). Meter "gallery": 50 lx
// at the times of the first two, and one sample the next day.
std::string writeKnownLogbook(const test::TempDir& dir) {
  const std::string path = dir.file("known.lxlg");
  auto writer = LogbookWriter::open(path);
  EXPECT_TRUE(writer);
  LogbookWriter& w = *writer.value();
  const int64_t roof = *w.meter({0, "R0000001", "1.00"}, "roof");
  const int64_t gallery = *w.meter({1, "G0000002", "1.00"}, "gallery, west");
  for (const LogSample& s : {LogSample{kT0, 100, 3, 0}, LogSample{kT0 + 1000, 300, 3, 0},
                             LogSample{kT0 + 2000, 200, 3, 0}, LogSample{kT0 + 3000, 1000000, 3, 0},
                             LogSample{kT0 + 4000, 400, 3, 0}, LogSample{kT0 + 3604000, 1000, 2, 1}})
    w.append(roof, s, 1000);
  for (const LogSample& s : {LogSample{kT0, 500, 2, 0}, LogSample{kT0 + 1000, 500, 2, 0},
                             LogSample{kT0 + 86400000, 510, 2, 0}})
    w.append(gallery, s, 1000);
  EXPECT_FALSE(w.close());
  return path;
}

std::map<std::string, std::string> keyValues(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

class LogbookCli : public ::testing::Test {
 protected:
  test::CliRun run(std::vector<std::string> args) {
    args.push_back("--settings");
    args.push_back(dir_.file("none.ini"));
    return test::runCli(args, dir_.path());
  }
  test::TempDir dir_;
  std::string path_ = writeKnownLogbook(dir_);
};

TEST_F(LogbookCli, StatsOfOneMeterAsWorkedOutByHand) {
  const test::CliRun r = run({"stats", path_, "--meter", "roof", "--threshold", "250", "--class", "medium"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto v = keyValues(r.out);
  const std::map<std::string, std::string> expected = {
      {"meter", "roof"},
      {"serial", "R0000001"},
      {"samples", "6"},
      {"valid", "5"},
      {"over", "1"},
      {"mean", "221.53"},  // (100 + 300 + 200 + 400 + 107.64) / 5
      {"median", "200.00"},
      {"std", "115.08"},
      {"min", "100.00"},
      {"min_time", "2026/01/01,11:00:00.000"},
      {"max", "400.00"},
      {"max_time", "2026/01/01,11:00:04.000"},
      {"p5", "100.00"},
      {"p95", "400.00"},
      {"no_value", "0"},
      // Four counted seconds, the over range at its range's full scale of
      // 2000 lx: 200 + 250 + 1100 + 1200 lx.s = 0.764 lx.h, a lower bound;
      // the hour is a gap.
      {"exposure_lxh", "0.76"},
      {"exposure_lower_bound", "true"},
      {"hours", "0.001"},
      // 0.25 s of the first step, 0.5 s of the second, 1750/1800 s of the
      // third and the whole fourth: 2.722 s of 4.
      {"above_250", "0.681"},
      {"at_or_below_250", "0.319"},
      {"class", "medium"},
      {"limit_lux", "50.00"},
      // 150000 lx.h a year less what was used, at 0.764 lx.h per 4 s.
      {"days_of_limit_left", "9.1"},
      {"first_time", "2026/01/01,11:00:00.000"},
      {"last_time", "2026/01/01,12:00:04.000"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(v.count(key) ? v.at(key) : "(none)", value) << key;
}

TEST_F(LogbookCli, StatsOfEveryMeterSideBySideAndOfASpan) {
  test::CliRun r = run({"stats", path_});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = linesOf(r.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "meter\troof\tgallery, west");
  EXPECT_EQ(lines[2], "samples\t6\t3");
  // The first two seconds: +0:0:0 to +0:0:1 takes in the whole second 1.
  r = run({"stats", path_, "--meter", "gallery, west", "--from", "+0:0:0", "--to", "+0:0:1", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"samples\": 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"mean\": 50.00"), std::string::npos) << r.out;
  r = run({"stats", path_, "--meter", "G0000002", "--from", "2026/01/02,00:00:00"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(keyValues(r.out)["samples"], "1") << "a meter is found by its serial number too";
}

TEST_F(LogbookCli, CsvHasARowPerTimeAndAColumnPerMeterAndPythonReadsIt) {
  const test::CliRun r = run({"export", path_, "--csv", "all.csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = linesOf(test::wholeFile(dir_.file("all.csv")));
  ASSERT_EQ(lines.size(), 6u + 7u) << "six header lines, seven times";
  EXPECT_EQ(lines[2], "Logbook,known.lxlg");
  EXPECT_EQ(lines[3], "Meters,roof,LX5810,R0000001");
  EXPECT_EQ(lines[4], "Meters,\"gallery, west\",LX5811,G0000002");
  EXPECT_EQ(lines[5], "Date,Time,UTC,roof [lx],\"gallery, west [lx]\"");
  EXPECT_EQ(lines[6], "2026/01/01,11:00:00.000,2026-01-01T11:00:00.000Z,100,50.0");
  EXPECT_EQ(lines[8], "2026/01/01,11:00:02.000,2026-01-01T11:00:02.000Z,200,") << "no sample of the gallery then";
  EXPECT_EQ(lines[9], "2026/01/01,11:00:03.000,2026-01-01T11:00:03.000Z,OVER,");
  EXPECT_EQ(lines[11], "2026/01/01,12:00:04.000,2026-01-01T12:00:04.000Z,107.64,");
  EXPECT_EQ(lines[12], "2026/01/02,11:00:00.000,2026-01-02T11:00:00.000Z,,51.0");
  // Another tool reads it: seven rows of five fields after the header.
  const std::string check = "cd '" + dir_.path() +
                            "' && python3 -c \"import csv; rows = list(csv.reader(open('all.csv', newline='')))[6:]; "
                            "assert len(rows) == 7 and all(len(r) == 5 for r in rows), rows; "
                            "assert rows[0][4] == '50.0' and rows[6][3] == ''\"";
  EXPECT_EQ(std::system(check.c_str()), 0);

  const test::CliRun semicolons =
      run({"export", path_, "--csv", "de.csv", "--meter", "roof", "--separator", "semicolon", "--decimal", "comma"});
  ASSERT_EQ(semicolons.exitCode, 0) << semicolons.err;
  const auto de = linesOf(test::wholeFile(dir_.file("de.csv")));
  ASSERT_EQ(de.size(), 5u + 6u);
  EXPECT_EQ(de.back(), "2026/01/01;12:00:04.000;2026-01-01T12:00:04.000Z;107,64");
}

TEST_F(LogbookCli, DailyCsvWritesAFilePerLocalDay) {
  const test::CliRun r = run({"export", path_, "--csv", "day.csv", "--daily"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto first = linesOf(test::wholeFile(dir_.file("day-2026-01-01.csv")));
  const auto second = linesOf(test::wholeFile(dir_.file("day-2026-01-02.csv")));
  EXPECT_EQ(first.size(), 6u + 6u);
  ASSERT_EQ(second.size(), 6u + 1u);
  EXPECT_TRUE(second.back().starts_with("2026/01/02,11:00:00.000"));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("day.csv")));
  // Files there are kept without --overwrite, all of them before any is written.
  const test::CliRun again = run({"export", path_, "--csv", "day.csv", "--daily"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("is kept"), std::string::npos);
}

TEST_F(LogbookCli, ReportNamesTheMetersAndTheirStatisticsSideBySide) {
  for (const char* lang : {"en", "ja"}) {
    const std::string pdf = dir_.file(std::string("report-") + lang + ".pdf");
    const test::CliRun r = run({"report", path_, "--pdf", pdf, "--lang", lang, "--threshold", "250"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = test::pdfText(pdf);
    for (const char* part : {"roof", "gallery, west", "R0000001", "221.53 lx", "400.00 lx", "51.0"})
      EXPECT_NE(text.find(part), std::string::npos) << lang << ": " << part;
    EXPECT_NE(text.find(std::string(lang) == "en" ? "Illuminance log report" : "照度ログ報告書"), std::string::npos);
  }
}

TEST_F(LogbookCli, RefusesWhatCannotBeDone) {
  test::CliRun r = run({"stats", path_, "--meter", "nobody"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no meter named 'nobody' (it has: roof, gallery, west)"), std::string::npos) << r.err;
  r = run({"export", path_, "--csv", path_, "--overwrite"});
  EXPECT_EQ(r.exitCode, 2) << "the CSV onto the logbook";
  r = run({"report", path_, "--pdf", path_});
  EXPECT_EQ(r.exitCode, 2) << "the PDF onto the logbook";
  const auto before = test::fileBytes(path_);
  // A logbook whose layout is newer is refused, unchanged, by every command.
  {
    std::vector<uint8_t> newer = before;
    newer[60 + 3] = 9;  // user_version, bytes 60..63 big-endian
    test::writeFileBytes(dir_.file("newer.lxlg"), newer);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"stats", dir_.file("newer.lxlg")},
        std::vector<std::string>{"export", dir_.file("newer.lxlg"), "--csv", "x.csv"},
        std::vector<std::string>{"report", dir_.file("newer.lxlg"), "--pdf", "x.pdf"}}) {
    r = run(args);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_NE(r.err.find("newer version"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.file("x.csv")));
  EXPECT_EQ(test::fileBytes(path_), before);
}

}  // namespace
}  // namespace lmv
