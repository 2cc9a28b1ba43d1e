#include "survey/survey_drawings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "survey/survey_field.h"

namespace lmv {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBand{226, 226, 226};   // the border band, not measured
constexpr Rgb kOutline{0, 0, 0};
constexpr Rgb kCellLine{200, 200, 200};
constexpr Rgb kRuler{90, 90, 90};
constexpr Rgb kOpen{140, 140, 140};
constexpr Rgb kMeasured{30, 30, 30};
constexpr Rgb kBelow{215, 25, 28};
constexpr Rgb kObstructed{200, 100, 0};
constexpr Rgb kSelected{0, 90, 200};
constexpr Rgb kIsolux{35, 35, 35};
constexpr int kRulerPixels = 11;
constexpr int kLegendWidth = 92;

// Where the area lies in the picture: a pixel is origin + metres × scale.
struct Frame {
  double left = 0, top = 0, scale = 0;
  double px(double metresX) const { return left + metresX * scale; }
  double py(double metresY) const { return top + metresY * scale; }
};

struct Margins {
  int left = 40, top = 20, right = 18, bottom = 6;
};

// A layout the pictures can hold: an area with something left inside its
// border, and a grid no larger than a survey can have.
bool drawable(const PlanLayout& l) {
  return std::isfinite(l.length) && std::isfinite(l.width) && l.length > 0 && l.width > 0 && l.border >= 0 &&
         2 * l.border < std::min(l.length, l.width) && l.columns > 0 && l.rows > 0 &&
         int64_t{l.columns} * int64_t{l.rows} <= kMaxGridPoints;
}

// Whether the area fits the picture at a scale that pixels can express.
bool drawable(const Frame& f) {
  return std::isfinite(f.scale) && f.scale > 0 && std::isfinite(f.left) && std::isfinite(f.top);
}

Frame frameFor(const PlanLayout& l, int width, int height, const Margins& m) {
  const double room = std::max(1, width - m.left - m.right);
  const double tall = std::max(1, height - m.top - m.bottom);
  Frame f;
  f.scale = std::min(room / l.length, tall / l.width);
  f.left = m.left + (room - l.length * f.scale) / 2;
  f.top = m.top + (tall - l.width * f.scale) / 2;
  return f;
}

int round(double v) { return int(std::lround(v)); }

PixelRect rectOf(double left, double top, double right, double bottom) {
  return {round(left), round(top), round(right), round(bottom)};
}

void outline(Drawing& d, const PixelRect& r, Rgb c, bool dotted = false) {
  const auto add = [&](int x1, int y1, int x2, int y2) {
    d.ops.push_back(dotted ? DrawOp::dotted(x1, y1, x2, y2, c) : DrawOp::line(x1, y1, x2, y2, c));
  };
  add(r.left, r.top, r.right, r.top);
  add(r.right, r.top, r.right, r.bottom);
  add(r.right, r.bottom, r.left, r.bottom);
  add(r.left, r.bottom, r.left, r.top);
}

void text(Drawing& d, const PixelRect& r, std::string t, TextAlign a, Rgb c, int pixels) {
  d.ops.push_back(DrawOp::textIn(r, std::move(t), a, GraphFont::Plain, c, pixels));
}

std::vector<PointF> circle(double x, double y, double r) {
  const int n = r < 3 ? 12 : 20;
  std::vector<PointF> pts;
  pts.reserve(size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    pts.push_back({x + r * std::cos(a), y + r * std::sin(a)});
  }
  return pts;
}

std::string metresText(double metres) {
  char buf[32];
  const bool whole = std::abs(metres - std::round(metres)) < 1e-9;
  std::snprintf(buf, sizeof buf, std::abs(metres) >= 1e6 ? "%g" : whole ? "%.0f" : "%.1f", metres);
  return buf;
}

// The area with its border band and rulers along the top and left, in
// metres, ticks about every 48 pixels at a round step.
PixelRect drawArea(Drawing& d, const PlanLayout& l, const Frame& f) {
  const PixelRect area = rectOf(f.px(0), f.py(0), f.px(l.length), f.py(l.width));
  const PixelRect measured = rectOf(f.px(l.border), f.py(l.border), f.px(l.length - l.border), f.py(l.width - l.border));
  if (l.border > 0) d.ops.push_back(DrawOp::fill(area, kBand));
  d.ops.push_back(DrawOp::fill(measured, kWhite));

  // The first of 0.1, 0.2, 0.5, 1, 2, 5, 10 ... metres at least 48 pixels
  // long: a tick about every 48 pixels, whatever the area's size.
  const double wanted = 48 / f.scale;
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  double step = 10 * power;
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= wanted) {
      step = m * power;
      break;
    }
  }
  step = std::max(step, 0.1);
  const int rulerTop = area.top - 4;
  for (int64_t k = 0; double(k) * step <= l.length + 1e-9; ++k) {
    const int x = round(f.px(double(k) * step));
    d.ops.push_back(DrawOp::line(x, rulerTop, x, area.top, kRuler));
    text(d, {x - 30, rulerTop - kRulerPixels - 3, x + 30, rulerTop - 1}, metresText(double(k) * step),
         TextAlign::Center, kRuler, kRulerPixels);
  }
  const int rulerLeft = area.left - 4;
  for (int64_t k = 0; double(k) * step <= l.width + 1e-9; ++k) {
    const int y = round(f.py(double(k) * step));
    d.ops.push_back(DrawOp::line(rulerLeft, y, area.left, y, kRuler));
    text(d, {0, y - kRulerPixels, rulerLeft - 2, y + kRulerPixels}, metresText(double(k) * step), TextAlign::Right,
         kRuler, kRulerPixels);
  }
  text(d, {area.right + 6, rulerTop - kRulerPixels - 3, area.right + 40, rulerTop - 1}, "m", TextAlign::Left, kRuler,
       kRulerPixels);
  return measured;
}

}  // namespace

