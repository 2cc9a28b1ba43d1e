/*
 * Draws an escape-route survey as parts stacked one under the other, each with a title, a row of
 * luminaire marks and a strip of fixed height for the route's width. The columns of points are
 * split into parts of perPart columns, a number set by the drawing's width. Each part maps its own
 * stretch of the route onto the full strip width, so parts may differ in scale. Unmeasured points
 * get marks by their state. Measured ones get a dot and a value label, coloured when under their
 * line's minimum for certain kinds of judging.
 */
#include "emergency/route_drawing.h"

#include <algorithm>
#include <cstdio>

#include "emergency/escape_texts.h"
#include "survey/picture_pieces.h"

namespace lmv {
namespace {

using namespace picture;

constexpr int kMargin = 14;
constexpr int kTitleHeight = 18;
constexpr int kLampHeight = kLuminaireHeight + 1;
constexpr int kStripHeight = 96;  // the route's width on the drawing
constexpr int kGap = 16;
constexpr int kPartHeight = kTitleHeight + kLampHeight + kStripHeight + kGap;
constexpr int kTextPixels = 11;
constexpr double kPointRadius = 3.0;
constexpr Rgb kRouteGround{240, 240, 240};

std::string metresText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

Drawing drawRoute(const SurveyOutcome& o, int width) {
  const StoredSurvey& s = o.survey;
  const double length = s.facts.grid.length;
  const double routeWidth = s.facts.grid.width;
  const int columns = std::max(1, s.columns);
  // At width 680 a part holds 12 columns and at 340 it holds 6; very narrow drawings still get 1.
  const int perPart = std::max(1, kRoutePartColumns * width / 680);
  // Rounded-up division: 25 columns at 12 per part give 3 parts.
  const int parts = (columns + perPart - 1) / perPart;
  Drawing d(width, parts * kPartHeight + kMargin);
  d.ops.push_back(DrawOp::fill({0, 0, d.width, d.height}, kWhite));

  // The places along the route, column by column (every line alike).
  std::vector<double> along(size_t(columns), 0.0);
  // Points whose column is outside 1..columns are ignored. A later point of the same column
  // overwrites the x, and a column without a point keeps 0.
  for (const StoredPoint& p : o.points)
    if (p.place.column >= 1 && p.place.column <= columns) along[size_t(p.place.column - 1)] = p.place.x;
  const std::vector<double> lamps =
      s.facts.escape ? s.facts.escape->route.luminaires : std::vector<double>();
  const Requirement* requirement = s.facts.requirement ? &*s.facts.requirement : nullptr;

  for (int part = 0; part < parts; ++part) {
    const int first = part * perPart;                  // 0-based columns
    const int last = std::min(columns, first + perPart) - 1;
    // The part runs from midway before its first point to midway after its last.
    const double from = first == 0 ? 0.0 : (along[size_t(first - 1)] + along[size_t(first)]) / 2.0;
    const double to = last == columns - 1 ? length : (along[size_t(last)] + along[size_t(last + 1)]) / 2.0;
    // The lower bound keeps the scale finite when a part's from and to coincide.
    const double scale = (width - 2.0 * kMargin) / std::max(to - from, 1e-9);
    const auto px = [&](double x) { return kMargin + (x - from) * scale; };
    const int top = kMargin + part * kPartHeight;
    if (parts > 1) {
      text(d, {kMargin, top, width - kMargin, top + kTitleHeight},
           std::to_string(part + 1) + "/" + std::to_string(parts) + ": x " + metresText(from) + "–" +
               metresText(to) + " m",
           TextAlign::Left, kRuler, kTextPixels);
    } else {
      text(d, {kMargin, top, width - kMargin, top + kTitleHeight},
           "x 0–" + metresText(length) + " m, " + metresText(routeWidth) + " m", TextAlign::Left, kRuler,
           kTextPixels);
    }
    const int stripTop = top + kTitleHeight + kLampHeight;
    const PixelRect strip{kMargin, stripTop, width - kMargin, stripTop + kStripHeight};
    d.ops.push_back(DrawOp::fill(strip, kRouteGround));
    outline(d, strip, kOutline);
    const auto py = [&](double y) { return stripTop + y / routeWidth * kStripHeight; };
    routeLines(d, strip, routeWidth, s.rows, py);
    // Luminaires: a triangle pointing down at the route's edge.
    for (const double x : lamps)
      if (x >= from - 1e-9 && x <= to + 1e-9) luminaireMark(d, px(x), stripTop - 1);
    // The points with their values above them.
    for (const StoredPoint& p : o.points) {
      const int c = p.place.column - 1;
      // Points are assigned to a part by column, not by x, so each appears in exactly one part.
      if (c < first || c > last) continue;
      const double x = px(p.place.x);
      const double y = py(p.place.y);
      const PointValue v = pointValue(p);
      if (v.state != PointState::Measured) {
        if (v.state == PointState::Open) ringMark(d, x, y, kPointRadius, kOpen);
        else if (v.state == PointState::Skipped) skippedMark(d, x, y, kPointRadius, kOpen);
        else obstructedMark(d, x, y, kPointRadius);
        continue;
      }
      // Only these three kinds of judging colour points. The 1e-9 margin keeps a value equal to
      // its minimum up to rounding from showing as below.
      const bool below = requirement && (requirement->judging == Judging::EscapeRoute ||
                                         requirement->judging == Judging::EveryPointMinimum ||
                                         requirement->judging == Judging::SchoolMinimumAndRatio) &&
                         v.lux < routePointMinimum(*requirement, p.place.row, s.rows) * (1.0 - 1e-9);
      const Rgb colour = below ? kBelow : kMeasured;
      dotMark(d, x, y, kPointRadius, colour);
      const int w = 40;
      // The label is 40 pixels wide, centred on the point, and sits between 17 and 4 pixels above
      // it.
      label(d, {pixel(x) - w / 2, pixel(y) - 17, pixel(x) + w / 2, pixel(y) - 4}, luxText(v.lux), colour,
            kTextPixels);
    }
  }
  return d;
}

}  // namespace lmv
