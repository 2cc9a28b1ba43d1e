#include "analysis/span_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "analysis/chart_parts.h"
#include "analysis/exposure_steps.h"
#include "analysis/lux_reading.h"
#include "analysis/timed_reading.h"
#include "analysis/recording_series.h"
#include "base/ole_date.h"

namespace lmv {
namespace {

constexpr double kSecondsPerDay = 86400.0;
using chart::kCaptionPixels;
using chart::kLabelPixels;
using chart::niceStep;
using chart::roughTextWidth;
constexpr int kLeft = 58;         // room for the value labels
constexpr int kTop = 34;          // the value axis's caption, clear of the top label
constexpr int kRight = 14;          // without levels
constexpr int kLevelLabelHeight = 14;
constexpr int kLeader = 6;          // from the plot's edge to a level's label
constexpr int kOverMarkHeight = 6;
constexpr int kOverMarkLeast = 3;   // pixels across, so that one sample shows
constexpr int kBottom = 52;       // time, date and the time axis's caption
constexpr int kTimeLabelWidth = 96;  // a tick's label, and so the least room between ticks
constexpr float kCurvePen = 1.2f;
// The view's curve is redrawn at every step of a zoom: a pen of one pixel is
// one that the screen's painter strokes line by line, while a wider one goes
// through its general stroker, a hundred times slower over the zigzag of a
// dense curve.
constexpr float kViewPen = 1.0f;
constexpr int kValueTicks = 5;
// A column of more samples than this is drawn from the summary pyramid.
constexpr size_t kScanSamples = 2 * RecordingSummary::kBlockSamples;
constexpr Rgb kSelectionShade{214, 228, 248};

// The label steps of the time axis, in seconds.
constexpr std::array<double, 22> kTimeSteps = {1,     2,     5,     10,     15,     30,     60,      120,
                                               300,   600,   900,   1800,   3600,   7200,   10800,   21600,
                                               43200, 86400, 172800, 604800, 1209600, 2592000};

std::optional<double> knownDays(const TimedReading& r) {
  if (!std::isfinite(r.days)) return std::nullopt;
  return r.days;
}

// The pixel columns that hold an over-range sample, drawn as a band along
// the plot's top edge.
class OverMarks {
 public:
  explicit OverMarks(const SpanGraphScale& scale)
      : scale_(scale), columns_(size_t(std::max(0, scale.plot.right - scale.plot.left)), false) {}

  void mark(int column) { mark(column, column); }
  // Two over-range samples in a row, no gap between: the stretch between.
  void mark(int from, int to) {
    for (int c = std::max(0, from); c <= to && size_t(c) < columns_.size(); ++c) columns_[size_t(c)] = true;
  }
  bool any() const { return std::find(columns_.begin(), columns_.end(), true) != columns_.end(); }

  void draw(Drawing& d) const {
    const PixelRect& p = scale_.plot;
    for (size_t c = 0; c < columns_.size();) {
      if (!columns_[c]) {
        ++c;
        continue;
      }
      size_t end = c;
      while (end < columns_.size() && columns_[end]) ++end;
      int left = p.left + int(c), right = p.left + int(end);
      if (right - left < kOverMarkLeast) {
        const int middle = (left + right) / 2;
        left = std::max(p.left, middle - kOverMarkLeast / 2);
        right = std::min(p.right, left + kOverMarkLeast);
      }
      d.ops.push_back(DrawOp::fill({left, p.top + 1, right, p.top + 1 + kOverMarkHeight}, kOverColour));
      c = end;
    }
  }

 private:
  const SpanGraphScale& scale_;
  std::vector<bool> columns_;
};

// Collects the samples of one pixel column and hands the polyline the points
// that keep its shape: the first, the lowest and highest in the order they
// came, the last.
class ColumnEnvelope {
 public:
  ColumnEnvelope(const SpanGraphScale& scale, std::vector<PointF>& points) : scale_(scale), points_(points) {}

