#pragma once
// The survey's two pictures, for the survey window and the report alike:
// the plan of the area with every point (its value once measured), and the
// false-colour map of the illuminance with isolux lines and a legend in lux.
// Both are drawn to scale, the area's length across and its width down.
#include <optional>
#include <span>
#include <string>

#include "draw/drawing.h"
#include "survey/survey_results.h"
#include "survey/survey_grid.h"

namespace lmv {

// The area and its grid as a survey keeps them.
struct PlanLayout {
  double length = 0.0;  // metres
  double width = 0.0;
  double border = 0.0;
  int columns = 0;  // n_x
  int rows = 0;     // n_y
};

struct PlanPoint {
  GridPoint place;
  PointValue value;
};

struct PlanOptions {
  LightBasis basis = LightBasis::Total;
  int selected = 0;                   // the point shown as selected; 0 none
  std::optional<double> markBelow;    // measured points below this many lux are marked
};

// The value a point shows on the plan and the map: the reading, or with
// LightBasis::Artificial the artificial light where a lamps-off reading was
// taken; none for a point not measured.
std::optional<double> shownLux(const PointValue& value, LightBasis basis);

// The plan in a picture of width × height pixels.
Drawing drawSurveyPlan(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                       int width, int height);

// The map in a picture of width × height pixels, the legend at its right.
// noValuesText is written over the area while no point has a value.
Drawing drawSurveyMap(const PlanLayout& layout, std::span<const PlanPoint> points, LightBasis basis, int width,
                      int height, const std::string& noValuesText);

// The point drawn nearest to (x, y) of a plan (or, with map, a map) of
// width × height pixels, within half a cell; 0 when none is.
int surveyPointAt(const PlanLayout& layout, std::span<const PlanPoint> points, bool map, int width, int height,
                  double x, double y);

// A value on the plan and the legend: whole lux from 100 up, one decimal
// from 10, two below.
std::string planLuxText(double lux);

}  // namespace lmv
