/*
 * Builds the curve of a mains-failure test as a Drawing. drawMainsFailureCurve fixes the plot
 * rectangle and time span, scans the visible readings once to choose the decades of the
 * logarithmic axis, then appends operations in painting order: background, grid and labels,
 * requirement lines, curve, marks, the empty-plot notice and last the frame, which so lies over
 * the curve. forVisible alone decides which samples count, both for that scan and for the curve.
 * testCurveRequest builds a request from a test's result and rules.
 */
#include "emergency/emergency_curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ole_date.h"
#include "emergency/emergency_report.h"
#include "emergency/emergency_texts.h"
#include "emergency/mains_failure.h"

namespace lmv {
namespace {

// Converts the day fractions of sample times into seconds from the origin.
constexpr double kSecondsPerDay = 86400.0;
constexpr int kLabelPixels = 11;
constexpr int kCaptionPixels = 12;
constexpr int kLeft = 58;    // room for the value labels
constexpr int kTop = 26;     // the value axis's caption
constexpr int kRight = 14;
constexpr int kBottom = 40;  // the time labels and the time axis's caption
// The least pixel spacing between time ticks, and also the width of each time label's box.
constexpr int kLeastLabelGap = 64;
constexpr float kCurvePen = 1.4f;
constexpr int kMarkLabelWidth = 150;
// The axis reaches from 0.01 lx (the finest reading) to 200 klx.
constexpr int kLowestDecade = -2;
constexpr int kHighestDecade = 6;

// Tick intervals in seconds, tried from the smallest; the first spaced at least kLeastLabelGap
// pixels apart is used.
constexpr std::array<double, 19> kTimeSteps = {0.5, 1,   2,   5,    10,   15,   30,   60,    120,  300,
                                               600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};

// Maps seconds linearly across the plot and lux logarithmically up it, between 10^lowDecade at the
// bottom and 10^highDecade at the top.
struct Scale {
  PixelRect plot;
  double from = 0, to = 1;
  int lowDecade = -1, highDecade = 3;