  void add(int column, double lux, size_t index) {
    if (column != column_) flush();
    if (!open_) {
      open_ = true;
      column_ = column;
      first_ = last_ = low_ = high_ = lux;
      lowIndex_ = highIndex_ = index;
      return;
    }
    last_ = lux;
    if (lux < low_) low_ = lux, lowIndex_ = index;
    if (lux > high_) high_ = lux, highIndex_ = index;
  }

  void flush() {
    if (!open_) return;
    open_ = false;
    const double x = scale_.plot.left + column_ + 0.5;
    const bool lowFirst = lowIndex_ <= highIndex_;
    for (const double lux : {first_, lowFirst ? low_ : high_, lowFirst ? high_ : low_, last_}) {
      const PointF p{x, scale_.y(lux)};
      if (points_.empty() || !(points_.back() == p)) points_.push_back(p);
    }
  }

 private:
  const SpanGraphScale& scale_;
  std::vector<PointF>& points_;
  bool open_ = false;
  int column_ = 0;
  double first_ = 0, last_ = 0, low_ = 0, high_ = 0;
  size_t lowIndex_ = 0, highIndex_ = 0;
};

void addRun(Drawing& d, std::vector<PointF>& run, float pen = kCurvePen) {
  if (run.size() == 1) run.push_back({run[0].x + 1.0, run[0].y});  // a lone sample is a short dash
  if (!run.empty()) d.polyline(run, kGraphCurve, pen);
  run.clear();
}

void drawCurve(Drawing& d, std::span<const TimedReading> readings, size_t first, size_t last,
               const SpanGraphScale& scale, const SpanGraphRequest& request, OverMarks& marks) {
  const GapRule gaps(request.recordIntervalSeconds);
  std::vector<PointF> run;
  ColumnEnvelope column(scale, run);
  std::optional<double> previousDays;  // of the previous sample, when it was a reading
  std::optional<double> previousOver;  // of the previous sample, when it was over range
  for (size_t i = first; i < last; ++i) {
    const TimedReading& r = readings[i];
    const std::optional<double> days = knownDays(r);
    const bool drawn = r.reading.kind == ReadingKind::Valid && days;
    if (!drawn || (previousDays && gaps.isGap(*previousDays, *days))) {
      column.flush();
      addRun(d, run);
    }
    previousDays = drawn ? days : std::nullopt;
    if (drawn) column.add(scale.column(*days), r.reading.lux, i);
    const bool over = r.reading.kind == ReadingKind::Over && days;
    if (over) {
      const int at = scale.column(*days);
      marks.mark(previousOver && !gaps.isGap(*previousOver, *days) ? scale.column(*previousOver) : at, at);
    }
    previousOver = over ? days : std::nullopt;
  }
  column.flush();
  addRun(d, run);
}

void drawValueAxis(Drawing& d, const SpanGraphScale& s, const SpanGraphRequest& request) {
  const int ticks = int(std::lround(s.topLux / s.luxStep));
  for (int k = 0; k <= ticks; ++k) {
    const double lux = k * s.luxStep;
    const int y = int(std::lround(s.y(lux)));
    if (k > 0) d.ops.push_back(DrawOp::dotted(s.plot.left + 1, y, s.plot.right, y, kGraphGrid));
    d.ops.push_back(DrawOp::textIn({0, y - 8, s.plot.left - 5, y + 8}, chart::axisLabel(lux, s.luxStep), TextAlign::Right,
                                   GraphFont::Plain, kGraphBlack, kLabelPixels));
  }
  d.ops.push_back(DrawOp::textIn({0, 2, request.width / 2, kTop - 4}, request.luxCaption, TextAlign::Left,
                                 GraphFont::Plain, kGraphBlack, kCaptionPixels));
}

// A tick's label: the clock time, with seconds when the ticks are less than
// a minute apart, or the date when they are days apart.
std::string tickText(const CalendarTime& f, double stepSeconds) {
  char buf[32];
  if (stepSeconds >= kSecondsPerDay)
    std::snprintf(buf, sizeof buf, "%02d/%02d", f.month, f.day);
  else if (stepSeconds < 60)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", f.hour, f.minute, f.second);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d", f.hour, f.minute);
  return buf;
}

void drawTimeAxis(Drawing& d, const SpanGraphScale& s, const SpanGraphRequest& request) {
  const int captionTop = request.height - kCaptionPixels - 6;
  d.ops.push_back(DrawOp::textIn({s.plot.left, captionTop, s.plot.right, request.height - 2}, request.timeCaption,
                                 TextAlign::Center, GraphFont::Plain, kGraphBlack, kCaptionPixels));
  if (!s.hasTimes) return;
  const double spanSeconds = (s.endDays - s.startDays) * kSecondsPerDay;
  const double plotWidth = s.plot.right - s.plot.left;
  double step = kTimeSteps.back();
  for (const double candidate : kTimeSteps) {
    if (plotWidth * candidate / spanSeconds >= kTimeLabelWidth) {
      step = candidate;
      break;
    }
  }
  // Spans of years: months doubled until their labels have room.
  while (plotWidth * step / spanSeconds < kTimeLabelWidth) step *= 2;
  // Ticks on whole multiples of the step from midnight: 10:00, 10:15 ...
  const double startSeconds = std::ceil(s.startDays * kSecondsPerDay / step - 1e-6) * step;
  std::optional<CalendarTime> previous;
  for (double t = startSeconds; t <= s.endDays * kSecondsPerDay + 1e-3; t += step) {
    const double days = t / kSecondsPerDay;
    const auto f = oleDateFields({days, OleDate::Valid});
    if (!f) continue;
    const int x = int(std::lround(s.x(days)));
    d.ops.push_back(DrawOp::line(x, s.plot.bottom, x, s.plot.bottom + 4, kGraphFrame));
    if (x > s.plot.left && x < s.plot.right)
      d.ops.push_back(DrawOp::dotted(x, s.plot.top, x, s.plot.bottom, kGraphGrid));
    const int left = std::clamp(x - kTimeLabelWidth / 2, 0, request.width - kTimeLabelWidth);
    const int top = s.plot.bottom + 5;
    d.ops.push_back(DrawOp::textIn({left, top, left + kTimeLabelWidth, top + 14}, tickText(*f, step), TextAlign::Center,
                                   GraphFont::Plain, kGraphBlack, kLabelPixels));
    // The date under the first label and wherever it changes.
    if (step < kSecondsPerDay &&
        (!previous || previous->day != f->day || previous->month != f->month || previous->year != f->year)) {
      char date[24];
      std::snprintf(date, sizeof date, "%04d/%02d/%02d", f->year, f->month, f->day);
      d.ops.push_back(DrawOp::textIn({left, top + 14, left + kTimeLabelWidth, top + 28}, date, TextAlign::Center,
                                     GraphFont::Plain, kGraphBlack, kLabelPixels));
    }
    previous = f;
  }
}

}  // namespace

