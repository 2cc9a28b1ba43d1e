// The table of a recording's days: each calendar day of local time gets the
// hours it recorded and was lit, its mean, maximum and exposure, and the
// running total; a step across midnight is cut there, a day of a change of
// daylight saving time has the hours its clock had, and days without a
// sample between others show as nothing recorded.
#include "analysis/daily_exposure.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "monitor/value_codes.h"

namespace lmv {
namespace {

struct DayWanted {
  CalendarTime date;
  double hours, hoursLit;
  std::optional<double> mean, maximum;
  double luxHours, running;
  bool lowerBound = false;
};

// Samples of lux every interval from a local time for a while, stamped as the
// recording stamps them (the calendar clock's second in local time).
std::vector<TimedReading> recorded(std::tm start, int seconds, int interval, int32_t code = 100) {
  start.tm_isdst = -1;
  const std::time_t t0 = std::mktime(&start);
  RecordArray records;
  for (std::time_t t = t0; t < t0 + seconds; t += interval) {
    _RECORD_DATA r;
    r.nValue = code;
    r.nRange = 3;
    r.setDtTime(oleDateFromTime(t));
    records.push_back(r);
  }
  return timedReadings(records, interval);
}

std::tm localTime(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  return tm;
}

void expectDays(const std::vector<DayExposure>& got, const std::vector<DayWanted>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << want[i].date.year << "/" << want[i].date.month << "/" << want[i].date.day);
    EXPECT_EQ(got[i].date, want[i].date);
    EXPECT_NEAR(got[i].hoursRecorded, want[i].hours, 1e-9);
    EXPECT_NEAR(got[i].hoursLit, want[i].hoursLit, 1e-9);
    EXPECT_EQ(got[i].mean.has_value(), want[i].mean.has_value());
    if (want[i].mean) EXPECT_NEAR(*got[i].mean, *want[i].mean, 1e-9);
    EXPECT_EQ(got[i].maximum, want[i].maximum);
    EXPECT_NEAR(got[i].luxHours, want[i].luxHours, 1e-9);
    EXPECT_NEAR(got[i].runningLuxHours, want[i].running, 1e-9);
    EXPECT_EQ(got[i].lowerBound, want[i].lowerBound);
  }
}

TEST(DailyExposure, AcrossMidnightAndAChangeBackFromSummerTime) {
  const test::LocalZone berlin("Europe/Berlin");
  // 100 lx every 10 s from 22:00 on 24 October 2026 for seven real hours;
  // at 03:00 summer time the clocks go back to 02:00.
  const auto readings = recorded(localTime(2026, 10, 24, 22, 0), 7 * 3600, 10);
  const double last = 5 - 10 / 3600.0;  // the last sample at 03:59:50 winter time
  expectDays(dailyExposure(readings, 0, readings.size(), 10),
             {{{2026, 10, 24}, 2, 2, 100, 100, 200, 200}, {{2026, 10, 25}, last, last, 100, 100, 100 * last, 100 * (2 + last)}});
}

TEST(DailyExposure, AcrossMidnightAndAChangeToSummerTime) {
  const test::LocalZone berlin("Europe/Berlin");
  // From 23:00 on 28 March 2026 for four real hours; at 02:00 the clocks go
  // on to 03:00.
  const auto readings = recorded(localTime(2026, 3, 28, 23, 0), 4 * 3600, 10, 20);
  const double last = 3 - 10 / 3600.0;
  expectDays(dailyExposure(readings, 0, readings.size(), 10, 20),
             {{{2026, 3, 28}, 1, 0, 20, 20, 20, 20}, {{2026, 3, 29}, last, 0, 20, 20, 20 * last, 20 * (1 + last)}});
}

// A step across midnight is cut at midnight, its light on a straight line:
// 0 lx at 23:30 and 100 lx at 00:30 an hour apart, recorded hourly.
TEST(DailyExposure, AStepAcrossMidnightIsCutThere) {
  const test::LocalZone utc("UTC");
  const RecordArray records = test::recordsOf({{0, 3, 0, -1800}, {100, 3, 0, 1800}});
  const auto readings = timedReadings(records, 3600);
  // Lit above 25 lx: from 23:45 on.
  expectDays(dailyExposure(readings, 0, readings.size(), 3600, 25),
             {{{2023, 3, 14}, 0.5, 0.25, 0.0, 0.0, 12.5, 12.5}, {{2023, 3, 15}, 0.5, 0.5, 100.0, 100.0, 37.5, 50.0}});
}

// Two days away, over range one day: the days between are listed with
// nothing recorded, the over-range day's exposure is a lower bound, and so
// is every running total from it on.
TEST(DailyExposure, DaysWithoutSamplesAndDaysOverRange) {
  const test::LocalZone utc("UTC");
  std::vector<test::Sample> samples;
  for (const double day : {0.0, 3.0})
    for (int h = 10; h <= 12; ++h) {
      const bool over = h == 11 && day == 3;
      samples.push_back({over ? CodeOver : 50 * (h - 9), over ? 2 : 3, 0, day * 86400 + h * 3600});
    }
  const auto readings = timedReadings(test::recordsOf(samples), 3600);
  const std::vector<DayExposure> days = dailyExposure(readings, 0, readings.size(), 3600);
  expectDays(days, {{{2023, 3, 15}, 2, 2, 100, 150, 200, 200},
                    {{2023, 3, 16}, 0, 0, {}, {}, 0, 200},
                    {{2023, 3, 17}, 0, 0, {}, {}, 0, 200},
                    // 50 lx, at least 200 lx (range 2's full scale), 150 lx
                    {{2023, 3, 18}, 2, 2, 100, 150, 300, 500, true}});
  EXPECT_FALSE(days[2].runningLowerBound);
  EXPECT_TRUE(days[3].runningLowerBound);
}

TEST(DailyExposure, NothingWithoutATime) {
  const auto readings = timedReadings(test::recordsOf({{100, 3, 0, 0, false}}), 10);
  EXPECT_TRUE(dailyExposure(readings, 0, readings.size(), 10).empty());
  EXPECT_TRUE(dailyExposure({}, 0, 0, 10).empty());
}

}  // namespace
}  // namespace lmv
