/*
 * Turns stored points into lamps-off comparisons and words one command-line warning per doubtful
 * point. lampsOffPoints passes each point's latest lamps-on and lamps-off lux through
 * artificialLight, and lampsOffWarning reads the flags that result.
 */
#include "survey/lamps_off.h"

#include <cmath>

#include "survey/survey_outcome.h"

namespace lmv {

std::vector<LampsOffPoint> lampsOffPoints(const std::vector<StoredPoint>& points) {
  std::vector<LampsOffPoint> out;
  for (const StoredPoint& p : points) {
    // A point missing either latest reading is left out, not counted as 0 lx.
    if (p.state != PointState::Measured || !p.latestLampsOn || !p.latestLampsOff) continue;
    const ArtificialLight light = artificialLight(p.latestLampsOn->lux, p.latestLampsOff->lux);
    out.push_back({p.place.number, p.latestLampsOn->lux, p.latestLampsOff->lux, light.lux,
                   p.latestLampsOff->lux > p.latestLampsOn->lux, light.daylightHigh});
  }
  return out;
}

std::string lampsOffWarning(const LampsOffPoint& p) {
  const std::string readings =
      " (lamps off " + luxText(p.lampsOff) + " lx, lamps on " + luxText(p.lampsOn) + " lx)";
  if (p.offAboveOn)
    return "point " + std::to_string(p.number) + ": the lamps-off reading is above the lamps-on one" + readings +
           "; its artificial light is taken as 0 lx";
  if (p.daylightHigh) {
    // A lamps-on reading of 0 or below counts as 100 %; 60 lx off and 200 lx on give 30 %.
    const long share = p.lampsOn > 0 ? std::lround(100 * p.lampsOff / p.lampsOn) : 100;
    return "point " + std::to_string(p.number) + ": daylight is " + std::to_string(share) +
           " % of the light, more than 20 %" + readings;
  }
  return {};
}

}  // namespace lmv