void drawGraphLevels(Drawing& d, const SpanGraphScale& s, const SpanGraphRequest& request) {
  const std::vector<int> tops = levelLabelTops(s, request);
  for (size_t k = 0; k < request.levels.size(); ++k) {
    const GraphLevel& level = request.levels[k];
    const int y = int(std::lround(s.y(level.lux)));
    d.ops.push_back(DrawOp::line(s.plot.left + 1, y, s.plot.right, y, level.color));
    const int middle = tops[k] + kLevelLabelHeight / 2;
    d.ops.push_back(DrawOp::line(s.plot.right, y, s.plot.right + kLeader - 2, middle, level.color));
    d.ops.push_back(DrawOp::textIn({s.plot.right + kLeader, tops[k], request.width - 1, tops[k] + kLevelLabelHeight},
                                   level.label, TextAlign::Left, GraphFont::Plain, level.color, kLabelPixels));
  }
}

namespace {

// The legend of the over-range mark, in the top margin on the right.
void drawOverLegend(Drawing& d, const SpanGraphScale& s, const SpanGraphRequest& request) {
  chart::drawLegend(d, request.overText, kOverColour, request.width / 2, request.width - 2, kTop - 4);
  (void)s;
}

// The levels, then the frame over the curve's ends.
void finishGraph(Drawing& d, const SpanGraphScale& s, const SpanGraphRequest& request, const OverMarks& marks) {
  marks.draw(d);
  if (marks.any() && !request.overText.empty()) drawOverLegend(d, s, request);
  drawGraphLevels(d, s, request);
  const PixelRect& p = s.plot;
  d.ops.push_back(DrawOp::line(p.left, p.top, p.right, p.top, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.top, p.right, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.bottom, p.left, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.left, p.bottom, p.left, p.top, kGraphFrame));
}

// The curve of the visible samples, column by column; false when it has no
// point at all.
bool drawSeriesCurve(Drawing& d, const RecordingSeries& series, const SampleRange& visible, const SpanGraphScale& s,
                     OverMarks& marks) {
  const RecordingSummary& summary = series.summary();
  const GapRule& gaps = summary.gapRule();
  const auto drawn = [&](size_t i) { return summary.kind(i) == ReadingKind::Valid && !std::isnan(summary.days(i)); };
  const auto isOver = [&](size_t i) { return summary.kind(i) == ReadingKind::Over && !std::isnan(summary.days(i)); };
  // As drawCurve: a sample without a reading ends the run, and so does a gap
  // from the sample before.
  const auto breaksBefore = [&](size_t i) {
    return !drawn(i) || (i > visible.first && drawn(i - 1) && gaps.isGap(summary.days(i - 1), summary.days(i)));
  };
  std::vector<PointF> run;
  ColumnEnvelope envelope(s, run);
  const size_t pointsBefore = d.points.size();
  const auto endRun = [&] {
    envelope.flush();
    addRun(d, run, kViewPen);
  };
  const int width = s.plot.right - s.plot.left;
  const double daysPerColumn = (s.endDays - s.startDays) / width;
  size_t a = visible.first;
  for (int c = 0; c < width && a < visible.last; ++c) {
    const double columnEnd = s.startDays + (c + 1) * daysPerColumn;
    const size_t b = c + 1 == width ? visible.last : std::min(visible.last, series.firstAtOrAfter(columnEnd));
    if (b - a <= kScanSamples) {
      for (size_t i = a; i < b; ++i) {
        if (breaksBefore(i)) endRun();
        if (drawn(i)) envelope.add(c, summary.lux(i), i);
        if (isOver(i)) {
          // From the column of an over-range sample just before, no gap between.
          const bool stretch = i > 0 && isOver(i - 1) && !gaps.isGap(summary.days(i - 1), summary.days(i));
          marks.mark(stretch ? s.column(summary.days(i - 1)) : c, c);
        }
      }
    } else {
      if (breaksBefore(a)) endRun();
      const SpanSummary column = summary.span(a, b);
      if (column.counts.over > 0) marks.mark(c);
      if (column.minimum && column.maximum) {
        // The column's ends and its extremes, in the order they came.
        std::pair<size_t, double> points[4];
        size_t n = 0;
        if (drawn(a)) points[n++] = {a, summary.lux(a)};
        points[n++] = {column.minimum->index, column.minimum->lux};
        points[n++] = {column.maximum->index, column.maximum->lux};
        if (drawn(b - 1)) points[n++] = {b - 1, summary.lux(b - 1)};
        std::sort(points, points + n);
        for (size_t k = 0; k < n; ++k) envelope.add(c, points[k].second, points[k].first);
      }
      if (!drawn(b - 1)) endRun();
    }
    a = b;
  }
  endRun();
  return d.points.size() > pointsBefore;
}

}  // namespace

