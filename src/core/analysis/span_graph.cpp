#include "analysis/span_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "analysis/exposure_steps.h"
#include "analysis/lux_reading.h"
#include "analysis/recording_series.h"
#include "base/ole_date.h"

namespace lmv {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kLabelPixels = 11;
constexpr int kCaptionPixels = 12;
constexpr int kLeft = 58;         // room for the value labels
constexpr int kTop = 34;          // the value axis's caption, clear of the top label
constexpr int kRight = 14;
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

// 1, 2 or 5 times a power of ten, at least value.
double niceStep(double value) {
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= value * (1 - 1e-9)) return m * power;
  return 10.0 * power;
}

std::string luxLabel(double lux, double step) {
  const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, lux);
  return buf;
}

std::optional<double> validDays(const _RECORD_DATA& r) {
  if (r.dtTimeStatus != OleDate::Valid || !std::isfinite(r.dtTimeDays)) return std::nullopt;
  return r.dtTimeDays;
}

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

void drawCurve(Drawing& d, const RecordArray& records, size_t first, size_t last, const SpanGraphScale& scale,
               const SpanGraphRequest& request) {
  const GapRule gaps(request.recordIntervalSeconds);
  std::vector<PointF> run;
  ColumnEnvelope column(scale, run);
  std::optional<double> previousDays;  // of the previous sample, when it was a reading
  for (size_t i = first; i < last; ++i) {
    const LuxReading reading = luxOfSample(records[i]);
    const std::optional<double> days = validDays(records[i]);
    const bool drawn = reading.kind == ReadingKind::Valid && days;
    if (!drawn || (previousDays && gaps.isGap(*previousDays, *days))) {
      column.flush();
      addRun(d, run);
    }
    previousDays = drawn ? days : std::nullopt;
    if (drawn) column.add(scale.column(*days), reading.lux, i);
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
    d.ops.push_back(DrawOp::textIn({0, y - 8, s.plot.left - 5, y + 8}, luxLabel(lux, s.luxStep), TextAlign::Right,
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

// About the width of a text of the plain face: Latin letters and digits
// narrower than the pixel height, Japanese letters as wide as it.
int roughTextWidth(const std::string& text, int pixels) {
  double width = 0;
  for (const unsigned char c : text) {
    if (c < 0x80) width += 0.6 * pixels;
    else if (c >= 0xC0) width += pixels;  // the first byte of a longer letter
  }
  return int(std::ceil(width));
}

void drawLevels(Drawing& d, const SpanGraphScale& s, const SpanGraphRequest& request) {
  for (const GraphLevel& level : request.levels) {
    const int y = int(std::lround(s.y(level.lux)));
    d.ops.push_back(DrawOp::line(s.plot.left + 1, y, s.plot.right, y, level.color));
    // The label above the line, or below it when the line runs along the top.
    const int top = y - 16 >= s.plot.top ? y - 16 : y + 2;
    // On white, so that the curve does not run through it.
    const int width = roughTextWidth(level.label, kLabelPixels) + 6;
    d.ops.push_back(DrawOp::fill({s.plot.right - 4 - width, top + 1, s.plot.right - 2, top + 14}, kGraphBackground));
    d.ops.push_back(DrawOp::textIn({s.plot.left + 4, top, s.plot.right - 4, top + 14}, level.label, TextAlign::Right,
                                   GraphFont::Plain, level.color, kLabelPixels));
  }
}

// The levels, then the frame over the curve's ends.
void finishGraph(Drawing& d, const SpanGraphScale& s, const SpanGraphRequest& request) {
  drawLevels(d, s, request);
  const PixelRect& p = s.plot;
  d.ops.push_back(DrawOp::line(p.left, p.top, p.right, p.top, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.top, p.right, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.bottom, p.left, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.left, p.bottom, p.left, p.top, kGraphFrame));
}

// The curve of the visible samples, column by column; false when it has no
// point at all.
bool drawSeriesCurve(Drawing& d, const RecordingSeries& series, const SampleRange& visible, const SpanGraphScale& s) {
  const RecordingSummary& summary = series.summary();
  const GapRule& gaps = summary.gapRule();
  const auto drawn = [&](size_t i) { return summary.kind(i) == ReadingKind::Valid && !std::isnan(summary.days(i)); };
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
      }
    } else {
      if (breaksBefore(a)) endRun();
      const SpanSummary column = summary.span(a, b);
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

PixelRect spanGraphPlot(int width, int height) { return {kLeft, kTop, width - kRight, height - kBottom}; }

namespace {

// The value axis from 0 up to the highest reading or level, in nice steps.
void scaleValues(SpanGraphScale& s, double highest, const SpanGraphRequest& request) {
  for (const GraphLevel& level : request.levels) highest = std::max(highest, level.lux);
  if (!(highest > 0.0)) highest = 10.0;
  s.luxStep = niceStep(highest / kValueTicks);
  s.topLux = std::ceil(highest / s.luxStep - 1e-9) * s.luxStep;
}

}  // namespace

SpanGraphScale spanGraphScale(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request) {
  SpanGraphScale s;
  s.plot = spanGraphPlot(request.width, request.height);
  last = std::min(last, records.size());
  double highest = 0.0;
  double start = std::numeric_limits<double>::infinity();
  double end = -std::numeric_limits<double>::infinity();
  for (size_t i = std::min(first, last); i < last; ++i) {
    const LuxReading reading = luxOfSample(records[i]);
    const std::optional<double> days = validDays(records[i]);
    if (reading.kind != ReadingKind::Valid || !days) continue;
    highest = std::max(highest, reading.lux);
    start = std::min(start, *days);
    end = std::max(end, *days);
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

Drawing drawSpanGraph(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request) {
  Drawing d(request.width, request.height);
  last = std::min(last, records.size());
  first = std::min(first, last);
  const SpanGraphScale s = spanGraphScale(records, first, last, request);
  d.ops.push_back(DrawOp::fill({0, 0, request.width, request.height}, kGraphBackground));
  drawValueAxis(d, s, request);
  drawTimeAxis(d, s, request);
  if (s.hasTimes) {
    drawCurve(d, records, first, last, s, request);
  } else {
    d.ops.push_back(DrawOp::textIn(s.plot, request.noValuesText, TextAlign::Center, GraphFont::Plain, kGraphBlack,
                                   kCaptionPixels));
  }
  finishGraph(d, s, request);
  return d;
}

SpanGraphScale spanGraphViewScale(const RecordingSeries& series, const SpanGraphView& view,
                                  const SpanGraphRequest& request) {
  SpanGraphScale s;
  s.plot = spanGraphPlot(request.width, request.height);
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
  if (!drawSeriesCurve(d, series, visible, s)) {
    d.ops.push_back(DrawOp::textIn(s.plot, request.noValuesText, TextAlign::Center, GraphFont::Plain, kGraphBlack,
                                   kCaptionPixels));
  }
  finishGraph(d, s, request);
  return d;
}

}  // namespace lmv
