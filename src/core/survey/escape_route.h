#pragma once
// Surveys of escape (emergency) lighting: what kind of place is surveyed,
// the points along an escape route, the conditions the survey states (lamp
// type, rated duration, whether it was read at the end of it) and the
// judgement of a route line by line.
//
// A route is a straight strip of length L (x) and width W (y). Its points
// lie on the centre line (y = W/2), optionally also on both edges of the
// central band of half the route's width (y = W/4 and 3W/4). Either every
// point is at a cell centre of a spacing the user gives (the real spacing
// L/n is never wider than the one asked for), or one point is under each
// luminaire the user lists and one midway between neighbours. The points
// are kept as the columns of a free grid of 1 row (centre line) or 3 rows
// (band edge, centre line, band edge), numbered row by row.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "survey/requirement.h"
#include "survey/survey_grid.h"
#include "survey/survey_results.h"

namespace lmv {

enum class SurveyKind {
  Illuminance,  // a lighting survey of an area's working plane
  EscapeRoute,  // an escape route up to kMaxRouteWidth wide, on its centre line
  OpenArea,     // an open (anti-panic) area: a grid less a border
  HighRisk,     // a high-risk task area: a grid over the task area
};

inline constexpr SurveyKind kEscapeKinds[] = {SurveyKind::EscapeRoute, SurveyKind::OpenArea, SurveyKind::HighRisk};

// "escape-route", "open-area", "high-risk" ("illuminance" for the plain
// survey), and back.
std::string_view surveyKindKey(SurveyKind kind);
std::optional<SurveyKind> surveyKindFromKey(std::string_view key);

// A wider route is surveyed as several strips of at most this width, or as
// an open area.
inline constexpr double kMaxRouteWidth = 2.0;
// The central band is half the route's width, and must have at least half
// the centre line's required illuminance.
inline constexpr double kCentralBandShare = 0.5;
// The most luminaires a route lists: 2n - 1 points per line.
inline constexpr int kMaxRouteLuminaires = 1000;

// The words kept for the lamps of emergency luminaires (the same as the
// mains-failure test's): "incandescent", "fluorescent", "led".
inline constexpr std::string_view kEscapeLampKeys[] = {"incandescent", "fluorescent", "led"};

struct RouteLayout {
  std::optional<double> spacing;   // metres between centre-line points; or
  std::vector<double> luminaires;  // the luminaires' places along the route, metres from its start
  bool bandLines = false;          // points also on the edges of the central band
};

// What an escape-lighting survey states beside the common facts.
struct EscapeFacts {
  SurveyKind kind = SurveyKind::EscapeRoute;
  RouteLayout route;                          // EscapeRoute only
  std::string lamp;                           // a key of kEscapeLampKeys; empty when not stated
  std::optional<int64_t> ratedDurationSeconds;  // of the emergency luminaires' batteries
  bool endOfRatedDuration = false;            // read at the end of the rated duration
  std::optional<double> normalLux;            // HighRisk: the normal maintained illuminance, lx
  std::optional<int64_t> normalFromSurvey;    // HighRisk: the lamps-on survey normalLux was taken from
  // EscapeRoute: the route this straight leg belongs to; the legs of one
  // route (areas of the workbook) are summed up together. Empty for a
  // route of one leg.
  std::string routeName;
};

// The route's points as a free grid (border 0) of L x W; refused for a
// route wider than kMaxRouteWidth, without a layout or with both, a
// spacing that is not a positive number (or gives more than kMaxGridPoints),
// and luminaires outside 0..L or listed twice. Luminaires may be listed in
// any order.
Checked<MeasuringGrid> routeGrid(double length, double width, const RouteLayout& layout);

// The grid request a route's survey is kept with: a free grid of the
// route's columns and rows, border 0.
GridRequest routeGridRequest(double length, double width, const MeasuringGrid& route);

// Why the facts cannot be kept (a lamp word not known, a duration or
// normal illuminance that is not positive), or nothing.
std::optional<SurveyError> escapeFactsFault(const EscapeFacts& facts);

// The centre line's row of a route kept with rows rows (1 or 3).
int routeCentreRow(int rows);

// Where the points of a row (1-based) of a route kept with rows rows run
// across a route width metres wide, in metres from its edge: the centre
// line at W/2, the central band's edges at W/4 and 3W/4.
double routeLineY(double width, int row, int rows);

// A route judged line by line: E_min of the centre line against the
// requirement's illuminance, E_min of every point of the band against
// kCentralBandShare of it (when band lines were measured), and E_max/E_min
// of the centre line against the requirement's ratio. Incomplete while a
// point is open. rows: the route's rows (1 or 3); each point's place gives
// its row.
struct RoutePoint {
  int row = 0;
  PointValue value;
};
Verdict judgeEscapeRoute(std::span<const RoutePoint> points, int rows, const Requirement& requirement,
                         LightBasis basis = LightBasis::Total);

// The illuminance below which a point of a route fails on its own.
double routePointMinimum(const Requirement& requirement, int row, int rows);
// The same for each row of a route kept with rows rows (row 1 first), when
// the requirement judges the route line by line; else none.
std::vector<double> routeRowMinimums(const std::optional<Requirement>& requirement, int rows);

}  // namespace lmv
