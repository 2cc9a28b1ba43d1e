/*
 * Shows a survey's plan or map in a scroll area whose scroll-bar values are pixel offsets into the
 * area drawn at scale(), the fit scale times zoom_. shownPart turns those offsets back into the
 * metres in view. drawing() asks the core to draw just that part and keeps the result in drawing_
 * until stale_ is set or the size or part changes. Each zoom change the user makes goes through
 * zoomAbout, which sets the scroll ranges before it moves the bars. A zoom the user chose lasts
 * until setSurvey brings a different grid.
 */
#include "gui/survey/plan_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "render/drawing_painter.h"
#include "survey/map_texts.h"
#include "survey/picture_frame.h"

namespace lmv::gui {
namespace {

constexpr double kMaxZoom = 64;
constexpr double kZoomStep = 1.5;

// Only the area's dimensions and division count, so new points or options alone keep the zoom and
// scroll position.
bool sameGrid(const PlanLayout& a, const PlanLayout& b) {
  return a.length == b.length && a.width == b.width && a.border == b.border && a.columns == b.columns &&
         a.rows == b.rows;
}

}  // namespace

PlanView::PlanView(Kind kind, QWidget* parent) : QAbstractScrollArea(parent), kind_(kind) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
}

void PlanView::setSurvey(const PlanLayout& layout, std::vector<PlanPoint> points, const PlanOptions& options) {
  const bool newGrid = !sameGrid(layout, layout_);
  const bool newSelection = options.selected != options_.selected;
  layout_ = layout;
  points_ = std::move(points);
  options_ = options;
  // The part in view is not stored here; it is worked out from the scroll bars at each drawing.
  options_.part = {};
  const QString hint = QString::fromStdString(mapText(MapTextZoom, options.language));
  if (accessibleDescription() != hint) {
    setAccessibleDescription(hint);
    setToolTip(hint);
  }
  if (newGrid) {
    // The ranges must match the new zoom before the bars go to 0, because setValue clamps to the
    // range.
    zoomChosen_ = false;
    zoom_ = openingZoom();
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
  }
  if (newGrid || newSelection) showSelected();
  stale_ = true;
  viewport()->update();
}

PixelRect PlanView::room() const {
  return surveyPictureRoom(layout_, points_, options_, map(), viewport()->width(), viewport()->height());
}

double PlanView::fitScale() const {
  if (!drawableLayout(layout_)) return 0;
  const PixelRect r = room();
  // Pixels per metre at which the whole area fits, taken on the tighter axis: a 600×300 px room
  // and a 30×5 m area give min(20, 60) = 20.
  return std::max(0.0, std::min((r.right - r.left) / layout_.length, (r.bottom - r.top) / layout_.width));
}

double PlanView::openingZoom() const {
  const double fit = fitScale();
  if (fit <= 0) return 1;
  const PixelRect r = room();
  // The zoom at which the area also fills the looser axis; in the example it is 60/20 = 3, and any
  // more would need scrolling both ways.
  const double filling = std::max((r.right - r.left) / layout_.length, (r.bottom - r.top) / layout_.width) / fit;
  const double wanted = map() ? 150 / layout_.width : readablePlanScale(layout_, points_, options_);
  // A map aims at 150 px across the width: 150/5 = 30 px/m, so the zoom is 30/20 = 1.5, clamped
  // between 1 and min(3, 64), which gives 1.5.
  return std::clamp(wanted / fit, 1.0, std::max(1.0, std::min(filling, kMaxZoom)));
}

void PlanView::updateScrollBars() {
  const double s = scale();
  const PixelRect r = room();
  const int roomW = std::max(1, r.right - r.left), roomH = std::max(1, r.bottom - r.top);
  const auto set = [](QScrollBar* bar, double content, int page) {
    // Content less a page: 30 m at 30 px/m is 900 px, so a 600 px room scrolls from 0 to 300;
    // content smaller than the page gives 0.
    bar->setRange(0, std::max(0, int(std::ceil(content - page))));
    bar->setPageStep(page);
    bar->setSingleStep(std::max(1, page / 10));
  };
  set(horizontalScrollBar(), drawableLayout(layout_) ? layout_.length * s : 0, roomW);
  set(verticalScrollBar(), drawableLayout(layout_) ? layout_.width * s : 0, roomH);
}

AreaPart PlanView::shownPart() const {
  const double s = scale();
  if (s <= 0) return {};
  const PixelRect r = room();
  const double roomW = r.right - r.left, roomH = r.bottom - r.top;
  AreaPart part{0, 0, layout_.length, layout_.width};
  // Half a pixel of slack keeps rounding from treating a fitting area as cut off.
  if (layout_.length * s > roomW + 0.5) {
    part.left = horizontalScrollBar()->value() / s;
    part.right = std::min(layout_.length, part.left + roomW / s);
  }
  if (layout_.width * s > roomH + 0.5) {
    part.top = verticalScrollBar()->value() / s;
    part.bottom = std::min(layout_.width, part.top + roomH / s);
  }
  return part == AreaPart{0, 0, layout_.length, layout_.width} ? AreaPart{} : part;
}

void PlanView::setZoom(double zoom) {
  zoomChosen_ = true;
  zoomAbout(zoom, viewport()->width() / 2.0, viewport()->height() / 2.0);
}

