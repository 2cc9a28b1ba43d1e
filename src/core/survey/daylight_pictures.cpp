/*
 * Turns a daylight-factor survey's stored points and outdoor readings into drawings. The plan
 * helpers reduce each point to its daylight factor in percent and gather the doubtful points and,
 * when judging by area share, the target to mark below. drawOutdoorGraph scales the outdoor
 * illuminance and the captures' times onto a shared plot and draws, in order, the grid, the time
 * labels, the capture lines, the curve and the legend. A point counts as captured only through
 * daylightOf, so plan, map and graph all agree on which points have a factor.
 */
#include "survey/daylight_pictures.h"

#include <algorithm>
#include <cmath>

#include "draw/text_extent.h"
#include "survey/daylight_texts.h"
#include "survey/picture_pieces.h"
#include "survey/survey_outcome.h"

namespace lmv {

using namespace picture;

namespace {

// A point has a factor only when it is Measured and its latest lamps-on reading carries daylight
// data; anything else gives null.
const StoredDaylight* daylightOf(const StoredPoint& p) {
  return p.state == PointState::Measured && p.latestLampsOn && p.latestLampsOn->daylight
             ? &*p.latestLampsOn->daylight
             : nullptr;
}

constexpr int kTextPixels = 11;
constexpr Rgb kCurve{200, 30, 30};
constexpr Rgb kCapture{0, 90, 200};

// Drops the first 11 characters, the date and its space, so "2024-05-01 13:05:09" becomes
// "13:05:09"; a shorter text is kept whole.
std::string clockText(DaylightTime t, int zone) {
  const std::string whole = surveyTimeText(t, zone);  // "YYYY-MM-DD HH:MM:SS"
  return whole.size() > 11 ? whole.substr(11) : whole;
}

}  // namespace

// Each point keeps its place; a measured point without daylight data is shown as Open, so it gets
// neither a value nor a factor text.
std::vector<PlanPoint> daylightPlanPoints(const std::vector<StoredPoint>& points) {
  std::vector<PlanPoint> out;
  out.reserve(points.size());
  for (const StoredPoint& p : points) {
    PlanPoint pp;
    pp.place = p.place;
    pp.value.state = p.state;
    if (const StoredDaylight* d = daylightOf(p)) {
      pp.value.lux = d->factor;
      pp.shownText = factorText(d->factor);
    } else if (p.state == PointState::Measured) {
      pp.value.state = PointState::Open;  // never so in a workbook read back
    }
    out.push_back(std::move(pp));
  }
  return out;
}

// Doubtful points are listed by their place number; markBelow is set only for area-share judging,
// so LG10 bands mark no point.
PlanOptions daylightPlanOptions(const DaylightFacts& facts, const std::vector<StoredPoint>& points, int language) {
  PlanOptions o;
  o.language = language;
  o.valueUnit = "%";
  o.levels.assign(std::begin(kDaylightMapLevels), std::end(kDaylightMapLevels));
  if (facts.requirement.judging == DaylightJudging::AreaShare) o.markBelow = facts.requirement.target;
  for (const StoredPoint& p : points)
    if (const StoredDaylight* d = daylightOf(p); d && d->doubts != kDoubtNone) o.doubtful.push_back(p.place.number);
  return o;
}

Drawing drawOutdoorGraph(const std::vector<OutdoorReading>& outdoor, const std::vector<StoredPoint>& points,
                         int zoneMinutes, int language, int width, int height) {
  Drawing d(width, height);
  // Widths and heights below zero are clamped so the background rectangle is never inverted.
  d.ops.push_back(DrawOp::fill({0, 0, std::max(width, 0), std::max(height, 0)}, kWhite));
  struct Mark {
    DaylightTime at;
    bool doubtful;
  };
  std::vector<Mark> marks;
  for (const StoredPoint& p : points)
    if (const StoredDaylight* s = daylightOf(p)) marks.push_back({p.latestLampsOn->takenAt, s->doubts != kDoubtNone});
  // Margins: 64 pixels on the left for the value labels, 24 on top for the unit, 16 on the right
  // and 46 at the bottom for the time labels and the legend.
  const PixelRect plot{64, 24, width - 16, height - 46};
  if (outdoor.empty() || empty(plot)) {
    text(d, {0, 0, width, height}, daylightText(DaylightTextNoOutdoorReadings, language), TextAlign::Center, kMeasured,
         12);
    return d;
  }
  // The time span covers the captures as well, so a capture taken before the first or after the
  // last outdoor reading still lands inside the plot.
  DaylightTime from = outdoor.front().takenAt, to = outdoor.back().takenAt;
  double high = 0;
  for (const OutdoorReading& r : outdoor) high = std::max(high, r.lux);
  for (const Mark& m : marks) {
    from = std::min(from, m.at);
    to = std::max(to, m.at);
  }
  // A single instant would make span zero and px divide by it, so the span is widened to one
  // second.
  if (to <= from) to = from + std::chrono::seconds(1);
  // The value axis from 0, to a round figure above the highest value.
  const double step = std::pow(10.0, std::floor(std::log10(std::max(high, 1.0))));
  double top = std::ceil(high * 1.05 / step) * step;
  if (top <= 0) top = 1;
  const double span = std::chrono::duration<double>(to - from).count();
  const auto px = [&](DaylightTime t) {
    return plot.left + std::chrono::duration<double>(t - from).count() / span * (plot.right - plot.left);
  };
  const auto py = [&](double lux) { return plot.bottom - lux / top * (plot.bottom - plot.top); };

  // Grid and value labels: five steps from 0 to the top.
  for (int k = 0; k <= 5; ++k) {
    const double v = top * k / 5;
    const int y = pixel(py(v));
    d.ops.push_back(DrawOp::dotted(plot.left, y, plot.right, y, kCellLine));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    text(d, {0, y - 8, plot.left - 4, y + 8}, buf, TextAlign::Right, kRuler, kTextPixels);
  }
  text(d, {0, 0, plot.left - 4, plot.top - 10}, "lx", TextAlign::Right, kRuler, kTextPixels);
  // Time labels at both ends and three between.
  for (int k = 0; k <= 4; ++k) {
    // Five evenly spaced times, k = 0 to 4, taken as fractions of the span and cast back to the
    // clock's duration.
    const DaylightTime t = from + std::chrono::duration_cast<DaylightClock::duration>((to - from) * k / 4.0);
    const int x = pixel(px(t));
    d.ops.push_back(DrawOp::line(x, plot.bottom, x, plot.bottom + 4, kRuler));
    const TextAlign align = k == 0 ? TextAlign::Left : k == 4 ? TextAlign::Right : TextAlign::Center;
    const int half = 60;
    // Each label box is 120 pixels wide; the first starts at its tick and the last ends at it, so
    // neither end label hangs past the plot.
    const PixelRect box = k == 0   ? PixelRect{x, plot.bottom + 5, x + 2 * half, plot.bottom + 20}
                          : k == 4 ? PixelRect{x - 2 * half, plot.bottom + 5, x, plot.bottom + 20}
                                   : PixelRect{x - half, plot.bottom + 5, x + half, plot.bottom + 20};
    text(d, box, clockText(t, zoneMinutes), align, kRuler, kTextPixels);
  }
  // Captures under the curve.
  for (const Mark& m : marks) {
    const int x = pixel(px(m.at));
    d.polyline(std::vector<PointF>{{double(x), double(plot.top)}, {double(x), double(plot.bottom)}},
               m.doubtful ? kDoubtful : kCapture, m.doubtful ? 2.0f : 1.0f);
  }
  // The curve, broken where no reading came for longer than the allowance;
  // many readings to a pixel kept as their lowest and highest.
  std::vector<PointF> line;
  // A run of two or more points becomes a polyline, a lone point becomes a dot, and the buffer is
  // emptied either way.
  const auto flush = [&] {
    if (line.size() >= 2) d.polyline(line, kCurve, 1.5f);
    if (line.size() == 1) dotMark(d, line[0].x, line[0].y, 1.5, kCurve);
    line.clear();
  };
  // Readings in one pixel column are reduced to their lowest and highest: for 300, 320 and 310 lx
  // in column 150, the line gets (150, py(300)) and then (150, py(320)).
  int column = -1;
  double low = 0, highInColumn = 0;
  DaylightTime previous = outdoor.front().takenAt;
  for (const OutdoorReading& r : outdoor) {
    // A gap over kMaxOutdoorGap first finishes the pending column, then ends the current run, so
    // the curve stays open across the gap.
    if (r.takenAt - previous > kMaxOutdoorGap) {
      if (column >= 0) {
        line.push_back({double(column), py(low)});
        if (highInColumn != low) line.push_back({double(column), py(highInColumn)});
      }
      column = -1;
      flush();
    }
    previous = r.takenAt;
    const int c = pixel(px(r.takenAt));
    if (c != column) {
      if (column >= 0) {
        line.push_back({double(column), py(low)});
        if (highInColumn != low) line.push_back({double(column), py(highInColumn)});
      }
      column = c;
      low = highInColumn = r.lux;
    } else {
      low = std::min(low, r.lux);
      highInColumn = std::max(highInColumn, r.lux);
    }
  }
  // The last column has no following reading to close it, so it is added here before the final
  // flush.
  if (column >= 0) {
    line.push_back({double(column), py(low)});
    if (highInColumn != low) line.push_back({double(column), py(highInColumn)});
  }
  flush();
  outline(d, plot, kRuler);

  // The legend below the time axis.
  int x = plot.left;
  // The legend sits on a row 16 pixels above the bottom; each entry advances x by its sample, its
  // text width and a 16-pixel space.
  const int y = height - 16;
  const auto entry = [&](Rgb c, float pen, const std::string& words, bool vertical) {
    if (vertical) {
      d.polyline(std::vector<PointF>{{x + 8.0, y - 6.0}, {x + 8.0, y + 6.0}}, c, pen);
    } else {
      d.polyline(std::vector<PointF>{{double(x), double(y)}, {x + 16.0, double(y)}}, c, pen);
    }
    const int w = int(std::ceil(plainTextWidth(words, kTextPixels))) + 2;
    text(d, {x + 20, y - 8, x + 20 + w, y + 8}, words, TextAlign::Left, kMeasured, kTextPixels);
    x += 20 + w + 16;
  };
  entry(kCurve, 1.5f, "E_out", false);
  entry(kCapture, 1.0f, daylightText(DaylightTextGraphCapture, language), true);
  // The doubtful entry appears only when at least one capture is doubtful.
  if (std::any_of(marks.begin(), marks.end(), [](const Mark& m) { return m.doubtful; }))
    entry(kDoubtful, 2.0f, daylightText(DaylightTextGraphDoubtful, language), true);
  return d;
}

}  // namespace lmv
