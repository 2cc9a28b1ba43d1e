/*
 * Turns the milliseconds that ThresholdTally::addStep accumulates into per-threshold results,
 * giving hours and shares of the covered time in the thresholds' order.
 */
#include "analysis/threshold_time.h"

namespace lmv {

ThresholdTally::ThresholdTally(std::span<const double> thresholds)
    : thresholds_(thresholds), above_(thresholds.size()), atOrBelow_(thresholds.size()) {}

std::vector<ThresholdTime> ThresholdTally::times() const {
  std::vector<ThresholdTime> out(thresholds_.size());
  for (size_t t = 0; t < out.size(); ++t) {
    out[t].lux = thresholds_[t];
    out[t].hoursAbove = above_[t] / kMillisecondsPerHour;
    out[t].hoursAtOrBelow = atOrBelow_[t] / kMillisecondsPerHour;
    // The shares stay empty when no step was counted, which avoids dividing by zero.
    if (covered_ > 0.0) {
      out[t].shareAbove = above_[t] / covered_;
      out[t].shareAtOrBelow = atOrBelow_[t] / covered_;
    }
  }
  return out;
}

}  // namespace lmv