double SpanGraphScale::y(double lux) const { return plot.bottom - lux / topLux * (plot.bottom - plot.top); }

double SpanGraphScale::x(double days) const {
  if (!(endDays > startDays)) return plot.left;
  return plot.left + (days - startDays) / (endDays - startDays) * (plot.right - plot.left);
}

int SpanGraphScale::column(double days) const {
  const int width = plot.right - plot.left;
  const double share = endDays > startDays ? (days - startDays) / (endDays - startDays) : 0.0;
  return std::clamp(int(std::floor(share * width)), 0, width - 1);
}

PixelRect spanGraphPlot(const SpanGraphRequest& request) {
  int right = kRight;
  for (const GraphLevel& level : request.levels)
    right = std::max(right, kLeader + roughTextWidth(level.label, kLabelPixels) + 4);
  // The plot keeps at least half the width, however long the labels.
  right = std::min(right, request.width / 2 - kLeft);
  return {kLeft, kTop, request.width - std::max(right, kRight), request.height - kBottom};
}

std::vector<int> levelLabelTops(const SpanGraphScale& s, const SpanGraphRequest& request) {
  const size_t n = request.levels.size();
  std::vector<int> tops(n);
  if (n == 0) return tops;
  // Centred on their lines, within the plot's height (half a label over its
  // top, clear of the time axis's labels under it).
  const int lowest = s.plot.top - kLevelLabelHeight / 2;
  const int highest = std::max(lowest, s.plot.bottom - kLevelLabelHeight);
  // Labels closer than their height when there is no room for more.
  const int spacing = n > 1 ? std::min(kLevelLabelHeight, (highest - lowest) / int(n - 1)) : kLevelLabelHeight;
  std::vector<size_t> order(n);
  for (size_t k = 0; k < n; ++k) {
    order[k] = k;
    tops[k] = std::clamp(int(std::lround(s.y(request.levels[k].lux))) - kLevelLabelHeight / 2, lowest, highest);
  }
  // Top down as the lines run, the higher value first where two share a
  // pixel.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const double la = request.levels[a].lux, lb = request.levels[b].lux;
    return tops[a] != tops[b] ? tops[a] < tops[b] : la > lb;
  });
  // Down from the top, then back up from the bottom: each keeps its place
  // unless it would touch its neighbour.
  for (size_t k = 1; k < n; ++k) tops[order[k]] = std::max(tops[order[k]], tops[order[k - 1]] + spacing);
  tops[order[n - 1]] = std::min(tops[order[n - 1]], highest);
  for (size_t k = n - 1; k-- > 0;) tops[order[k]] = std::min(tops[order[k]], tops[order[k + 1]] - spacing);
  return tops;
}