void PlanView::zoomAbout(double zoom, double x, double y) {
  if (!drawableLayout(layout_)) return;
  PlanOptions options = options_;
  options.part = shownPart();
  const PictureFrame before = pictureFrame(layout_, points_, options, map(), viewport()->width(), viewport()->height());
  if (!before.drawable) return;
  // Finds the metre under (x, y) with the frame before the change, then sets the bars so that
  // metre lands on the same pixel. With before.left 10, scale 20 and x 310 this is 15 m; at scale
  // 40 and r.left 10 the bar goes to 15·40 − 300 = 300.
  const double metresX = (x - before.left) / before.scale, metresY = (y - before.top) / before.scale;
  zoom_ = std::clamp(zoom, 1.0, kMaxZoom);
  updateScrollBars();
  const PixelRect r = room();
  horizontalScrollBar()->setValue(int(std::lround(metresX * scale() - (x - r.left))));
  verticalScrollBar()->setValue(int(std::lround(metresY * scale() - (y - r.top))));
  stale_ = true;
  viewport()->update();
}

void PlanView::showSelected() {
  const AreaPart part = shownPart();
  if (part.whole()) return;
  const auto p = std::find_if(points_.begin(), points_.end(),
                              [&](const PlanPoint& p) { return p.place.number == options_.selected; });
  if (p == points_.end()) return;
  const double s = scale();
  const PixelRect r = room();
  // Half a cell each way, so the point is re-centred whenever its whole cell is not in view.
  const double halfW = (layout_.length - 2 * layout_.border) / layout_.columns / 2;
  const double halfH = (layout_.width - 2 * layout_.border) / layout_.rows / 2;
  if (p->place.x - halfW < part.left || p->place.x + halfW > part.right)
    horizontalScrollBar()->setValue(int(std::lround(p->place.x * s - (r.right - r.left) / 2.0)));
  if (p->place.y - halfH < part.top || p->place.y + halfH > part.bottom)
    verticalScrollBar()->setValue(int(std::lround(p->place.y * s - (r.bottom - r.top) / 2.0)));
}

const Drawing& PlanView::drawing() {
  const AreaPart part = shownPart();
  const int w = viewport()->width(), h = viewport()->height();
  // Rebuilt only when marked stale, when the viewport size differs from the drawing, or when the
  // part in view has moved.
  if (stale_ || drawing_.width != w || drawing_.height != h || !(part == drawnPart_)) {
    PlanOptions options = options_;
    options.part = part;
    drawing_ = map() ? drawSurveyMap(layout_, points_, options, w, h) : drawSurveyPlan(layout_, points_, options, w, h);
    drawnPart_ = part;
    stale_ = false;
  }
  return drawing_;
}

void PlanView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  render::drawDrawing(painter, drawing());
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2, Qt::DotLine));
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
  }
}

void PlanView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  // Ranges are first set for the new size; while the user has not picked a zoom, the opening zoom
  // follows the size and the ranges are set again.
  if (!zoomChosen_) {
    zoom_ = openingZoom();
    updateScrollBars();
    showSelected();
  }
  stale_ = true;
}

void PlanView::scrollContentsBy(int, int) {
  // The drawing covers only the part in view, so any scroll needs a new one; the offsets are read
  // back from the bars.
  stale_ = true;
  viewport()->update();
}

void PlanView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    zoomChosen_ = true;
    // Each 120-unit notch multiplies the zoom by 1.25 when turned up and divides it by 1.25 when
    // turned down, zooming about the cursor.
    zoomAbout(zoom_ * std::pow(1.25, delta.y() / 120.0), event->position().x(), event->position().y());
    event->accept();
    return;
  }
  // A long area scrolls along its length with the ordinary wheel.
  if (delta.x() == 0 && verticalScrollBar()->maximum() == 0 && horizontalScrollBar()->maximum() > 0) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.y());
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void PlanView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  PlanOptions options = options_;
  options.part = shownPart();
  const QPointF at = event->position();
  if (const int number =
          surveyPointAt(layout_, points_, options, map(), viewport()->width(), viewport()->height(), at.x(), at.y()))
    emit pointClicked(number);
}

void PlanView::keyPressEvent(QKeyEvent* event) {
  // These keys go to the base class when Ctrl or Alt is held; the zoom keys ignore modifiers.
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_S:
    case Qt::Key_O:
    case Qt::Key_Backspace:
      if (!plain) break;
      emit keyPressed(event);
      event->accept();
      return;
    case Qt::Key_Plus:
    // Equal zooms in like Plus, Minus divides by kZoomStep, and 0 returns to zoom 1, the whole
    // area.
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_0: {
      // About the selected point where it is in view, else the middle.
      QPointF anchor(viewport()->width() / 2.0, viewport()->height() / 2.0);
      PlanOptions options = options_;
      options.part = shownPart();
      const PictureFrame f = pictureFrame(layout_, points_, options, map(), viewport()->width(), viewport()->height());
      for (const PlanPoint& p : points_)
        if (p.place.number == options_.selected && f.drawable && inPart(f.part, p.place))
          anchor = QPointF(f.px(p.place.x), f.py(p.place.y));
      zoomChosen_ = true;
      const double zoom = event->key() == Qt::Key_0       ? 1.0
                          : event->key() == Qt::Key_Minus ? zoom_ / kZoomStep
                                                          : zoom_ * kZoomStep;
      zoomAbout(zoom, anchor.x(), anchor.y());
      event->accept();
      return;
    }
    default: break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace lmv::gui
