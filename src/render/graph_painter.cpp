/*
 * Rasterises a Drawing into a QImage. At ratio 1, paintDrawing writes fills and lines straight
 * into the pixels, using forEachLinePixel. Only texts, polylines, polygons and images go to
 * drawOp, through a short-lived painter. Above ratio 1, the whole drawing goes through
 * drawDrawing, and the image's device pixel ratio maps units onto finer pixels. The graph fonts
 * reuse the text operation's font rules through a DrawOp that carries only the font.
 */
#include "render/graph_painter.h"

#include <QPainter>
#include <QtMath>

#include "draw/raster.h"
#include "render/drawing_painter.h"

namespace lmv::render {
namespace {

QRgb rgbOf(Rgb c) { return qRgb(c.r, c.g, c.b); }

void setPixel(QImage& image, int x, int y, QRgb c) {
  // Points off the image are dropped one by one, so a line may run past the edges.
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  reinterpret_cast<QRgb*>(image.scanLine(y))[x] = c;
}

}  // namespace

QFont graphFont(GraphFont font) {
  DrawOp op;
  op.font = font;
  return textFont(op);
}

double graphFontWidthScale(GraphFont font) {
  DrawOp op;
  op.font = font;
  return textWidthScale(op);
}

void paintDrawing(QImage& image, const Drawing& drawing) {
  for (const DrawOp& op : drawing.ops) {
    const QRgb color = rgbOf(op.color);
    switch (op.kind) {
      case DrawKind::Fill: {
        // The rect's right and bottom are exclusive: left 2 and right 5 fill x 2 to 4. After
        // clipping to the image, an empty rect loops zero times.
        const QRect r = QRect(QPoint(op.rect.left, op.rect.top), QPoint(op.rect.right - 1, op.rect.bottom - 1))
                            .intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
          QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
          for (int x = r.left(); x <= r.right(); ++x) line[x] = color;
        }
        break;
      }
      case DrawKind::Line:
        forEachLinePixel(op.x1, op.y1, op.x2, op.y2, [&](int x, int y) { setPixel(image, x, y, color); });
        break;
      case DrawKind::DottedLine: {
        // The start pixel is set, then every other pixel. The phase restarts with each dotted
        // line.
        bool on = true;
        forEachLinePixel(op.x1, op.y1, op.x2, op.y2, [&](int x, int y) {
          if (on) setPixel(image, x, y, color);
          on = !on;
        });
        break;
      }
      case DrawKind::Text:
      case DrawKind::Polyline:
      case DrawKind::Polygon:
      case DrawKind::Image: {
        // A painter opened for one operation is ended at the end of this block, before later
        // direct pixel writes to the same image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        drawOp(painter, drawing, op);
        break;
      }
    }
  }
}

QImage renderDrawing(const Drawing& drawing, qreal devicePixelRatio) {
  if (devicePixelRatio <= 1.0) return renderDrawing(drawing);
  const int w = qMax(drawing.width, 0);
  const int h = qMax(drawing.height, 0);
  // For example, 100 by 50 units at ratio 1.5 gives 150 by 75 pixels. The ceiling keeps a partial
  // last pixel row or column.
  QImage image(qCeil(w * devicePixelRatio), qCeil(h * devicePixelRatio), QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(rgbOf(kGraphBackground));
  // The painter works in the drawing's units; the image maps them onto its
  // finer pixels.
  QPainter painter(&image);
  drawDrawing(painter, drawing);
  return image;
}

QImage renderDrawing(const Drawing& drawing) {
  QImage image(qMax(drawing.width, 0), qMax(drawing.height, 0), QImage::Format_RGB32);
  image.fill(rgbOf(kGraphBackground));
  paintDrawing(image, drawing);
  return image;
}

}  // namespace lmv::render
