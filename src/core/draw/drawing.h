#pragma once
// A picture as a list of drawing operations that any painter replays in
// order: fills, solid and dotted one-pixel lines, single-line texts in
// rectangles, polylines and polygons through points in fractions of a pixel,
// and small pixel grids stretched over rectangles (false-colour maps).
// Coordinates are pixels, x to the right, y downwards.
// The record graph is drawn with it, and every painter (screen, image, PDF
// page) replays the same list.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace lmv {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kGraphBackground{255, 255, 255};
inline constexpr Rgb kGraphFrame{128, 128, 128};
inline constexpr Rgb kGraphGrid{173, 173, 173};
inline constexpr Rgb kGraphBlack{0, 0, 0};
inline constexpr Rgb kGraphCurve{255, 0, 0};

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool operator==(const PixelRect&) const = default;
};

struct PointF {
  double x = 0, y = 0;
  bool operator==(const PointF&) const = default;
};

enum class DrawKind {
  Fill,        // rect with color
  Line,        // from (x1, y1) to (x2, y2): the start pixel drawn, the end pixel not
  DottedLine,  // the same path, every other pixel from the start
  Text,        // text in rect, one line, vertically centred, aligned by align
  Polyline,    // the drawing's points [first, first + count), open, penWidth wide
  Polygon,     // the area inside the drawing's points [first, first + count), filled
  Image,       // the drawing's pixels [first, first + count), imageWidth to a row,
               // stretched over rect, each pixel a sharp-edged cell
};

enum class TextAlign { Left, Center, Right };

// The fonts of texts. Page and ValueLabel are the graph page's two fonts:
// height 13, width 6 (labels of the time axis) and width 5 (labels of the
// value axis); weight 400, "MS UI Gothic". Plain is the face of plans, maps
// and printed pages at its natural width.
enum class GraphFont { Page, ValueLabel, Plain };

struct DrawOp {
  DrawKind kind = DrawKind::Line;
  Rgb color;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PixelRect rect;
  std::string text;
  TextAlign align = TextAlign::Left;
  GraphFont font = GraphFont::Page;
  // Polyline: the pen's width in drawing units.
  float penWidth = 1;
  // Polyline, Polygon: a range of Drawing::points; Image: of Drawing::pixels.
  uint32_t first = 0, count = 0;
  // Image: pixels to a row.
  int imageWidth = 0;
  // Text: the height in pixels; 0 is the font's own (13).
  int textPixels = 0;
  bool operator==(const DrawOp&) const = default;

  static DrawOp fill(const PixelRect& r, Rgb c) {
    DrawOp op;
    op.kind = DrawKind::Fill;
    op.color = c;
    op.rect = r;
    return op;
  }
  static DrawOp line(int x1, int y1, int x2, int y2, Rgb c) { return segment(DrawKind::Line, x1, y1, x2, y2, c); }
  static DrawOp dotted(int x1, int y1, int x2, int y2, Rgb c) {
    return segment(DrawKind::DottedLine, x1, y1, x2, y2, c);
  }
  static DrawOp textIn(const PixelRect& r, std::string t, TextAlign a, GraphFont f, Rgb c = kGraphBlack,
                       int pixels = 0) {
    DrawOp op;
    op.kind = DrawKind::Text;
    op.color = c;
    op.rect = r;
    op.text = std::move(t);
    op.align = a;
    op.font = f;
    op.textPixels = pixels;
    return op;
  }

 private:
  static DrawOp segment(DrawKind kind, int x1, int y1, int x2, int y2, Rgb c) {
    DrawOp op;
    op.kind = kind;
    op.color = c;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
  }
};

// The operations and, shared by all of them, the points of the polylines and
// polygons and the pixels of the images: a plan of a thousand points is a
// handful of allocations, not one per shape.
struct Drawing {
  Drawing() = default;
  Drawing(int w, int h, std::vector<DrawOp> o = {}) : width(w), height(h), ops(std::move(o)) {}

  int width = 0, height = 0;
  std::vector<DrawOp> ops;
  std::vector<PointF> points;
  std::vector<Rgb> pixels;

  void polyline(std::span<const PointF> pts, Rgb c, float penWidth = 1) {
    DrawOp op = ranged(DrawKind::Polyline, c, points, pts);
    op.penWidth = penWidth;
    ops.push_back(std::move(op));
  }
  void polygon(std::span<const PointF> pts, Rgb c) { ops.push_back(ranged(DrawKind::Polygon, c, points, pts)); }
  // A columns x (px.size() / columns) grid of pixels, row by row, over r.
  void image(const PixelRect& r, int columns, std::span<const Rgb> px) {
    DrawOp op = ranged(DrawKind::Image, {}, pixels, px);
    op.rect = r;
    op.imageWidth = columns;
    ops.push_back(std::move(op));
  }

  std::span<const PointF> pointsOf(const DrawOp& op) const { return rangeOf(points, op); }
  std::span<const Rgb> pixelsOf(const DrawOp& op) const { return rangeOf(pixels, op); }

 private:
  template <typename T>
  static DrawOp ranged(DrawKind kind, Rgb c, std::vector<T>& pool, std::span<const T> items) {
    DrawOp op;
    op.kind = kind;
    op.color = c;
    op.first = static_cast<uint32_t>(pool.size());
    op.count = static_cast<uint32_t>(items.size());
    pool.insert(pool.end(), items.begin(), items.end());
    return op;
  }
  template <typename T>
  static std::span<const T> rangeOf(const std::vector<T>& pool, const DrawOp& op) {
    if (op.first > pool.size() || op.count > pool.size() - op.first) return {};
    return std::span<const T>(pool).subspan(op.first, op.count);
  }
};

}  // namespace lmv
