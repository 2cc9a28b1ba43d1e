/*
 * Drawing helpers for the survey's plan and map pictures: every helper appends operations to a
 * Drawing's ops or calls its polyline and polygon, and nothing else is kept between calls. The
 * placement comes from a PictureFrame, whose px and py map metres to pixels. drawArea lays down
 * the band, the measured white and the rulers, and returns the measured rectangle in pixels.
 * drawOutline, the marks, hatch, routeLines and drawLegend then draw over it, so the order of
 * calls decides what covers what.
 */
#include "survey/picture_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "draw/text_extent.h"
#include "monitor/shown_value.h"
#include "survey/escape_route.h"
#include "survey/survey_field.h"

namespace lmv::picture {
namespace {

void edge(Drawing& d, int x1, int y1, int x2, int y2, Rgb c, bool dotted) {
  d.ops.push_back(dotted ? DrawOp::dotted(x1, y1, x2, y2, c) : DrawOp::line(x1, y1, x2, y2, c));
}

// Ruler figures: whole metres without decimals and others to one decimal, so 3.0000000001 gives
// "3" and 2.46 gives "2.5"; from a million on, %g keeps the text short.
std::string metresText(double metres) {
  if (std::abs(metres) < 1e-9) return "0";  // never "-0"
  char buf[32];
  const bool whole = std::abs(metres - std::round(metres)) < 1e-9;
  std::snprintf(buf, sizeof buf, std::abs(metres) >= 1e6 ? "%g" : whole ? "%.0f" : "%.1f", metres);
  return buf;
}

}  // namespace

// Rounds to the nearest pixel, halves away from zero.
int pixel(double v) { return int(std::lround(v)); }

PixelRect rectOf(double left, double top, double right, double bottom) {
  return {pixel(left), pixel(top), pixel(right), pixel(bottom)};
}

bool empty(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void outline(Drawing& d, const PixelRect& r, Rgb c, bool dotted) {
  edge(d, r.left, r.top, r.right, r.top, c, dotted);
  edge(d, r.right, r.top, r.right, r.bottom, c, dotted);
  edge(d, r.right, r.bottom, r.left, r.bottom, c, dotted);
  edge(d, r.left, r.bottom, r.left, r.top, c, dotted);
}

void text(Drawing& d, const PixelRect& r, std::string t, TextAlign a, Rgb c, int pixels) {
  d.ops.push_back(DrawOp::textIn(r, std::move(t), a, GraphFont::Plain, c, pixels));
}

void label(Drawing& d, const PixelRect& box, std::string t, Rgb c, int pixels) {
  const double middle = (box.left + box.right) / 2.0;
  // Half the white ground: half the text's width plus one pixel, but never wider than the box, so
  // a long label does not spill its ground over the neighbouring cells.
  const double half = std::min(plainTextWidth(t, pixels) / 2 + 1, (box.right - box.left) / 2.0);
  // The ground stops one pixel short of the box's top and bottom.
  d.ops.push_back(DrawOp::fill(rectOf(middle - half, box.top + 1, middle + half, box.bottom - 1), kWhite));
  text(d, box, std::move(t), TextAlign::Center, c, pixels);
}

std::vector<PointF> circle(double x, double y, double r) {
  // Small marks get 12 segments and larger ones 20. Looping to k == n repeats the first point at
  // the end, so a polyline of these points closes the ring.
  const int n = r < 3 ? 12 : 20;
  std::vector<PointF> pts;
  pts.reserve(size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    pts.push_back({x + r * std::cos(a), y + r * std::sin(a)});
  }
  return pts;
}

// The marks of a point's state, centred at (x, y), r the point's radius.
void ringMark(Drawing& d, double x, double y, double r, Rgb c) { d.polyline(circle(x, y, r), c); }
void dotMark(Drawing& d, double x, double y, double r, Rgb c) { d.polygon(circle(x, y, r), c); }
void skippedMark(Drawing& d, double x, double y, double r, Rgb c) {  // ∅
  d.polyline(circle(x, y, r), c);
  // The stroke runs from lower left to upper right and reaches 1.2·r, past the ring; markBox's
  // reach allows for it.
  d.polyline(std::vector<PointF>{{x - r * 1.2, y + r * 1.2}, {x + r * 1.2, y - r * 1.2}}, c);
}
void obstructedMark(Drawing& d, double x, double y, double r) {  // ×
  d.polyline(std::vector<PointF>{{x - r, y - r}, {x + r, y + r}}, kObstructed, 1.5f);
  d.polyline(std::vector<PointF>{{x - r, y + r}, {x + r, y - r}}, kObstructed, 1.5f);
}
// The box a mark of radius r covers, its pen included.
PixelRect markBox(double x, double y, double r) {
  // 1.2·r covers the ∅ stroke, and the extra pixel covers the pen. For example, r = 3.5 at (10,
  // 10) gives the box {4, 4, 16, 16}.
  const double reach = r * 1.2 + 1;
  return {int(std::floor(x - reach)), int(std::floor(y - reach)), int(std::ceil(x + reach)), int(std::ceil(y + reach))};
}

// Diagonal lines across r, spaced so that neighbouring cells continue the
// pattern: rising ("/") or falling ("\").
void hatch(Drawing& d, const PixelRect& r, Rgb c, bool rising, int spacing) {
  if (empty(r)) return;
  if (rising) {  // x + y = k
    // Lines lie where x + y is a multiple of spacing in picture pixels, not cell pixels, so the
    // lines in adjacent cells meet. first rounds left + top up to that multiple; for example, left
    // + top = 13 with spacing 8 gives 16.
    const int first = (r.left + r.top + spacing - 1) / spacing * spacing;
    for (int k = first; k <= r.right - 1 + r.bottom - 1; k += spacing) {
      // The run of each line is clipped to the rectangle's last column and row (right − 1, bottom
      // − 1). The end point is one pixel further along the diagonal, so the last pixel is
      // included.
      const int x0 = std::max(r.left, k - (r.bottom - 1)), x1 = std::min(r.right - 1, k - r.top);
      if (x0 <= x1) d.ops.push_back(DrawOp::line(x0, k - x0, x1 + 1, k - x1 - 1, c));
    }
  } else {  // x − y = k
    const int low = r.left - (r.bottom - 1);
    // The lowest k, left − (bottom − 1), is often negative. It is rounded up to a multiple of
    // spacing in either case; for example, −13 with spacing 8 gives −8.
    const int first = low >= 0 ? (low + spacing - 1) / spacing * spacing : -(-low / spacing * spacing);
    for (int k = first; k <= r.right - 1 - r.top; k += spacing) {
      const int x0 = std::max(r.left, k + r.top), x1 = std::min(r.right - 1, k + r.bottom - 1);
      if (x0 <= x1) d.ops.push_back(DrawOp::line(x0, x0 - k, x1 + 1, x1 - k + 1, c));
    }
  }
}

void routeLines(Drawing& d, const PixelRect& strip, double width, int rows, const std::function<double(double)>& y) {
  for (int row = 1; row <= rows; ++row) {
    // Each of the rows lines is placed across the route by routeLineY in metres and then turned
    // into a pixel row by y.
    const int at = pixel(y(routeLineY(width, row, rows)));
    if (at < strip.top || at > strip.bottom) continue;
    // Only the centre row is solid; the others are dotted.
    d.ops.push_back(row == routeCentreRow(rows) ? DrawOp::line(strip.left, at, strip.right, at, kRuler)
                                                : DrawOp::dotted(strip.left, at, strip.right, at, kRuler));
  }
}

void luminaireMark(Drawing& d, double x, double tipY) {
  // The triangle is 10 pixels wide, with its base kLuminaireHeight − 1 pixels above the tip.
  const std::vector<PointF> triangle{{x - 5, tipY - kLuminaireHeight + 1}, {x + 5, tipY - kLuminaireHeight + 1}, {x, tipY}};
  d.polygon(triangle, kLuminaire);
}

double inUnit(double lux, PlanUnit unit) { return unit == PlanUnit::FootCandle ? lux / kLuxPerFootCandle : lux; }

// The area's part with its border band, its cut edges dotted, and rulers
// along the top and left in metres, ticks about every 48 pixels at a round
// step. The measured rectangle's part in pixels.
PixelRect drawArea(Drawing& d, const PlanLayout& l, const PictureFrame& f) {
  const PixelRect& area = f.area;
  // The measured rectangle lies inside the border on every side, clipped to the part shown. It is
  // empty when the part lies wholly in the band.
  const PixelRect measured =
      intersect(area, rectOf(f.px(l.border), f.py(l.border), f.px(l.length - l.border), f.py(l.width - l.border)));
  // The band colour goes first over the whole area, and the measured white covers it afterwards.
  // With no border, only the white is drawn.
  if (l.border > 0) d.ops.push_back(DrawOp::fill(area, kBand));
  if (!empty(measured)) d.ops.push_back(DrawOp::fill(measured, kWhite));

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
  // No step is finer than 0.1 m, however large the scale.
  step = std::max(step, 0.1);
  const int rulerTop = area.top - 4;
  double unitLeft = area.right + 6;  // the unit, right of the last figure
  // Ticks fall at multiples of the step from the part's left edge to its right edge. The 1e-9
  // slack keeps a tick that falls on the edge itself.
  for (double k = std::ceil(f.part.left / step - 1e-9); k * step <= f.part.right + 1e-9; ++k) {
    const int x = pixel(f.px(k * step));
    const std::string figure = metresText(k * step);
    d.ops.push_back(DrawOp::line(x, rulerTop, x, area.top, kRuler));
    // The "m" goes 4 pixels past the right half of the widest-reaching figure, or 6 pixels right
    // of the area if that is further.
    unitLeft = std::max(unitLeft, x + plainTextWidth(figure, kRulerPixels) / 2 + 4);
    text(d, {x - 24, rulerTop - kRulerPixels - 3, x + 24, rulerTop - 1}, figure, TextAlign::Center, kRuler,
         kRulerPixels);
  }
  const int rulerLeft = area.left - 4;
  for (double k = std::ceil(f.part.top / step - 1e-9); k * step <= f.part.bottom + 1e-9; ++k) {
    const int y = pixel(f.py(k * step));
    d.ops.push_back(DrawOp::line(rulerLeft, y, area.left, y, kRuler));
    // Left ruler figures are right-aligned in a box from the picture's left edge to 2 pixels short
    // of the tick.
    text(d, {0, y - kRulerPixels, rulerLeft - 2, y + kRulerPixels}, metresText(k * step), TextAlign::Right, kRuler,
         kRulerPixels);
  }
  text(d, {int(std::ceil(unitLeft)), rulerTop - kRulerPixels - 3, int(std::ceil(unitLeft)) + 14, rulerTop - 1}, "m",
       TextAlign::Left, kRuler, kRulerPixels);
  return measured;
}

// The part's outline: the area's own edges solid, the edges where the part
// cuts the area dotted (the area goes on there).
void drawOutline(Drawing& d, const PlanLayout& l, const PictureFrame& f) {
  const PixelRect& a = f.area;
  // kSlack keeps a part that ends at the area's edge from drawing a dotted line there because of
  // rounding.
  constexpr double kSlack = 1e-9;
  // Edges are drawn top, right, bottom, left. An edge where the part stops inside the area is
  // dotted in the ruler colour; otherwise it is solid in the outline colour.
  edge(d, a.left, a.top, a.right, a.top, f.part.top > kSlack ? kRuler : kOutline, f.part.top > kSlack);
  edge(d, a.right, a.top, a.right, a.bottom, f.part.right < l.length - kSlack ? kRuler : kOutline,
       f.part.right < l.length - kSlack);
  edge(d, a.right, a.bottom, a.left, a.bottom, f.part.bottom < l.width - kSlack ? kRuler : kOutline,
       f.part.bottom < l.width - kSlack);
  edge(d, a.left, a.bottom, a.left, a.top, f.part.left > kSlack ? kRuler : kOutline, f.part.left > kSlack);
}

void drawLegend(Drawing& d, const PictureFrame& f) {
  for (const LegendEntry& e : f.legend) {
    const PixelRect& s = e.swatch;
    // Each mark is centred in its swatch; the radii below are fixed legend sizes, independent of
    // the picture's scale.
    const double x = (s.left + s.right) / 2.0, y = (s.top + s.bottom) / 2.0;
    switch (e.mark) {
      case LegendMark::Measured: dotMark(d, x, y, 3.5, kMeasured); break;
      case LegendMark::Open: ringMark(d, x, y, 3.5, kOpen); break;
      case LegendMark::Skipped: skippedMark(d, x, y, 3.5, kOpen); break;
      case LegendMark::Obstructed: obstructedMark(d, x, y, 3.5); break;
      case LegendMark::Below: dotMark(d, x, y, 4.5, kBelow); break;
      case LegendMark::Doubtful:
        dotMark(d, x, y, 3, kMeasured);
        d.polyline(circle(x, y, 6), kDoubtful, 2.0f);
        break;
      case LegendMark::Selected:
        dotMark(d, x, y, 3, kMeasured);
        d.polyline(circle(x, y, 6), kSelected, 1.5f);
        break;
      case LegendMark::MeasuredPoint:
        // The map's point: filled with falseColour(0.5) and ringed in the measured colour.
        dotMark(d, x, y, 2.5, falseColour(0.5));
        ringMark(d, x, y, 2.5, kMeasured);
        break;
      case LegendMark::Isolux:
        d.polyline(std::vector<PointF>{{double(s.left), y}, {double(s.right), y}}, kIsolux);
        break;
      case LegendMark::NoValue:
        d.ops.push_back(DrawOp::fill(s, kWhite));
        outline(d, s, kEmptyEdge);
        break;
      case LegendMark::OpenCell:
        hatch(d, s, kHatchOpen, true);
        outline(d, s, kEmptyEdge);
        break;
      case LegendMark::SkippedCell:
        hatch(d, s, kHatchSkipped, false);
        outline(d, s, kEmptyEdge);
        skippedMark(d, x, y, 2.5, kOpen);
        break;
      case LegendMark::ObstructedCell:
        // An obstructed cell is hatched both ways, which gives a cross-hatch.
        hatch(d, s, kObstructed, true);
        hatch(d, s, kObstructed, false);
        outline(d, s, kEmptyEdge);
        break;
    }
    // The text goes in the label rectangle the frame laid out, left-aligned.
    text(d, e.label, e.text, TextAlign::Left, kMeasured, kLegendPixels);
  }
}

void hiddenValuesNote(Drawing& d, const PictureFrame& f, const std::string& note) {
  // Two pixels wider than the text, so the right-aligned letters are not clipped.
  const int w = int(std::ceil(plainTextWidth(note, kLegendPixels))) + 2;
  PixelRect at;
  // First choice: at the right end of the last legend row, 8 pixels from the picture's edge. This
  // needs at least 14 pixels clear of the last label.
  if (!f.legend.empty() && f.legend.back().label.right + 14 + w <= d.width - 8) {
    const PixelRect& last = f.legend.back().label;
    at = {d.width - 8 - w, last.top, d.width - 8, last.bottom};
  } else if (f.area.top - kRulerPixels - 7 >= kLegendPixels + 4) {
    at = {f.room.left, 2, f.room.left + w, kLegendPixels + 6};
  } else {
    return;
  }
  text(d, at, note, TextAlign::Right, kRuler, kLegendPixels);
}

}  // namespace lmv::picture
