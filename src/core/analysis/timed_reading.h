#pragma once
// A recording as the analysis reads it: a sequence of readings in lux, each
// at its real time. The statistics, the exposure and the daily table take
// such a sequence, whoever made it.
//
// The record store stamps each sample with the calendar clock's whole
// second, so at a fast interval (below a second) several samples share one
// stamp. Their real times are placed inside that second by the interval:
// each sample follows the one before by the interval, kept inside its own
// stamp's second - a sample that would fall before its second starts there
// (the timer ran late, or a new run began), and samples beyond what the
// second can hold (a clock set back) keep the time before. Causal, so that
// a recording that grows gives its samples the same times as the finished
// one; the first second of a run, whose phase is not known yet, starts at
// its stamp. At an interval of a second or more the stamps are the times.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/lux_reading.h"
#include "record/record_data.h"

namespace lmv {

struct TimedReading {
  double days = 0.0;  // days since 1899-12-30 00:00 local time; NaN when unknown
  LuxReading reading;
};

class SampleClock {
 public:
  explicit SampleClock(double recordIntervalSeconds);

  // The real time of the next sample, from its stamp; NaN when the stamp is
  // unknown (the sample after it starts afresh).
  double place(const OleDate& stamp);

 private:
  int64_t intervalMilliseconds_;  // 0: the stamps are the times
  bool placed_ = false;
  int64_t previousMilliseconds_ = 0;
};

// The sample as the analysis reads it, its time placed by clock.
inline TimedReading timedReadingOf(const _RECORD_DATA& sample, SampleClock& clock) {
  return {clock.place(sample.dtTime()), luxOfSample(sample)};
}

// Every sample of a recording made at the interval.
std::vector<TimedReading> timedReadings(const RecordArray& records, double recordIntervalSeconds);

// The time of a reading as an OLE date (invalid when unknown).
OleDate readingTime(const TimedReading& r);

}  // namespace lmv
