/*
 * Replays a Drawing's list of drawing operations onto any QPainter, including a PDF writer's.
 * drawDrawing turns antialiasing off for the whole pass, so fills and one-pixel lines stay on the
 * pixel grid, while keeping text antialiasing on. Shapes turn antialiasing back on for themselves.
 * Each operation's helper saves and restores the painter state, so no operation's pen, clip or
 * transform leaks into the next. The overload with a target rectangle scales the drawing evenly to
 * fit and centres it. textFont and textWidthScale choose the font and horizontal narrowing for
 * every text operation.
 */
#include "render/drawing_painter.h"

#include <QImage>
#include <QPolygonF>
#include <QString>
#include <algorithm>

#include "draw/raster.h"
#include "render/fonts.h"

namespace lmv::render {
namespace {

// This size is used when an operation's textPixels is 0 or less, and it is also the reference size
// for the width scale.
constexpr int kGraphFontPixels = 13;

QColor colorOf(Rgb c) { return QColor(c.r, c.g, c.b); }

// PixelRect's right and bottom are exclusive, while QRect's corner point is inclusive; left 0 and
// right 10 therefore give a width of 10.
QRect rectOf(const PixelRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The pixels of a one-pixel line as unit squares, neighbours in a row or a
// column joined into one rectangle (a PDF gets one rectangle per straight
// stretch, not one per pixel).
void drawLinePixels(QPainter& painter, const DrawOp& op) {
  const QColor color = colorOf(op.color);
  // A dotted line draws every other pixel, starting with the first. Each dot is filled as its own
  // 1×1 rectangle and never merged.
  const bool dotted = op.kind == DrawKind::DottedLine;
  QRect run;
  const auto flush = [&] {
    if (!run.isNull()) painter.fillRect(run, color);
    run = QRect();
  };
  bool on = true;
  forEachLinePixel(op.x1, op.y1, op.x2, op.y2, [&](int x, int y) {
    const bool draw = on;
    if (dotted) on = !on;
    if (!draw) return;
    const QRect pixel(x, y, 1, 1);
    // A solid pixel extends the run when it sits next to either end in the same row or column. A
    // line from (0,0) to (4,0) becomes one 5×1 fill, while a diagonal line gives one fill per
    // pixel.
    if (!dotted && !run.isNull()) {
      // A one-pixel run is both 1 high and 1 wide, so the second pixel decides whether the run
      // grows as a row or a column.
      const bool inRow = run.height() == 1 && y == run.top() && (x == run.right() + 1 || x == run.left() - 1);
      const bool inColumn = run.width() == 1 && x == run.left() && (y == run.bottom() + 1 || y == run.top() - 1);
      if (inRow || inColumn) {
        run = run.united(pixel);
        return;
      }
    }
    flush();
    run = pixel;
  });
  // Draws the run still open when the walk ends.
  flush();
}

void drawText(QPainter& painter, const DrawOp& op) {
  painter.save();
  painter.setFont(textFont(op));
  painter.setPen(colorOf(op.color));
  const QRect r = rectOf(op.rect);
  painter.setClipRect(r, Qt::IntersectClip);  // a text never marks pixels outside its rectangle
  // Narrowed by scaling the painter, aligned in the scaled rectangle.
  const double scale = textWidthScale(op);
  // After the translation the rectangle starts at x 0 in scaled space, with width r.width()/scale.
  // At scale 0.8, an 80-pixel box becomes 100 units of text space, which map back onto 80 pixels.
  painter.translate(r.left(), 0);
  painter.scale(scale, 1.0);
  const QRectF scaled(0, r.top(), r.width() / scale, r.height());
  const Qt::Alignment h = op.align == TextAlign::Left     ? Qt::AlignLeft
                          : op.align == TextAlign::Center ? Qt::AlignHCenter
                                                          : Qt::AlignRight;
  painter.drawText(scaled, int(h | Qt::AlignVCenter | Qt::TextSingleLine), QString::fromStdString(op.text));
  painter.restore();
}

QPolygonF polygonOf(const Drawing& drawing, const DrawOp& op) {
  QPolygonF polygon;
  const auto points = drawing.pointsOf(op);
  polygon.reserve(qsizetype(points.size()));
  for (const PointF& p : points) polygon.append(QPointF(p.x, p.y));
  return polygon;
}

void drawShape(QPainter& painter, const Drawing& drawing, const DrawOp& op) {
  const QPolygonF polygon = polygonOf(drawing, op);
  // An operation with no points draws nothing.
  if (polygon.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (op.kind == DrawKind::Polyline) {
    painter.setPen(QPen(colorOf(op.color), op.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(polygon);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(op.color));
    // The polygon is filled with no outline; winding fill keeps self-overlapping parts filled.
    painter.drawPolygon(polygon, Qt::WindingFill);
  }
  painter.restore();
}

void drawImage(QPainter& painter, const Drawing& drawing, const DrawOp& op) {
  const auto pixels = drawing.pixelsOf(op);
  // Pixels are taken row by row, imageWidth to a row. A width of 0 or less, or fewer pixels than
  // one row, draws nothing.
  if (op.imageWidth <= 0 || pixels.size() < size_t(op.imageWidth)) return;
  // Pixels after the last whole row are dropped: 10 pixels at width 4 give 2 rows.
  const int rows = int(pixels.size() / size_t(op.imageWidth));
  QImage image(op.imageWidth, rows, QImage::Format_RGB32);
  for (int y = 0; y < rows; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < op.imageWidth; ++x) {
      const Rgb c = pixels[size_t(y) * size_t(op.imageWidth) + size_t(x)];
      line[x] = qRgb(c.r, c.g, c.b);
    }
  }
  painter.save();
  // Without smoothing, a scaled image keeps hard pixel edges.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(op.rect.left, op.rect.top, op.rect.right - op.rect.left, op.rect.bottom - op.rect.top),
                    image);
  painter.restore();
}

}  // namespace

QFont textFont(const DrawOp& op) {
  const int pixels = op.textPixels > 0 ? op.textPixels : kGraphFontPixels;
  return op.font == GraphFont::Plain ? plainFont(pixels) : gothicFont(pixels);
}

double textWidthScale(const DrawOp& op) {
  // Plain text is never narrowed. The factor is measured at kGraphFontPixels whatever the
  // operation's own size.
  if (op.font == GraphFont::Plain) return 1.0;
  // The graph's fonts are narrowed to an average character width of 6 (time
  // axis) or 5 (value axis) pixels at their own size, in proportion at others.
  return widthScale(gothicFont(kGraphFontPixels), op.font == GraphFont::Page ? 6 : 5);
}

void drawOp(QPainter& painter, const Drawing& drawing, const DrawOp& op) {
  // The switch has no default case, so any kind not listed draws nothing.
  switch (op.kind) {
    case DrawKind::Fill:
      painter.fillRect(rectOf(op.rect), colorOf(op.color));
      break;
    case DrawKind::Line:
    case DrawKind::DottedLine:
      drawLinePixels(painter, op);
      break;
    case DrawKind::Text:
      drawText(painter, op);
      break;
    case DrawKind::Polyline:
    case DrawKind::Polygon:
      drawShape(painter, drawing, op);
      break;
    case DrawKind::Image:
      drawImage(painter, drawing, op);
      break;
  }
}

void drawDrawing(QPainter& painter, const Drawing& drawing) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // Operations are drawn in list order, so later ones paint over earlier ones.
  for (const DrawOp& op : drawing.ops) drawOp(painter, drawing, op);
  painter.restore();
}

void drawDrawing(QPainter& painter, const Drawing& drawing, const QRectF& target) {
  if (drawing.width <= 0 || drawing.height <= 0 || target.isEmpty()) return;
  // The smaller ratio keeps the aspect: a 200×100 drawing in a 400×400 target gets scale 2 and
  // size 400×200, and is shifted down 100 to centre it.
  const double scale = std::min(target.width() / drawing.width, target.height() / drawing.height);
  const QSizeF size(drawing.width * scale, drawing.height * scale);
  painter.save();
  painter.setClipRect(target, Qt::IntersectClip);
  painter.translate(target.left() + (target.width() - size.width()) / 2,
                    target.top() + (target.height() - size.height()) / 2);
  painter.scale(scale, scale);
  drawDrawing(painter, drawing);
  painter.restore();
}

}  // namespace lmv::render
