#pragma once
// The survey's two pictures, for the survey window and the report alike:
// the plan of the area with every point (its value once measured), and the
// false-colour map of the illuminance with isolux lines, each with a legend
// of every mark it uses. Both are drawn to scale, the area's length across
// and its width down, whole or a part of it: a long area is drawn in parts
// (the report) or zoomed and scrolled (the window) so that its values stay
// readable. Values are given in the unit the meter showed.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "draw/drawing.h"
#include "survey/survey_grid.h"
#include "survey/survey_results.h"
#include "ui/text_table.h"

namespace lmv {

// The area and its grid as a survey keeps them.
struct PlanLayout {
  double length = 0.0;  // metres
  double width = 0.0;
  double border = 0.0;
  int columns = 0;  // n_x
  int rows = 0;     // n_y
  // An escape route's (1 or 3 rows of points along it): drawn with its
  // centre line and the central band's edges instead of the grid's cells,
  // and its luminaires' places along it (metres from its start).
  bool route = false;
  std::vector<double> luminaires = {};
};

struct PlanPoint {
  GridPoint place;
  PointValue value;
  // The lamps-on reading's number as the meter showed it ("45.0") and
  // whether the meter showed foot-candles; empty without a reading.
  std::string shownText;
  bool footCandles = false;
};

// A part of the area in metres from its corner; an empty one (right not
// beyond left, or bottom not below top) stands for the whole area.
struct AreaPart {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool whole() const { return !(right > left && bottom > top); }
  bool operator==(const AreaPart&) const = default;
};

struct PlanOptions {
  LightBasis basis = LightBasis::Total;
  int selected = 0;                 // the point shown as selected; 0 none
  std::optional<double> markBelow;  // measured points below this many lux are marked
  AreaPart part;                    // what the picture shows; the whole area by default
  int language = kLanguageEnglish;  // of the legend's texts
  // Values of another quantity than illuminance (the daylight factor): the
  // unit they are in ("%"), the map's lines at these values (those between
  // the lowest and the highest value), and the points marked doubtful.
  std::string valueUnit;
  std::vector<double> levels;
  std::vector<int> doubtful;
  // An escape route's limit of each row (row 1 first) where its lines have
  // limits of their own (routeRowMinimums): used instead of markBelow.
  std::vector<double> markBelowRows = {};
};

enum class PlanUnit { Lux, FootCandle };

// The value a point shows on the plan and the map, in lux: the reading, or
// with LightBasis::Artificial the artificial light where a lamps-off reading
// was taken; none for a point not measured.
std::optional<double> shownLux(const PointValue& value, LightBasis basis);

// The unit of the plan's and the map's values: foot-candles when every
// measured point was read in them, else lux.
PlanUnit planUnit(std::span<const PlanPoint> points);

// A point's value as the plan writes it: the meter's own number when the
// basis is the reading, with its unit where that is not the plan's
// ("45.0 FC" on a plan in lux); computed values in the plan's unit. Empty
// for a point without a value.
std::string planValueText(const PlanPoint& point, LightBasis basis, PlanUnit unit);

// The plan in a picture of width × height pixels.
Drawing drawSurveyPlan(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                       int width, int height);

// The map in a picture of width × height pixels, its colour bar at the
// right. Colours run over the values of the whole survey, so that the parts
// of an area match.
Drawing drawSurveyMap(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                      int width, int height);

// The rectangle of a picture of width × height pixels left for the area (or
// its part) inside the rulers, the legend and the map's colour bar.
PixelRect surveyPictureRoom(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                            bool map, int width, int height);

// The height that a picture width pixels wide needs to show the options'
// part of the area across its whole room.
int surveyPictureHeight(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                        bool map, int width);

// The scale (pixels a metre) from which the plan writes every point's value
// in letters of readable size.
double readablePlanScale(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options);

// The parts to draw the area in, pictures width pixels wide and at most
// maxHeight tall, whole columns and rows each, from the corner row by row:
// the whole area when that is readable (the plan's values, the map's width
// of at least 150 pixels), else as few parts as keep it so.
std::vector<AreaPart> surveyPictureParts(const PlanLayout& layout, std::span<const PlanPoint> points,
                                         const PlanOptions& options, bool map, int width, int maxHeight);

// The point drawn nearest to (x, y) of a plan (or, with map, a map) of
// width × height pixels, within half a cell; 0 when none is.
int surveyPointAt(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options, bool map,
                  int width, int height, double x, double y);

// A value on the plan and the legend: whole units from 100 up, one decimal
// from 10, two below.
std::string planLuxText(double lux);

}  // namespace lmv
