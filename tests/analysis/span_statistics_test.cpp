#include "analysis/span_statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis_fixtures.h"
#include "monitor/value_codes.h"

namespace lmv {
namespace {

using test::Sample;

struct StatisticsCase {
  const char* name;
  double interval;  // seconds
  std::vector<Sample> samples;
  size_t first, last;
  // Worked out by hand.
  double luxHours;
  double coveredSeconds;
  std::vector<double> thresholds;
  std::vector<double> secondsAbove;
  std::vector<double> secondsBelow;
};

std::vector<Sample> ramp(std::initializer_list<int32_t> lux, double start, double step) {
  std::vector<Sample> out;
  for (int32_t v : lux) out.push_back({v, 3, 0, start + step * static_cast<double>(out.size())});
  return out;
}

// Two runs of six samples ten seconds apart, an hour between their starts.
std::vector<Sample> twoRuns() {
  std::vector<Sample> s = ramp({100, 200, 300, 400, 500, 600}, 0, 10);
  const std::vector<Sample> second = ramp({50, 60, 70, 80, 90, 100}, 3600, 10);
  s.insert(s.end(), second.begin(), second.end());
  return s;
}

const StatisticsCase kCases[] = {
    {"RampAcrossThresholds",
     10,
     ramp({0, 100, 100}, 0, 10),
     0,
     3,
     // 1/2 (0 + 100) 10 s + 100 x 10 s; at 100 lx the flat step is neither above nor below
     1500.0 / 3600,
     20,
     {25, 100, 150},
     {17.5, 0, 0},
     {2.5, 10, 20}},
    {"GapLongerThanThreeIntervals",
     10,
     {{100, 3, 0, 0}, {100, 3, 0, 10}, {200, 3, 0, 41}, {200, 3, 0, 51}, {200, 3, 0, 81}},
     0,
     5,
     // the 31-s step is a gap, the 30-s step is not
     9000.0 / 3600,
     50,
     {150},
     {40},
     {10}},
    {"OverRangeNoSensorNoValueCountedApart",
     10,
     {{100, 3, 0, 0},
      {CodeOver, 3, 0, 10},
      {100, 3, 0, 20},
      {CodeNotConnected, 3, 0, 30},
      {CodeNoValue, 3, 0, 40},
      {100, 3, 0, 50},
      {100, 3, 0, 60},
      {CodeOverNegative, 3, 0, 70}},
     0,
     8,
     1000.0 / 3600,
     10,
     {50},
     {10},
     {0}},
    {"FootCandlesInLux",
     10,
     {{1000, 2, 1, 0}, {500, 2, 1, 10}},
     0,
     2,
     // 10.00 fc = 107.64 lx, 5.00 fc = 53.82 lx; the threshold in the middle
     807.3 / 3600,
     10,
     {80.73},
     {5},
     {5}},
    {"MixedRangesAndUnitsInLux",
     60,
     {{1999, 1, 0, 0}, {1500, 3, 0, 60}, {1234, 4, 0, 120}, {1859, 1, 1, 180}, {12345, 5, 0, 240}},
     0,
     5,
     // 19.99, 1500, 1234, 1.859 fc = 20.010276, 12345 lx
     (19.99 + 2 * 1500 + 2 * 1234 + 2 * 20.010276 + 12345) / 2 * 60 / 3600,
     240,
     {},
     {},
     {}},
    {"SingleSample", 10, ramp({250}, 0, 10), 0, 1, 0, 0, {100}, {0}, {0}},
    {"SpanInsideOneRun", 10, twoRuns(), 1, 5, (250 + 350 + 450) * 10.0 / 3600, 30, {300}, {20}, {10}},
    {"SpanAcrossRuns", 10, twoRuns(), 3, 9, (450 + 550 + 55 + 65) * 10.0 / 3600, 40, {300}, {20}, {20}},
    {"EmptySpan", 10, twoRuns(), 4, 4, 0, 0, {300}, {0}, {0}},
    {"FastRunSharingSeconds",
     0.1,
     {{10, 3, 0, 0}, {20, 3, 0, 0}, {30, 3, 0, 0}, {40, 3, 0, 1}, {50, 3, 0, 1}, {60, 3, 0, 5}, {70, 3, 0, 6}},
     0,
     7,
     // steps of 1 s count, 4 s is a gap
     (35 + 65) / 3600.0,
     2,
     {45},
     {1},
     {1}},
    {"UnknownOrBackwardTimesAreGaps",
     10,
     {{100, 3, 0, 0}, {100, 3, 0, 10}, {100, 3, 0, 15, false}, {100, 3, 0, 20}, {100, 3, 0, 15}, {100, 3, 0, 25}},
     0,
     6,
     2000.0 / 3600,
     20,
     {},
     {},
     {}},
    {"TiesKeepTheFirstOccurrence", 10, ramp({5, 9, 5, 9}, 0, 10), 0, 4, 210.0 / 3600, 30, {7}, {15}, {15}},
};

void expectNear(std::optional<double> got, std::optional<double> want, const char* what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-9 * (1.0 + std::abs(*want))) << what;
  }
}