namespace {

// The value axis from 0 up to the highest reading or level, in nice steps.
void scaleValues(SpanGraphScale& s, double highest, const SpanGraphRequest& request) {
  for (const GraphLevel& level : request.levels) highest = std::max(highest, level.lux);
  if (!(highest > 0.0)) highest = 10.0;
  s.luxStep = niceStep(highest / kValueTicks);
  s.topLux = std::ceil(highest / s.luxStep - 1e-9) * s.luxStep;
}

}  // namespace

SpanGraphScale spanGraphScale(std::span<const TimedReading> readings, size_t first, size_t last,
                              const SpanGraphRequest& request) {
  SpanGraphScale s;
  s.plot = spanGraphPlot(request);
  last = std::min(last, readings.size());
  double highest = 0.0;
  double start = std::numeric_limits<double>::infinity();
  double end = -std::numeric_limits<double>::infinity();
  for (size_t i = std::min(first, last); i < last; ++i) {
    const TimedReading& r = readings[i];
    if (!std::isfinite(r.days)) continue;
    // An over-range sample is marked at its time: the time axis holds it.
    if (r.reading.kind == ReadingKind::Valid) highest = std::max(highest, r.reading.lux);
    else if (r.reading.kind != ReadingKind::Over) continue;
    start = std::min(start, r.days);
    end = std::max(end, r.days);
  }
  scaleValues(s, highest, request);
  if (start <= end) {
    s.hasTimes = true;
    s.startDays = start;
    // At least a second across, so that a single sample has a place.
    s.endDays = std::max(end, start + 1.0 / kSecondsPerDay);
  }
  return s;
}

