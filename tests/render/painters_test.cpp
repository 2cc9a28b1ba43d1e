// The pixel-exact painter (graph_painter.h) and the general painter of any
// QPainter (drawing_painter.h) on one drawing, and the operations only the
// general painter adds: polylines, polygons and pixel grids.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "draw/drawing.h"
#include "render/drawing_painter.h"
#include "render/graph_painter.h"

namespace lmv {
namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);

QImage blank(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  return image;
}

// The drawing through the general painter at scale 1, on white.
QImage painted(const Drawing& d) {
  QImage image = blank(d.width, d.height);
  QPainter painter(&image);
  render::drawDrawing(painter, d);
  return image;
}

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  }
  return n;
}

// Everything the record graph draws: fills, solid lines in every direction
// and slope, dotted grid lines, and texts in both graph fonts and in the
// plain face with its own size and colour.
Drawing graphLikeDrawing() {
  Drawing d{160, 90};
  d.ops.push_back(DrawOp::fill({0, 0, 160, 90}, kGraphBackground));
  d.ops.push_back(DrawOp::fill({5, 5, 20, 12}, Rgb{30, 144, 255}));
  d.ops.push_back(DrawOp::fill({150, 80, 170, 100}, kGraphCurve));  // partly outside
  d.ops.push_back(DrawOp::line(0, 0, 159, 0, kGraphFrame));
  d.ops.push_back(DrawOp::line(159, 0, 159, 89, kGraphFrame));
  const int ends[][2] = {{60, 20}, {60, 70}, {10, 45}, {110, 45}, {40, 15}, {80, 75}, {105, 60}, {15, 30}};
  for (const auto& e : ends) d.ops.push_back(DrawOp::line(60, 45, e[0], e[1], kGraphCurve));
  for (int y = 10; y < 90; y += 20) d.ops.push_back(DrawOp::dotted(0, y, 159, y, kGraphGrid));
  d.ops.push_back(DrawOp::dotted(130, 89, 130, 0, kGraphGrid));
  d.ops.push_back(DrawOp::dotted(2, 88, 40, 60, kGraphBlack));
  d.ops.push_back(DrawOp::textIn({0, 60, 70, 75}, "00:12:30", TextAlign::Left, GraphFont::Page));
  d.ops.push_back(DrawOp::textIn({70, 60, 158, 75}, "12345.6", TextAlign::Right, GraphFont::ValueLabel));
  d.ops.push_back(DrawOp::textIn({20, 20, 140, 44}, "照度 lx", TextAlign::Center, GraphFont::Plain, Rgb{0, 0, 200}, 18));
  return d;
}

TEST(Painters, TheExactAndTheGeneralPainterDrawTheSamePixelsAtScaleOne) {
  const Drawing d = graphLikeDrawing();
  const QImage exact = render::renderDrawing(d);
  EXPECT_EQ(differingPixels(exact, painted(d)), 0);
  // Fitted into a rectangle of the drawing's own size: scale 1 as well.
  QImage fitted = blank(d.width, d.height);
  {
    QPainter painter(&fitted);
    render::drawDrawing(painter, d, QRectF(0, 0, d.width, d.height));
  }
  EXPECT_EQ(differingPixels(exact, fitted), 0);
  // The texts drew ink in their colours: the comparison saw them.
  int blue = 0;
  for (int y = 20; y < 44; ++y) {
    for (int x = 20; x < 140; ++x) blue += qBlue(exact.pixel(x, y)) > 150 && qRed(exact.pixel(x, y)) < 100;
  }
  EXPECT_GT(blue, 20);
}

TEST(Painters, APolygonFillsItsInsideAndAPolylineItsPenWidth) {
  Drawing d{60, 60};
  // An L-shaped room.
  const std::vector<PointF> room{{10, 10}, {40, 10}, {40, 25}, {25, 25}, {25, 50}, {10, 50}};
  d.polygon(room, Rgb{0, 160, 0});
  // A wall 4 units thick along y = 55.
  const std::vector<PointF> wall{{5, 55}, {55, 55}};
  d.polyline(wall, Rgb{0, 0, 0}, 4);
  // A shape whose points lie outside the drawing's pool draws nothing.
  DrawOp broken = d.ops.front();
  broken.first = 1000;
  broken.color = Rgb{255, 0, 255};
  d.ops.push_back(broken);

  const QImage image = painted(d);
  EXPECT_EQ(differingPixels(image, render::renderDrawing(d)), 0);
  struct Case {
    int x, y;
    QRgb expected;
  };
  const Case cases[] = {
      {11, 11, qRgb(0, 160, 0)},  {38, 23, qRgb(0, 160, 0)},  {12, 48, qRgb(0, 160, 0)},
      {23, 40, qRgb(0, 160, 0)},  {30, 30, kWhite},           {42, 12, kWhite},
      {8, 30, kWhite},            {20, 52, kWhite},           {30, 53, qRgb(0, 0, 0)},
      {30, 54, qRgb(0, 0, 0)},    {30, 56, qRgb(0, 0, 0)},    {30, 50, kWhite},
      {30, 59, kWhite},
  };
  for (const Case& c : cases) EXPECT_EQ(image.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) ASSERT_NE(image.pixel(x, y), qRgb(255, 0, 255)) << x << "," << y;
  }
}

TEST(Painters, AnImageStretchesEachPixelOverItsShareOfTheRectangle) {
  const Rgb a{255, 0, 0}, b{0, 255, 0}, c{0, 0, 255}, e{255, 255, 0}, f{0, 255, 255}, g{40, 40, 40};
  const std::vector<Rgb> grid{a, b, c, e, f, g};  // 3 columns, 2 rows
  Drawing d{50, 40};
  d.image({10, 10, 40, 30}, 3, grid);
  const QImage image = painted(d);
  EXPECT_EQ(differingPixels(image, render::renderDrawing(d)), 0);
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      QRgb expected = kWhite;
      if (x >= 10 && x < 40 && y >= 10 && y < 30) {
        const Rgb cell = grid[size_t((y - 10) / 10 * 3 + (x - 10) / 10)];
        expected = qRgb(cell.r, cell.g, cell.b);
      }
      ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(Painters, ATextHasItsOwnSizeAndColour) {
  struct Case {
    int pixels;
    int minInk, maxInk;  // the height of the ink of "HH"
  };
  for (const Case& c : {Case{0, 7, 13}, Case{32, 20, 32}}) {
    Drawing d{120, 50};
    d.ops.push_back(DrawOp::textIn({0, 0, 120, 50}, "HH", TextAlign::Left, GraphFont::Plain, Rgb{200, 0, 0}, c.pixels));
    const QImage image = painted(d);
    int top = -1, bottom = -1;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        const QRgb p = image.pixel(x, y);
        if (p == kWhite) continue;
        ASSERT_GE(qRed(p), qGreen(p)) << "ink of another colour at " << x << "," << y;
        if (qGreen(p) > 100) continue;  // a fringe of the antialiasing
        if (top < 0) top = y;
        bottom = y;
      }
    }
    ASSERT_GE(top, 0) << c.pixels;
    EXPECT_GE(bottom - top + 1, c.minInk) << c.pixels;
    EXPECT_LE(bottom - top + 1, c.maxInk) << c.pixels;
  }
}

}  // namespace
}  // namespace lmv
