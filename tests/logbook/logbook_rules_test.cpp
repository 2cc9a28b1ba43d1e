// A logbook's statistics, exposure, time above thresholds and table per day
// follow the rules of a recording's: the same samples give the same figures
// through both, over range counts at its range's full scale and makes the
// exposure a lower bound, no-sensor and "----" samples are gaps counted in
// their own category, above and at or below add up, the days are local
// across midnight and a change of summer time, and wrong spans and
// thresholds are refused. Small logbooks made for each rule, read by the
// core and by the command line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <random>
#include <sstream>

#include "analysis/daily_exposure.h"
#include "analysis/span_statistics.h"
#include "base/utc_time.h"
#include "cli_run.h"
#include "local_zone.h"
#include "logbook/logbook.h"
#include "logbook/logbook_statistics.h"
#include "logbook/logbook_writer.h"
#include "monitor/value_codes.h"
#include "pdf_text.h"
#include "test_files.h"

namespace lmv {
namespace {

// 2026-10-24T21:30:00Z: 23:30 summer time in Berlin, half an hour before
// midnight and three and a half hours before the clocks go back.
constexpr int64_t kNight = 1792877400000;

std::string writeLogbook(const std::string& path, const std::vector<LogSample>& samples, int64_t intervalMs) {
  auto writer = LogbookWriter::open(path);
  EXPECT_TRUE(writer) << writer.error().message();
  const int64_t m = *writer.value()->meter({0, "R0000001", "1.00"}, "roof");
  for (const LogSample& s : samples) writer.value()->append(m, s, intervalMs);
  EXPECT_FALSE(writer.value()->close());
  return path;
}

// About four hours at a second with jitter: a wandering light, over ranges
// (also negative ones), "----" and no-sensor samples, and a gap.
std::vector<LogSample> nightOfEveryKind() {
  std::mt19937 rng(7);
  std::vector<LogSample> out;
  int64_t t = kNight;
  int32_t v = 1500;
  for (size_t i = 0; i < 14000; ++i) {
    t += 1000 + static_cast<int64_t>(rng() % 120);
    if (i == 9000) t += 600000;
    v = std::clamp<int32_t>(v + static_cast<int32_t>(rng() % 61) - 30, 0, 1999);
    LogSample s{t, v, 3, 0};
    const uint32_t pick = rng() % 400;
    if (pick < 3) s.valueCode = CodeOver;
    if (pick == 3) s.valueCode = CodeOverNegative;
    if (pick == 4) s.valueCode = CodeNoValue;
    if (pick == 5) s.valueCode = CodeNotConnected;
    if (i >= 5000 && i < 5100) s.valueCode = CodeOver;  // a bright stretch
    out.push_back(s);
  }
  return out;
}

std::vector<TimedReading> asReadings(const std::vector<LogSample>& samples) {
  std::vector<TimedReading> out;
  for (const LogSample& s : samples) out.push_back({oleDateOfUtc(s.utcMilliseconds).value, s.reading()});
  return out;
}

void expectSameAsRecording(const Logbook& book, const std::vector<LogSample>& all, const std::string& where) {
  const std::vector<TimedReading> readings = asReadings(all);
  const double thresholds[] = {0.0, 500.0, 1000.0, 1999.5};
  const std::pair<size_t, size_t> spans[] = {{0, all.size()}, {4990, 5200}, {10, 11}, {8990, 9010}, {100, 9000}};
  for (const auto& [first, last] : spans) {
    const std::string span = where + " [" + std::to_string(first) + ", " + std::to_string(last) + ")";
    const SpanStatistics r = spanStatistics(readings, first, last, 1.0, thresholds);
    const auto l = logSpanStatistics(book.series(0), all[first].utcMilliseconds, all[last - 1].utcMilliseconds,
                                     thresholds, Responsivity::Medium);
    ASSERT_TRUE(l) << span;
    const SpanStatistics ls = asSpanStatistics(*l);
    EXPECT_EQ(ls.summary.samples(), r.summary.samples()) << span;
    EXPECT_EQ(ls.summary.counts.valid, r.summary.counts.valid) << span;
    EXPECT_EQ(ls.summary.counts.over, r.summary.counts.over) << span;
    EXPECT_EQ(ls.summary.counts.noValue, r.summary.counts.noValue) << span;
    EXPECT_EQ(ls.summary.counts.noSensor, r.summary.counts.noSensor) << span;
    EXPECT_NEAR(ls.summary.exposure.luxHours, r.summary.exposure.luxHours, 1e-9 * r.summary.exposure.luxHours) << span;
    EXPECT_NEAR(ls.summary.exposure.hoursCovered, r.summary.exposure.hoursCovered, 1e-12) << span;
    EXPECT_EQ(ls.summary.exposure.lowerBound, r.summary.exposure.lowerBound) << span;
    ASSERT_EQ(ls.thresholds.size(), r.thresholds.size());
    for (size_t k = 0; k < r.thresholds.size(); ++k) {
      EXPECT_EQ(ls.thresholds[k].shareAbove.has_value(), r.thresholds[k].shareAbove.has_value()) << span;
      EXPECT_NEAR(ls.thresholds[k].hoursAbove, r.thresholds[k].hoursAbove, 1e-12) << span << " T" << k;
      EXPECT_NEAR(ls.thresholds[k].hoursAtOrBelow, r.thresholds[k].hoursAtOrBelow, 1e-12) << span << " T" << k;
    }
    const ExposureJudgement j = judgeSpanExposure(readings, first, last, 1.0, Responsivity::Medium);
    ASSERT_TRUE(l->judgement) << span;
    EXPECT_EQ(l->judgement->daysOfLimitLeft.has_value(), j.daysOfLimitLeft.has_value()) << span;
    if (j.daysOfLimitLeft) EXPECT_NEAR(*l->judgement->daysOfLimitLeft, *j.daysOfLimitLeft, 1e-6) << span;

    const std::vector<DayExposure> rd = dailyExposure(readings, first, last, 1.0, 700.0);
    const auto ld = logDailyExposure(book.series(0), all[first].utcMilliseconds, all[last - 1].utcMilliseconds, 700.0);
    ASSERT_TRUE(ld) << span;
    ASSERT_EQ(ld->size(), rd.size()) << span;
    for (size_t d = 0; d < rd.size(); ++d) {
      const std::string day = span + " day " + std::to_string(rd[d].date.day);
      EXPECT_EQ((*ld)[d].date.day, rd[d].date.day) << day;
      EXPECT_NEAR((*ld)[d].hoursRecorded, rd[d].hoursRecorded, 1e-9) << day;
      EXPECT_NEAR((*ld)[d].hoursLit, rd[d].hoursLit, 1e-9) << day;
      EXPECT_NEAR((*ld)[d].luxHours, rd[d].luxHours, 1e-6) << day;
      EXPECT_NEAR((*ld)[d].runningLuxHours, rd[d].runningLuxHours, 1e-6) << day;
      EXPECT_EQ((*ld)[d].lowerBound, rd[d].lowerBound) << day;
      EXPECT_EQ((*ld)[d].validReadings, rd[d].validReadings) << day;
    }
  }
}

// The same samples through a logbook and as a recording's readings, in a
// zone whose clocks go back that night; and a logbook whose stored block
// summaries left the over ranges out (as written before they counted:
// every block here holds one) is read alike.
TEST(LogbookRules, TheSameSamplesGiveTheRecordingsFiguresAndTable) {
  test::LocalZone berlin("Europe/Berlin");
  test::TempDir dir;
  const std::vector<LogSample> all = nightOfEveryKind();
  const std::string path = writeLogbook(dir.file("night.lxlg"), all, 1000);
  {
    auto book = Logbook::open(path);
    ASSERT_TRUE(book) << book.error().message();
    expectSameAsRecording(*book.value(), all, "as written");
    const auto days = logDailyExposure(book.value()->series(0), INT64_MIN, INT64_MAX, 0.0);
    ASSERT_TRUE(days);
    ASSERT_EQ(days->size(), 2u) << "24 and 25 October";
    EXPECT_GT((*days)[1].hoursRecorded, 3.0) << "the hour the clocks go back is counted once, as it was lived";
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE block SET lux_hours = lux_hours / 2, hours = hours / 2 WHERE over > 0;"
                         "UPDATE block SET lead_lux_hours = 0, lead_hours = 0",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  for (const LogBlockEntry& b : book.value()->series(0).blocks()) ASSERT_GT(b.summary.over, 0u) << "each block is read again";
  expectSameAsRecording(*book.value(), all, "as written before over range counted");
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

constexpr int64_t kNoon = 1767268800000;  // 2026-01-01T12:00:00Z
constexpr int32_t kOver = CodeOver, kDashes = CodeNoValue, kNoSensor = CodeNotConnected;

struct StatsCase {
  const char* name;
  std::vector<int32_t> codes;  // range 3 (lux, 0 decimals: the code is lux), 10 s apart
  std::vector<std::string> args;
  std::map<std::string, std::string> expected;
};

TEST(LogbookRules, StatsOfSmallLogbooksMadeForEachRule) {
  const std::vector<StatsCase> cases = {
      {"over range between readings is light of at least 2000 lx",
       {100, kOver, 100},
       {"--threshold", "1000"},
       {{"over", "1"},
        {"exposure_lxh", "5.83"},  // (100 + 2000) / 2 x 20 s
        {"exposure_lower_bound", "true"},
        {"hours", "0.006"},
        {"above_1000", "0.526"},  // 1000 / 1900 of each step
        {"at_or_below_1000", "0.474"}}},
      {"no sensor is a gap",
       {100, kNoSensor, 100},
       {"--threshold", "50"},
       {{"no_sensor", "1"},
        {"exposure_lxh", "0.00"},
        {"exposure_lower_bound", "false"},
        {"hours", "0.000"},
        {"above_50", ""},
        {"at_or_below_50", ""}}},
      {"\"----\" is counted apart and is a gap",
       {100, kDashes, 100, 100},
       {},
       {{"samples", "4"}, {"valid", "3"}, {"no_value", "1"}, {"over", "0"}, {"no_sensor", "0"}, {"hours", "0.003"}}},
      {"a span flat on the threshold is at or below it",
       {50, 50, 50},
       {"--threshold", "50", "--threshold", "49.99"},
       {{"above_50", "0.000"},
        {"at_or_below_50", "1.000"},
        {"above_49.99", "1.000"},
        {"at_or_below_49.99", "0.000"},
        {"exposure_lxh", "0.28"}}},
      {"days of the annual limit left at the log's rate",
       {600, 600},
       {"--class", "high"},
       // 15000 lx.h a year; 600 lx is 14400 lx.h a day: (15000 - 1.67) / 14400.
       {{"class", "high"}, {"limit_lux", "50.00"}, {"hours_above_limit", "0.003"}, {"days_of_limit_left", "1.0"}}},
  };
  for (const StatsCase& c : cases) {
    test::TempDir dir;
    std::vector<LogSample> samples;
    for (size_t i = 0; i < c.codes.size(); ++i)
      samples.push_back({kNoon + static_cast<int64_t>(i) * 10000, c.codes[i], 3, 0});
    const std::string path = writeLogbook(dir.file("case.lxlg"), samples, 10000);
    std::vector<std::string> args = {"stats", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::CliRun r = test::runCli(args, dir.path());
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    const auto v = keyValues(r.out);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(v.count(key) ? v.at(key) : "(none)", value) << c.name << ": " << key;
  }
}

TEST(LogbookRules, WrongSpansAndThresholdsAreRefusedWithTheirReason) {
  test::TempDir dir;
  const std::string path =
      writeLogbook(dir.file("r.lxlg"), {{kNoon, 100, 3, 0}, {kNoon + 10000, 100, 3, 0}}, 10000);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"stats", path, "--from", "+0:0:10", "--to", "+0:0:5"}, "--from lies after --to"},
      {{"stats", path, "--from", "2026/01/02,00:00:00", "--to", "2026/01/01,00:00:00"}, "--from lies after --to"},
      {{"report", path, "--pdf", "x.pdf", "--from", "+0:0:10", "--to", "+0:0:5"}, "--from lies after --to"},
      {{"export", path, "--csv", "x.csv", "--from", "+0:0:10", "--to", "+0:0:5"}, "--from lies after --to"},
      {{"stats", path, "--threshold", "-1"}, "takes an illuminance of 0 lx or more"},
      {{"stats", path, "--threshold", "nan"}, "takes an illuminance of 0 lx or more"},
      {{"stats", path, "--threshold", "50", "--threshold", "50.0"}, "is given twice"},
      {{"stats", path, "--lit", "5"}, "--lit goes with --daily"},
      {{"stats", path, "--daily", "--class", "low"}, "--daily takes --from, --to and --lit"},
  };
  for (const auto& [args, reason] : cases) {
    const test::CliRun r = test::runCli(args, dir.path());
    EXPECT_EQ(r.exitCode, 2) << args[2] << " " << args.back();
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.csv")));
  const test::CliRun empty = test::runCli({"report", path, "--pdf", "x.pdf", "--from", "2027/01/01,00:00:00"}, dir.path());
  EXPECT_EQ(empty.exitCode, 3) << "a span without a sample makes no report";
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

// The night the record file's daily test uses, logged: seven real hours
// every 10 s from 22:00 on 24 October 2026 in Berlin, where at 03:00 the
// clocks go back to 02:00. The days are the recording's to the digit.
TEST(LogbookRules, DailyTableAcrossMidnightAndAChangeOfSummerTime) {
  test::TempDir dir;
  const int64_t t0 = 1792872000000;  // 2026-10-24T20:00:00Z, 22:00 in Berlin
  std::vector<LogSample> samples;
  for (int64_t t = 0; t < 7 * 3600000; t += 10000) samples.push_back({t0 + t, t < 3600000 ? 50 : 100, 3, 0});
  samples.insert(samples.begin() + 1500, LogSample{t0 + 14995000, CodeOver, 3, 0});
  const std::string path = writeLogbook(dir.file("night.lxlg"), samples, 10000);
  const std::vector<std::string> inBerlin = {"env", "TZ=Europe/Berlin"};
  test::CliRun r = test::runCli({"stats", path, "--daily", "--lit", "50", "--to", "2026/10/25,01:00:00"}, dir.path(), inBerlin);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "meter=roof\n"
            "date=2026/10/24 hours=2.000 lit_hours=1.003 mean=75.00 max=100.00 exposure_lxh=150.07 total_lxh=150.07 "
            "lower_bound=false total_lower_bound=false\n"
            "date=2026/10/25 hours=1.000 lit_hours=1.000 mean=100.00 max=100.00 exposure_lxh=100.00 total_lxh=250.07 "
            "lower_bound=false total_lower_bound=false\n");
  r = test::runCli({"stats", path, "--daily", "--json"}, dir.path(), inBerlin);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The over-range sample at 02:09:55 on the 25th: 10 s of at least 2000 lx
  // in place of 100 lx, 5 s each way: 9500 lx.s more.
  EXPECT_TRUE(r.out.starts_with("{\"meter\": \"roof\", \"serial\": \"R0000001\", \"days\": [\n"
                                "{\"date\": \"2026/10/24\", \"hours\": 2.000, "))
      << r.out;
  EXPECT_NE(r.out.find("\"hours\": 4.997, \"lit_hours\": 4.997, \"mean\": 100.00, \"max\": 100.00, "
                       "\"exposure_lxh\": 502.36, \"total_lxh\": 652.43, \"lower_bound\": true, "
                       "\"total_lower_bound\": true}\n]}\n"),
            std::string::npos)
      << r.out;
  // The report has the table, its chart and the exposure marked as a bound.
  for (const char* lang : {"en", "ja"}) {
    const std::string pdf = dir.file(std::string("night-") + lang + ".pdf");
    r = test::runCli({"report", path, "--pdf", pdf, "--lang", lang, "--class", "high", "--lit", "50"}, dir.path(),
                     inBerlin);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = test::pdfText(pdf);
    for (const char* part : {"2026/10/24", "2026/10/25", "150.07", "652.43", "≥ 652.43 lx·h"})
      EXPECT_NE(text.find(part), std::string::npos) << lang << ": " << part << "\n" << text;
  }
}

}  // namespace
}  // namespace lmv
