#pragma once
// The time a span's light spent above thresholds (E > T) and at or below
// them (E <= T), summed step by step over the same steps and straight lines
// as the exposure (see exposure_steps.h); the two add up to the hours those
// steps cover, and a share is of those hours, empty when they cover none.
#include <optional>
#include <span>
#include <vector>

#include "analysis/exposure_steps.h"

namespace lmv {

struct ThresholdTime {
  double lux = 0.0;
  double hoursAbove = 0.0;
  double hoursAtOrBelow = 0.0;
  std::optional<double> shareAbove;
  std::optional<double> shareAtOrBelow;
};

class ThresholdTally {
 public:
  explicit ThresholdTally(std::span<const double> thresholds);

  // One counted step between two readings of light, of milliseconds > 0.
  void addStep(double luxFrom, double luxTo, double milliseconds) {
    covered_ += milliseconds;
    for (size_t t = 0; t < thresholds_.size(); ++t) {
      const StepSplit split = splitStep(luxFrom, luxTo, milliseconds, thresholds_[t]);
      above_[t] += split.above;
      atOrBelow_[t] += split.atOrBelow;
    }
  }

  // In the order of the thresholds.
  std::vector<ThresholdTime> times() const;

 private:
  std::span<const double> thresholds_;
  std::vector<double> above_;  // milliseconds
  std::vector<double> atOrBelow_;
  double covered_ = 0.0;
};

}  // namespace lmv