std::optional<double> shownLux(const PointValue& value, LightBasis basis) {
  if (value.state != PointState::Measured || !std::isfinite(value.lux)) return std::nullopt;
  if (basis == LightBasis::Total) return value.lux;
  if (!value.lampsOffLux) return std::nullopt;
  return artificialLight(value.lux, *value.lampsOffLux).lux;
}

std::string planLuxText(double lux) {
  char buf[48];
  const double a = std::abs(lux);
  std::snprintf(buf, sizeof buf, a >= 99.5 ? "%.0f" : a >= 9.995 ? "%.1f" : "%.2f", lux);
  return buf;
}

Drawing drawSurveyPlan(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                       int width, int height) {
  Drawing d(width, height);
  d.ops.push_back(DrawOp::fill({0, 0, width, height}, kWhite));
  if (!drawable(layout) || width <= 0 || height <= 0) return d;
  const Frame f = frameFor(layout, width, height, Margins{});
  if (!drawable(f)) return d;
  const PixelRect measured = drawArea(d, layout, f);

  const double cellW = (layout.length - 2 * layout.border) / layout.columns * f.scale;
  const double cellH = (layout.width - 2 * layout.border) / layout.rows * f.scale;
  if (std::min(cellW, cellH) >= 10) {
    for (int c = 1; c < layout.columns; ++c) {
      const int x = round(measured.left + c * cellW);
      d.ops.push_back(DrawOp::dotted(x, measured.top, x, measured.bottom, kCellLine));
    }
    for (int r = 1; r < layout.rows; ++r) {
      const int y = round(measured.top + r * cellH);
      d.ops.push_back(DrawOp::dotted(measured.left, y, measured.right, y, kCellLine));
    }
  }
  if (layout.border > 0) outline(d, measured, kRuler, true);
  outline(d, rectOf(f.px(0), f.py(0), f.px(layout.length), f.py(layout.width)), kOutline);

  const double r = std::clamp(std::min(cellW, cellH) * 0.12, 1.5, 5.0);
  const int fontPixels = int(std::min({12.0, cellH * 0.34, cellW / 3.2}));
  const bool labels = fontPixels >= 6;
  const bool numbers = labels && cellH >= 3 * fontPixels + 2 * r;
  for (const PlanPoint& p : points) {
    const double x = f.px(p.place.x), y = f.py(p.place.y);
    const std::optional<double> lux = shownLux(p.value, options.basis);
    const bool below = lux && options.markBelow && *lux < *options.markBelow;
    if (p.place.number == options.selected) d.polyline(circle(x, y, r + 4), kSelected, 2);
    Rgb labelColour = kOpen;
    std::string label = std::to_string(p.place.number);
    switch (p.value.state) {
      case PointState::Measured:
        if (lux) {
          d.polygon(circle(x, y, below ? r * 1.3 : r), below ? kBelow : kMeasured);
          label = planLuxText(*lux);
          labelColour = below ? kBelow : kMeasured;
        } else {  // measured, but without a value on this basis
          d.polyline(circle(x, y, r), kMeasured);
        }
        break;
      case PointState::Open:
        d.polyline(circle(x, y, r), kOpen);
        break;
      case PointState::Skipped:
        d.polyline(circle(x, y, r), kOpen);
        d.polyline(std::vector<PointF>{{x - r, y + r}, {x + r, y - r}}, kOpen);
        break;
      case PointState::Obstructed:
        d.polyline(std::vector<PointF>{{x - r, y - r}, {x + r, y + r}}, kObstructed, 1.5f);
        d.polyline(std::vector<PointF>{{x - r, y + r}, {x + r, y - r}}, kObstructed, 1.5f);
        break;
    }
    if (!labels) continue;
    const double half = cellW / 2;
    text(d, rectOf(x - half, y - r - 2 - fontPixels - 3, x + half, y - r - 1), std::move(label), TextAlign::Center,
         labelColour, fontPixels);
    if (numbers && lux)
      text(d, rectOf(x - half, y + r + 1, x + half, y + r + 2 + fontPixels + 3), std::to_string(p.place.number),
           TextAlign::Center, kOpen, std::max(6, fontPixels - 2));
  }
  return d;
}

