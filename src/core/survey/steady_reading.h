#pragma once
// "Capture when steady": a reading is taken by itself once it has stayed
// within 1 % (or one count of the meter, whichever is wider) for the chosen
// hold time. After each capture the watch starts afresh with the next
// reading, so that two captures are at least the hold time apart and the
// surveyor has that long to carry the meter to the next point.
#include <chrono>
#include <cstdint>
#include <optional>

namespace lmv {

class SteadyReading {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kShortestHoldSeconds = 1;
  static constexpr int kLongestHoldSeconds = 10;

  // hold is clamped to 1..10 s.
  explicit SteadyReading(std::chrono::seconds hold = std::chrono::seconds(3));

  void setHold(std::chrono::seconds hold);
  std::chrono::seconds hold() const { return hold_; }

  // A reading as shown: its value code (counts of the shown number) and its
  // value in lux, taken at at; a reading that is no number (over range, no
  // sensor) breaks the steadiness. True when the readings since the watch
  // began have stayed within the band for the hold time: the caller takes
  // this reading, and the watch starts afresh.
  bool offer(int32_t valueCode, std::optional<double> lux, Clock::time_point at);

  // Forgets the readings seen (a point was taken by hand, another selected).
  void restart();

 private:
  bool inBand(int32_t valueCode, double lux) const;

  std::chrono::seconds hold_;
  std::optional<Clock::time_point> since_;
  int32_t lowCode_ = 0, highCode_ = 0;
  double lowLux_ = 0, highLux_ = 0;
};

}  // namespace lmv
