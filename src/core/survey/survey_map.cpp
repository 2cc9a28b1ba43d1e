// The false-colour map: the illuminance between the measured points, never
// beyond them, with isolux lines labelled where a label covers no mark and
// no other label, the cells of points without a value hatched by their
// state, a colour bar and the legend.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "draw/box_set.h"
#include "draw/text_extent.h"
#include "survey/picture_pieces.h"
#include "survey/survey_drawings.h"
#include "survey/survey_field.h"
#include "survey/survey_texts.h"

namespace lmv {

using namespace picture;

namespace {

constexpr int kIsoluxPixels = 10;
constexpr double kMark = 2.5;  // the radius of a point's mark

// An isolux level: a round number, written without decimals when it is whole.
std::string levelText(double level) {
  if (std::abs(level - std::round(level)) > 1e-9 * std::max(1.0, std::abs(level))) return planLuxText(level);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.0f", level);
  return buf;
}

// A point's mark on the map: a measured one filled with its colour, one
// without a value on the map's basis as a ring.
void mapMark(Drawing& d, PointF at, PointState state, std::optional<Rgb> colour) {
  switch (state) {
    case PointState::Measured:
      if (colour) dotMark(d, at.x, at.y, kMark, *colour);
      ringMark(d, at.x, at.y, kMark, colour ? kMeasured : kOpen);
      break;
    case PointState::Open: ringMark(d, at.x, at.y, kMark, kOpen); break;
    case PointState::Skipped: skippedMark(d, at.x, at.y, kMark, kMeasured); break;
    case PointState::Obstructed: obstructedMark(d, at.x, at.y, kMark + 0.5); break;
  }
}

}  // namespace

Drawing drawSurveyMap(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                      int width, int height) {
  Drawing d(width, height);
  d.ops.push_back(DrawOp::fill({0, 0, std::max(width, 0), std::max(height, 0)}, kWhite));
  const PictureFrame f = pictureFrame(layout, points, options, true, width, height);
  if (!f.drawable) return d;
  const PixelRect measured = drawArea(d, layout, f);
  const Cells cells(layout);
  const PlanUnit unit = planUnit(points);

  // The grid's values in the plan's unit, row by row as the points are numbered.
  const size_t count = size_t(layout.columns) * size_t(layout.rows);
  std::vector<std::optional<double>> values(count);
  double low = 0, high = 0;
  bool any = false;
  for (const PlanPoint& p : points) {
    const int c = p.place.column - 1, r = p.place.row - 1;
    if (c < 0 || r < 0 || c >= layout.columns || r >= layout.rows) continue;
    const std::optional<double> lux = shownLux(p.value, options.basis);
    if (!lux) continue;
    const double v = inUnit(*lux, unit);
    values[size_t(r) * size_t(layout.columns) + size_t(c)] = v;
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  }
  if (!any) {
    if (!empty(measured)) {
      d.ops.push_back(DrawOp::fill(measured, kBand));
      text(d, measured, surveyText(SurveyTextNoValues, options.language), TextAlign::Center, kMeasured, 12);
    }
    drawOutline(d, layout, f);
    drawLegend(d, f);
    return d;
  }
  const auto fraction = [&](double v) { return high > low ? (v - low) / (high - low) : 0.5; };

  // The field over the part of the rectangle between the outermost points
  // (along a single line of points, half a cell wide).
  const auto span = [](int n, double border, double cell, double& from, double& to) {
    from = border + cell / 2 - (n == 1 ? cell / 4 : 0);
    to = border + (n - 0.5) * cell + (n == 1 ? cell / 4 : 0);
  };
  double x0, x1, y0, y1;
  span(layout.columns, layout.border, cells.width, x0, x1);
  span(layout.rows, layout.border, cells.height, y0, y1);
  const PixelRect raster = intersect(rectOf(f.px(x0), f.py(y0), f.px(x1), f.py(y1)), f.area);
  Field field;
  if (!empty(raster)) {
    const int rasterColumns = std::clamp(raster.right - raster.left, 1, 1600);
    const int rasterRows = std::clamp(raster.bottom - raster.top, 1, 1600);
    const auto gridX = [&](int px) { return ((px - f.left) / f.scale - layout.border) / cells.width - 0.5; };
    const auto gridY = [&](int py) { return ((py - f.top) / f.scale - layout.border) / cells.height - 0.5; };
    const GridBox box{gridX(raster.left), gridY(raster.top), gridX(raster.right), gridY(raster.bottom)};
    field = interpolateField(layout.columns, layout.rows, values, box, rasterColumns, rasterRows);
    std::vector<Rgb> pixels;
    pixels.reserve(field.values.size());
    for (double v : field.values) pixels.push_back(std::isnan(v) ? kWhite : falseColour(fraction(v)));
    d.image(raster, rasterColumns, pixels);
  }

  // The cells of points without a value, hatched by their state, and every
  // point's mark (kept free of the isolux labels).
  BoxSet taken(width, height);
  const double halfW = cells.width / 2, halfH = cells.height / 2;
  for (const PlanPoint& p : points) {
    if (shownLux(p.value, options.basis)) continue;
    const PixelRect cell = intersect(
        rectOf(f.px(p.place.x - halfW), f.py(p.place.y - halfH), f.px(p.place.x + halfW), f.py(p.place.y + halfH)),
        measured);
    switch (p.value.state) {
      case PointState::Skipped: hatch(d, cell, kHatchSkipped, false); break;
      case PointState::Obstructed:
        hatch(d, cell, kObstructed, true);
        hatch(d, cell, kObstructed, false);
        break;
      case PointState::Open:
      case PointState::Measured: hatch(d, cell, kHatchOpen, true); break;
    }
  }
  std::vector<std::pair<PointF, const PlanPoint*>> marks;
  for (const PlanPoint& p : points) {
    if (!inPart(f.part, p.place) || (!f.pointMarks && p.place.number != options.selected)) continue;
    const PointF at{f.px(p.place.x), f.py(p.place.y)};
    marks.push_back({at, &p});
    taken.add(markBox(at.x, at.y,
                      p.place.number == options.selected      ? kMark + 4
                      : p.value.state == PointState::Measured ? kMark
                                                              : kMark + 0.5));
  }

  // Isolux lines; each level labelled once where its label covers no mark
  // and no other label, else only at the colour bar.
  const double unitX = field.columns ? double(raster.right - raster.left) / field.columns : 0;
  const double unitY = field.rows ? double(raster.bottom - raster.top) / field.rows : 0;
  std::vector<double> levels;
  if (options.levels.empty()) {
    levels = isoluxLevels(low, high);
  } else {
    for (double level : options.levels)
      if (level >= low && level <= high) levels.push_back(level);
  }
  std::vector<std::pair<PixelRect, std::string>> labels;
  for (double level : levels) {
    auto lines = isolines(field, level);
    std::vector<std::vector<PointF>> drawn;
    for (const auto& line : lines) {
      std::vector<PointF> pts;
      pts.reserve(line.size());
      for (const PointF& p : line) pts.push_back({raster.left + p.x * unitX, raster.top + p.y * unitY});
      d.polyline(pts, kIsolux);
      drawn.push_back(std::move(pts));
    }
    std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    const std::string t = levelText(level);
    const int w = int(std::ceil(plainTextWidth(t, kIsoluxPixels))) + 4, h = kIsoluxPixels + 4;
    bool placed = false;
    for (const auto& line : drawn) {
      if (placed || line.size() < 8) break;
      const int n = int(line.size()), step = std::max(1, n / 40);
      for (int k = 0; !placed && k <= n / 2; k += step) {
        for (int sign : {1, -1}) {
          const int i = n / 2 + sign * k;
          if (i < 0 || i >= n || (k == 0 && sign < 0)) continue;
          const PixelRect box = rectOf(line[size_t(i)].x - w / 2.0, line[size_t(i)].y - h / 2.0,
                                       line[size_t(i)].x + w / 2.0, line[size_t(i)].y + h / 2.0);
          if (intersect(box, raster) != box || taken.hits(box, 1)) continue;
          taken.add(box);
          labels.push_back({box, t});
          placed = true;
          break;
        }
      }
    }
  }
  for (auto& [box, t] : labels) {
    d.ops.push_back(DrawOp::fill(box, kWhite));
    text(d, box, std::move(t), TextAlign::Center, kIsolux, kIsoluxPixels);
  }
  for (const auto& [at, p] : marks) {
    const std::optional<double> lux = shownLux(p->value, options.basis);
    if (f.pointMarks)
      mapMark(d, at, p->value.state, lux ? std::optional(falseColour(fraction(inUnit(*lux, unit)))) : std::nullopt);
    if (p->place.number == options.selected) d.polyline(circle(at.x, at.y, kMark + 4), kSelected, 1.5f);
  }
  drawOutline(d, layout, f);

  // The colour bar: the colours from the lowest to the highest value, top
  // down from high, ticked at the ends and at the isolux levels.
  const PixelRect& area = f.area;
  const int barLeft = area.right + 14, barRight = barLeft + 14;
  const int barTop = area.top + 16;
  const int barBottom = std::max(barTop + 20, std::min(f.room.bottom, std::max(area.bottom, barTop + 120)));
  constexpr int kSteps = 64;
  std::vector<Rgb> bar;
  for (int k = 0; k < kSteps; ++k) bar.push_back(falseColour(1.0 - (k + 0.5) / kSteps));
  d.image({barLeft, barTop, barRight, barBottom}, 1, bar);
  outline(d, {barLeft, barTop, barRight, barBottom}, kRuler);
  text(d, {barLeft - 4, area.top - 2, barLeft + kColourBarWidth - 16, barTop - 2},
       !options.valueUnit.empty() ? options.valueUnit : unit == PlanUnit::FootCandle ? "FC" : "lx", TextAlign::Left,
       kMeasured, kRulerPixels);
  std::vector<int> ticks;
  const auto tick = [&](double v, const std::string& figure) {
    const int y = high > low ? pixel(barBottom - fraction(v) * (barBottom - barTop)) : (barTop + barBottom) / 2;
    for (int t : ticks)
      if (std::abs(t - y) < kRulerPixels + 2) return;
    ticks.push_back(y);
    d.ops.push_back(DrawOp::line(barRight, y, barRight + 4, y, kMeasured));
    text(d, {barRight + 6, y - kRulerPixels, width, y + kRulerPixels}, figure, TextAlign::Left, kMeasured,
         kRulerPixels);
  };
  tick(high, planLuxText(high));
  tick(low, planLuxText(low));
  for (double level : levels) tick(level, levelText(level));
  drawLegend(d, f);
  return d;
}

}  // namespace lmv
