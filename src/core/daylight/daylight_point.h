#pragma once
// One indoor point of a daylight-factor survey: DF = 100 × E_in / E_out,
// with E_out the outdoor meter's value at the indoor reading's moment (or a
// value the user typed), and why the pair may not be trusted.
#include <cstdint>
#include <optional>
#include <span>

#include "daylight/outdoor_series.h"

namespace lmv {

// An outdoor value below which the sky is likely not a full overcast one
// (the meter sees a part of it, or dusk). The survey keeps its own value.
inline constexpr double kDefaultLowOutdoorLux = 1000.0;

// Why a point is doubtful, as bits: a point may be doubtful for several.
enum DoubtBits : uint32_t {
  kDoubtNone = 0,
  kDoubtOutdoorChanging = 1u << 0,  // E_out changed by more than 5 % within ±10 s
  kDoubtOutdoorLow = 1u << 1,       // E_out below the survey's low value
  kDoubtOutdoorUnwatched = 1u << 2,  // the outdoor readings do not cover ±10 s
  kDoubtAll = 7u,
};

// DF in percent; none when E_out is not above zero or either is not finite.
std::optional<double> daylightFactor(double indoorLux, double outdoorLux);

struct DaylightPair {
  double indoorLux = 0.0;
  double outdoorLux = 0.0;
  double factor = 0.0;  // DF, percent
  uint32_t doubts = kDoubtNone;
};

// The pair of an indoor reading at t against the outdoor readings: none
// (with the refusal in fit) when E_out cannot be had at t. The steadiness
// is judged over what is read so far: a capture less than 10 s old is
// unwatched until the readings after it come (judge it again then).
struct DaylightPairing {
  OutdoorAt outdoor;
  std::optional<DaylightPair> pair;
};
DaylightPairing pairWithOutdoor(std::span<const OutdoorReading> readings, DaylightTime t, double indoorLux,
                                double lowOutdoorLux = kDefaultLowOutdoorLux);

// The pair of an indoor reading with an E_out the user typed: only the low
// rule can be judged.
std::optional<DaylightPair> pairWithTypedOutdoor(double indoorLux, double outdoorLux,
                                                 double lowOutdoorLux = kDefaultLowOutdoorLux);

}  // namespace lmv
