/*
 * Reduces a survey's grid points to summary illuminance figures, then judges those figures against
 * a requirement. surveyResults makes one pass over the points. It counts each non-measured state
 * apart and, on the artificial basis, uses lamps-on minus lamps-off per point. judgeSurvey then
 * turns the figures into one JudgedItem per requirement term. The outcome stays Incomplete while
 * points are open, and advisory items are listed but never decide Pass or Fail.
 */
#include "survey/survey_results.h"

#include <algorithm>
#include <limits>

namespace lmv {
namespace {

// The negated comparison rejects zero, negative and NaN divisors alike, so a zero E_min leaves the
// ratio empty instead of infinite.
std::optional<double> ratio(double numerator, double divisor) {
  if (!(divisor > 0.0)) return std::nullopt;
  return numerator / divisor;
}

// A measured value equal to the required one passes even when the sums and
// divisions behind it land a hair below (a mean of 500 lx read as
// 499.99999999999994): no meter resolves a part in a billion.
constexpr double kRelativeSlack = 1e-9;

// The tolerance scales with the required value: for an AtLeast bound of 500 the threshold is 500 ×
// (1 − 1e-9). For AtMost it is widened upward the same way. A missing measured value fails either
// bound.
JudgedItem judged(JudgedQuantity quantity, Bound bound, double required, std::optional<double> measured,
                  bool advisory) {
  const bool passed =
      measured.has_value() && (bound == Bound::AtLeast ? *measured >= required * (1.0 - kRelativeSlack)
                                                       : *measured <= required * (1.0 + kRelativeSlack));
  return JudgedItem{quantity, bound, required, measured, passed, advisory};
}

}  // namespace

// For example, 600 lx on and 100 lx off gives 500 lx of artificial light, and daylightHigh is
// false because 100 is not above 120. An off reading above the on reading gives 0, not a negative
// value.
ArtificialLight artificialLight(double lampsOnLux, double lampsOffLux) {
  return ArtificialLight{std::max(0.0, lampsOnLux - lampsOffLux), lampsOffLux > 0.2 * lampsOnLux};
}

SurveyResults surveyResults(std::span<const PointValue> points, LightBasis basis) {
  SurveyResults r;
  r.basis = basis;
  double sum = 0.0;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  // Open, skipped and obstructed points only raise their own counter and never reach sum, low or
  // high.
  for (const PointValue& p : points) {
    switch (p.state) {
      case PointState::Open:
        ++r.open;
        continue;
      case PointState::Skipped:
        ++r.skipped;
        continue;
      case PointState::Obstructed:
        ++r.obstructed;
        continue;
      case PointState::Measured:
        break;
    }
    double e = p.lux;
    // daylightHigh is counted on either basis whenever a lamps-off reading exists; only the
    // Artificial basis swaps in the difference.
    if (p.lampsOffLux) {
      const ArtificialLight a = artificialLight(p.lux, *p.lampsOffLux);
      if (a.daylightHigh) ++r.daylightHigh;
      if (basis == LightBasis::Artificial) e = a.lux;
    } else if (basis == LightBasis::Artificial) {
      ++r.withoutLampsOff;
      continue;
    }
    ++r.measured;
    sum += e;
    low = std::min(low, e);
    high = std::max(high, e);
  }
  // With no point in the figures, mean, minimum and maximum keep their zero defaults and every
  // ratio stays empty, so the infinite starting values of low and high never leak out.
  if (r.measured == 0) return r;
  r.mean = sum / r.measured;
  r.minimum = low;
  r.maximum = high;
  // For example, minimum 300, mean 500 and maximum 700 give U0 0.6, Ud about 0.43, mean/min about
  // 1.67 and max/min about 2.33.
  r.uniformity = ratio(r.minimum, r.mean);
  r.diversity = ratio(r.minimum, r.maximum);
  r.meanToMinimum = ratio(r.mean, r.minimum);
  r.maximumToMinimum = ratio(r.maximum, r.minimum);
  return r;
}

// Without a requirement the verdict is None with no items.
Verdict judgeSurvey(const SurveyResults& results, const Requirement* requirement) {
  Verdict v;
  if (requirement == nullptr) return v;
  const bool complete = results.open == 0 && results.withoutLampsOff == 0;
  if (!complete) v.outcome = Outcome::Incomplete;
  // An incomplete survey with measured points still gets its items judged, so running figures can
  // be shown; only the outcome waits.
  if (results.measured == 0) return v;
  const Requirement& q = *requirement;
  // The primary illuminance term uses the mean only for AverageAndUniformity. Every other judging
  // mode uses the minimum.
  if (q.judging == Judging::AverageAndUniformity) {
    v.items.push_back(judged(JudgedQuantity::Average, Bound::AtLeast, q.illuminance, results.mean, false));
  } else {
    v.items.push_back(judged(JudgedQuantity::Minimum, Bound::AtLeast, q.illuminance, results.minimum, false));
  }
  if (q.uniformity) {
    v.items.push_back(judged(JudgedQuantity::Uniformity, Bound::AtLeast, *q.uniformity, results.uniformity, false));
  }
  if (q.maxToMin) {
    v.items.push_back(
        judged(JudgedQuantity::MaximumToMinimum, Bound::AtMost, *q.maxToMin, results.maximumToMinimum, false));
  }
  // Desirable levels are judged like the others but marked advisory, so the all_of below ignores
  // them.
  if (q.desirableIlluminance) {
    v.items.push_back(judged(JudgedQuantity::Minimum, Bound::AtLeast, *q.desirableIlluminance, results.minimum, true));
  }
  if (q.desirableMaxToMin) {
    v.items.push_back(
        judged(JudgedQuantity::MaximumToMinimum, Bound::AtMost, *q.desirableMaxToMin, results.maximumToMinimum, true));
  }
  const bool allPassed =
      std::all_of(v.items.begin(), v.items.end(), [](const JudgedItem& i) { return i.advisory || i.passed; });
  // An Incomplete outcome set above is never overwritten by Pass or Fail.
  if (complete) v.outcome = allPassed ? Outcome::Pass : Outcome::Fail;
  return v;
}

}  // namespace lmv