  double x(double seconds) const {
    // from lands on plot.left and to on plot.right; drawMainsFailureCurve keeps to above from, so
    // the divisor is never zero.
    return plot.left + (seconds - from) / (to - from) * (plot.right - plot.left);
  }
  double y(double lux) const {
    // Values at or below the lowest decade, 0 lx included, sit on the bottom edge and never reach
    // log10(0); share is capped at 1, so values above the top decade sit on the top edge. With
    // decades −1 to 3, 10 lx gives (1 + 1) / 4 = 0.5, halfway up.
    const double low = std::pow(10.0, lowDecade);
    const double decades = std::log10(std::max(lux, low)) - lowDecade;
    const double share = std::min(decades / (highDecade - lowDecade), 1.0);
    return plot.bottom - share * (plot.bottom - plot.top);
  }
};

std::string luxLabel(int decade) {
  char text[24];
  // Negative decades get as many decimals as needed: −2 gives "0.01"; 3 gives "1000".
  if (decade < 0) std::snprintf(text, sizeof text, "%.*f", -decade, std::pow(10.0, decade));
  else std::snprintf(text, sizeof text, "%.0f", std::pow(10.0, decade));
  return text;
}

// The visible readings, one call per sample in order: the time from the
// origin and the light, or nothing where a sample holds no reading.
template <typename Visit>
void forVisible(std::span<const _RECORD_DATA> samples, const MainsFailureCurveRequest& r, Visit&& visit) {
  // Every sample gets exactly one visit, and unusable or out-of-span ones get an empty time, so
  // drawCurve can break the line at them.
  for (const _RECORD_DATA& s : samples) {
    const std::optional<double> lux = judgedLux(s);
    if (s.dtTimeStatus != OleDate::Valid || !std::isfinite(s.dtTimeDays) || !lux) {
      visit(std::optional<double>(), 0.0);
      continue;
    }
    const double seconds = (s.dtTimeDays - r.originDays) * kSecondsPerDay;
    if (seconds < r.fromSeconds || seconds > r.toSeconds) {
      visit(std::optional<double>(), 0.0);
      continue;
    }
    visit(std::optional<double>(seconds), *lux);
  }
}

void addRun(Drawing& d, std::vector<PointF>& run) {
  // A polyline of one point would draw nothing, so a lone sample becomes a one-pixel dash.
  if (run.size() == 1) run.push_back({run[0].x + 1.0, run[0].y});  // a lone sample is a short dash
  if (!run.empty()) d.polyline(run, kCurveColour, kCurvePen);
  run.clear();
}

// Sample by sample when they are few; else each pixel column from its
// first through its lowest and highest to its last reading.
void drawCurve(Drawing& d, std::span<const _RECORD_DATA> samples, const MainsFailureCurveRequest& r, const Scale& s,
               size_t visibleCount) {
  const int columns = s.plot.right - s.plot.left;
  // Column mode only above two visible samples per pixel column: with 608 columns, from 1217
  // samples on.
  const bool dense = visibleCount > static_cast<size_t>(2 * columns);
  std::vector<PointF> run;
  struct Column {
    int index = -1;
    double first = 0, low = 0, high = 0, last = 0;
  } column;
  // Four points per column at its centre, ordered first, low, high, last when the column rises and
  // first, high, low, last when it falls, so the strokes run in the data's direction and join the
  // neighbours at their first and last values.
  const auto flushColumn = [&] {
    if (column.index < 0) return;
    const double x = s.plot.left + column.index + 0.5;
    run.push_back({x, s.y(column.first)});
    const bool rising = column.last >= column.first;
    run.push_back({x, s.y(rising ? column.low : column.high)});
    run.push_back({x, s.y(rising ? column.high : column.low)});
    run.push_back({x, s.y(column.last)});
    column.index = -1;
  };
  std::optional<double> previous;
  forVisible(samples, r, [&](std::optional<double> seconds, double lux) {
    // The run breaks at an unusable sample, after a silence longer than the judge's unseen limit
    // (milliseconds turned into seconds), or where time runs backwards.
    if (!seconds || (previous && (*seconds - *previous > kUnseenAfterMs / 1000.0 || *seconds < *previous))) {
      flushColumn();
      addRun(d, run);
    }
    previous = seconds;
    if (!seconds) return;
    if (!dense) {
      run.push_back({s.x(*seconds), s.y(lux)});
      return;
    }
    // A sample at exactly the end of the span maps to plot.right, one past the last column, and is
    // clamped into it.
    const int index = std::clamp(static_cast<int>(s.x(*seconds)) - s.plot.left, 0, columns - 1);
    if (index != column.index) {
      flushColumn();
      // A new column begins with the sample as its first, low, high and last value.
      column = {index, lux, lux, lux, lux};
      return;
    }
    column.low = std::min(column.low, lux);
    column.high = std::max(column.high, lux);
    column.last = lux;
  });
  flushColumn();
  addRun(d, run);
}

void drawAxes(Drawing& d, const Scale& s, const MainsFailureCurveRequest& r) {
  for (int decade = s.lowDecade; decade <= s.highDecade; ++decade) {
    // Each decade gets a label; only the inner ones get a solid grid line, as the outer ones lie
    // on the frame.
    const int y = static_cast<int>(std::lround(s.y(std::pow(10.0, decade))));
    if (decade > s.lowDecade && decade < s.highDecade)
      d.ops.push_back(DrawOp::line(s.plot.left + 1, y, s.plot.right, y, kGraphGrid));
    d.ops.push_back(DrawOp::textIn({0, y - 8, s.plot.left - 5, y + 8}, luxLabel(decade), TextAlign::Right,
                                   GraphFont::Plain, kGraphBlack, kLabelPixels));
    // The top decade has no 2× and 5× lines above it.
    if (decade == s.highDecade) break;
    for (const double m : {2.0, 5.0}) {
      const int ym = static_cast<int>(std::lround(s.y(m * std::pow(10.0, decade))));
      d.ops.push_back(DrawOp::dotted(s.plot.left + 1, ym, s.plot.right, ym, kGraphGrid));
    }
  }
  d.ops.push_back(DrawOp::textIn({0, 2, r.width - kRight, kTop - 6}, r.luxCaption, TextAlign::Left, GraphFont::Plain,
                                 kGraphBlack, kCaptionPixels));

  const double span = s.to - s.from;
  const double width = s.plot.right - s.plot.left;
  // With 608 pixels and a span of 75 s, 5 s gives 608 × 5 / 75 ≈ 40 px, too close, and 10 s gives
  // 81 px, so ticks fall every 10 s; if no step is wide enough, the largest is used.
  double step = kTimeSteps.back();
  for (const double candidate : kTimeSteps) {
    if (width * candidate / span >= kLeastLabelGap) {
      step = candidate;
      break;
    }
  }
  // The first tick is the first multiple of step at or after from; the small epsilons keep ticks
  // that land exactly on an end. From −5 with step 10 the ticks are 0, 10, …, 70.
  for (double t = std::ceil(s.from / step - 1e-9) * step; t <= s.to + 1e-9; t += step) {
    const int x = static_cast<int>(std::lround(s.x(t)));
    d.ops.push_back(DrawOp::line(x, s.plot.bottom, x, s.plot.bottom + 4, kGraphFrame));
    // No dotted line at the plot's edges, where the frame runs.
    if (x > s.plot.left && x < s.plot.right)
      d.ops.push_back(DrawOp::dotted(x, s.plot.top, x, s.plot.bottom, kGraphGrid));
    // The label box is centred on the tick but kept inside the picture's width.
    const int left = std::clamp(x - kLeastLabelGap / 2, 0, r.width - kLeastLabelGap);
    d.ops.push_back(DrawOp::textIn({left, s.plot.bottom + 5, left + kLeastLabelGap, s.plot.bottom + 19},
                                   curveTimeLabel(t, span), TextAlign::Center, GraphFont::Plain, kGraphBlack,
                                   kLabelPixels));
  }
  d.ops.push_back(DrawOp::textIn({s.plot.left, r.height - kCaptionPixels - 6, s.plot.right, r.height - 2},
                                 r.timeCaption, TextAlign::Center, GraphFont::Plain, kGraphBlack, kCaptionPixels));
}

void drawLevels(Drawing& d, const Scale& s, const MainsFailureCurveRequest& r) {
  const struct {
    double lux;
    const std::string& label;
    bool solid;
  } levels[] = {{r.requiredLux, r.requiredLabel, true}, {r.requiredLux / 2, r.halfLabel, false}};
  for (const auto& level : levels) {
    // Also skips NaN: with no positive requirement, neither line nor label is drawn.
    if (!(level.lux > 0)) continue;
    const int y = static_cast<int>(std::lround(s.y(level.lux)));
    d.ops.push_back(level.solid ? DrawOp::line(s.plot.left + 1, y, s.plot.right, y, kRequiredColour)
                                : DrawOp::dotted(s.plot.left + 1, y, s.plot.right, y, kRequiredColour));
    // The requirement's label sits above its line and the half's label below its own, so the two
    // do not overlap.
    const int top = level.solid ? y - 15 : y + 1;
    d.ops.push_back(DrawOp::textIn({s.plot.left + 4, top, s.plot.right - 4, top + 14}, level.label, TextAlign::Right,
                                   GraphFont::Plain, kRequiredColour, kLabelPixels));
  }
}

// Each mark's label on a row of its own below the top, so that t0, t50 and
// t100 a fraction of a second apart stay readable.
void drawMarks(Drawing& d, const Scale& s, const MainsFailureCurveRequest& r) {
  // Rows are used only by marks that are drawn, so the labels stack 14 pixels apart without holes.
  int row = 0;
  for (const CurveMark& mark : r.marks) {
    if (mark.seconds < s.from || mark.seconds > s.to) continue;
    const int x = static_cast<int>(std::lround(s.x(mark.seconds)));
    d.ops.push_back(DrawOp::line(x, s.plot.top + 1, x, s.plot.bottom, mark.color));
    const int top = s.plot.top + 2 + 14 * row++;
    // A label that would run past the plot's right edge goes to the left of its line,
    // right-aligned.
    const bool leftOfLine = x + kMarkLabelWidth > s.plot.right;
    const PixelRect box = leftOfLine ? PixelRect{x - kMarkLabelWidth - 3, top, x - 3, top + 14}
                                     : PixelRect{x + 3, top, x + 3 + kMarkLabelWidth, top + 14};
    d.ops.push_back(DrawOp::textIn(box, mark.label, leftOfLine ? TextAlign::Right : TextAlign::Left, GraphFont::Plain,
                                   mark.color, kLabelPixels));
  }
}

}  // namespace

std::string curveTimeLabel(double seconds, double spanSeconds) {
  char text[32];
  // Plus zero: a tick just below zero is no "-0".
  const double rounded = std::round(seconds * 10.0) / 10.0 + 0.0;
  if (spanSeconds <= 600) {
    if (rounded == std::floor(rounded)) std::snprintf(text, sizeof text, "%.0f", rounded);
    else std::snprintf(text, sizeof text, "%.1f", rounded);
    return text;
  }
  // For longer spans, whole seconds with the sign in front: 3725 gives "1:02:05", −90 gives
  // "-0:01:30".
  const long long whole = std::llround(seconds);
  const long long a = whole < 0 ? -whole : whole;
  std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", whole < 0 ? "-" : "", a / 3600, a / 60 % 60, a % 60);
  return text;
}

Drawing drawMainsFailureCurve(std::span<const _RECORD_DATA> samples, const MainsFailureCurveRequest& r) {
  Drawing d(r.width, r.height);
  d.ops.push_back(DrawOp::fill({0, 0, r.width, r.height}, kGraphBackground));
  Scale s;
  // The plot keeps at least 20 pixels each way, even in a picture too small for its margins.
  s.plot = {kLeft, kTop, std::max(kLeft + 20, r.width - kRight), std::max(kTop + 20, r.height - kBottom)};
  s.from = r.fromSeconds;
  // An empty or reversed span is widened to one second, which keeps Scale::x from dividing by
  // zero.
  s.to = r.toSeconds > r.fromSeconds ? r.toSeconds : r.fromSeconds + 1;

  // The decades of the visible readings and of the requirement's lines.
  size_t visible = 0;
  // The range starts from the requirement and its half, so both lines stay on the axis; 0 lx
  // readings do not lower it.
  double low = r.requiredLux > 0 ? r.requiredLux / 2 : 1.0, high = r.requiredLux > 0 ? r.requiredLux : 1.0;
  forVisible(samples, r, [&](std::optional<double> seconds, double lux) {
    if (!seconds) return;
    ++visible;
    if (lux > 0) low = std::min(low, lux);
    high = std::max(high, lux);
  });
  // The epsilons keep exact powers on their own decade; lowDecade stops one below the top so
  // highDecade can lie above it. With 0.3 to 500 lx the axis runs from decade −1 to 3.
  s.lowDecade = std::clamp(static_cast<int>(std::floor(std::log10(low) + 1e-9)), kLowestDecade, kHighestDecade - 1);
  s.highDecade = std::clamp(static_cast<int>(std::ceil(std::log10(high) - 1e-9)), s.lowDecade + 1, kHighestDecade);
  // The axis spans at least two decades: for readings all at 1 lx it runs from 1 to 100.
  if (s.highDecade - s.lowDecade < 2) s.highDecade = std::min(s.lowDecade + 2, kHighestDecade);

  drawAxes(d, s, r);
  drawLevels(d, s, r);
  drawCurve(d, samples, r, s, visible);
  drawMarks(d, s, r);
  // With no visible reading, a notice is written across the plot.
  if (visible == 0)
    d.ops.push_back(DrawOp::textIn(s.plot, r.noSamplesText, TextAlign::Center, GraphFont::Plain, kGraphBlack,
                                   kCaptionPixels));
  const PixelRect& p = s.plot;
  // The frame comes last so the curve and the marks cannot cover it.
  d.ops.push_back(DrawOp::line(p.left, p.top, p.right, p.top, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.top, p.right, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.bottom, p.left, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.left, p.bottom, p.left, p.top, kGraphFrame));
  return d;
}

MainsFailureCurveRequest testCurveRequest(CurveSpan span, std::span<const _RECORD_DATA> samples,
                                          const MainsFailureResult& result, const MainsFailureRules& rules,
                                          int language, int width, int height) {
  MainsFailureCurveRequest r;
  r.width = width;
  r.height = height;
  r.requiredLux = rules.requiredLux;
  r.requiredLabel = emergencyText(EmergencyTextRequiredLine, language, testLuxText(rules.requiredLux));
  r.halfLabel = emergencyText(EmergencyTextHalfLine, language);
  r.luxCaption = emergencyText(EmergencyTextLuxAxis, language);
  r.noSamplesText = emergencyText(EmergencyTextNoSamples, language);
  const double duration = static_cast<double>(rules.durationMs) / 1000.0;
  if (!result.dropFound) {
    // Before the drop: the last minute up to the latest reading.
    r.timeCaption = emergencyText(EmergencyTextTimeAxisBefore, language);
    // With no drop, the origin is the latest sample with a valid, finite time; if there is none,
    // originDays keeps its default.
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
      if (it->dtTimeStatus == OleDate::Valid && std::isfinite(it->dtTimeDays)) {
        r.originDays = it->dtTimeDays;
        break;
      }
    }
    r.fromSeconds = -60.0;
    r.toSeconds = 5.0;
    return r;
  }
  r.originDays = result.t0Days;
  if (span == CurveSpan::Response) {
    r.fromSeconds = -5.0;
    // At least 70 s after t0, or 10 s past the full response limit if that is later.
    r.toSeconds = std::max(70.0, static_cast<double>(rules.fullLimitMs) / 1000.0 + 10.0);
    r.timeCaption = emergencyText(EmergencyTextTimeAxis, language);
  } else {
    // A margin of 2 % of the duration on each side: 3600 s shows −72 s to 3672 s.
    r.fromSeconds = -0.02 * duration;
    r.toSeconds = 1.02 * duration;
    r.timeCaption = emergencyText(duration <= 600 ? EmergencyTextTimeAxis : EmergencyTextTimeAxisClock, language);
  }
  // t0 and the end of the duration are added whenever a drop was found, the others only when the
  // result holds them; this order is the order of the label rows in drawMarks.
  r.marks.push_back({0.0, kDropMarkColour, "t0"});
  if (result.t50Ms)
    r.marks.push_back({*result.t50Ms / 1000.0, kHalfMarkColour, "t50 = " + testSecondsText(*result.t50Ms)});
  if (result.t100Ms)
    r.marks.push_back({*result.t100Ms / 1000.0, kFullMarkColour, "t100 = " + testSecondsText(*result.t100Ms)});
  if (result.belowAtMs)
    r.marks.push_back({*result.belowAtMs / 1000.0, kRequiredColour,
                       emergencyText(EmergencyTextRowBelow, language) + " " + testSecondsText(*result.belowAtMs)});
  r.marks.push_back({duration, kGraphBlack, emergencyText(EmergencyTextEndLine, language)});
  return r;
}

}  // namespace lmv
