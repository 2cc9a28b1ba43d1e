#pragma once
// A recording's light day by day, as a conservator reports it: for each
// calendar day of local time from the first sample's to the last one's, the
// hours recorded (the steps the exposure counts), the hours lit (of those,
// the time above a threshold, E > T), the mean and maximum of the day's
// valid readings, the day's exposure and the running total. A step across
// midnight is cut there, the light taken to change along its straight line,
// so every day gets its own share; a day of a change of daylight saving time
// has the 23 or 25 hours its clock had. A day without a sample or a counted
// step is listed with nothing recorded, so a gap in the recording shows.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "analysis/timed_reading.h"
#include "base/ole_date.h"

namespace lmv {

struct DayExposure {
  CalendarTime date;  // the day; the time fields are 0
  double hoursRecorded = 0.0;
  double hoursLit = 0.0;
  size_t validReadings = 0;
  std::optional<double> mean;
  std::optional<double> maximum;
  double luxHours = 0.0;
  double runningLuxHours = 0.0;  // this day's and every day's before it
  // An over-range sample that day: its exposure and hours lit are lower
  // bounds, and so is the running total from here on.
  bool lowerBound = false;
  bool runningLowerBound = false;
};

// The days of readings[first, last), in order; the interval decides the
// gaps. Days without anything are listed between days with something only
// while the whole stays within kLongestDailyTable days.
inline constexpr double kLongestDailyTable = 3660.0;

std::vector<DayExposure> dailyExposure(std::span<const TimedReading> readings, size_t first, size_t last,
                                       double recordIntervalSeconds, double litAboveLux = 0.0);

// The same table built sample by sample, for a caller that reads its samples
// as a stream (a logbook's year) and decides the gaps itself.
class DailyTally {
 public:
  explicit DailyTally(double litAboveLux) : litAboveLux_(litAboveLux) {}

  // A sample at its local time (days, NaN when unknown), after a counted
  // step of stepMilliseconds (> 0; else none) from the sample before, whose
  // local time and light were previousDays and previousLux. A step counts
  // between two samples of light that are no gap.
  void add(const TimedReading& sample, double stepMilliseconds, double previousDays, double previousLux);
  std::vector<DayExposure> days() const;

  struct Day {
    double milliseconds = 0.0;
    double litMilliseconds = 0.0;
    double luxMilliseconds = 0.0;  // twice the exposure, in lx.ms
    size_t valid = 0;
    double sum = 0.0;
    double maximum = 0.0;
    bool over = false;
  };

 private:
  double litAboveLux_;
  std::map<int64_t, Day> days_;
};

}  // namespace lmv
