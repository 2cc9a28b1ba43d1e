#include "survey/steady_reading.h"

#include <algorithm>
#include <cmath>

#include "monitor/shown_value.h"

namespace lmv {

SteadyReading::SteadyReading(std::chrono::seconds hold) { setHold(hold); }

void SteadyReading::setHold(std::chrono::seconds hold) {
  hold_ = std::clamp(hold, std::chrono::seconds(kShortestHoldSeconds), std::chrono::seconds(kLongestHoldSeconds));
}

void SteadyReading::restart() { since_.reset(); }

void SteadyReading::arm() {
  since_.reset();
  moveFrom_.reset();
}

void SteadyReading::taken(const MeterReading& reading) {
  since_.reset();
  moveFrom_ = luxOf(reading);
  // A reading that is no number leaves nothing to move from.
  if (!moveFrom_) moveFrom_ = Lux{0, 0};
}

std::optional<SteadyReading::Lux> SteadyReading::luxOf(const MeterReading& reading) {
  const Checked<double> lux = readingLux(reading);
  if (!lux || !std::isfinite(*lux)) return std::nullopt;
  // One count of the reading's range, in lux.
  return Lux{*lux, std::abs(valueCodeLux(1, reading.rangeIndex, reading.unitCode))};
}

bool SteadyReading::within(double low, double high, double count) {
  // Within 1 % of each other, or within one count of the coarser range.
  // (The small allowance keeps a count's width from failing on rounding.)
  const double spread = high - low;
  return spread <= count * (1 + 1e-9) || spread <= 0.01 * std::max(std::abs(low), std::abs(high));
}

bool SteadyReading::offer(const MeterReading& reading, Clock::time_point at) {
  const std::optional<Lux> now = luxOf(reading);
  if (!now) {
    since_.reset();
    return false;
  }
  if (moveFrom_) {
    const double low = std::min(moveFrom_->lux, now->lux), high = std::max(moveFrom_->lux, now->lux);
    if (within(low, high, std::max(moveFrom_->count, now->count))) return false;
    moveFrom_.reset();  // moved: from here on the watch looks for a steady reading
  }
  const double low = std::min(low_, now->lux), high = std::max(high_, now->lux), count = std::max(count_, now->count);
  if (!since_ || !within(low, high, count)) {
    since_ = at;
    low_ = high_ = now->lux;
    count_ = now->count;
    return false;
  }
  low_ = low;
  high_ = high;
  count_ = count;
  return at - *since_ >= hold_;
}

}  // namespace lmv
