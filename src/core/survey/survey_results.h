#pragma once
// The results of a survey over its measured points, and the verdict against
// a requirement. Points skipped or obstructed are left out and counted apart.
#include <optional>
#include <span>
#include <vector>

#include "survey/requirement.h"

namespace lmv {

enum class PointState { Open, Measured, Skipped, Obstructed };

// One grid point as the results see it: its state and, once measured, its
// illuminance in lux (converted from foot-candles where the meter showed
// them) and the lamps-off pass's reading where one was taken.
struct PointValue {
  PointState state = PointState::Open;
  double lux = 0.0;
  std::optional<double> lampsOffLux;
};

// The artificial light at a point from a lamps-on and a lamps-off reading.
struct ArtificialLight {
  double lux = 0.0;           // E_on − E_off, never below 0
  bool daylightHigh = false;  // E_off > 20 % of E_on: the daylight swamps the lamps
};
ArtificialLight artificialLight(double lampsOnLux, double lampsOffLux);

// Which light the results are over.
enum class LightBasis {
  Total,       // the readings as taken
  Artificial,  // E_on − E_off per point; measured points without a lamps-off reading are left out
};

struct SurveyResults {
  LightBasis basis = LightBasis::Total;
  int measured = 0;  // points the values are over
  int skipped = 0;
  int obstructed = 0;
  int open = 0;             // not yet measured
  int withoutLampsOff = 0;  // measured but left out of an artificial-light result
  int daylightHigh = 0;     // points whose lamps-off reading exceeds 20 % of the lamps-on one
  // The following are meaningful only when measured > 0.
  double mean = 0.0;     // Ē
  double minimum = 0.0;  // E_min
  double maximum = 0.0;  // E_max
  // A ratio is given only when its divisor is above zero.
  std::optional<double> uniformity;        // U0 = E_min / Ē
  std::optional<double> diversity;         // Ud = E_min / E_max
  std::optional<double> meanToMinimum;     // Ē / E_min
  std::optional<double> maximumToMinimum;  // E_max / E_min
};

// One pass over the points, without allocating.
SurveyResults surveyResults(std::span<const PointValue> points, LightBasis basis = LightBasis::Total);

// BandMinimum: E_min of the central band of an escape route.
enum class JudgedQuantity { Average, Minimum, Uniformity, MaximumToMinimum, BandMinimum };
enum class Bound { AtLeast, AtMost };
// Incomplete: points are still open (or, on the artificial light, measured
// points still lack their lamps-off reading); no verdict is given until
// every point is measured, skipped or obstructed.
enum class Outcome { None, Pass, Fail, Incomplete };

struct JudgedItem {
  JudgedQuantity quantity;
  Bound bound;
  double required = 0.0;
  std::optional<double> measured;  // none when the ratio has no value (E_min or Ē is 0)
  bool passed = false;             // a quantity without a value fails
  bool advisory = false;           // a desirable level: shown, but not part of the verdict
};

struct Verdict {
  // None without a requirement or without a measured point; Incomplete while
  // points are open, whatever the points measured so far give.
  Outcome outcome = Outcome::None;
  // In the requirement's order, over the points measured so far; empty
  // without a measured point.
  std::vector<JudgedItem> items;
};

Verdict judgeSurvey(const SurveyResults& results, const Requirement* requirement);

}  // namespace lmv
