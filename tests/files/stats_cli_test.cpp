// lumetrevisor-cli stats on a record file of known samples: the values were
// worked out by hand (mixed units and ranges, an over-range sample, a gap),
// for the whole file, a span, and as JSON; the daily table of a recording
// across midnight and a change of daylight saving time; and what it refuses.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <ctime>

#include "cli_run.h"
#include "known_records.h"
#include "local_zone.h"

namespace lmv {
namespace {

std::map<std::string, std::string> keyValues(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

class StatsCli : public ::testing::Test {
 protected:
  std::map<std::string, std::string> run(std::vector<std::string> extra) {
    std::vector<std::string> args{"stats", file_, "--settings", dir_.file("none.ini")};
    args.insert(args.end(), extra.begin(), extra.end());
    const test::CliRun r = test::runCli(args, dir_.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return keyValues(r.out);
  }
  test::TempDir dir_;
  std::string file_ = test::writeKnownRecordFile(dir_);
};

TEST_F(StatsCli, WholeFileAsWorkedOutByHand) {
  const auto v = run({"--threshold", "250", "--class", "medium"});
  const std::map<std::string, std::string> expected = {
      {"samples", "6"},
      {"valid", "5"},
      {"over", "1"},
      {"no_value", "0"},
      {"no_sensor", "0"},
      {"mean", "221.53"},
      {"median", "200.00"},
      {"std", "115.08"},
      {"min", "100.00"},
      {"min_time", "2026/01/02,10:00:00"},
      {"max", "400.00"},
      {"max_time", "2026/01/02,10:00:13"},
      {"p5", "100.00"},
      {"p95", "400.00"},
      // Four counted seconds: 100-300, 300-200, 200 lx to the over range at
      // range 3's full scale of 2000 lx, and 400-107.64 lx; 1803.82 lx.s.
      {"exposure_lxh", "0.50"},
      {"exposure_lower_bound", "true"},
      {"hours", "0.001"},
      {"annual_lxh", "3950365.80"},
      // Above 250 lx: 0.25 + 0.5 + 1750/1800 + 150/292.36 of the 4 s.
      {"above_250", "0.559"},
      {"at_or_below_250", "0.441"},
      {"class", "medium"},
      {"limit_lux", "50.00"},
      {"annual_limit_lxh", "150000.00"},
      // 150000 - 0.501 lx.h left at 10823 lx.h a day.
      {"days_of_limit_left", "13.9"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(v.count(key) ? v.at(key) : "(missing)", value) << key;
}

TEST_F(StatsCli, SpansByOffsetAndByTime) {
  const auto offset = run({"--from", "+0:0:1", "--to", "+0:0:2"});
  EXPECT_EQ(offset.at("samples"), "2");
  EXPECT_EQ(offset.at("mean"), "250.00");
  const auto absolute = run({"--from", "2026/01/02,10:00:13", "--to", "2026/01/02 10:00:14"});
  EXPECT_EQ(absolute.at("samples"), "2");
  EXPECT_EQ(absolute.at("min"), "107.64");
  // A span with no sample: counts of 0, no values.
  const auto empty = run({"--from", "+1:0:0"});
  EXPECT_EQ(empty.at("samples"), "0");
  EXPECT_EQ(empty.at("mean"), "");
}

TEST_F(StatsCli, ThresholdsThatDifferHaveKeysThatDiffer) {
  const auto v = run({"--threshold", "0.001", "--threshold", "0.004", "--threshold", "12.5"});
  for (const char* key : {"above_0.001", "above_0.004", "at_or_below_12.5"}) EXPECT_EQ(v.count(key), 1u) << key;
}

TEST_F(StatsCli, JsonHoldsTheSameKeys) {
  const test::CliRun r = test::runCli({"stats", file_, "--json", "--from", "+1:0:0"}, dir_.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 14), "{\"samples\": 0,");
  EXPECT_NE(r.out.find("\"mean\": null, \"median\": null"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.back(), '\n');
}

TEST_F(StatsCli, BadOptionsAreUsageErrors) {
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--from", "yesterday"},
        {"--from", "+99999999999999999999:00:00"},
        {"--to", "2026/01/02,10:00:99999999999"},
        {"--threshold", "-5"},
        {"--threshold", "nan"},
        {"--threshold", "inf"},
        {"--threshold", "50", "--threshold", "50.0"},
        {"--from", "+0:0:5", "--to", "+0:0:1"},
        {"--from", "2026/01/02,10:00:05", "--to", "+0:0:1"},
        {"--class", "irresponsive"},
        {"--lit", "5"},
        {"--daily", "--class", "high"},
        {"--daily", "--lit", "-1"}}) {
    std::vector<std::string> args{"stats", file_};
    args.insert(args.end(), bad.begin(), bad.end());
    const test::CliRun r = test::runCli(args, dir_.path());
    EXPECT_EQ(r.exitCode, 2) << bad[0] << " " << bad[1];
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("lumetrevisor-cli stats: "), std::string::npos) << r.err;
  }
}

// A steady light exactly at a threshold is at or below it, and the
// samples shown "----" are counted apart: the counts add up.
TEST_F(StatsCli, SharesAndCountsAddUp) {
  test::TempDir dir;
  RecordFileContents contents = test::knownRecordFile();
  contents.records = {test::knownSample(50, 3, 0, 0), test::knownSample(50, 3, 0, 1),
                      test::knownSample(2000000, 3, 0, 2), test::knownSample(50, 3, 0, 3),
                      test::knownSample(50, 3, 0, 4)};
  const std::string path = dir.file("steady.lxrd");
  test::writeFileBytes(path, encodeRecordFile(contents));
  const test::CliRun r = test::runCli({"stats", path, "--threshold", "50"}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto v = keyValues(r.out);
  EXPECT_EQ(v.at("samples"), "5");
  EXPECT_EQ(v.at("valid"), "4");
  EXPECT_EQ(v.at("no_value"), "1");
  EXPECT_EQ(v.at("above_50"), "0.000");
  EXPECT_EQ(v.at("at_or_below_50"), "1.000");
  EXPECT_EQ(v.at("exposure_lower_bound"), "false");
}

// Seven real hours every 10 s from 22:00 on 24 October 2026 in Berlin,
// where at 03:00 the clocks go back to 02:00: the first day has two hours,
// the second five less the last step, and nothing is lost at the change.
TEST_F(StatsCli, DailyTableAcrossMidnightAndAChangeOfSummerTime) {
  test::TempDir dir;
  RecordFileContents contents = test::knownRecordFile();
  contents.settings.intervalSeconds = 10;
  contents.records.clear();
  {
    test::LocalZone berlin("Europe/Berlin");
    std::tm start{};
    start.tm_year = 126, start.tm_mon = 9, start.tm_mday = 24, start.tm_hour = 22, start.tm_isdst = -1;
    const std::time_t t0 = std::mktime(&start);
    for (std::time_t t = t0; t < t0 + 7 * 3600; t += 10) {
      _RECORD_DATA r = test::knownSample(t - t0 < 3600 ? 50 : 100, 3, 0, 0);
      r.setDtTime(oleDateFromTime(t));
      contents.records.push_back(r);
    }
  }
  const std::string path = dir.file("night.lxrd");
  test::writeFileBytes(path, encodeRecordFile(contents));
  const std::vector<std::string> inBerlin = {"env", "TZ=Europe/Berlin"};
  const test::CliRun r = test::runCli({"stats", path, "--daily", "--lit", "50"}, dir.path(), inBerlin);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            // Lit above 50 lx from the step to 100 lx at 23:00 on.
            "date=2026/10/24 hours=2.000 lit_hours=1.003 mean=75.00 max=100.00 exposure_lxh=150.07 total_lxh=150.07 "
            "lower_bound=false total_lower_bound=false\n"
            "date=2026/10/25 hours=4.997 lit_hours=4.997 mean=100.00 max=100.00 exposure_lxh=499.72 total_lxh=649.79 "
            "lower_bound=false total_lower_bound=false\n");
  const test::CliRun json = test::runCli({"stats", path, "--daily", "--json"}, dir.path(), inBerlin);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_TRUE(json.out.starts_with("[\n{\"date\": \"2026/10/24\", \"hours\": 2.000, ")) << json.out;
  EXPECT_NE(json.out.find("\"total_lxh\": 649.79, \"lower_bound\": false, \"total_lower_bound\": false}\n]\n"),
            std::string::npos)
      << json.out;
  // The whole night's statistics count the seven hours too.
  EXPECT_EQ(keyValues(test::runCli({"stats", path}, dir.path(), inBerlin).out).at("hours"), "6.997");
}

}  // namespace
}  // namespace lmv
