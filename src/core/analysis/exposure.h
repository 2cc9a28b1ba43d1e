#pragma once
// Light exposure of a recording and its judgement against the limits CIE
// 157:2004 sets for exhibits by their responsivity to light.
#include <optional>
#include <string_view>

namespace lmv {

inline constexpr double kHoursPerYear = 8760.0;

// H = sum of 1/2 (E_i + E_i+1)(t_i+1 - t_i) over the counted steps (see
// exposure_steps.h); a step counts when both its samples are light (a valid
// reading, or over range counted at its range's full scale) and it is no
// gap. hoursCovered is the time of those same steps, so that H / hoursCovered
// is the mean illuminance while the light was known. With over-range samples
// in the span the light was more than counted: H, the projection and the
// time above any threshold are then lower bounds.
struct Exposure {
  double luxHours = 0.0;
  double hoursCovered = 0.0;
  bool lowerBound = false;
};

// H x 8760 h / hours covered; empty when no time is covered.
std::optional<double> projectedAnnualLuxHours(const Exposure& exposure);

enum class Responsivity { Irresponsive, Low, Medium, High };
inline constexpr Responsivity kResponsivities[] = {Responsivity::Irresponsive, Responsivity::Low, Responsivity::Medium,
                                                   Responsivity::High};

// An empty limit means the class has none.
struct ResponsivityLimits {
  std::optional<double> limitingLux;
  std::optional<double> annualLuxHours;  // lx.h per year
};

ResponsivityLimits cie157Limits(Responsivity responsivity);

// A key for reports and the command line: "irresponsive", "low", "medium",
// "high"; and back (empty for an unknown word).
std::string_view responsivityKey(Responsivity responsivity);
std::optional<Responsivity> responsivityFromKey(std::string_view key);

struct ExposureJudgement {
  Responsivity responsivity = Responsivity::Irresponsive;
  ResponsivityLimits limits;
  Exposure exposure;
  std::optional<double> projectedAnnualLuxHours;
  // Time above the limiting illuminance, and its share of the hours covered.
  std::optional<double> hoursAboveLimit;
  std::optional<double> shareAboveLimit;
  // H of the recording as a share of the annual limit (how much of a year's
  // allowance the recorded time used), and the projected annual exposure as a
  // share of it (above 1: the display would exceed the limit in a year).
  std::optional<double> annualLimitShareUsed;
  std::optional<double> projectedAnnualLimitShare;
  // The days until the annual limit is used up, at the rate the recording
  // shows (H per 24 hours covered), counting what it used already; 0 once
  // used up, empty without light or without a limit.
  std::optional<double> daysOfLimitLeft;
};

// hoursAboveLimit is the time the light stayed above the class's limiting
// illuminance (ignored when the class has none).
ExposureJudgement judgeExposure(Responsivity responsivity, const Exposure& exposure, double hoursAboveLimit);

}  // namespace lmv
