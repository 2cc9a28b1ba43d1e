/*
 * Draws the daily bar chart as a list of drawing ops appended in painting order, so a later op
 * lies over an earlier one. The order is the background, the value grid with its labels and
 * caption, one bar per day with thinned date labels, the share line with its label, a legend for
 * lower-bound bars, and the frame. The value axis runs from zero to the higher of the highest bar
 * and the share line, rounded up to a whole number of nice steps.
 */
#include "analysis/daily_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/chart_parts.h"
#include "analysis/span_graph.h"

namespace lmv {
namespace {

using chart::kCaptionPixels;
using chart::kLabelPixels;

// Margins in pixels: room on the left for value labels, on top for the caption and legend, and at
// the bottom for the dates.
constexpr int kLeft = 58;
constexpr int kTop = 34;
constexpr int kBottom = 24;
constexpr int kRight = 14;
// The gap between the plot's right edge and the share line's label.
constexpr int kLeader = 6;
// The rough number of steps on the value axis; niceStep may give a few more or fewer.
constexpr int kValueTicks = 5;
// The box of a "MM/DD" label, which is also the least room a label needs along the axis.
constexpr int kDateLabelWidth = 40;

}  // namespace

Drawing drawDailyChart(const std::vector<DayExposure>& days, const DailyChartRequest& request) {
  Drawing d(request.width, request.height);
  d.ops.push_back(DrawOp::fill({0, 0, request.width, request.height}, kGraphBackground));
  // With a share line, the right margin grows to fit the line's label beside the plot. The clamp
  // keeps it at least kRight and at most half the width less kLeft: for a width of 680 that is at
  // most 282 pixels.
  const int labelRoom = request.dailyShareLuxHours
                            ? kLeader + chart::roughTextWidth(request.shareLabel, kLabelPixels) + 4
                            : kRight;
  const PixelRect plot{kLeft, kTop, request.width - std::clamp(labelRoom, kRight, request.width / 2 - kLeft),
                       request.height - kBottom};
  const int plotWidth = plot.right - plot.left, plotHeight = plot.bottom - plot.top;

  // Starting from the share line keeps the line inside the plot even when every day lies below it.
  double highest = request.dailyShareLuxHours.value_or(0.0);
  bool anyBound = false;
  for (const DayExposure& day : days) {
    highest = std::max(highest, day.luxHours);
    anyBound = anyBound || day.lowerBound;
  }
  // The negated test also catches NaN. With no light at all, the axis runs from 0 to 1, so y never
  // divides by zero.
  if (!(highest > 0.0)) highest = 1.0;
  // For example, a highest value of 1234 gives 246.8 per tick, so the step is 500 and the top is
  // ceil(2.468) × 500 = 1500, with ticks at 0, 500, 1000 and 1500.
  const double step = chart::niceStep(highest / kValueTicks);
  const double top = std::ceil(highest / step - 1e-9) * step;
  const auto y = [&](double v) { return int(std::lround(plot.bottom - v / top * plotHeight)); };

  // The half-step slack keeps the top tick despite rounding error in k * step.
  for (int k = 0; k * step <= top + step / 2; ++k) {
    const int at = y(k * step);
    // No grid line at zero, where the frame's bottom edge lies.
    if (k > 0) d.ops.push_back(DrawOp::dotted(plot.left + 1, at, plot.right, at, kGraphGrid));
    d.ops.push_back(DrawOp::textIn({0, at - 8, plot.left - 5, at + 8}, chart::axisLabel(k * step, step),
                                   TextAlign::Right, GraphFont::Plain, kGraphBlack, kLabelPixels));
  }
  d.ops.push_back(DrawOp::textIn({0, 2, request.width / 2, kTop - 4}, request.valueCaption, TextAlign::Left,
                                 GraphFont::Plain, kGraphBlack, kCaptionPixels));

  // The bars, each in its slot; every so many days a date under them.
  const size_t n = days.size();
  // Each day gets an equal slot. With no days the loop does not run.
  const double slot = n ? double(plotWidth) / double(n) : plotWidth;
  // For example, 10-pixel slots give ceil(40 / 10) = 4, so a date appears under every fourth day.
  const size_t labelEvery = std::max<size_t>(1, size_t(std::ceil(kDateLabelWidth / std::max(slot, 1e-9))));
  for (size_t i = 0; i < n; ++i) {
    const DayExposure& day = days[i];
    // A bar covers the middle 70% of its slot (15% to 85%) and is at least one pixel wide.
    const int left = plot.left + int(std::floor(i * slot + slot * 0.15));
    const int right = std::max(left + 1, plot.left + int(std::floor(i * slot + slot * 0.85)));
    // A day with no exposure has no bar. The min keeps a tiny value at least one pixel tall.
    if (day.luxHours > 0.0)
      d.ops.push_back(DrawOp::fill({left, std::min(y(day.luxHours), plot.bottom - 1), right, plot.bottom},
                                   day.lowerBound ? kOverColour : kDayBarColour));
    if (i % labelEvery == 0) {
      char date[16];
      std::snprintf(date, sizeof date, "%02d/%02d", day.date.month, day.date.day);
      const int middle = plot.left + int(std::lround((i + 0.5) * slot));
      // The label is centred under its slot but kept inside the drawing's width.
      const int labelLeft = std::clamp(middle - kDateLabelWidth / 2, 0, request.width - kDateLabelWidth);
      d.ops.push_back(DrawOp::textIn({labelLeft, plot.bottom + 4, labelLeft + kDateLabelWidth, plot.bottom + 18},
                                     date, TextAlign::Center, GraphFont::Plain, kGraphBlack, kLabelPixels));
    }
  }

  if (request.dailyShareLuxHours) {
    const int at = y(*request.dailyShareLuxHours);
    d.ops.push_back(DrawOp::line(plot.left + 1, at, plot.right, at, kLimitColour));
    d.ops.push_back(DrawOp::textIn({plot.right + kLeader, at - 7, request.width - 1, at + 7}, request.shareLabel,
                                   TextAlign::Left, GraphFont::Plain, kLimitColour, kLabelPixels));
  }
  // The legend appears only when some bar is a lower bound and there is text for it. It sits at
  // the top right, never left of the middle.
  if (anyBound && !request.overText.empty())
    chart::drawLegend(d, request.overText, kOverColour, request.width / 2, request.width - 2, kTop - 4);
  // The frame is drawn last so that bars and lines do not cover its edges.
  d.ops.push_back(DrawOp::line(plot.left, plot.top, plot.right, plot.top, kGraphFrame));
  d.ops.push_back(DrawOp::line(plot.right, plot.top, plot.right, plot.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(plot.right, plot.bottom, plot.left, plot.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(plot.left, plot.bottom, plot.left, plot.top, kGraphFrame));
  return d;
}

}  // namespace lmv
