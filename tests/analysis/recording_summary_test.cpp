/*
 * Checks that span statistics read from a RecordingSummary, built by appending timed readings, and
 * those computed straight from the records both equal a plain reference computation. The spans are
 * random, taken from random recordings at a ten-second and a tenth-of-a-second interval. The
 * summary is first filled with another recording and cleared, so any leftovers would show in the
 * results. A last test checks that span ends lying past the samples are clamped.
 */
#include "analysis/recording_summary.h"

#include <gtest/gtest.h>

#include <random>

#include "analysis/span_statistics.h"
#include "analysis_fixtures.h"
#include "monitor/value_codes.h"

namespace lmv {
namespace {

// Several runs with gaps, shared seconds and the odd unknown time; readings
// wandering through every range in both units, with over-range, no-value and
// no-sensor samples among them. At a fast interval about ten samples share
// each second's stamp.
RecordArray randomRecording(size_t n, uint32_t seed, double interval) {
  std::mt19937 rng(seed);
  std::vector<test::Sample> samples;
  double t = 0.0;
  int32_t code = 1000, range = 3, unit = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t step = rng() % 1000;
    const double regular = interval < 1.0 ? (rng() % 10 == 0 ? 1.0 : 0.0) : interval;
    // Of each 1000 steps, 2 jump an hour, 4 skip 31 to 90 seconds and 5 stay on the same stamp.
    // The rest advance by the interval, or, at a fast interval, by one second one time in ten and
    // otherwise not at all.
    t += step < 2 ? 3600.0 : step < 6 ? 31.0 + rng() % 60 : step < 11 ? 0.0 : regular;
    // About one sample in 200 picks a new range from 1 to 5, and about one in 500 switches the
    // unit between 0 and 1.
    if (rng() % 200 == 0) range = 1 + static_cast<int32_t>(rng() % 5);
    if (rng() % 500 == 0) unit = 1 - unit;
    // The raw code wanders by up to 200 either way and is clamped to 0 to 19999.
    code = std::clamp<int32_t>(code + static_cast<int32_t>(rng() % 401) - 200, 0, 19999);
    test::Sample s{code, range, unit, t, rng() % 1000 != 0};
    const uint32_t odd = rng() % 400;
    // Of each 400 samples, 4 become over range, 1 negative over range, 2 no value and 1 no sensor.
    if (odd < 4)
      s.code = CodeOver;
    else if (odd < 5)
      s.code = CodeOverNegative;
    else if (odd < 7)
      s.code = CodeNoValue;
    else if (odd < 8)
      s.code = CodeNotConnected;
    samples.push_back(s);
  }
  return test::recordsOf(samples);
}

class RecordingSummaryAt : public ::testing::TestWithParam<double> {};

TEST_P(RecordingSummaryAt, SpanQueriesAndTheRecordsPassEqualThePlainComputationOnRandomSpans) {
  const double kInterval = GetParam();
  const size_t n = 20000;
  const RecordArray records = randomRecording(n, 20231213, kInterval);
  RecordingSummary summary(kInterval);
  // What was there before a clear must leave no trace.
  for (const TimedReading& r : timedReadings(randomRecording(5000, 1, kInterval), kInterval)) summary.append(r);
  summary.clear();
  for (const TimedReading& r : timedReadings(records, kInterval)) summary.append(r);
  ASSERT_EQ(summary.size(), n);

  std::mt19937 rng(99);
  const size_t block = RecordingSummary::kBlockSamples;
  for (int round = 0; round < 300; ++round) {
    // Both ends lie in 0 to n inclusive and are ordered below, so empty spans and spans ending at
    // the last sample both occur.
    size_t a = rng() % (n + 1), b = rng() % (n + 1);
    // Every third round rounds both ends down to multiples of kBlockSamples, and every fifth keeps
    // the span under three blocks; round 15 does both.
    if (round % 3 == 0) a = a / block * block, b = b / block * block;  // ends on block edges
    if (round % 5 == 0) b = std::min(n, a + rng() % (3 * block));      // short spans
    if (round == 0) a = 0, b = n;
    const size_t first = std::min(a, b), last = std::max(a, b);
    SCOPED_TRACE(::testing::Message() << "[" << first << ", " << last << ")");

    const test::PlainStatistics want = test::plainStatistics(records, first, last, kInterval);
    // Below every reading and over range, between, above every one.
    const double low = want.lowestLight ? *want.lowestLight - 1 : 0;
    const double high = want.highestLight ? *want.highestLight + 1 : 0;
    const double thresholds[] = {low, want.median.value_or(0), high};
    const SpanStatistics fromSummary = spanStatistics(summary, first, last, thresholds);
    const SpanStatistics fromRecords = spanStatistics(records, first, last, kInterval, thresholds);
    for (const SpanStatistics* got : {&fromSummary, &fromRecords}) {
      SCOPED_TRACE(got == &fromSummary ? "from the summary" : "from the records");
      const SpanSummary& s = got->summary;
      EXPECT_EQ(s.counts.valid, want.valid);
      EXPECT_EQ(s.counts.over, want.over);
      EXPECT_EQ(s.counts.noValue, want.noValue);
      EXPECT_EQ(s.counts.noSensor, want.noSensor);
      ASSERT_EQ(s.mean.has_value(), want.mean.has_value());
      if (want.mean) {
        const double scale = 1.0 + std::abs(*want.mean) + *want.deviation;
        EXPECT_NEAR(*s.mean, *want.mean, 1e-10 * scale);
        EXPECT_NEAR(*s.standardDeviation, *want.deviation, 1e-7 * scale);
        EXPECT_EQ(s.minimum->lux, want.min->lux);
        EXPECT_EQ(s.minimum->index, want.min->index);
        EXPECT_EQ(s.maximum->lux, want.max->lux);
        EXPECT_EQ(s.maximum->index, want.max->index);
        EXPECT_EQ(got->ranks->median, *want.median);
        EXPECT_EQ(got->ranks->percentile5, *want.p5);
        EXPECT_EQ(got->ranks->percentile95, *want.p95);
      }
      EXPECT_NEAR(s.exposure.luxHours, want.luxHours, 1e-10 * (1.0 + want.luxHours));
      EXPECT_NEAR(s.exposure.hoursCovered, want.hours, 1e-10 * (1.0 + want.hours));
      const std::vector<ThresholdTime>& t = got->thresholds;
      EXPECT_NEAR(t[0].hoursAbove, want.hours, 1e-10 * (1.0 + want.hours));
      EXPECT_EQ(t[0].hoursAtOrBelow, 0.0);
      EXPECT_NEAR(t[1].hoursAbove + t[1].hoursAtOrBelow, want.hours, 1e-10 * (1.0 + want.hours));
      EXPECT_EQ(t[2].hoursAbove, 0.0);
      EXPECT_NEAR(t[2].hoursAtOrBelow, want.hours, 1e-10 * (1.0 + want.hours));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Intervals, RecordingSummaryAt, ::testing::Values(10.0, 0.1),
                         [](const auto& info) { return info.param < 1 ? std::string("Fast") : std::string("Normal"); });

TEST(RecordingSummary, SpanEndsBeyondTheSamplesAreClamped) {
  const RecordArray records = randomRecording(300, 5, 10.0);
  RecordingSummary summary(10.0);
  for (const TimedReading& r : timedReadings(records, 10.0)) summary.append(r);
  // With 300 samples, span(250, 1000) ends at 300, and a span starting at 400 holds no samples and
  // so has no mean.
  const SpanSummary s = summary.span(250, 1000);
  EXPECT_EQ(s.first, 250u);
  EXPECT_EQ(s.last, 300u);
  EXPECT_EQ(summary.span(400, 1000).samples(), 0u);
  EXPECT_FALSE(summary.span(400, 1000).mean);
}

}  // namespace
}  // namespace lmv
