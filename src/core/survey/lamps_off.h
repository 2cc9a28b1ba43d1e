#pragma once
// What a lamps-off pass shows at each point and where it cannot be trusted:
// the artificial light E_on − E_off, a lamps-off reading above the lamps-on
// one (the light changed between the passes, or the points were mixed up),
// and daylight beyond 20 % of the light, which swamps the lamps.
#include <string>
#include <vector>

#include "survey/survey_workbook.h"

namespace lmv {

struct LampsOffPoint {
  int number = 0;
  double lampsOn = 0;     // lx
  double lampsOff = 0;    // lx
  double artificial = 0;  // E_on − E_off, never below 0
  bool offAboveOn = false;
  bool daylightHigh = false;
};

// The measured points that have both readings, in their order.
std::vector<LampsOffPoint> lampsOffPoints(const std::vector<StoredPoint>& points);

// One warning line (English, for the command line) for a point whose
// lamps-off reading is above the lamps-on one or exceeds 20 % of it; empty
// when there is nothing to warn of.
std::string lampsOffWarning(const LampsOffPoint& point);

}  // namespace lmv
