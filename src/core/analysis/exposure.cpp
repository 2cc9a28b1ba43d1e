/*
 * Projects an exposure over a year and judges it against the CIE 157 limits of a responsivity
 * class. The file also maps each class to its limits and its key, and back. judgeExposure fills
 * each field only where the class has that limit and, for the shares and rates, only where some
 * time is covered.
 */
#include "analysis/exposure.h"

#include <algorithm>

namespace lmv {

std::optional<double> projectedAnnualLuxHours(const Exposure& exposure) {
  if (!(exposure.hoursCovered > 0.0)) return std::nullopt;
  // For example, 500 lx·h over 24 hours covered gives 500 × 8760 / 24 = 182500 lx·h.
  return exposure.luxHours * kHoursPerYear / exposure.hoursCovered;
}

ResponsivityLimits cie157Limits(Responsivity responsivity) {
  switch (responsivity) {
    case Responsivity::Irresponsive:
      // Irresponsive has neither limit, so both stay empty.
      return {};
    case Responsivity::Low:
      return {200.0, 600000.0};
    case Responsivity::Medium:
      return {50.0, 150000.0};
    case Responsivity::High:
      return {50.0, 15000.0};
  }
  // Reached only for a value outside the enum.
  return {};
}

std::string_view responsivityKey(Responsivity responsivity) {
  switch (responsivity) {
    case Responsivity::Irresponsive:
      return "irresponsive";
    case Responsivity::Low:
      return "low";
    case Responsivity::Medium:
      return "medium";
    case Responsivity::High:
      return "high";
  }
  return {};
}

std::optional<Responsivity> responsivityFromKey(std::string_view key) {
  // The key must match exactly, case included.
  for (Responsivity r : kResponsivities) {
    if (responsivityKey(r) == key) return r;
  }
  return std::nullopt;
}

ExposureJudgement judgeExposure(Responsivity responsivity, const Exposure& exposure, double hoursAboveLimit) {
  ExposureJudgement j;
  j.responsivity = responsivity;
  j.limits = cie157Limits(responsivity);
  j.exposure = exposure;
  j.projectedAnnualLuxHours = lmv::projectedAnnualLuxHours(exposure);
  if (j.limits.limitingLux) {
    j.hoursAboveLimit = hoursAboveLimit;
    // Without covered time the share stays empty rather than dividing by zero.
    if (exposure.hoursCovered > 0.0) j.shareAboveLimit = hoursAboveLimit / exposure.hoursCovered;
  }
  if (j.limits.annualLuxHours) {
    j.annualLimitShareUsed = exposure.luxHours / *j.limits.annualLuxHours;
    if (j.projectedAnnualLuxHours) j.projectedAnnualLimitShare = *j.projectedAnnualLuxHours / *j.limits.annualLuxHours;
    if (exposure.luxHours > 0.0 && exposure.hoursCovered > 0.0) {
      // For example, High (15000 lx·h) with 300 lx·h in 48 hours gives 150 a day, so (15000 - 300)
      // / 150 = 98 days are left.
      const double perDay = exposure.luxHours * 24.0 / exposure.hoursCovered;
      j.daysOfLimitLeft = std::max(0.0, *j.limits.annualLuxHours - exposure.luxHours) / perDay;
    }
  }
  return j;
}

}  // namespace lmv
