#include "survey/picture_frame.h"

#include <algorithm>
#include <cmath>

#include "draw/text_extent.h"
#include "monitor/shown_value.h"
#include "survey/map_texts.h"
#include "survey/survey_grid.h"

namespace lmv {
namespace {

constexpr int kLegendRow = 17;
constexpr int kSwatchWidth = 16;

// Left, the rulers' figures; right, room for the unit after the last figure.
struct Margins {
  int left = 40, top = 20, right = 26, bottom = 10;
};

Margins marginsOf(bool map) {
  Margins m;
  if (map) m.right += kColourBarWidth;
  return m;
}

std::vector<LegendEntry> legendEntries(std::span<const PlanPoint> points, const PlanOptions& options, bool map) {
  const int lang = options.language;
  const PlanUnit unit = planUnit(points);
  const std::string unitName = !options.valueUnit.empty()      ? options.valueUnit
                               : unit == PlanUnit::FootCandle ? "FC"
                                                              : "lx";
  std::vector<LegendEntry> out;
  const auto add = [&](LegendMark mark, std::string text) { out.push_back({mark, std::move(text), {}, {}}); };
  if (map) {
    add(LegendMark::MeasuredPoint, mapText(MapTextMeasuredPoint, lang));
    add(LegendMark::Isolux,
        mapText(options.valueUnit.empty() ? MapTextIsolux : MapTextFactorLine, lang) + " (" + unitName + ")");
    add(LegendMark::NoValue, mapText(MapTextNoValue, lang));
    // On a map of the artificial light a cell is blank for want of the
    // lamps-off reading, whether or not the lamps-on one was taken.
    add(LegendMark::OpenCell,
        mapText(options.basis == LightBasis::Artificial ? MapTextNoLampsOff : MapTextOpen, lang));
    add(LegendMark::SkippedCell, mapText(MapTextSkipped, lang));
    add(LegendMark::ObstructedCell, mapText(MapTextObstructed, lang));
  } else {
    add(LegendMark::Measured, mapText(options.basis == LightBasis::Artificial ? MapTextMeasuredArtificial
                                                                              : MapTextMeasured,
                                      lang, unitName));
    add(LegendMark::Open, mapText(MapTextOpenNumbered, lang));
    add(LegendMark::Skipped, mapText(MapTextSkipped, lang));
    add(LegendMark::Obstructed, mapText(MapTextObstructed, lang));
    if (!options.markBelowRows.empty()) {
      add(LegendMark::Below, mapText(MapTextBelowLine, lang));
    } else if (options.markBelow) {
      std::string limit = planLuxText(*options.markBelow) + " " + (options.valueUnit.empty() ? "lx" : unitName);
      if (options.valueUnit.empty() && unit == PlanUnit::FootCandle)
        limit += " (" + planLuxText(*options.markBelow / kLuxPerFootCandle) + " FC)";
      add(LegendMark::Below, mapText(MapTextBelow, lang, limit));
    }
    if (!options.doubtful.empty()) add(LegendMark::Doubtful, mapText(MapTextDoubtful, lang));
  }
  if (options.selected > 0) add(LegendMark::Selected, mapText(MapTextSelected, lang));
  return out;
}

// Lays the entries out in rows from the top left of a band width pixels
// wide; the number of rows.
int layOutLegend(std::vector<LegendEntry>& entries, int width, int top) {
  constexpr int kGap = 14, kLeft = 8;
  int x = kLeft, row = 0;
  for (LegendEntry& e : entries) {
    const int textWidth = int(std::ceil(plainTextWidth(e.text, kLegendPixels))) + 2;
    const int w = kSwatchWidth + 4 + textWidth;
    if (x > kLeft && x + w > width - kLeft) {
      x = kLeft;
      ++row;
    }
    const int y = top + row * kLegendRow;
    e.swatch = {x, y + 3, x + kSwatchWidth, y + kLegendRow - 2};
    e.label = {x + kSwatchWidth + 4, y, x + kSwatchWidth + 4 + textWidth, y + kLegendRow};
    x += w + kGap;
  }
  return entries.empty() ? 0 : row + 1;
}

// The picture's height less the area's: the rulers above, the legend below.
int chromeHeight(std::span<const PlanPoint> points, const PlanOptions& options, bool map, int width) {
  std::vector<LegendEntry> legend = legendEntries(points, options, map);
  const int rows = layOutLegend(legend, width, 0);
  return marginsOf(map).top + 6 + rows * kLegendRow + 4;
}

// At most most of count in a part, in as few parts as that allows, shared
// out evenly: 66 columns at most 19 a part are 4 parts of 17, not 3 of 19
// and one of 9.
int balanced(int count, int most) {
  const int parts = (count + most - 1) / most;
  return (count + parts - 1) / parts;
}

}  // namespace

bool drawableLayout(const PlanLayout& l) {
  return std::isfinite(l.length) && std::isfinite(l.width) && std::isfinite(l.border) && l.length > 0 && l.width > 0 &&
         l.border >= 0 && 2 * l.border < std::min(l.length, l.width) && l.columns > 0 && l.rows > 0 &&
         int64_t{l.columns} * int64_t{l.rows} <= kMaxGridPoints;
}

AreaPart shownPart(const PlanLayout& layout, const AreaPart& part) {
  const AreaPart whole{0, 0, layout.length, layout.width};
  if (part.whole()) return whole;
  const AreaPart clipped{std::max(part.left, 0.0), std::max(part.top, 0.0), std::min(part.right, layout.length),
                         std::min(part.bottom, layout.width)};
  return clipped.whole() ? whole : clipped;
}

bool inPart(const AreaPart& part, const GridPoint& place) {
  constexpr double kSlack = 1e-9;
  return place.x >= part.left - kSlack && place.x <= part.right + kSlack && place.y >= part.top - kSlack &&
         place.y <= part.bottom + kSlack;
}

namespace {

// The frame with these legend entries.
PictureFrame placed(const PlanLayout& layout, const AreaPart& part, std::vector<LegendEntry> legend, bool map,
                    int width, int height) {
  PictureFrame f;
  f.part = part;
  f.legend = std::move(legend);
  const int rows = layOutLegend(f.legend, width, 0);
  const int legendTop = height - 4 - rows * kLegendRow;
  for (LegendEntry& e : f.legend) {
    e.swatch.top += legendTop, e.swatch.bottom += legendTop;
    e.label.top += legendTop, e.label.bottom += legendTop;
  }
  const Margins m = marginsOf(map);
  f.room = {m.left, m.top, width - m.right, legendTop - 6};
  const double roomW = f.room.right - f.room.left, roomH = f.room.bottom - f.room.top;
  if (roomW < 1 || roomH < 1) return f;
  const double partW = part.right - part.left, partH = part.bottom - part.top;
  f.scale = std::min(roomW / partW, roomH / partH);
  f.left = f.room.left + (roomW - partW * f.scale) / 2 - part.left * f.scale;
  f.top = f.room.top + (roomH - partH * f.scale) / 2 - part.top * f.scale;
  // An area the pixels cannot express (a scale that is not a finite number
  // above zero) is not drawn.
  if (!std::isfinite(f.scale) || f.scale <= 0 || !std::isfinite(f.left) || !std::isfinite(f.top)) return f;
  f.area = {int(std::lround(f.px(part.left))), int(std::lround(f.py(part.top))), int(std::lround(f.px(part.right))),
            int(std::lround(f.py(part.bottom)))};
  const double cellW = (layout.length - 2 * layout.border) / layout.columns * f.scale;
  const double cellH = (layout.width - 2 * layout.border) / layout.rows * f.scale;
  f.pointMarks = !map || std::min(cellW, cellH) >= kLeastMarkedCell;
  f.drawable = true;
  return f;
}

}  // namespace

PictureFrame pictureFrame(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                          bool map, int width, int height) {
  if (!drawableLayout(layout) || width <= 0 || height <= 0) return {};
  const AreaPart part = shownPart(layout, options.part);
  std::vector<LegendEntry> legend = legendEntries(points, options, map);
  PictureFrame f = placed(layout, part, legend, map, width, height);
  if (f.drawable && !f.pointMarks) {
    // Too dense a map for marks with room for isolux labels between them:
    // the plan shows the points.
    std::erase_if(legend, [](const LegendEntry& e) { return e.mark == LegendMark::MeasuredPoint; });
    f = placed(layout, part, std::move(legend), map, width, height);
    f.pointMarks = false;
  }
  return f;
}

PixelRect surveyPictureRoom(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                            bool map, int width, int height) {
  return pictureFrame(layout, points, options, map, width, height).room;
}

int surveyPictureHeight(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                        bool map, int width) {
  if (!drawableLayout(layout) || width <= 0) return 0;
  const Margins m = marginsOf(map);
  const AreaPart part = shownPart(layout, options.part);
  const double roomW = std::max(1, width - m.left - m.right);
  double drawn = (part.bottom - part.top) * roomW / (part.right - part.left);
  if (map) drawn = std::max(drawn, 136.0);  // the colour bar's least height
  return int(std::ceil(drawn)) + chromeHeight(points, options, map, width);
}

double planMarkRadius(double cellWidth, double cellHeight) {
  return std::clamp(std::min(cellWidth, cellHeight) * 0.12, 1.5, 5.0);
}

int planLabelPixels(double cellWidth, double cellHeight, double widest) {
  // The label stands over the mark (whose largest form reaches 1.2 r) with
  // 2 pixels between, and under the mark of the row above; it keeps 4
  // pixels from its neighbours' labels.
  const double r = planMarkRadius(cellWidth, cellHeight);
  const double fitting = std::min({12.0, cellHeight - 2.4 * r - 6, (cellWidth - 5) / std::max(widest, 0.1)});
  const int pixels = std::isfinite(fitting) ? int(std::floor(fitting)) : 0;
  return pixels >= kLeastLabelPixels ? pixels : 0;
}

double widestPlanLabel(std::span<const PlanPoint> points, LightBasis basis, PlanUnit unit) {
  double widest = 0;
  const auto measure = [&](const std::string& text) {
    // No reading is longer ("199999", "45.0 FC"): a longer text (from a
    // damaged workbook) gets what room there is, not all labels' size.
    if (text.size() <= kLongestLabel) widest = std::max(widest, (plainTextWidth(text, 100) - 1) / 100);
  };
  for (const PlanPoint& p : points) {
    const std::string value = planValueText(p, basis, unit);
    measure(value.empty() ? std::to_string(p.place.number) : value);
  }
  return widest;
}

double readablePlanScale(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options) {
  if (!drawableLayout(layout)) return 0;
  const double cellW = (layout.length - 2 * layout.border) / layout.columns;
  const double cellH = (layout.width - 2 * layout.border) / layout.rows;
  const double widest = widestPlanLabel(points, options.basis, planUnit(points));
  const auto readable = [&](double s) { return planLabelPixels(cellW * s, cellH * s, widest) >= kReadableLabelPixels; };
  double low = 0, high = 1;
  while (!readable(high) && high < 1e7) high *= 2;
  for (int i = 0; i < 60; ++i) {
    const double mid = (low + high) / 2;
    (readable(mid) ? high : low) = mid;
  }
  return high;
}

std::vector<AreaPart> surveyPictureParts(const PlanLayout& layout, std::span<const PlanPoint> points,
                                         const PlanOptions& options, bool map, int width, int maxHeight) {
  if (!drawableLayout(layout) || width <= 0) return {};
  const Margins m = marginsOf(map);
  const double roomW = std::max(1, width - m.left - m.right);
  // Plan: the values readable; map: the area at least 150 pixels tall.
  const double cellW = (layout.length - 2 * layout.border) / layout.columns;
  const double cellH = (layout.width - 2 * layout.border) / layout.rows;
  const double wanted = map ? 150 / layout.width : readablePlanScale(layout, points, options);
  // Whole columns a part, each of the same count but the last; the first
  // and last parts take the border band too.
  int perColumn = layout.columns;
  while (perColumn > 1 &&
         (perColumn * cellW + (perColumn < layout.columns ? layout.border : 2 * layout.border)) * wanted > roomW)
    --perColumn;
  perColumn = balanced(layout.columns, perColumn);
  const auto span = [](int first, int last, int count, double border, double cell, double whole) {
    return std::pair{first == 1 ? 0.0 : border + (first - 1) * cell, last == count ? whole : border + last * cell};
  };
  std::vector<std::pair<double, double>> xs;
  double scale = 0;  // the largest any part is drawn at
  for (int c = 1; c <= layout.columns; c += perColumn) {
    xs.push_back(
        span(c, std::min(c + perColumn - 1, layout.columns), layout.columns, layout.border, cellW, layout.length));
    scale = std::max(scale, roomW / (xs.back().second - xs.back().first));
  }
  // Whole rows a part, as many as keep each picture within maxHeight.
  const int chrome = chromeHeight(points, options, map, width);
  int perRow = layout.rows;
  while (perRow > 1 &&
         (perRow * cellH + (perRow < layout.rows ? layout.border : 2 * layout.border)) * scale + chrome > maxHeight)
    --perRow;
  perRow = balanced(layout.rows, perRow);
  std::vector<AreaPart> parts;
  for (int r = 1; r <= layout.rows; r += perRow) {
    const auto [top, bottom] =
        span(r, std::min(r + perRow - 1, layout.rows), layout.rows, layout.border, cellH, layout.width);
    for (const auto& [left, right] : xs) parts.push_back({left, top, right, bottom});
  }
  if (parts.size() == 1) parts[0] = {};  // the whole area
  return parts;
}

int surveyPointAt(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options, bool map,
                  int width, int height, double x, double y) {
  const PictureFrame f = pictureFrame(layout, points, options, map, width, height);
  if (!f.drawable) return 0;
  const double reachX = (layout.length - 2 * layout.border) / layout.columns * f.scale / 2;
  const double reachY = (layout.width - 2 * layout.border) / layout.rows * f.scale / 2;
  int best = 0;
  double bestDistance = 0;
  for (const PlanPoint& p : points) {
    if (!inPart(f.part, p.place)) continue;
    const double dx = std::abs(f.px(p.place.x) - x), dy = std::abs(f.py(p.place.y) - y);
    if (dx > reachX || dy > reachY) continue;
    const double distance = dx * dx + dy * dy;
    if (!best || distance < bestDistance) best = p.place.number, bestDistance = distance;
  }
  return best;
}

}  // namespace lmv
