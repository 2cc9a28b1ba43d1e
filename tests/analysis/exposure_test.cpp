#include "analysis/exposure.h"

#include <gtest/gtest.h>

#include "analysis/exposure_steps.h"
#include "analysis_fixtures.h"

namespace lmv {
namespace {

constexpr double kDay = 45000.0;  // 2023-03-15
double at(double seconds) { return kDay + seconds / 86400.0; }

TEST(RecordInterval, FollowsTheRecordSettings) {
  struct Case {
    int32_t mode, fastIndex, h, m, s;
    double seconds;
  };
  const Case cases[] = {{0, 0, 0, 0, 10, 10.0},
                        {0, 0, 1, 30, 0, 5400.0},
                        {0, 0, 0, 0, 0, 1.0},
                        {1, 0, 0, 0, 10, 0.1},
                        {1, 4, 0, 0, 10, 0.5}};
  for (const Case& c : cases) {
    RecordSettings s;
    s.intervalMode = c.mode;
    s.fastIntervalIndex = c.fastIndex;
    s.intervalHours = c.h;
    s.intervalMinutes = c.m;
    s.intervalSeconds = c.s;
    EXPECT_DOUBLE_EQ(recordIntervalSeconds(s), c.seconds) << c.mode << " " << c.fastIndex << " " << c.s;
  }
}

TEST(GapRule, AStepLongerThanThreeIntervalsOrBackwardsAddsNothing) {
  struct Case {
    double interval, fromSeconds, toSeconds, hours;
  };
  const Case cases[] = {
      {10, 0, 10, 10 / 3600.0},
      {10, 0, 30, 30 / 3600.0},  // exactly three intervals still counts
      {10, 0, 31, 0},
      {10, 100, 90, 0},  // backwards
      {10, 5, 5, 0},
      {3600, 0, 10800, 3.0},
      {3600, 0, 10801, 0},
      // A fast interval counts as the times' whole second.
      {0.1, 0, 1, 1 / 3600.0},
      {0.1, 0, 3, 3 / 3600.0},
      {0.1, 0, 4, 0},
      {-5, 0, 3, 3 / 3600.0},
      {std::nan(""), 0, 3, 3 / 3600.0},
      // An absurd interval from a damaged file: every forward step counts.
      {1e300, 0, 86400e3, 24000.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GapRule(c.interval).stepHours(at(c.fromSeconds), at(c.toSeconds)), c.hours, 1e-9)
        << c.interval << ": " << c.fromSeconds << " -> " << c.toSeconds;
  }
  EXPECT_EQ(GapRule(10).stepHours(at(0), std::nan("")), 0.0);
}

// Sample times are local: the step across a change of daylight saving time
// counts at its real length where the time zone has one, and a clock set
// back or forward at any other time stays a gap.
TEST(GapRule, AStepAcrossAChangeOfDaylightSavingTimeCountsItsRealLength) {
  const auto local = [](int y, int mo, int d, int h, int mi, int s) { return oleDateFromFields({y, mo, d, h, mi, s}).value; };
  struct Case {
    const char* what;
    double from, to;
    double berlinSeconds, utcSeconds;
  };
  const Case cases[] = {
      {"autumn: 02:59:50 summer time, then 02:00:00 winter time", local(2026, 10, 25, 2, 59, 50),
       local(2026, 10, 25, 2, 0, 0), 10, 0},
      {"spring: 01:59:50, then 03:00:00", local(2026, 3, 29, 1, 59, 50), local(2026, 3, 29, 3, 0, 0), 10, 0},
      {"a clock set back an hour in summer", local(2026, 7, 1, 12, 0, 0), local(2026, 7, 1, 11, 0, 10), 0, 0},
      {"an hour forward in winter", local(2026, 1, 10, 12, 0, 0), local(2026, 1, 10, 13, 0, 10), 0, 0},
      {"an ordinary step", local(2026, 10, 25, 1, 0, 0), local(2026, 10, 25, 1, 0, 10), 10, 10},
  };
  const GapRule gaps(10);
  for (const char* zone : {"Europe/Berlin", "UTC"}) {
    const test::LocalZone inZone(zone);
    for (const Case& c : cases) {
      EXPECT_NEAR(gaps.stepHours(c.from, c.to) * 3600, std::string(zone) == "UTC" ? c.utcSeconds : c.berlinSeconds,
                  1e-9)
          << zone << ": " << c.what;
      // As drawn, in local times, every one of them but the ordinary step is a gap.
      EXPECT_EQ(gaps.isGap(c.from, c.to), c.utcSeconds == 0) << c.what;
    }
  }
}

TEST(ExposureJudgement, AgainstEachResponsivityClass) {
  // 100 lx for one hour: H = 100 lx.h, projected 876 000 lx.h a year; the
  // light spent 0.25 h above 200 lx and the whole hour above 50 lx.
  const Exposure exposure{100.0, 1.0};
  struct Case {
    Responsivity r;
    std::optional<double> limitLux, limitAnnual, hoursAbove, used, projectedShare;
  };
  const Case cases[] = {
      {Responsivity::Irresponsive, {}, {}, {}, {}, {}},
      {Responsivity::Low, 200.0, 600000.0, 0.25, 100.0 / 600000, 876000.0 / 600000},
      {Responsivity::Medium, 50.0, 150000.0, 1.0, 100.0 / 150000, 876000.0 / 150000},
      {Responsivity::High, 50.0, 15000.0, 1.0, 100.0 / 15000, 876000.0 / 15000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(responsivityKey(c.r)));
    const double hoursAbove = c.limitLux == 200.0 ? 0.25 : 1.0;
    const ExposureJudgement j = judgeExposure(c.r, exposure, hoursAbove);
    EXPECT_EQ(j.limits.limitingLux, c.limitLux);
    EXPECT_EQ(j.limits.annualLuxHours, c.limitAnnual);
    EXPECT_EQ(j.projectedAnnualLuxHours, 876000.0);
    EXPECT_EQ(j.hoursAboveLimit, c.hoursAbove);
    EXPECT_EQ(j.shareAboveLimit, c.hoursAbove);  // of one hour covered
    EXPECT_EQ(j.annualLimitShareUsed.has_value(), c.used.has_value());
    if (c.used) {
      EXPECT_DOUBLE_EQ(*j.annualLimitShareUsed, *c.used);
    }
    if (c.projectedShare) {
      EXPECT_DOUBLE_EQ(*j.projectedAnnualLimitShare, *c.projectedShare);
    }
    EXPECT_EQ(responsivityFromKey(responsivityKey(c.r)), c.r);
  }
  EXPECT_FALSE(responsivityFromKey("medium-high"));
}

// The days until a year's allowance is used, at the rate the recording
// shows, counting what it used; none without light.
TEST(ExposureJudgement, DaysOfTheAnnualLimitLeftAtTheRecordingsRate) {
  struct Case {
    Exposure exposure;
    Responsivity r;
    std::optional<double> days;
  };
  const Case cases[] = {
      // 1500 lx.h in 48 h covered: 750 lx.h a day; 13500 of 15000 left.
      {{1500.0, 48.0}, Responsivity::High, 18.0},
      {{15000.0, 24.0}, Responsivity::High, 0.0},
      {{20000.0, 24.0}, Responsivity::High, 0.0},
      {{1500.0, 48.0}, Responsivity::Low, (600000.0 - 1500) / 750},
      {{0.0, 48.0}, Responsivity::High, std::nullopt},
      {{1500.0, 48.0}, Responsivity::Irresponsive, std::nullopt},
  };
  for (const Case& c : cases) {
    const ExposureJudgement j = judgeExposure(c.r, c.exposure, 0.0);
    ASSERT_EQ(j.daysOfLimitLeft.has_value(), c.days.has_value()) << c.exposure.luxHours;
    if (c.days) {
      EXPECT_NEAR(*j.daysOfLimitLeft, *c.days, 1e-9) << c.exposure.luxHours;
    }
  }
}

TEST(ExposureJudgement, NothingCoveredProjectsNothing) {
  const ExposureJudgement j = judgeExposure(Responsivity::High, Exposure{}, 0.0);
  EXPECT_FALSE(j.projectedAnnualLuxHours);
  EXPECT_FALSE(j.shareAboveLimit);
  EXPECT_FALSE(j.projectedAnnualLimitShare);
  EXPECT_EQ(j.annualLimitShareUsed, 0.0);
}

}  // namespace
}  // namespace lmv