void expectMatches(const SpanStatistics& got, const test::PlainStatistics& want, const RecordArray& records) {
  const SpanSummary& s = got.summary;
  EXPECT_EQ(s.counts.valid, want.valid);
  EXPECT_EQ(s.counts.over, want.over);
  EXPECT_EQ(s.counts.noValue, want.noValue);
  EXPECT_EQ(s.counts.noSensor, want.noSensor);
  expectNear(s.mean, want.mean, "mean");
  expectNear(s.standardDeviation, want.deviation, "standard deviation");
  ASSERT_EQ(got.ranks.has_value(), want.median.has_value());
  if (got.ranks) {
    EXPECT_DOUBLE_EQ(got.ranks->median, *want.median);
    EXPECT_DOUBLE_EQ(got.ranks->percentile5, *want.p5);
    EXPECT_DOUBLE_EQ(got.ranks->percentile95, *want.p95);
  }
  for (const auto& [extreme, plain] : {std::pair{s.minimum, want.min}, std::pair{s.maximum, want.max}}) {
    ASSERT_EQ(extreme.has_value(), plain.has_value());
    if (!plain) continue;
    EXPECT_DOUBLE_EQ(extreme->lux, plain->lux);
    EXPECT_EQ(extreme->index, plain->index);
    EXPECT_EQ(extreme->time, records[plain->index].dtTime());
  }
  EXPECT_NEAR(s.exposure.luxHours, want.luxHours, 1e-9 * (1.0 + want.luxHours));
  EXPECT_NEAR(s.exposure.hoursCovered, want.hours, 1e-12);
  expectNear(got.projectedAnnualLuxHours,
             want.hours > 0 ? std::optional<double>(want.luxHours * 8760 / want.hours) : std::nullopt,
             "projected annual exposure");
}

class SpanStatisticsTable : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(SpanStatisticsTable, MatchesThePlainComputationAndTheHandValues) {
  const StatisticsCase& c = GetParam();
  const RecordArray records = test::recordsOf(c.samples);
  const test::PlainStatistics plain = test::plainStatistics(records, c.first, c.last, c.interval);
  // The hand values hold the plain computation itself to account.
  EXPECT_NEAR(plain.luxHours, c.luxHours, 1e-9);
  EXPECT_NEAR(plain.hours * 3600, c.coveredSeconds, 1e-6);

  RecordingSummary whole(c.interval);
  for (const _RECORD_DATA& r : records) whole.append(r);
  const SpanStatistics fromSummary = spanStatistics(whole, c.first, c.last, c.thresholds);
  const SpanStatistics fromRecords = spanStatistics(records, c.first, c.last, c.interval, c.thresholds);
  for (const SpanStatistics* got : {&fromSummary, &fromRecords}) {
    SCOPED_TRACE(got == &fromSummary ? "from the summary" : "from the records");
    EXPECT_EQ(got->summary.first, c.first);
    EXPECT_EQ(got->summary.samples(), c.last - c.first);
    expectMatches(*got, plain, records);
    ASSERT_EQ(got->thresholds.size(), c.thresholds.size());
    for (size_t t = 0; t < c.thresholds.size(); ++t) {
      const ThresholdTime& time = got->thresholds[t];
      EXPECT_EQ(time.lux, c.thresholds[t]);
      EXPECT_NEAR(time.hoursAbove * 3600, c.secondsAbove[t], 1e-6) << c.thresholds[t];
      EXPECT_NEAR(time.hoursBelow * 3600, c.secondsBelow[t], 1e-6) << c.thresholds[t];
      ASSERT_EQ(time.shareAbove.has_value(), c.coveredSeconds > 0);
      if (time.shareAbove) {
        EXPECT_NEAR(*time.shareAbove, c.secondsAbove[t] / c.coveredSeconds, 1e-9);
        EXPECT_NEAR(*time.shareBelow, c.secondsBelow[t] / c.coveredSeconds, 1e-9);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpanStatisticsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpanExposureJudgement, TimeAboveTheLimitingIlluminance) {
  // 0 to 100 lx over an hour and back: above 50 lx for half of the two hours.
  const RecordArray records = test::recordsOf(ramp({0, 100, 0}, 0, 3600));
  RecordingSummary summary(3600);
  for (const _RECORD_DATA& r : records) summary.append(r);
  const ExposureJudgement fromSummary = judgeSpanExposure(summary, 0, 3, Responsivity::Medium);
  const ExposureJudgement fromRecords = judgeSpanExposure(records, 0, 3, 3600, Responsivity::Medium);
  for (const ExposureJudgement& j : {fromSummary, fromRecords}) {
    EXPECT_NEAR(*j.hoursAboveLimit, 1.0, 1e-9);
    EXPECT_NEAR(j.exposure.luxHours, 100.0, 1e-9);
    EXPECT_NEAR(*j.projectedAnnualLimitShare, 100.0 * 8760 / 2 / 150000, 1e-12);
  }
  EXPECT_FALSE(judgeSpanExposure(summary, 0, 3, Responsivity::Irresponsive).hoursAboveLimit);
  EXPECT_FALSE(judgeSpanExposure(records, 0, 3, 3600, Responsivity::Irresponsive).hoursAboveLimit);
}

}  // namespace
}  // namespace lmv
