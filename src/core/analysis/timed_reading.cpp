/*
 * Turns record stamps into real sample times. SampleClock places successive stamps a
 * whole-millisecond interval apart inside each stamp's second. timedReadings runs one clock over a
 * whole recording in order, because each placement depends on the one before.
 */
#include "analysis/timed_reading.h"

#include <cmath>
#include <limits>

#include "analysis/exposure_steps.h"

namespace lmv {

SampleClock::SampleClock(double recordIntervalSeconds)
    : intervalMilliseconds_(recordIntervalSeconds > 0.0 && recordIntervalSeconds < 1.0
                                ? std::max<int64_t>(1, std::llround(recordIntervalSeconds * 1000.0))
                                : 0) {}

double SampleClock::place(const OleDate& stamp) {
  const double ms = stamp.value * kMillisecondsPerDay;
  // Far beyond any calendar (a damaged file): no placing, nor after it.
  if (stamp.status != OleDate::Valid || !(std::fabs(ms) < 1e15)) {
    placed_ = false;
    return stamp.status == OleDate::Valid && std::isfinite(stamp.value) ? stamp.value
                                                                         : std::numeric_limits<double>::quiet_NaN();
  }
  if (intervalMilliseconds_ == 0) return stamp.value;
  // Whole milliseconds: a sum of intervals never drifts by rounding.
  const int64_t second = std::llround(ms / 1000.0) * 1000;
  int64_t t = second;
  if (placed_) {
    const int64_t next = previousMilliseconds_ + intervalMilliseconds_;
    // For example, with the previous sample at 10750 ms and a 250 ms interval, next is 11000. A
    // stamp of second 11000 takes 11000, while a stamp of second 12000 restarts at 12000.
    if (next >= second && next < second + 1000) {
      t = next;
    } else if (next >= second + 1000 && previousMilliseconds_ >= second && previousMilliseconds_ < second + 1000) {
      t = previousMilliseconds_;  // more samples than the second holds at the interval
    }
  }
  placed_ = true;
  previousMilliseconds_ = t;
  return t == second ? stamp.value : stamp.value + static_cast<double>(t - second) / kMillisecondsPerDay;
}

std::vector<TimedReading> timedReadings(const RecordArray& records, double recordIntervalSeconds) {
  std::vector<TimedReading> out;
  out.reserve(records.size());
  SampleClock clock(recordIntervalSeconds);
  for (const _RECORD_DATA& r : records) out.push_back(timedReadingOf(r, clock));
  return out;
}

OleDate readingTime(const TimedReading& r) {
  // An unknown time, NaN, becomes an invalid date.
  return std::isnan(r.days) ? OleDate{0.0, OleDate::Invalid} : OleDate{r.days, OleDate::Valid};
}

}  // namespace lmv
