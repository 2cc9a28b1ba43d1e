/*
 * Turns an escape route's layout into a free measuring grid of one or three lines, and judges the
 * route's readings line by line. routeGrid checks the dimensions and the layout, works out the x
 * places along the route from a spacing or from luminaire places, and then sets every x on each
 * row at the y that routeLineY gives. judgeEscapeRoute uses routeCentreRow to tell centre-line
 * points from band points. routePointMinimum and routeRowMinimums give the same per-row limits for
 * marking single points. kKindKeys backs the key lookups in both directions.
 */
#include "survey/escape_route.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmv {
namespace {

// Both lookups scan this table in order, so a kind or key not listed here gives an empty key or no
// kind.
constexpr std::pair<SurveyKind, std::string_view> kKindKeys[] = {
    {SurveyKind::Illuminance, "illuminance"},
    {SurveyKind::EscapeRoute, "escape-route"},
    {SurveyKind::OpenArea, "open-area"},
    {SurveyKind::HighRisk, "high-risk"},
};

// As the other judgements: a value equal to the limit passes even when the
// arithmetic behind it lands a hair to the wrong side.
constexpr double kRelativeSlack = 1e-9;

// The values are kept as text through surveyNumberText, in the order given.
SurveyError error(SurveyProblem problem, std::vector<double> values) {
  SurveyError e{problem, {}};
  for (double v : values) e.values.push_back(surveyNumberText(v));
  return e;
}

// False for NaN and the infinities as well as for zero and negatives, so every dimension check
// below also refuses non-numbers.
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

// Without a measured value the item is still kept, but it fails. The slack scales with the limit:
// for a required 1 lx, AtLeast accepts values down to 0.999999999 lx.
JudgedItem judged(JudgedQuantity quantity, Bound bound, double required, std::optional<double> measured) {
  const bool passed =
      measured.has_value() && (bound == Bound::AtLeast ? *measured >= required * (1.0 - kRelativeSlack)
                                                       : *measured <= required * (1.0 + kRelativeSlack));
  return JudgedItem{quantity, bound, required, measured, passed, false};
}

// The lowest and highest of the values counted.
struct Span {
  int count = 0;
  // Starting at +inf and -inf lets the first add set both ends; while count is 0 the ends mean
  // nothing, so callers check count first.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void add(double v) {
    ++count;
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

}  // namespace

std::string_view surveyKindKey(SurveyKind kind) {
  for (const auto& [k, key] : kKindKeys)
    if (k == kind) return key;
  // An empty view for a kind missing from the table.
  return {};
}

std::optional<SurveyKind> surveyKindFromKey(std::string_view key) {
  for (const auto& [k, word] : kKindKeys)
    if (word == key) return k;
  return std::nullopt;
}

// The checks run in this order and the first failure is returned, so a route that is both too wide
// and without a layout reports its width.
Checked<MeasuringGrid> routeGrid(double length, double width, const RouteLayout& layout) {
  if (!positive(length)) return error(SurveyProblem::LengthInvalid, {length});
  if (!positive(width)) return error(SurveyProblem::WidthInvalid, {width});
  if (width > kMaxRouteWidth * (1.0 + kRelativeSlack)) return error(SurveyProblem::RouteTooWide, {width, kMaxRouteWidth});
  // Exactly one of spacing and luminaires must be given; an empty luminaire list counts as not
  // given.
  if (!layout.spacing && layout.luminaires.empty()) return SurveyError{SurveyProblem::RouteLayoutMissing, {}};
  if (layout.spacing && !layout.luminaires.empty()) return SurveyError{SurveyProblem::RouteLayoutTwice, {}};

  std::vector<double> along;
  if (layout.spacing) {
    const double s = *layout.spacing;
    if (!positive(s)) return error(SurveyProblem::RouteSpacingInvalid, {s});
    // Cells of at most the spacing asked for, a point at each centre.
    const double n = std::max(1.0, std::ceil(length / s * (1.0 - kRelativeSlack)));
    const double rows = layout.bandLines ? 3.0 : 1.0;
    // The count is checked as a double before the int conversion in the loop below.
    if (n * rows > double(kMaxGridPoints))
      return error(SurveyProblem::TooManyPoints, {n * rows, n, rows, double(kMaxGridPoints)});
    for (int i = 1; i <= int(n); ++i) along.push_back((i - 0.5) * length / n);
  } else {
    // A copy, so the sort below leaves the caller's list in its own order.
    std::vector<double> places = layout.luminaires;
    for (const double x : places)
      if (!std::isfinite(x) || x < 0.0 || x > length) return error(SurveyProblem::RouteLuminaireInvalid, {x, length});
    // One point under each luminaire and one between each neighbouring pair gives 2n - 1 points;
    // the error reports them as a single line.
    if (places.size() > size_t(kMaxRouteLuminaires)) {
      const double n = 2.0 * double(places.size()) - 1.0;
      return error(SurveyProblem::TooManyPoints, {n, n, 1.0, double(2 * kMaxRouteLuminaires - 1)});
    }
    // Sorting makes duplicates neighbours, so one pass finds them. Equality is exact, so two
    // places a hair apart are both kept.
    std::sort(places.begin(), places.end());
    for (size_t i = 1; i < places.size(); ++i)
      if (places[i] == places[i - 1]) return error(SurveyProblem::RouteLuminaireTwice, {places[i]});
    // Example: luminaires at 8, 2 and 5 m sort to 2, 5, 8 and give points at 2, 3.5, 5, 6.5 and 8.
    for (size_t i = 0; i < places.size(); ++i) {
      if (i > 0) along.push_back((places[i - 1] + places[i]) / 2.0);
      along.push_back(places[i]);
    }
  }

  MeasuringGrid g;
  g.rule = GridRule::Free;
  g.measuredLength = length;
  g.measuredWidth = width;
  g.referenceSize = gridReferenceSize(length, width);
  g.maxCellSize = gridMaxCellSize(g.referenceSize);
  g.columns = int(along.size());
  g.rows = layout.bandLines ? 3 : 1;
  // Length over point count, which is the real pitch only for a spacing layout.
  g.spacingX = length / g.columns;
  g.spacingY = width / g.rows;
  for (int row = 1; row <= g.rows; ++row) {
    const double y = routeLineY(width, row, g.rows);
    for (int column = 1; column <= g.columns; ++column)
      g.points.push_back(GridPoint{(row - 1) * g.columns + column, row, column, along[size_t(column - 1)], y});
  }
  return g;
}

double routeLineY(double width, int row, int rows) {
  // A single row, or the middle one of three, lies on the centre line.
  if (rows != 3 || row == 2) return width / 2.0;
  // With kCentralBandShare at 0.5, row 1 is at W(1 - 0.5)/2 = W/4 and row 3 at 3W/4; on a 2 m
  // route these are 0.5 m and 1.5 m.
  return width * (row == 1 ? 1.0 - kCentralBandShare : 1.0 + kCentralBandShare) / 2.0;
}

GridRequest routeGridRequest(double length, double width, const MeasuringGrid& route) {
  GridRequest r;
  r.length = length;
  r.width = width;
  r.border = 0.0;
  r.rule = GridRule::Free;
  r.freeColumns = route.columns;
  r.freeRows = route.rows;
  return r;
}

std::optional<SurveyError> escapeFactsFault(const EscapeFacts& f) {
  // An empty lamp means not stated and passes; an unknown word is reported cut to its first 40
  // characters.
  if (!f.lamp.empty() && std::find(std::begin(kEscapeLampKeys), std::end(kEscapeLampKeys), f.lamp) ==
                             std::end(kEscapeLampKeys))
    return SurveyError{SurveyProblem::EscapeLampUnknown, {f.lamp.substr(0, 40)}};
  // Zero is refused as well as negatives; an absent duration passes.
  if (f.ratedDurationSeconds && *f.ratedDurationSeconds <= 0)
    return SurveyError{SurveyProblem::RatedDurationInvalid, {std::to_string(*f.ratedDurationSeconds)}};
  if (f.normalLux && !positive(*f.normalLux)) return error(SurveyProblem::NormalIlluminanceInvalid, {*f.normalLux});
  return std::nullopt;
}

// Any count other than 3 puts the centre line on row 1.
int routeCentreRow(int rows) { return rows == 3 ? 2 : 1; }

std::vector<double> routeRowMinimums(const std::optional<Requirement>& requirement, int rows) {
  std::vector<double> out;
  // Empty unless a requirement judges escape routes.
  if (!requirement || requirement->judging != Judging::EscapeRoute) return out;
  for (int row = 1; row <= rows; ++row) out.push_back(routePointMinimum(*requirement, row, rows));
  return out;
}

double routePointMinimum(const Requirement& requirement, int row, int rows) {
  // Band rows get the share, e.g. 1 lx on the centre line gives 0.5 lx on rows 1 and 3.
  if (requirement.judging != Judging::EscapeRoute || row == routeCentreRow(rows)) return requirement.illuminance;
  return requirement.illuminance * kCentralBandShare;
}

Verdict judgeEscapeRoute(std::span<const RoutePoint> points, int rows, const Requirement& requirement,
                         LightBasis basis) {
  Verdict v;
  bool complete = true;
  Span centre;
  Span band;  // every point of the band, the centre line's too
  const int centreRow = routeCentreRow(rows);
  // An open point makes the verdict incomplete; skipped and other unmeasured points are simply
  // left out.
  for (const RoutePoint& p : points) {
    if (p.value.state == PointState::Open) complete = false;
    if (p.value.state != PointState::Measured) continue;
    double e = p.value.lux;
    if (basis == LightBasis::Artificial) {
      // On the artificial basis a measured point without a lamps-off reading is also left out and
      // makes the verdict incomplete.
      if (!p.value.lampsOffLux) {
        complete = false;
        continue;
      }
      e = artificialLight(p.value.lux, *p.value.lampsOffLux).lux;
    }
    // Every used point goes into band, so with one row band and centre hold the same values.
    band.add(e);
    if (p.row == centreRow) centre.add(e);
  }
  if (!complete) v.outcome = Outcome::Incomplete;
  // With no usable point at all the verdict has no items.
  if (band.count == 0) return v;
  const auto lowest = [](const Span& s) { return s.count > 0 ? std::optional<double>(s.low) : std::nullopt; };
  // If only band rows were measured, centre is empty, and the item has no value and fails.
  v.items.push_back(judged(JudgedQuantity::Minimum, Bound::AtLeast, requirement.illuminance, lowest(centre)));
  if (rows == 3) {
    v.items.push_back(judged(JudgedQuantity::BandMinimum, Bound::AtLeast,
                             requirement.illuminance * kCentralBandShare, lowest(band)));
  }
  if (requirement.maxToMin) {
    const std::optional<double> ratio =
        centre.count > 0 && centre.low > 0.0 ? std::optional<double>(centre.high / centre.low) : std::nullopt;
    v.items.push_back(judged(JudgedQuantity::MaximumToMinimum, Bound::AtMost, *requirement.maxToMin, ratio));
  }
  const bool allPassed = std::all_of(v.items.begin(), v.items.end(), [](const JudgedItem& i) { return i.passed; });
  // While incomplete, the outcome stays Incomplete even when an item has already failed.
  if (complete) v.outcome = allPassed ? Outcome::Pass : Outcome::Fail;
  return v;
}

}  // namespace lmv
