/*
 * Turns a grid request into a measuring grid. makeGridShape checks the sizes, takes the border off
 * each side, works out d and p for every rule, counts columns and rows by the chosen rule, and
 * refuses more than kMaxGridPoints before any point exists. makeGrid calls it and then lays the
 * points at cell centres, row by row. gridInputFault is a separate, stricter check that a new
 * survey needs on top of these.
 */
#include "survey/survey_grid.h"

#include <algorithm>
#include <cmath>

namespace lmv {
namespace {

// Sides, quotients and room indices that are whole numbers, halves or
// exactly twice another in decimal metres come out of double arithmetic a
// hair to either side (4.5 as 4.499999999999999). Comparisons give them this
// much room, far below any length a surveyor can lay out.
constexpr double kRelativeSlack = 1e-9;

// The bound is lowered by its relative slack, so 4.499999999999999 still counts as reaching 4.5.
bool atLeast(double value, double bound) { return value >= bound * (1.0 - kRelativeSlack); }

// Points along one side of p-sized cells: never fewer than 1. The result
// stays a double so that a huge side is refused, not converted.
double pointsAlong(double side, double p, GridRule rule) {
  const double q = side / p;
  double n = 0.0;
  switch (rule) {
    case GridRule::En12464_2011:
      // Shrinking q first keeps a quotient that is whole within rounding from gaining a point:
      // 3.0000000000000004 gives 3, not 4.
      n = std::ceil(q * (1.0 - kRelativeSlack));
      break;
    case GridRule::Din5035_6:
      n = std::ceil(q * (1.0 - kRelativeSlack));
      // An even count steps up to the next odd one: q = 3.2 gives 4, then 5.
      if (std::fmod(n, 2.0) == 0.0) n += 1.0;
      break;
    default:  // EN 12464-1:2021: nearest, halves up
      // Halves round up, and the slack lifts 2.4999999999999996 to 2.5, so it gives 3.
      n = std::floor(q * (1.0 + kRelativeSlack) + 0.5);
      break;
  }
  // A side shorter than half a cell rounds to 0 under the nearest rule; one point is the least.
  return std::max(n, 1.0);
}

SurveyError error(SurveyProblem problem, std::vector<double> values) {
  SurveyError e{problem, {}};
  for (double v : values) e.values.push_back(surveyNumberText(v));
  return e;
}

bool positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

double gridReferenceSize(double measuredLength, double measuredWidth) {
  const double longer = std::max(measuredLength, measuredWidth);
  const double shorter = std::min(measuredLength, measuredWidth);
  // For 12 × 5 m, 12 ≥ 10, so d = 5. For 8 × 5 m, d = 8.
  return atLeast(longer, 2.0 * shorter) ? shorter : longer;
}

// For d = 1 this gives 0.2 m, and for d = 10 it gives 1 m.
double gridMaxCellSize(double referenceSize) { return std::min(10.0, 0.2 * std::pow(5.0, std::log10(referenceSize))); }

double roomIndex(double length, double width, double luminaireHeight) {
  // The height must be non-zero; makeGridShape checks that it is positive first. For 10 × 5 m at 2
  // m: 50 / 30 ≈ 1.67.
  return length * width / (luminaireHeight * (length + width));
}

int roomIndexMinimumPoints(double k, RoomIndexAccuracy accuracy) {
  const bool fine = accuracy == RoomIndexAccuracy::Within5Percent;
  // The thresholds are tried from the top, with slack, so a k of 2.9999999999 counts as 3.
  if (atLeast(k, 3.0)) return fine ? 50 : 25;
  if (atLeast(k, 2.0)) return fine ? 32 : 16;
  if (atLeast(k, 1.0)) return fine ? 18 : 9;
  return fine ? 8 : 4;
}

Checked<MeasuringGrid> makeGridShape(const GridRequest& r) {
  if (!positive(r.length)) return error(SurveyProblem::LengthInvalid, {r.length});
  if (!positive(r.width)) return error(SurveyProblem::WidthInvalid, {r.width});
  if (!std::isfinite(r.border) || r.border < 0.0) return error(SurveyProblem::BorderInvalid, {r.border});

  MeasuringGrid g;
  g.rule = r.rule;
  g.measuredLength = r.length - 2.0 * r.border;
  g.measuredWidth = r.width - 2.0 * r.border;
  // A border of at least half the shorter side leaves nothing: width 1 m with border 0.5 m gives
  // 0.
  if (!(g.measuredLength > 0.0) || !(g.measuredWidth > 0.0)) {
    return error(SurveyProblem::BorderLeavesNothing, {r.border, r.length, r.width});
  }
  g.referenceSize = gridReferenceSize(g.measuredLength, g.measuredWidth);
  g.maxCellSize = gridMaxCellSize(g.referenceSize);

  double columns = 0.0;
  double rows = 0.0;
  switch (r.rule) {
    case GridRule::En12464_2021:
    case GridRule::En12464_2011:
    case GridRule::Din5035_6:
      columns = pointsAlong(g.measuredLength, g.maxCellSize, r.rule);
      rows = pointsAlong(g.measuredWidth, g.maxCellSize, r.rule);
      break;
    case GridRule::Free:
      if (r.freeColumns < 1) return error(SurveyProblem::ColumnsInvalid, {static_cast<double>(r.freeColumns)});
      if (r.freeRows < 1) return error(SurveyProblem::RowsInvalid, {static_cast<double>(r.freeRows)});
      columns = static_cast<double>(r.freeColumns);
      rows = static_cast<double>(r.freeRows);
      break;
    case GridRule::RoomIndex: {
      if (!positive(r.luminaireHeight)) return error(SurveyProblem::LuminaireHeightInvalid, {r.luminaireHeight});
      // The room index takes the whole room's sides, not the measured rectangle's.
      g.roomIndex = roomIndex(r.length, r.width, r.luminaireHeight);
      g.minimumPoints = roomIndexMinimumPoints(g.roomIndex, r.accuracy);
      // The nearest square grid: n × n with the smallest n whose n² reaches
      // the minimum, laid over the measured rectangle like any other grid.
      int n = 1;
      while (n * n < g.minimumPoints) ++n;
      // A minimum of 18 gives n = 5, because 16 < 18 ≤ 25.
      columns = rows = n;
      break;
    }
    case GridRule::JapaneseSchool:
      columns = rows = 3;
      break;
  }
  // The counts are checked while still doubles, so a huge pointsAlong result is refused before the
  // int conversion.
  if (columns * rows > static_cast<double>(kMaxGridPoints)) {
    return error(SurveyProblem::TooManyPoints, {columns * rows, columns, rows, static_cast<double>(kMaxGridPoints)});
  }

  g.columns = static_cast<int>(columns);
  g.rows = static_cast<int>(rows);
  g.spacingX = g.measuredLength / g.columns;
  g.spacingY = g.measuredWidth / g.rows;
  // A spacing equal to p within rounding does not count as exceeding it.
  g.spacingExceedsMax = !atLeast(g.maxCellSize, g.spacingX) || !atLeast(g.maxCellSize, g.spacingY);
  return g;
}

std::optional<SurveyError> gridInputFault(const GridRequest& r) {
  if (r.rule == GridRule::RoomIndex && std::isfinite(r.luminaireHeight) && r.luminaireHeight > kMaxHeight)
    return error(SurveyProblem::LuminaireHeightInvalid, {r.luminaireHeight});
  if (std::isfinite(r.border) && r.border > 0) {
    // A strip of zero or less is left to makeGridShape's BorderLeavesNothing. The strip is rounded
    // to six decimals for the message.
    const double strip = std::min(r.length, r.width) - 2.0 * r.border;
    if (strip > 0.0 && strip < kMinCellSize * (1.0 - kRelativeSlack))
      return error(SurveyProblem::BorderLeavesTooLittle, {r.border, std::round(strip * 1e6) / 1e6, kMinCellSize});
  }
  return std::nullopt;
}

Checked<MeasuringGrid> makeGrid(const GridRequest& r) {
  Checked<MeasuringGrid> shape = makeGridShape(r);
  if (!shape) return shape;
  MeasuringGrid& g = shape.value();
  g.points.reserve(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows));
  for (int j = 1; j <= g.rows; ++j) {
    for (int i = 1; i <= g.columns; ++i) {
      // The number is the count so far plus one, which gives 1-based numbers row by row. With L' =
      // 9 m, 3 columns and a 0.5 m border, x is 2, 5 and 8.
      g.points.push_back(GridPoint{static_cast<int>(g.points.size()) + 1, j, i,
                                   r.border + (i - 0.5) * g.measuredLength / g.columns,
                                   r.border + (j - 0.5) * g.measuredWidth / g.rows});
    }
  }
  return shape;
}

}  // namespace lmv
