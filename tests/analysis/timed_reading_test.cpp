// Sample times as the analysis reads them: stamps of whole seconds placed
// inside their second at a fast interval, the same for a recording read
// whole and one that grows.
#include "analysis/timed_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/recording_series.h"
#include "analysis_fixtures.h"

namespace lmv {
namespace {

struct PlacingCase {
  const char* name;
  double interval;
  std::vector<double> stamps;  // seconds; NaN for an unknown time
  std::vector<double> placed;  // seconds
};

const double kUnknown = std::nan("");

const PlacingCase kPlacingCases[] = {
    {"AtASecondOrMoreTheStampsAreTheTimes", 1, {0, 1, 1, 2, 5}, {0, 1, 1, 2, 5}},
    {"TenASecond", 0.1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, {0, .1, .2, .3, .4, .5, .6, .7, .8, .9, 1, 1.1}},
    {"ARunStartingMidSecondStartsAtItsStamp", 0.1, {0, 0, 0, 1, 1}, {0, .1, .2, 1, 1.1}},
    {"ThePhaseCarriesOverASecond", 0.3, {0, 0, 0, 0, 1, 1, 1, 2}, {0, .3, .6, .9, 1.2, 1.5, 1.8, 2.1}},
    {"ATimerRunningLateCatchesUpAtTheNextStamp", 0.5, {0, 2, 2, 3}, {0, 2, 2.5, 3}},
    {"MoreSamplesThanTheSecondHoldsKeepTheTimeBefore", 0.5, {0, 0, 0, 0, 1}, {0, .5, .5, .5, 1}},
    {"AClockSetBackStartsAgainAtItsStamp", 0.1, {10, 10, 5, 5}, {10, 10.1, 5, 5.1}},
    {"AfterAnUnknownTimeAgainAtTheStamp", 0.1, {0, 0, kUnknown, 0, 0}, {0, .1, kUnknown, 0, .1}},
};

class SamplePlacing : public ::testing::TestWithParam<PlacingCase> {};

TEST_P(SamplePlacing, PlacesEachSampleInsideItsSecond) {
  const PlacingCase& c = GetParam();
  std::vector<test::Sample> samples;
  for (double s : c.stamps) samples.push_back({100, 3, 0, std::isnan(s) ? 0.0 : s, !std::isnan(s)});
  const RecordArray records = test::recordsOf(samples);
  const std::vector<TimedReading> readings = timedReadings(records, c.interval);
  ASSERT_EQ(readings.size(), c.placed.size());
  // The plain placing of the fixtures agrees.
  const std::vector<double> plain = test::plainSeconds(records, c.interval);
  for (size_t i = 0; i < readings.size(); ++i) {
    SCOPED_TRACE(i);
    if (std::isnan(c.placed[i])) {
      EXPECT_TRUE(std::isnan(readings[i].days));
      EXPECT_EQ(readingTime(readings[i]).status, OleDate::Invalid);
      continue;
    }
    EXPECT_NEAR((readings[i].days - test::kDay) * 86400.0, c.placed[i], 1e-6);
    EXPECT_NEAR(plain[i], c.placed[i], 1e-9);
  }
  // A stamp that is the time stays exactly the stamp.
  for (size_t i = 0; i < readings.size(); ++i)
    if (!std::isnan(c.placed[i]) && c.placed[i] == c.stamps[i]) EXPECT_EQ(readings[i].days, records[i].dtTimeDays);
}

INSTANTIATE_TEST_SUITE_P(Cases, SamplePlacing, ::testing::ValuesIn(kPlacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording followed as it grows gets the times it gets read whole.
TEST(SamplePlacing, AGrowingRecordingGetsTheTimesOfTheWholeOne) {
  std::vector<test::Sample> samples;
  for (int i = 0; i < 95; ++i) samples.push_back({100 + i, 3, 0, double((i + 3) / 7)});
  const RecordArray whole = test::recordsOf(samples);
  RecordingSeries growing(0.15);
  RecordArray part;
  for (size_t i = 0; i < whole.size(); i += 4) {
    part.insert(part.end(), whole.begin() + std::ptrdiff_t(i), whole.begin() + std::ptrdiff_t(std::min(whole.size(), i + 4)));
    ASSERT_TRUE(growing.follow(part));
  }
  const std::vector<TimedReading> read = timedReadings(whole, 0.15);
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(growing.summary().days(i), read[i].days) << i;
}

}  // namespace
}  // namespace lmv
