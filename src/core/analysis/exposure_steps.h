#pragma once
// The steps from one sample to the next over which exposure, the hours
// covered and the time above a threshold or at or below it are summed. All three use
// the same steps and the same straight line between the two readings (the
// trapezoid rule's assumption), so a share of time always refers to the
// hours the exposure covers.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "record/record_settings.h"

namespace lmv {

// A gap longer than this many recording intervals (the meter away, the end
// of one run and the start of the next) adds nothing.
inline constexpr double kGapIntervals = 3.0;

// Samples are stamped with whole seconds of the calendar clock; in a fast run
// the times placed inside a second (timed_reading.h) are the interval's
// estimate, and a step may be up to a second long where the timer ran late
// or a run began mid-second. An interval shorter than a second counts as
// one second here, so that no such step is taken for a gap.
inline constexpr double kSampleTimeResolutionSeconds = 1.0;

// A day count near 45000 holds a time only to about a microsecond, so steps
// are taken in whole milliseconds: ten seconds are then exactly ten seconds,
// and a step of exactly three intervals does not become a gap by rounding.
inline constexpr double kMillisecondsPerDay = 86400000.0;
inline constexpr double kMillisecondsPerHour = 3600000.0;

// The interval the record settings ask for, in seconds.
inline double recordIntervalSeconds(const RecordSettings& s) {
  return s.intervalMode == 1 ? 0.1 * fastIntervalUnits(s) : static_cast<double>(normalIntervalSeconds(s));
}

// Longer intervals (a damaged settings or record file) are read as this,
// which keeps every step in milliseconds far inside a 64-bit integer.
inline constexpr double kLongestIntervalSeconds = 1e12;

class GapRule {
 public:
  // An interval below the time resolution, or none (NaN), counts as the
  // resolution.
  explicit GapRule(double recordIntervalSeconds)
      : longestStepMilliseconds_(std::round(kGapIntervals * 1000.0 *
                                            (recordIntervalSeconds > kSampleTimeResolutionSeconds
                                                 ? std::min(recordIntervalSeconds, kLongestIntervalSeconds)
                                                 : kSampleTimeResolutionSeconds))) {}

  // Whole milliseconds from a sample at fromDays to the next at toDays, or 0
  // when the step is a gap: too long, backwards (the clock set back) or with
  // a time unknown (NaN). Sample times are local: a step across a change of
  // daylight saving time is counted at its real length (see
  // acrossClockChange). Sums of steps are kept in milliseconds, exact in a
  // double, and turned into hours once.
  double stepMilliseconds(double fromDays, double toDays) const {
    const double ms = (toDays - fromDays) * kMillisecondsPerDay;
    // The range check first (it also turns NaN away), then the rounding,
    // half up, by truncation: std::round is a library call, and this runs
    // for every step of a million-sample span.
    if (!(ms > -0.5 && ms < longestStepMilliseconds_ + 0.5)) return std::isnan(ms) ? 0.0 : acrossClockChange(fromDays, toDays);
    return static_cast<double>(static_cast<int64_t>(ms + 0.5));
  }

  // Whether the step is a gap in the times as they are drawn (local): too
  // long, backwards or unknown. A step shorter than the time resolution is
  // none.
  bool isGap(double fromDays, double toDays) const {
    const double ms = (toDays - fromDays) * kMillisecondsPerDay;
    return !(ms > -0.5 && ms < longestStepMilliseconds_ + 0.5);
  }

  double stepHours(double fromDays, double toDays) const {
    return stepMilliseconds(fromDays, toDays) / kMillisecondsPerHour;
  }

 private:
  // A step that is a gap in local time but, read in the time zone's rules,
  // one of a plausible length across a change to or from daylight saving
  // time (the clock going back an hour in autumn, forward in spring): its
  // real milliseconds; else 0. Rare, so it may ask the time zone.
  double acrossClockChange(double fromDays, double toDays) const;

  double longestStepMilliseconds_;
};

// The hours of a step spent above a threshold (E > T) and at or below it
// (E <= T), the light taken to change along a straight line from luxFrom to
// luxTo. The two add up to the step: a span flat on the threshold is at or
// below it.
struct StepSplit {
  double above = 0.0;
  double atOrBelow = 0.0;
};

inline StepSplit splitStep(double luxFrom, double luxTo, double hours, double threshold) {
  const double lo = std::min(luxFrom, luxTo);
  const double hi = std::max(luxFrom, luxTo);
  if (lo > threshold) return {hours, 0.0};
  if (hi <= threshold) return {0.0, hours};
  const double aboveShare = (hi - threshold) / (hi - lo);  // lo <= threshold < hi
  return {hours * aboveShare, hours - hours * aboveShare};
}

}  // namespace lmv
