#pragma once
// "Capture when steady": a reading is taken by itself once it has stayed
// within 1 % (or one count of the meter, whichever is wider) for the chosen
// hold time. Readings are compared in lux, whatever range and unit the
// meter shows them in: a count of 100 in the 20 lx range is not one of 100
// in the 200 lx range. After each capture the watch waits until the reading
// has moved away from the one captured, and then held steady again, so that
// a meter lying still never fills one point after another with the same
// reading.
#include <chrono>
#include <cstdint>
#include <optional>

#include "survey/point_reading.h"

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

  // A reading as the meter gave it, taken at at; a reading that is no
  // number (over range, no sensor) breaks the steadiness. True when the
  // watch is armed and the readings since it began have stayed within the
  // band for the hold time: the caller takes this reading and tells so with
  // taken().
  bool offer(const MeterReading& reading, Clock::time_point at);

  // A reading was kept (by the watch or by hand): the watch waits until a
  // reading leaves its band before it watches for steadiness again.
  void taken(const MeterReading& reading);
  // Forgets the readings seen (another point was selected); whether the
  // watch waits for the reading to move stays as it is.
  void restart();
  // Watches afresh, without waiting for the reading to move (the watch was
  // switched on, a new survey began).
  void arm();
  // Whether the watch waits for the reading to move.
  bool waitingForMove() const { return moveFrom_.has_value(); }

 private:
  // A reading in lux with the size of one of its counts.
  struct Lux {
    double lux = 0;
    double count = 0;
  };
  static std::optional<Lux> luxOf(const MeterReading& reading);
  static bool within(double low, double high, double count);

  std::chrono::seconds hold_;
  std::optional<Clock::time_point> since_;
  double low_ = 0, high_ = 0, count_ = 0;
  std::optional<Lux> moveFrom_;
};

}  // namespace lmv