Drawing drawSpanGraph(std::span<const TimedReading> readings, size_t first, size_t last,
                      const SpanGraphRequest& request) {
  Drawing d(request.width, request.height);
  last = std::min(last, readings.size());
  first = std::min(first, last);
  const SpanGraphScale s = spanGraphScale(readings, first, last, request);
  d.ops.push_back(DrawOp::fill({0, 0, request.width, request.height}, kGraphBackground));
  drawValueAxis(d, s, request);
  drawTimeAxis(d, s, request);
  OverMarks marks(s);
  if (s.hasTimes) drawCurve(d, readings, first, last, s, request, marks);
  if (!s.hasTimes || d.points.empty()) {
    d.ops.push_back(DrawOp::textIn(s.plot, request.noValuesText, TextAlign::Center, GraphFont::Plain, kGraphBlack,
                                   kCaptionPixels));
  }
  finishGraph(d, s, request, marks);
  return d;
}

SpanGraphScale spanGraphScale(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request) {
  return spanGraphScale(timedReadings(records, request.recordIntervalSeconds), first, last, request);
}

Drawing drawSpanGraph(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request) {
  return drawSpanGraph(timedReadings(records, request.recordIntervalSeconds), first, last, request);
}

SpanGraphScale spanGraphViewScale(const RecordingSeries& series, const SpanGraphView& view,
                                  const SpanGraphRequest& request) {
  SpanGraphScale s;
  s.plot = spanGraphPlot(request);
  const SampleRange visible = series.between(view.startDays, view.endDays);
  const SpanSummary summary = series.summary().span(visible.first, visible.last);
  scaleValues(s, summary.maximum ? summary.maximum->lux : 0.0, request);
  s.hasTimes = view.endDays > view.startDays;
  s.startDays = view.startDays;
  s.endDays = view.endDays;
  return s;
}

Drawing drawSpanGraphView(const RecordingSeries& series, const SpanGraphView& view, const SpanGraphRequest& request) {
  Drawing d(request.width, request.height);
  const SpanGraphScale s = spanGraphViewScale(series, view, request);
  d.ops.push_back(DrawOp::fill({0, 0, request.width, request.height}, kGraphBackground));
  if (view.selection && s.hasTimes) {
    const int left = std::clamp(int(std::floor(s.x(view.selection->first))), s.plot.left, s.plot.right);
    const int right = std::clamp(int(std::ceil(s.x(view.selection->second))), s.plot.left, s.plot.right);
    // At least a pixel wide, so that a selection of one instant shows.
    if (right >= left)
      d.ops.push_back(DrawOp::fill({left, s.plot.top, std::max(right, left + 1), s.plot.bottom}, kSelectionShade));
  }
  drawValueAxis(d, s, request);
  drawTimeAxis(d, s, request);
  const SampleRange visible = s.hasTimes ? series.between(view.startDays, view.endDays) : SampleRange{};
  OverMarks marks(s);
  if (!drawSeriesCurve(d, series, visible, s, marks)) {
    d.ops.push_back(DrawOp::textIn(s.plot, request.noValuesText, TextAlign::Center, GraphFont::Plain, kGraphBlack,
                                   kCaptionPixels));
  }
  finishGraph(d, s, request, marks);
  return d;
}

}  // namespace lmv
