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
  std::vector<double> secondsAbove;      // E > T
  std::vector<double> secondsAtOrBelow;  // E <= T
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
     // 1/2 (0 + 100) 10 s + 100 x 10 s; at 100 lx the flat step is at or
     // below it, and so is the rise that ends on it
     1500.0 / 3600,
     20,
     {25, 100, 150},
     {17.5, 0, 0},
     {2.5, 20, 20}},
    {"SpanExactlyAtAThreshold",
     10,
     ramp({50, 50, 50}, 0, 10),
     0,
     3,
     1000.0 / 3600,
     20,
     {50, 49.99},
     {0, 20},
     {20, 0}},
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
    {"OverRangeIsLightAtItsFullScaleNoSensorAndNoValueAreGaps",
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
     // 100 - 2000 - 100 lx (range 3's full scale) over 20 s, 100 lx for 10 s;
     // the negative over range is no light
     (1050.0 * 20 + 100.0 * 10) / 3600,
     30,
     {50, 1500, 2000},
     {30, 2 * 10 * 500.0 / 1900, 0},
     {0, 30 - 2 * 10 * 500.0 / 1900, 30}},
    {"OverRangeOfFootCandlesAndOfNoKnownRange",
     10,
     {{1000, 2, 1, 0}, {CodeOver, 2, 1, 10}, {CodeOver, 0, 0, 20}, {CodeOver, 9, 0, 30}},
     0,
     4,
     // 10.00 fc, then at least 18.59 fc (200.10276 lx), then at least 20 lx
     // twice: the lowest range's full scale for range 0 and a range unknown
     ((107.64 + 200.10276) / 2 * 10 + (200.10276 + 20) / 2 * 10 + 20 * 10) / 3600,
     30,
     {},
     {},
     {}},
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
     // at 0, 0.1, 0.2 | 1.0, 1.1 | 5.0 | 6.0 s: steps of 0.1 s and up to a
     // second count, the 3.9 s step is a gap
     (1.5 + 2.5 + 35 * 0.8 + 4.5 + 65) / 3600.0,
     2.1,
     {45},
     {0.05 + 1.0},
     {0.1 + 0.1 + 0.8 + 0.05}},
    {"FastIntervalWithAPeakInMidSecond",
     0.1,
     // ten samples a second for two seconds, 1500 lx the sixth of the first
     [] {
       std::vector<Sample> s;
       for (int i = 0; i < 20; ++i) s.push_back({i == 5 ? 1500 : 100, 3, 0, double(i / 10)});
       return s;
     }(),
     0,
     20,
     // 19 steps of 0.1 s at 100 lx, and the peak's two steps 700 lx higher
     (100 * 1.9 + 2 * 700 * 0.1) / 3600,
     1.9,
     {1000},
     {2 * 0.1 * 500 / 1400},
     {1.9 - 2 * 0.1 * 500 / 1400}},
    {"FastRunStartingMidSecondAndRunningLate",
     0.2,
     // three samples in the run's first second, two in the next (the timer
     // ran late), whose first starts at its stamp, as does the third's
     {{100, 3, 0, 0}, {100, 3, 0, 0}, {100, 3, 0, 0}, {200, 3, 0, 1}, {200, 3, 0, 1}, {200, 3, 0, 2}},
     0,
     6,
     // at 0, 0.2, 0.4 | 1.0, 1.2 | 2.0 s
     (100 * 0.4 + 150 * 0.6 + 200 * 0.2 + 200 * 0.8) / 3600,
     2.0,
     {},
     {},
     {}},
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

void expectMatches(const SpanStatistics& got, const test::PlainStatistics& want, const RecordArray& records,
                   double interval) {
  const SpanSummary& s = got.summary;
  // The four kinds add up to the samples.
  EXPECT_EQ(s.counts.valid + s.counts.over + s.counts.noValue + s.counts.noSensor, s.samples());
  EXPECT_EQ(s.exposure.lowerBound, want.over > 0);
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
    // At its real time, to the millisecond.
    EXPECT_NEAR((extreme->time.value - test::kDay) * 86400, test::plainSeconds(records, interval)[plain->index], 1e-3);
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
  SampleClock clock(c.interval);
  for (const _RECORD_DATA& r : records) whole.append(timedReadingOf(r, clock));
  const SpanStatistics fromSummary = spanStatistics(whole, c.first, c.last, c.thresholds);
  const SpanStatistics fromRecords = spanStatistics(records, c.first, c.last, c.interval, c.thresholds);
  for (const SpanStatistics* got : {&fromSummary, &fromRecords}) {
    SCOPED_TRACE(got == &fromSummary ? "from the summary" : "from the records");
    EXPECT_EQ(got->summary.first, c.first);
    EXPECT_EQ(got->summary.samples(), c.last - c.first);
    expectMatches(*got, plain, records, c.interval);
    ASSERT_EQ(got->thresholds.size(), c.thresholds.size());
    for (size_t t = 0; t < c.thresholds.size(); ++t) {
      const ThresholdTime& time = got->thresholds[t];
      EXPECT_EQ(time.lux, c.thresholds[t]);
      EXPECT_NEAR(time.hoursAbove * 3600, c.secondsAbove[t], 1e-6) << c.thresholds[t];
      EXPECT_NEAR(time.hoursAtOrBelow * 3600, c.secondsAtOrBelow[t], 1e-6) << c.thresholds[t];
      ASSERT_EQ(time.shareAbove.has_value(), c.coveredSeconds > 0);
      if (time.shareAbove) {
        EXPECT_NEAR(*time.shareAbove, c.secondsAbove[t] / c.coveredSeconds, 1e-9);
        EXPECT_NEAR(*time.shareAtOrBelow, c.secondsAtOrBelow[t] / c.coveredSeconds, 1e-9);
        // Above and at or below: the whole covered time.
        EXPECT_NEAR(*time.shareAbove + *time.shareAtOrBelow, 1.0, 1e-12);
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
  const std::vector<TimedReading> readings = timedReadings(records, 3600);
  for (const TimedReading& r : readings) summary.append(r);
  const ExposureJudgement fromSummary = judgeSpanExposure(summary, 0, 3, Responsivity::Medium);
  const ExposureJudgement fromRecords = judgeSpanExposure(readings, 0, 3, 3600, Responsivity::Medium);
  for (const ExposureJudgement& j : {fromSummary, fromRecords}) {
    EXPECT_NEAR(*j.hoursAboveLimit, 1.0, 1e-9);
    EXPECT_NEAR(j.exposure.luxHours, 100.0, 1e-9);
    EXPECT_NEAR(*j.projectedAnnualLimitShare, 100.0 * 8760 / 2 / 150000, 1e-12);
  }
  EXPECT_FALSE(judgeSpanExposure(summary, 0, 3, Responsivity::Irresponsive).hoursAboveLimit);
  EXPECT_FALSE(judgeSpanExposure(readings, 0, 3, 3600, Responsivity::Irresponsive).hoursAboveLimit);
}

}  // namespace
}  // namespace lmv
