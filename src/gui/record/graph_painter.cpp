/*
 * Turns a Drawing's list of fill, line, dotted line and text operations into a raster image on the
 * graph's background colour. At a pixel ratio of 1 or less, paintDrawing writes pixels straight
 * into the image, with lines traced by forEachLinePixel and clipped to the image; above 1 the same
 * operations go through a scaled QPainter so each unit pixel becomes a filled square of device
 * pixels. Text in both paths is drawn by a painter in the gothic font, squeezed horizontally to
 * the page's character width and clipped to its rectangle. Rectangles are half-open: right and
 * bottom are left out.
 */
#include "gui/record/graph_painter.h"

#include <QPainter>
#include <QtMath>

#include "record/graph_raster.h"
#include "gui/record/page_fonts.h"

namespace lmv::gui {
namespace {

QRgb rgbOf(Rgb c) { return qRgb(c.r, c.g, c.b); }

// Points outside the image are dropped, so lines may run off the edges.
void setPixel(QImage& image, int x, int y, QRgb c) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  reinterpret_cast<QRgb*>(image.scanLine(y))[x] = c;
}

}  // namespace

// Both graph fonts are gothicFont(13); they differ only in the width they are narrowed to.
QFont graphFont(GraphFont) { return gothicFont(13); }

// The width passed to widthScale is 6 for the page font and 5 for any other.
double graphFontWidthScale(GraphFont font) { return widthScale(graphFont(font), font == GraphFont::Page ? 6 : 5); }

namespace {

// A text in its rectangle, narrowed to the page's character width.
void drawText(QPainter& painter, const DrawOp& op, QRgb color) {
  painter.save();
  painter.setFont(graphFont(op.font));
  painter.setPen(QColor(color));
  // QRect's corner form is inclusive, so right - 1 and bottom - 1 keep the rectangle half-open:
  // left 10 and right 20 give width 10.
  const QRect r(QPoint(op.rect.left, op.rect.top), QPoint(op.rect.right - 1, op.rect.bottom - 1));
  painter.setClipRect(r);  // a text never marks pixels outside its rectangle
  // Narrowed by scaling the painter, aligned in the scaled rectangle.
  const double scale = graphFontWidthScale(op.font);
  painter.translate(r.left(), 0);
  painter.scale(scale, 1.0);
  // The width is divided by the scale so that, once scaled, it covers the original rectangle: at
  // scale 0.8 a 40-unit box is laid out as 50.
  const QRectF scaled(0, r.top(), r.width() / scale, r.height());
  const Qt::Alignment h = op.align == TextAlign::Left     ? Qt::AlignLeft
                          : op.align == TextAlign::Center ? Qt::AlignHCenter
                                                          : Qt::AlignRight;
  painter.drawText(scaled, int(h | Qt::AlignVCenter | Qt::TextSingleLine), QString::fromStdString(op.text));
  painter.restore();
}

// The operations through a painter in the drawing's units: the painter's
// device maps them onto its own, finer pixels. A one-unit line covers one
// unit, its last point left out as in the exact painter.
void paintScaled(QPainter& painter, const Drawing& drawing) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const DrawOp& op : drawing.ops) {
    const QRgb color = rgbOf(op.color);
    switch (op.kind) {
      case DrawKind::Fill:
        painter.fillRect(QRect(QPoint(op.rect.left, op.rect.top), QPoint(op.rect.right - 1, op.rect.bottom - 1)),
                         QColor(color));
        break;
      case DrawKind::Line:
      case DrawKind::DottedLine: {
        // Each unit pixel the exact painter sets becomes a filled unit square.
        bool on = true;
        const bool dotted = op.kind == DrawKind::DottedLine;
        forEachLinePixel(op.x1, op.y1, op.x2, op.y2, [&](int x, int y) {
          if (on) painter.fillRect(QRect(x, y, 1, 1), QColor(color));
          if (dotted) on = !on;
        });
        break;
      }
      case DrawKind::Text:
        drawText(painter, op, color);
        break;
    }
  }
}

}  // namespace

void paintDrawing(QImage& image, const Drawing& drawing) {
  for (const DrawOp& op : drawing.ops) {
    const QRgb color = rgbOf(op.color);
    switch (op.kind) {
      case DrawKind::Fill: {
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
        bool on = true;
        forEachLinePixel(op.x1, op.y1, op.x2, op.y2, [&](int x, int y) {
          if (on) setPixel(image, x, y, color);
          on = !on;
        });
        break;
      }
      case DrawKind::Text: {
        // A painter per text operation; it ends, and finishes its painting into the image, when
        // this case closes.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        drawText(painter, op, color);
        break;
      }
    }
  }
}

QImage renderDrawing(const Drawing& drawing, qreal devicePixelRatio) {
  // Ratios of 1 or less take the exact pixel path.
  if (devicePixelRatio <= 1.0) return renderDrawing(drawing);
  const int w = qMax(drawing.width, 0);
  const int h = qMax(drawing.height, 0);
  // The size rounds up: a 219-unit width at ratio 1.5 gives 329 pixels.
  QImage image(qCeil(w * devicePixelRatio), qCeil(h * devicePixelRatio), QImage::Format_RGB32);
  // With the ratio set, the painter works in drawing units and the image maps them onto its finer
  // pixels.
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(rgbOf(kGraphBackground));
  QPainter painter(&image);
  paintScaled(painter, drawing);
  return image;
}

QImage renderDrawing(const Drawing& drawing) {
  // Negative sizes give an empty image.
  QImage image(qMax(drawing.width, 0), qMax(drawing.height, 0), QImage::Format_RGB32);
  image.fill(rgbOf(kGraphBackground));
  paintDrawing(image, drawing);
  return image;
}

}  // namespace lmv::gui
