/*
 * Sums escape-route legs from their survey outcomes. routeLeg scans one survey's measured points,
 * keeping the lowest over all of them and the lowest and highest on the centre row, and derives
 * that leg's ratio. routeSummaries groups the legs by route name in order of first appearance. For
 * each route it adds up lengths and points and keeps the lowest centre minimum, the highest centre
 * maximum and the smallest ratio limit. It then judges the whole route's centre-line ratio, which
 * can turn a passing route into a failing one.
 */
#include "emergency/escape_legs.h"

#include <algorithm>

namespace lmv {
namespace {

// As the judgements: a ratio at its limit passes despite the last bit.
constexpr double kRelativeSlack = 1e-9;

// Keeps the smaller value: an empty v leaves kept as it is, and an empty kept takes v.
void lower(std::optional<double>& kept, std::optional<double> v) {
  if (v && (!kept || *v < *kept)) kept = v;
}
// Keeps the larger value, with the same handling of empty values as lower.
void higher(std::optional<double>& kept, std::optional<double> v) {
  if (v && (!kept || *v > *kept)) kept = v;
}

}  // namespace

RouteLeg routeLeg(const SurveyOutcome& o) {
  RouteLeg leg;
  leg.area = o.survey.facts.areaName;
  leg.surveyId = o.survey.id;
  leg.length = o.survey.facts.grid.length;
  leg.points = int(o.points.size());
  const int centre = routeCentreRow(o.survey.rows);
  std::optional<double> band;
  for (const StoredPoint& p : o.points) {
    const PointValue v = pointValue(p);
    // Points in any other state count toward no minimum or maximum.
    if (v.state != PointState::Measured) continue;
    lower(band, v.lux);
    if (p.place.row != centre) continue;
    lower(leg.centreMinimum, v.lux);
    higher(leg.centreMaximum, v.lux);
  }
  // Only a survey with three rows has band edges, so only then is the lowest over all points
  // reported as the band minimum.
  if (o.survey.rows == 3) leg.bandMinimum = band;
  // centreMaximum is set whenever centreMinimum is, since both come from the same points. A zero
  // minimum leaves the ratio empty instead of dividing by zero; 0.8 to 4.0 lx gives 5.
  if (leg.centreMinimum && *leg.centreMinimum > 0.0) leg.centreRatio = *leg.centreMaximum / *leg.centreMinimum;
  leg.outcome = o.verdict.outcome;
  return leg;
}

std::vector<RouteSummary> routeSummaries(std::span<const SurveyOutcome> outcomes) {
  std::vector<RouteSummary> routes;
  // The highest centre maximum of each route, kept at the same index as the route because
  // RouteSummary has no field for it.
  std::vector<std::optional<double>> highest;
  for (const SurveyOutcome& o : outcomes) {
    const auto& e = o.survey.facts.escape;
    if (!e || e->kind != SurveyKind::EscapeRoute || e->routeName.empty()) continue;
    auto at = std::find_if(routes.begin(), routes.end(), [&](const RouteSummary& r) { return r.name == e->routeName; });
    if (at == routes.end()) {
      routes.push_back(RouteSummary{e->routeName, {}, 0.0, 0, {}, {}, {}, Outcome::Pass});
      highest.emplace_back();
      // Taken afresh after push_back, which may have moved the vector's elements.
      at = routes.end() - 1;
    }
    RouteSummary& r = *at;
    const RouteLeg leg = routeLeg(o);
    r.length += leg.length;
    r.points += leg.points;
    lower(r.centreMinimum, leg.centreMinimum);
    higher(highest[size_t(at - routes.begin())], leg.centreMaximum);
    // Legs without a requirement or without a ratio leave the limit as it is.
    if (o.survey.facts.requirement) lower(r.ratioLimit, o.survey.facts.requirement->maxToMin);
    // The worst leg decides: none, then incomplete, then fail.
    const auto rank = [](Outcome x) {
      return x == Outcome::None ? 3 : x == Outcome::Incomplete ? 2 : x == Outcome::Fail ? 1 : 0;
    };
    if (rank(leg.outcome) > rank(r.outcome)) r.outcome = leg.outcome;
    r.legs.push_back(leg);
  }
  for (size_t i = 0; i < routes.size(); ++i) {
    RouteSummary& r = routes[i];
    // For example, legs spanning 1–20 lx and 2–50 lx give 50 / 1 = 50, which is worse than either
    // leg's own ratio.
    if (r.centreMinimum && *r.centreMinimum > 0.0 && highest[i]) r.centreRatio = *highest[i] / *r.centreMinimum;
    // The whole route's centre line is one line: its ratio is judged too.
    if (r.outcome == Outcome::Pass && r.ratioLimit &&
        !(r.centreRatio && *r.centreRatio <= *r.ratioLimit * (1.0 + kRelativeSlack)))
      r.outcome = Outcome::Fail;
  }
  return routes;
}

}  // namespace lmv