int surveyPointAt(const PlanLayout& layout, std::span<const PlanPoint> points, bool map, int width, int height,
                  double x, double y) {
  if (!drawable(layout) || width <= 0 || height <= 0) return 0;
  Margins margins;
  if (map) margins.right += kLegendWidth;
  const Frame f = frameFor(layout, width, height, margins);
  if (!drawable(f)) return 0;
  const double reachX = (layout.length - 2 * layout.border) / layout.columns * f.scale / 2;
  const double reachY = (layout.width - 2 * layout.border) / layout.rows * f.scale / 2;
  for (const PlanPoint& p : points)
    if (std::abs(f.px(p.place.x) - x) <= reachX && std::abs(f.py(p.place.y) - y) <= reachY) return p.place.number;
  return 0;
}

Drawing drawSurveyMap(const PlanLayout& layout, std::span<const PlanPoint> points, LightBasis basis, int width,
                      int height, const std::string& noValuesText) {
  Drawing d(width, height);
  d.ops.push_back(DrawOp::fill({0, 0, width, height}, kWhite));
  if (!drawable(layout) || width <= 0 || height <= 0) return d;
  Margins margins;
  margins.right += kLegendWidth;
  const Frame f = frameFor(layout, width, height, margins);
  if (!drawable(f)) return d;
  const PixelRect measured = drawArea(d, layout, f);
  const PixelRect area = rectOf(f.px(0), f.py(0), f.px(layout.length), f.py(layout.width));

  // The grid's values, row by row as the points are numbered.
  const size_t count = size_t(layout.columns) * size_t(layout.rows);
  std::vector<std::optional<double>> values(count);
  for (const PlanPoint& p : points) {
    const int c = p.place.column - 1, r = p.place.row - 1;
    if (c < 0 || r < 0 || c >= layout.columns || r >= layout.rows) continue;
    values[size_t(r) * size_t(layout.columns) + size_t(c)] = shownLux(p.value, basis);
  }
  const std::vector<double> completed = completeGridValues(layout.columns, layout.rows, values);
  const int rasterColumns = std::clamp(measured.right - measured.left, 1, 1200);
  const int rasterRows = std::clamp(measured.bottom - measured.top, 1, 1200);
  if (completed.empty()) {
    d.ops.push_back(DrawOp::fill(measured, kBand));
    text(d, measured, noValuesText, TextAlign::Center, kMeasured, 12);
    outline(d, area, kOutline);
    return d;
  }
  const auto [lowIt, highIt] = std::minmax_element(completed.begin(), completed.end());
  const double low = *lowIt, high = *highIt;
  const auto fraction = [&](double v) { return high > low ? (v - low) / (high - low) : 0.5; };

  const Field field = interpolateField(layout.columns, layout.rows, completed, rasterColumns, rasterRows);
  std::vector<Rgb> pixels;
  pixels.reserve(field.values.size());
  for (double v : field.values) pixels.push_back(falseColour(fraction(v)));
  d.image(measured, rasterColumns, pixels);

  // Isolux lines, each level labelled once on its longest line.
  const double unitX = double(measured.right - measured.left) / rasterColumns;
  const double unitY = double(measured.bottom - measured.top) / rasterRows;
  const std::vector<double> levels = isoluxLevels(low, high);
  std::vector<std::pair<PointF, double>> labels;
  for (double level : levels) {
    const auto lines = isolines(field, level);
    const std::vector<PointF>* longest = nullptr;
    for (const auto& line : lines) {
      std::vector<PointF> pts;
      pts.reserve(line.size());
      for (const PointF& p : line) pts.push_back({measured.left + p.x * unitX, measured.top + p.y * unitY});
      d.polyline(pts, kIsolux);
      if (!longest || line.size() > longest->size()) longest = &line;
    }
    if (longest && longest->size() >= 8) {
      const PointF mid = (*longest)[longest->size() / 2];
      labels.push_back({{measured.left + mid.x * unitX, measured.top + mid.y * unitY}, level});
    }
  }
  for (const auto& [at, level] : labels) {
    const std::string t = planLuxText(level);
    const int w = int(t.size()) * 6 + 4;
    const PixelRect box = rectOf(at.x - w / 2.0, at.y - 7, at.x + w / 2.0, at.y + 7);
    d.ops.push_back(DrawOp::fill(box, kWhite));
    text(d, box, t, TextAlign::Center, kIsolux, 10);
  }
  for (const PlanPoint& p : points)
    if (shownLux(p.value, basis)) d.polygon(circle(f.px(p.place.x), f.py(p.place.y), 1.6), kMeasured);
  outline(d, area, kOutline);

  // The legend: the colours from the lowest to the highest value, top down
  // from high, ticked at the ends and at the isolux levels.
  const int barLeft = area.right + 14, barRight = barLeft + 14;
  const int barTop = area.top + 16;
  const int barBottom = std::min(height - 4, std::max(area.bottom, barTop + 140));
  constexpr int kSteps = 64;
  std::vector<Rgb> bar;
  for (int k = 0; k < kSteps; ++k) bar.push_back(falseColour(1.0 - (k + 0.5) / kSteps));
  d.image({barLeft, barTop, barRight, barBottom}, 1, bar);
  outline(d, {barLeft, barTop, barRight, barBottom}, kRuler);
  text(d, {barLeft - 4, area.top - 2, barLeft + kLegendWidth - 16, barTop - 2}, "lx", TextAlign::Left, kMeasured,
       kRulerPixels);
  std::vector<int> taken;
  const auto tick = [&](double v) {
    const int y = high > low ? round(barBottom - fraction(v) * (barBottom - barTop)) : (barTop + barBottom) / 2;
    for (int t : taken)
      if (std::abs(t - y) < kRulerPixels + 2) return;
    taken.push_back(y);
    d.ops.push_back(DrawOp::line(barRight, y, barRight + 4, y, kMeasured));
    text(d, {barRight + 6, y - kRulerPixels, width, y + kRulerPixels}, planLuxText(v), TextAlign::Left, kMeasured,
         kRulerPixels);
  };
  tick(high);
  tick(low);
  for (double level : levels) tick(level);
  return d;
}

}  // namespace lmv
