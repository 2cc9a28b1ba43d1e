#pragma once
// The legs of an escape route summed up: a route of several straight legs
// is surveyed as one area per leg, each leg's survey naming the route. The
// route passes when every leg passes and E_max/E_min over the centre lines
// of all legs together stays within the legs' ratio, so that the sum never
// reads better than the legs.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "survey/survey_outcome.h"

namespace lmv {

struct RouteLeg {
  std::string area;
  int64_t surveyId = 0;
  double length = 0.0;
  int points = 0;
  std::optional<double> centreMinimum;
  std::optional<double> centreMaximum;
  std::optional<double> bandMinimum;  // every measured point of the leg, with band lines only
  std::optional<double> centreRatio;  // E_max/E_min of the centre line
  Outcome outcome = Outcome::None;
};

// A leg as its survey comes to; the outcome must be of an escape route.
RouteLeg routeLeg(const SurveyOutcome& outcome);

struct RouteSummary {
  std::string name;
  std::vector<RouteLeg> legs;  // in the order given
  double length = 0.0;
  int points = 0;
  std::optional<double> centreMinimum;
  std::optional<double> centreRatio;
  std::optional<double> ratioLimit;  // the smallest of the legs' limits
  Outcome outcome = Outcome::None;
};

// The routes of the outcomes: every escape-route survey naming a route,
// grouped by that name in the order of first appearance. Surveys of other
// kinds and routes of one unnamed leg are left out.
std::vector<RouteSummary> routeSummaries(std::span<const SurveyOutcome> outcomes);

}  // namespace lmv
