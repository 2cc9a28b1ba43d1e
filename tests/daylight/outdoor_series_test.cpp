// E_out at an indoor reading's moment, and whether it held steady around it.
#include <gtest/gtest.h>

#include <vector>

#include "daylight/daylight_point.h"
#include "daylight/outdoor_series.h"

namespace lmv {
namespace {

using std::chrono::milliseconds;

// Turns fractional seconds after the clock's zero into a time point. duration_cast truncates to
// the clock's tick.
DaylightTime at(double seconds) {
  return DaylightTime{} + std::chrono::duration_cast<DaylightClock::duration>(std::chrono::duration<double>(seconds));
}

// Readings each second from 100 s to 160 s: 10,000 lx, rising 10 lx a
// second, then nothing from 130 s to 140 s (the meter was lost).
std::vector<OutdoorReading> slowSkyWithGap() {
  std::vector<OutdoorReading> r;
  // Seconds 131 to 139 are left out, so 130 and 140 are the readings either side of the gap. The
  // last reading, at 160 s, is 10,000 + 10 × 60 = 10,600 lx.
  for (int s = 100; s <= 160; ++s)
    if (s <= 130 || s >= 140) r.push_back({at(s), 10000.0 + 10.0 * (s - 100)});
  return r;
}

// Times within 5 s before the first reading or after the last one take that reading's value.
// Beyond 5 s there is no value, and the distance is given as the gap: 94.9 s is 5.1 s before 100
// s, so the gap is 5100 ms.
TEST(OutdoorAt, InterpolatesOnlyWhereReadingsAreNearEnough) {
  const auto readings = slowSkyWithGap();
  struct Case {
    const char* what;
    double t;
    OutdoorFit fit;
    std::optional<double> lux;
    int64_t gapMs;
  } cases[] = {
      {"between two readings", 110.25, OutdoorFit::Between, 10102.5, 0},
      {"at a reading", 120.0, OutdoorFit::AtReading, 10200.0, 0},
      {"shortly before the first", 97.0, OutdoorFit::NearFirst, 10000.0, 0},
      {"long before the first", 94.9, OutdoorFit::BeforeFirst, std::nullopt, 5100},
      {"shortly after the last", 165.0, OutdoorFit::NearLast, 10600.0, 0},
      {"long after the last", 165.5, OutdoorFit::AfterLast, std::nullopt, 5500},
      {"across the outdoor gap", 135.0, OutdoorFit::InGap, std::nullopt, 10000},
      {"at the gap's last reading", 130.0, OutdoorFit::AtReading, 10300.0, 0},
  };
  for (const Case& c : cases) {
    const OutdoorAt got = outdoorAt(readings, at(c.t));
    EXPECT_EQ(got.fit, c.fit) << c.what;
    EXPECT_EQ(got.lux.has_value(), c.lux.has_value()) << c.what;
    if (got.lux && c.lux) {
      EXPECT_NEAR(*got.lux, *c.lux, 1e-6) << c.what;
    }
    EXPECT_EQ(got.gap.count(), c.gapMs) << c.what;
  }
  // An empty series gives NoReadings.
  EXPECT_EQ(outdoorAt({}, at(1)).fit, OutdoorFit::NoReadings);
  // Two readings of one moment: the later one counts.
  const std::vector<OutdoorReading> twice = {{at(1), 5000}, {at(1), 6000}, {at(2), 6000}};
  EXPECT_EQ(outdoorAt(twice, at(1)).lux, 6000.0);
}

TEST(DaylightPair, IsDoubtfulWhenTheSkyChangesIsDullOrUnwatched) {
  // A slow sky (0.1 % a second), then a step of 8 % at 200 s (a cloud's
  // edge), readings every half second from 100 s to 300 s.
  std::vector<OutdoorReading> sky;
  // i runs over whole numbers, and i / 2 gives half-second steps from 100 s to 300 s. Just before
  // the step, at 199.5 s, the value is 20,198 lx; at 200 s it is 21,800 lx.
  for (int i = 200; i <= 600; ++i) {
    const double s = i / 2.0;
    sky.push_back({at(s), (s < 200 ? 20000.0 : 21600.0) + 2.0 * (s - 100)});
  }
  struct Case {
    const char* what;
    std::vector<OutdoorReading> readings;
    double t;
    double indoor;
    double low;
    std::optional<double> factor;
    uint32_t doubts;
  } cases[] = {
      {"a steady sky", sky, 150.0, 400.0, 1000.0, 400.0 / 201.0, kDoubtNone},
      {"11 s after the step", sky, 211.0, 432.0, 1000.0, 100.0 * 432.0 / 21822.0, kDoubtNone},
      {"9 s after the step", sky, 209.0, 432.0, 1000.0, 100.0 * 432.0 / 21818.0, kDoubtOutdoorChanging},
      {"9 s before the step", sky, 191.0, 400.0, 1000.0, 100.0 * 400.0 / 20182.0, kDoubtOutdoorChanging},
      {"the sky too dull", sky, 150.0, 400.0, 25000.0, 400.0 / 201.0, kDoubtOutdoorLow},
      {"less than 10 s after the first reading", sky, 105.0, 400.0, 1000.0, 400.0 / 200.1,
       kDoubtOutdoorUnwatched},
      {"less than 10 s before the last reading", sky, 295.0, 400.0, 1000.0, 100.0 * 400.0 / 21990.0,
       kDoubtOutdoorUnwatched},
      {"the gap within 10 s", slowSkyWithGap(), 125.0, 300.0, 1000.0, 100.0 * 300.0 / 10250.0,
       kDoubtOutdoorUnwatched},
      {"in the gap", slowSkyWithGap(), 135.0, 300.0, 1000.0, std::nullopt, kDoubtNone},
  };
  for (const Case& c : cases) {
    const DaylightPairing got = pairWithOutdoor(c.readings, at(c.t), c.indoor, c.low);
    ASSERT_EQ(got.pair.has_value(), c.factor.has_value()) << c.what;
    if (!got.pair) continue;
    EXPECT_NEAR(got.pair->factor, *c.factor, 1e-9) << c.what;
    EXPECT_EQ(got.pair->doubts, c.doubts) << c.what;
  }
}

// The readings come every 4 s, with the indoor reading at 12 s. The change is taken against 10,000
// lx: 500 lx is exactly 5 % and is accepted, and 501 lx is more than 5 %.
TEST(DaylightPair, ChangeOfExactlyFivePercentIsNotDoubtful) {
  // 10,000 lx to 10,500 lx in the window: exactly 5 %; 10,501 lx is more.
  for (const auto& [top, doubts] : {std::pair{10500.0, kDoubtNone}, std::pair{10501.0, kDoubtOutdoorChanging}}) {
    const std::vector<OutdoorReading> r = {{at(0), 10000}, {at(4), 10000}, {at(8), top}, {at(12), 10000},
                                           {at(16), 10000}, {at(20), 10000}, {at(24), 10000}};
    const auto got = pairWithOutdoor(r, at(12), 200, 1000);
    ASSERT_TRUE(got.pair);
    EXPECT_EQ(got.pair->doubts, uint32_t{doubts}) << top;
  }
}

// The factor is 100 × indoor / outdoor, so 250 / 10,000 gives 2.5 %. The typed form takes no
// threshold, yet 999 lx is flagged low and 1000 lx is not. A zero, negative or NaN outdoor value,
// a negative indoor value, or a quotient that overflows (1e308 / 1e-308) gives no pair.
TEST(DaylightPair, TypedOutdoorValue) {
  struct Case {
    double indoor, outdoor;
    std::optional<double> factor;
    uint32_t doubts;
  } cases[] = {
      {250, 10000, 2.5, kDoubtNone},
      {250, 999, 100.0 * 250 / 999, kDoubtOutdoorLow},
      {250, 1000, 25.0, kDoubtNone},
      {0, 10000, 0.0, kDoubtNone},
      {250, 0, std::nullopt, kDoubtNone},
      {250, -5, std::nullopt, kDoubtNone},
      {-1, 10000, std::nullopt, kDoubtNone},
      {250, std::numeric_limits<double>::quiet_NaN(), std::nullopt, kDoubtNone},
      {1e308, 1e-308, std::nullopt, kDoubtNone},
  };
  for (const Case& c : cases) {
    const auto got = pairWithTypedOutdoor(c.indoor, c.outdoor);
    ASSERT_EQ(got.has_value(), c.factor.has_value()) << c.indoor << " / " << c.outdoor;
    if (!got) continue;
    EXPECT_DOUBLE_EQ(got->factor, *c.factor);
    EXPECT_EQ(got->doubts, c.doubts);
  }
}

}  // namespace
}  // namespace lmv
