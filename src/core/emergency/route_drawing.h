#pragma once
// The drawing of an escape route's survey: the route as a strip (its
// width drawn larger than to scale, so that the lines can be told apart),
// the centre line and the edges of the central band, the luminaires, and
// every point at its place along the route with its value to two decimals
// (red below the limit of its line). A route with more points than a line
// of the page holds is drawn in parts of whole columns, one under the
// other, each titled with its place along the route.
#include "draw/drawing.h"
#include "survey/survey_outcome.h"

namespace lmv {

// The most points of one line a part shows at width 680.
inline constexpr int kRoutePartColumns = 12;

Drawing drawRoute(const SurveyOutcome& outcome, int width);

}  // namespace lmv
