#pragma once
// One sample of a logbook: the PC's time it was read (UTC milliseconds) and
// the meter's value code with the range and unit that give it its decimals.
// Samples of one meter never go back in time: a clock set back gives the
// later samples the latest time until the clock has passed it again.
#include <algorithm>
#include <cstdint>

#include "analysis/exposure_steps.h"
#include "analysis/lux_reading.h"

namespace lmv {

struct LogSample {
  int64_t utcMilliseconds = 0;
  int32_t valueCode = 0;
  uint8_t rangeIndex = 0;  // 0..5
  uint8_t unitCode = 0;    // 0 lux, 1 foot-candle

  bool operator==(const LogSample&) const = default;
  LuxReading reading() const { return luxOfValueCode(valueCode, rangeIndex, unitCode); }
};

inline constexpr int kMaxRangeIndex = 5;
inline constexpr int kMaxUnitCode = 1;

// The longest step between two samples of a meter that adds to its exposure:
// three logging intervals, at least three seconds (kGapIntervals and the
// time resolution of the recordings, so that both count gaps alike).
inline constexpr int64_t longestStepMilliseconds(int64_t intervalMilliseconds) {
  const int64_t floor = static_cast<int64_t>(kSampleTimeResolutionSeconds * 1000.0);
  return static_cast<int64_t>(kGapIntervals) * std::max(intervalMilliseconds, floor);
}

// A step of ms milliseconds (never negative) counts unless it is a gap.
inline constexpr bool stepCounts(int64_t milliseconds, int64_t intervalMilliseconds) {
  return milliseconds >= 0 && milliseconds <= longestStepMilliseconds(intervalMilliseconds);
}

}  // namespace lmv
