/*
 * Shows a Drawing built by the given function at the widget's size, cached until marked stale or
 * resized.
 */
#include "gui/emergency/curve_view.h"

#include <QPainter>

#include "render/drawing_painter.h"

namespace lmv::gui {

CurveView::CurveView(Draw draw, QWidget* parent) : QWidget(parent), draw_(std::move(draw)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void CurveView::refresh() {
  stale_ = true;
  update();
}

const Drawing& CurveView::drawing() {
  // A size mismatch rebuilds even without refresh(), so drawing() called before any paint matches
  // the widget.
  if (stale_ || drawing_.width != width() || drawing_.height != height()) {
    drawing_ = draw_(width(), height());
    stale_ = false;
  }
  return drawing_;
}

void CurveView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  render::drawDrawing(painter, drawing());
}

void CurveView::resizeEvent(QResizeEvent* event) {
  stale_ = true;
  QWidget::resizeEvent(event);
}

}  // namespace lmv::gui
