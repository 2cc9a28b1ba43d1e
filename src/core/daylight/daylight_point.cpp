/*
 * Pairs an indoor illuminance with an outdoor one to give a daylight factor and doubt bits.
 * pairWithOutdoor gets E_out from the outdoor readings through outdoorAt and builds the pair with
 * pairWithTypedOutdoor. It then adds doubts from outdoorSteadiness.
 */
#include "daylight/daylight_point.h"

#include <cmath>

namespace lmv {

std::optional<double> daylightFactor(double indoorLux, double outdoorLux) {
  if (!std::isfinite(indoorLux) || !std::isfinite(outdoorLux) || !(outdoorLux > 0.0) || indoorLux < 0.0)
    return std::nullopt;
  const double df = 100.0 * indoorLux / outdoorLux;
  // A tiny E_out can still overflow the quotient to infinity, which is refused.
  if (!std::isfinite(df)) return std::nullopt;
  return df;
}

std::optional<DaylightPair> pairWithTypedOutdoor(double indoorLux, double outdoorLux, double lowOutdoorLux) {
  const std::optional<double> df = daylightFactor(indoorLux, outdoorLux);
  if (!df) return std::nullopt;
  DaylightPair p{indoorLux, outdoorLux, *df, kDoubtNone};
  if (outdoorLux < lowOutdoorLux) p.doubts |= kDoubtOutdoorLow;
  return p;
}

DaylightPairing pairWithOutdoor(std::span<const OutdoorReading> readings, DaylightTime t, double indoorLux,
                                double lowOutdoorLux) {
  DaylightPairing out;
  out.outdoor = outdoorAt(readings, t);
  if (!out.outdoor.lux) return out;
  out.pair = pairWithTypedOutdoor(indoorLux, *out.outdoor.lux, lowOutdoorLux);
  if (!out.pair) return out;
  const OutdoorSteadiness steady = outdoorSteadiness(readings, t);
  if (!steady.covered) {
    out.pair->doubts |= kDoubtOutdoorUnwatched;
  } else if (!steady.change || *steady.change > kMaxOutdoorChange) {
    out.pair->doubts |= kDoubtOutdoorChanging;
  }
  return out;
}

}  // namespace lmv
