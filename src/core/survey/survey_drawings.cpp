/*
 * Draws the survey plan as a list of drawing operations, where later operations lie over earlier
 * ones. The order is a white ground, the measured area with cell lines or a route's lines, the
 * outline, the route's luminaires, then one mark and label per point, then rings for doubtful and
 * selected points, and finally the legend. pictureFrame supplies the scale, the shown part and the
 * px/py mappings that every step uses. shownLux gives a point's value on the chosen light basis,
 * planUnit chooses one unit for the whole plan, and planValueText and planLuxText turn these into
 * label text.
 */
#include "survey/survey_drawings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "draw/text_extent.h"
#include "survey/escape_route.h"
#include "survey/map_texts.h"
#include "survey/picture_pieces.h"

namespace lmv {

using namespace picture;

// Only a measured point with a finite value has one. On any basis but Total it also needs its
// lamps-off reading, and the value shown is what artificialLight derives from the two readings.
std::optional<double> shownLux(const PointValue& value, LightBasis basis) {
  if (value.state != PointState::Measured || !std::isfinite(value.lux)) return std::nullopt;
  if (basis == LightBasis::Total) return value.lux;
  if (!value.lampsOffLux) return std::nullopt;
  return artificialLight(value.lux, *value.lampsOffLux).lux;
}

// Foot-candles are chosen only when at least one measured point has shown text and every such
// point was read in foot-candles. A single lux reading, or no shown text at all, gives lux.
PlanUnit planUnit(std::span<const PlanPoint> points) {
  bool any = false;
  for (const PlanPoint& p : points) {
    if (p.value.state != PointState::Measured || p.shownText.empty()) continue;
    if (!p.footCandles) return PlanUnit::Lux;
    any = true;
  }
  return any ? PlanUnit::FootCandle : PlanUnit::Lux;
}

std::string planValueText(const PlanPoint& point, LightBasis basis, PlanUnit unit) {
  const std::optional<double> lux = shownLux(point.value, basis);
  if (!lux) return {};
  // On the Total basis the meter's own text is kept. When the point's unit differs from the
  // plan's, the unit is appended, so a plan in lux shows a point read "18.6" in foot-candles as
  // "18.6 FC".
  if (basis == LightBasis::Total && !point.shownText.empty()) {
    if (point.footCandles == (unit == PlanUnit::FootCandle)) return point.shownText;
    return point.shownText + (point.footCandles ? " FC" : " lx");
  }
  return planLuxText(inUnit(*lux, unit));
}

// The thresholds sit where rounding carries into another digit: 123.4 gives "123", 12.34 gives
// "12.3", and 9.997 gives "10.0" rather than "10.00".
std::string planLuxText(double lux) {
  char buf[48];
  const double a = std::abs(lux);
  std::snprintf(buf, sizeof buf, a >= 99.5 ? "%.0f" : a >= 9.995 ? "%.1f" : "%.2f", lux);
  return buf;
}

Drawing drawSurveyPlan(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                       int width, int height) {
  Drawing d(width, height);
  // Negative sizes are clamped to zero for the ground fill.
  d.ops.push_back(DrawOp::fill({0, 0, std::max(width, 0), std::max(height, 0)}, kWhite));
  const PictureFrame f = pictureFrame(layout, points, options, false, width, height);
  // An undrawable frame leaves only the white ground.
  if (!f.drawable) return d;
  const PixelRect measured = drawArea(d, layout, f);
  const Cells cells(layout);
  const double cellW = cells.width * f.scale, cellH = cells.height * f.scale;
  if (layout.route && !empty(measured)) {
    // A route's lines, as its drawing in the report has them.
    routeLines(d, measured, layout.width, layout.rows, [&](double y) { return f.py(y); });
  } else if (std::min(cellW, cellH) >= 10 && !empty(measured)) {
    for (int c = 1; c < layout.columns; ++c) {
      const double x = layout.border + c * cells.width;
      // Lines on or beyond the shown part's edge are skipped, so a partial plan does not draw a
      // cell line over its own border.
      if (x <= f.part.left || x >= f.part.right) continue;
      d.ops.push_back(DrawOp::dotted(pixel(f.px(x)), measured.top, pixel(f.px(x)), measured.bottom, kCellLine));
    }
    for (int r = 1; r < layout.rows; ++r) {
      const double y = layout.border + r * cells.height;
      if (y <= f.part.top || y >= f.part.bottom) continue;
      d.ops.push_back(DrawOp::dotted(measured.left, pixel(f.py(y)), measured.right, pixel(f.py(y)), kCellLine));
    }
  }
  if (layout.border > 0 && !empty(measured)) outline(d, measured, kRuler, true);
  drawOutline(d, layout, f);

  const PlanUnit unit = planUnit(points);
  const double r = planMarkRadius(cellW, cellH);
  const int fontPixels = planLabelPixels(cellW, cellH, widestPlanLabel(points, options.basis, unit));
  const int numberPixels = std::max(kLeastLabelPixels, fontPixels - 2);
  const std::string widestNumber = std::to_string(layout.columns * layout.rows);
  // Numbers fit only when a cell is tall enough for the enlarged mark (2.4 r is its diameter),
  // both labels and their gaps. The widest number, for example "24" on a 6 by 4 grid, must also
  // fit the cell width less 5 pixels.
  const bool numbers = fontPixels > 0 && cellH >= 2.4 * r + 12 + fontPixels + numberPixels &&
                       plainTextWidth(widestNumber, numberPixels) <= cellW - 5;
  // Luminaires are drawn only when the route's far edge is in the shown part and the strip beyond
  // the last route line, less the mark's reach and any number, still has room for the symbol.
  if (layout.route && !empty(measured) && f.part.bottom >= layout.width) {
    // A route's luminaires at its far edge, where they cover nothing: the
    // values stand above the points, the numbers (when shown) below.
    const double free = (layout.width - routeLineY(layout.width, layout.rows, layout.rows)) * f.scale - 1.2 * r -
                        (numbers ? 5 + numberPixels : 0);
    for (const double x : layout.luminaires)
      if (free >= kLuminaireHeight + 2 && x >= f.part.left && x <= f.part.right)
        luminaireMark(d, f.px(x), measured.bottom - 1);
  }
  for (const PlanPoint& p : points) {
    if (!inPart(f.part, p.place)) continue;
    const double x = f.px(p.place.x), y = f.py(p.place.y);
    const std::optional<double> lux = shownLux(p.value, options.basis);
    // Rows are counted from 1. When markBelowRows has an entry for the point's row, that entry is
    // the limit; when the list is non-empty but too short, the row has no limit; only an empty
    // list falls back to markBelow. For example, {100, 50} gives row 2 a limit of 50 and row 3
    // none.
    const std::optional<double> limit =
        p.place.row >= 1 && size_t(p.place.row) <= options.markBelowRows.size()
            ? std::optional<double>(options.markBelowRows[size_t(p.place.row - 1)])
            : options.markBelowRows.empty() ? options.markBelow : std::nullopt;
    const bool below = lux && limit && *lux < *limit;
    const std::string value = planValueText(p, options.basis, unit);
    Rgb labelColour = kOpen;
    switch (p.value.state) {
      case PointState::Measured:
        if (lux) {
          dotMark(d, x, y, below ? r * 1.2 : r, below ? kBelow : kMeasured);
          labelColour = below ? kBelow : kMeasured;
        } else {  // measured, but without a value on this basis
          ringMark(d, x, y, r, kMeasured);
        }
        break;
      case PointState::Open: ringMark(d, x, y, r, kOpen); break;
      case PointState::Skipped: skippedMark(d, x, y, r, kOpen); break;
      case PointState::Obstructed:
        obstructedMark(d, x, y, r);
        labelColour = kObstructed;
        break;
    }
    // A label size of zero means no labels are drawn at all.
    if (!fontPixels) continue;
    const double half = cellW / 2 - 2;
    const double reach = 1.2 * r;  // of the largest mark
    // A point without a value shows its number where the value would stand.
    std::string shown = value.empty() ? std::to_string(p.place.number) : value;
    int pixels = fontPixels;  // smaller for a text longer than any reading, or left out
    while (pixels >= kLeastLabelPixels && plainTextWidth(shown, pixels) > 2 * half) --pixels;
    if (pixels >= kLeastLabelPixels)
      label(d, rectOf(x - half, y - reach - 5 - fontPixels, x + half, y - reach - 2), std::move(shown), labelColour,
            pixels);
    // The number goes below only when the value took the place above; otherwise the number already
    // stands there.
    if (numbers && !value.empty())
      label(d, rectOf(x - half, y + reach + 2, x + half, y + reach + 5 + numberPixels), std::to_string(p.place.number),
            kOpen, numberPixels);
  }
  // Doubtful points ringed, then the selection, over the labels' ground
  // (never over their letters).
  for (const PlanPoint& p : points)
    if (inPart(f.part, p.place) &&
        std::find(options.doubtful.begin(), options.doubtful.end(), p.place.number) != options.doubtful.end())
      d.polyline(circle(f.px(p.place.x), f.py(p.place.y), r + 2), kDoubtful, 2.0f);
  // The selection ring has radius r + 3, outside the doubtful ring at r + 2, so a point can show
  // both.
  for (const PlanPoint& p : points)
    if (p.place.number == options.selected && inPart(f.part, p.place))
      d.polyline(circle(f.px(p.place.x), f.py(p.place.y), r + 3), kSelected, 1.5f);
  drawLegend(d, f);
  // When labels were suppressed but some point in the shown part has a value, a note says the
  // values are hidden.
  if (!fontPixels && std::any_of(points.begin(), points.end(), [&](const PlanPoint& p) {
        return inPart(f.part, p.place) && shownLux(p.value, options.basis);
      }))
    hiddenValuesNote(d, f, mapText(MapTextValuesHidden, options.language));
  return d;
}

}  // namespace lmv
