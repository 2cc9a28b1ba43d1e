#pragma once
// What the analysis's charts (the graph of a span, the bar chart of days)
// share: the size of their texts, the steps of a value axis and a text's
// width guessed without a font at hand.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "draw/drawing.h"

namespace lmv::chart {

inline constexpr int kLabelPixels = 11;
inline constexpr int kCaptionPixels = 12;

// 1, 2 or 5 times a power of ten, at least value.
inline double niceStep(double value) {
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= value * (1 - 1e-9)) return m * power;
  return 10.0 * power;
}

// A value axis label with the decimals its step needs.
inline std::string axisLabel(double value, double step) {
  const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// About the width of a text of the plain face: Latin letters and digits
// narrower than the pixel height, Japanese letters as wide as it.
inline int roughTextWidth(const std::string& text, int pixels) {
  double width = 0;
  for (const unsigned char c : text) {
    if (c < 0x80) width += 0.6 * pixels;
    else if (c >= 0xC0) width += pixels;  // the first byte of a longer letter
  }
  return int(std::ceil(width));
}

// A legend's swatch and text, ending at right (with room for a text wider
// than guessed) and never left of least, on a line whose bottom is bottom.
inline void drawLegend(Drawing& d, const std::string& text, Rgb color, int least, int right, int bottom) {
  const int width = roughTextWidth(text, kLabelPixels) * 6 / 5;
  const int left = std::max(least + 16, right - width);
  const int top = bottom - 14;
  d.ops.push_back(DrawOp::fill({left - 16, top + 4, left - 4, top + 10}, color));
  d.ops.push_back(DrawOp::textIn({left, top, right, bottom}, text, TextAlign::Left, GraphFont::Plain, color, kLabelPixels));
}

}  // namespace lmv::chart
