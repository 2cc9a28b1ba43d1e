/*
 * Summarises a survey's measured points into average, minimum, uniformity and share at target. It
 * then judges them either by the LG10 band of the average or by the share of points at target.
 * Points not marked measured take no part in any figure.
 */
#include "daylight/daylight_results.h"

#include <algorithm>
#include <cmath>

namespace lmv {

DaylightResults daylightResults(std::span<const DaylightPointValue> points, double targetPercent) {
  DaylightResults r;
  r.target = targetPercent;
  double sum = 0.0;
  for (const DaylightPointValue& p : points) {
    if (!p.measured) continue;
    // The first measured point seeds the minimum, since a default of 0 would otherwise stay the
    // minimum.
    r.minimum = r.measured == 0 ? p.factor : std::min(r.minimum, p.factor);
    ++r.measured;
    sum += p.factor;
    if (p.doubtful) ++r.doubtful;
    if (p.factor >= targetPercent) ++r.atTarget;
  }
  if (r.measured == 0) return r;
  r.average = sum / r.measured;
  // With every DF at zero the average is 0 and uniformity stays empty.
  if (r.average > 0.0) r.uniformity = r.minimum / r.average;
  r.shareAtTarget = static_cast<double>(r.atTarget) / r.measured;
  return r;
}

bool validDaylightRequirement(const DaylightRequirement& q) {
  const auto percent = [](double v) { return std::isfinite(v) && v > 0.0 && v <= 100.0; };
  // LG10 judging uses no T or S, so any values pass.
  return q.judging == DaylightJudging::Lg10Bands || (percent(q.target) && percent(q.areaShare));
}

Lg10Band lg10Band(double averageFactor) {
  if (averageFactor < kLg10AdequateFrom) return Lg10Band::Underlit;
  if (averageFactor > kLg10WellDaylitAbove) return Lg10Band::WellDaylit;
  return Lg10Band::Adequate;
}

DaylightOutcome judgeDaylight(const DaylightResults& results, int open, const DaylightRequirement& q) {
  if (results.measured == 0) return DaylightOutcome::None;
  if (open > 0) return DaylightOutcome::Incomplete;
  if (q.judging == DaylightJudging::Lg10Bands) {
    switch (lg10Band(results.average)) {
      case Lg10Band::Underlit: return DaylightOutcome::Underlit;
      case Lg10Band::Adequate: return DaylightOutcome::Adequate;
      case Lg10Band::WellDaylit: return DaylightOutcome::WellDaylit;
    }
  }
  // Counted in whole points so that a share of exactly S is not lost to
  // rounding: at least S % of the points at or above T.
  const double reached = 100.0 * results.atTarget;
  // Example: 4 of 5 points at T with S = 80 gives 400 against 400, a pass.
  const double needed = q.areaShare * results.measured;
  return reached >= needed * (1.0 - 1e-12) ? DaylightOutcome::Pass : DaylightOutcome::Fail;
}

}  // namespace lmv
