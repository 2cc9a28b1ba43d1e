#include "analysis/span_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "analysis/exposure_steps.h"
#include "analysis/lux_reading.h"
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
constexpr int kValueTicks = 5;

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

void addRun(Drawing& d, std::vector<PointF>& run) {
  if (run.size() == 1) run.push_back({run[0].x + 1.0, run[0].y});  // a lone sample is a short dash
  if (!run.empty()) d.polyline(run, kGraphCurve, kCurvePen);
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

SpanGraphScale spanGraphScale(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request) {
  SpanGraphScale s;
  s.plot = {kLeft, kTop, request.width - kRight, request.height - kBottom};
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
  for (const GraphLevel& level : request.levels) highest = std::max(highest, level.lux);
  if (!(highest > 0.0)) highest = 10.0;
  s.luxStep = niceStep(highest / kValueTicks);
  s.topLux = std::ceil(highest / s.luxStep - 1e-9) * s.luxStep;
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
  drawLevels(d, s, request);
  // The frame last, over the curve's ends.
  const PixelRect& p = s.plot;
  d.ops.push_back(DrawOp::line(p.left, p.top, p.right, p.top, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.top, p.right, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.bottom, p.left, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.left, p.bottom, p.left, p.top, kGraphFrame));
  return d;
}

}  // namespace lmv
