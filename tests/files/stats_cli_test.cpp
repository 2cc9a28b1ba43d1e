// lumetrevisor-cli stats on a record file of known samples: the values were
// worked out by hand (mixed units and ranges, an over-range sample, a gap),
// for the whole file, a span, and as JSON.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli_run.h"
#include "known_records.h"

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
      // Three counted seconds: 100-300, 300-200 and 400-107.64 lx.
      {"exposure_lxh", "0.20"},
      {"hours", "0.001"},
      {"annual_lxh", "2055154.40"},
      {"above_250", "0.421"},
      {"below_250", "0.579"},
      {"class", "medium"},
      {"limit_lux", "50.00"},
      {"annual_limit_lxh", "150000.00"},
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
  for (const char* key : {"above_0.001", "above_0.004", "below_12.5"}) EXPECT_EQ(v.count(key), 1u) << key;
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
        {"--class", "irresponsive"}}) {
    std::vector<std::string> args{"stats", file_};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(test::runCli(args, dir_.path()).exitCode, 2) << bad[0];
  }
}

}  // namespace
}  // namespace lmv
