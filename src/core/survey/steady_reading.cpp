#include "survey/steady_reading.h"

#include <algorithm>
#include <cmath>

namespace lmv {

SteadyReading::SteadyReading(std::chrono::seconds hold) { setHold(hold); }

void SteadyReading::setHold(std::chrono::seconds hold) {
  hold_ = std::clamp(hold, std::chrono::seconds(kShortestHoldSeconds), std::chrono::seconds(kLongestHoldSeconds));
}

void SteadyReading::restart() { since_.reset(); }

bool SteadyReading::inBand(int32_t valueCode, double lux) const {
  // Every reading seen since the watch began, this one included, lies
  // within 1 % of each other, or within one count.
  const int32_t lowCode = std::min(lowCode_, valueCode), highCode = std::max(highCode_, valueCode);
  const double lowLux = std::min(lowLux_, lux), highLux = std::max(highLux_, lux);
  if (int64_t{highCode} - lowCode <= 1) return true;
  return highLux - lowLux <= 0.01 * std::max(std::abs(lowLux), std::abs(highLux));
}

bool SteadyReading::offer(int32_t valueCode, std::optional<double> lux, Clock::time_point at) {
  if (!lux || !std::isfinite(*lux)) {
    since_.reset();
    return false;
  }
  if (!since_ || !inBand(valueCode, *lux)) {
    since_ = at;
    lowCode_ = highCode_ = valueCode;
    lowLux_ = highLux_ = *lux;
    return false;
  }
  lowCode_ = std::min(lowCode_, valueCode);
  highCode_ = std::max(highCode_, valueCode);
  lowLux_ = std::min(lowLux_, *lux);
  highLux_ = std::max(highLux_, *lux);
  if (at - *since_ < hold_) return false;
  since_.reset();
  return true;
}

}  // namespace lmv
