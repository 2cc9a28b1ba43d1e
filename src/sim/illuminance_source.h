#pragma once
// What the simulated sensor sees, in lux, as a function of the time since
// the simulator started. Written as a text for options and tests:
//
//   500 or constant:500          a fixed illuminance
//   ramp:FROM:TO:SECONDS         FROM rising to TO over SECONDS, repeated
//   sine:MEAN:AMPLITUDE:SECONDS  a sine wave of period SECONDS
//   steps:V1,V2,...[:SECONDS]    each value for SECONDS, then the next,
//                                wrapping around; without SECONDS (or 0)
//                                each measurement takes the next value
//   file:PATH[:SECONDS]          like steps, one value per line of PATH
//                                (blank lines and lines starting with # skipped)
//   failure:AT:DELAY:RISE[:NORMAL:DARK:EMERGENCY]
//                                a mains failure: NORMAL lx (500) until AT
//                                seconds, then DARK (0.3) for DELAY seconds
//                                while the emergency luminaires start, then
//                                rising in a straight line to EMERGENCY (1.5)
//                                over RISE seconds, held from then on
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lmv::sim {

class IlluminanceSource {
 public:
  IlluminanceSource() = default;  // constant 0 lx
  static IlluminanceSource constant(double lux);
  static IlluminanceSource steps(std::vector<double> values, double secondsEach);
  // A mains failure at atSeconds, the emergency light starting delaySeconds
  // later and reaching emergency riseSeconds after that.
  static IlluminanceSource failure(double atSeconds, double delaySeconds, double riseSeconds, double normal = 500,
                                   double dark = 0.3, double emergency = 1.5);
  // nullopt with a message when the text is not understood.
  static std::optional<IlluminanceSource> parse(std::string_view spec, std::string* error);

  // The value of a measurement at the given time; per-measurement steps
  // move on to the next value.
  double sample(double seconds);
  // The same value without moving on.
  double peek(double seconds) const;

  std::string describe() const { return description_; }

 private:
  enum class Kind { Constant, Ramp, Sine, Steps, Failure };
  Kind kind_ = Kind::Constant;
  double a_ = 0, b_ = 0, period_ = 0;  // constant: a; ramp: a->b; sine: mean a, amplitude b
  // failure: normal a, dark b, emergency c; the drop at, the delay, the rise
  double c_ = 0, at_ = 0, delay_ = 0, rise_ = 0;
  std::vector<double> values_;
  size_t next_ = 0;
  std::string description_ = "constant:0";
};

// Reads a number the way options are written ("12.5", "-3", "1e3").
std::optional<double> parseNumber(std::string_view text);

}  // namespace lmv::sim
