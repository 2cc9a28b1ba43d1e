#pragma once
// Paints a Drawing onto any QPainter: a widget, a PDF page, an image for the
// clipboard. The painter's transformation maps the drawing's pixels onto the
// device; at scale 1 on an image the picture is, pixel for pixel, the one
// the exact painter (graph_painter.h) makes.
//
// Fills and one-pixel lines are drawn without antialiasing, each line as the
// unit squares of the pixels its reference rasterisation (draw/raster.h)
// sets, so that on a finer device (a high-density screen, paper) a line is
// one unit wide with the ends and dots of the screen. Texts are drawn in the
// program's fonts, vertically centred in their rectangles. Polylines and
// polygons are antialiased (their points lie between pixels); images are
// stretched without smoothing, each pixel a sharp cell.
#include <QPainter>
#include <QRectF>

#include "draw/drawing.h"

namespace lmv::render {

// The operations in order, in the painter's current coordinates.
void drawDrawing(QPainter& painter, const Drawing& drawing);

// The drawing scaled to fit target (width and height by the same factor),
// centred in it; nothing drawn outside target.
void drawDrawing(QPainter& painter, const Drawing& drawing, const QRectF& target);

// One operation of drawing, as drawDrawing draws it.
void drawOp(QPainter& painter, const Drawing& drawing, const DrawOp& op);

// The font of a text operation, and the horizontal scale it is drawn with.
QFont textFont(const DrawOp& op);
double textWidthScale(const DrawOp& op);

}  // namespace lmv::render
