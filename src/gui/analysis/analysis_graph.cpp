/*
 * Draws a recording's samples as a graph widget that forwards mouse, wheel and key input to a
 * TimeView. Every change marks the cached drawing stale and schedules a repaint. drawing()
 * rebuilds the cache only when it is stale or the widget's size changed, so painting and the
 * clipboard picture share one drawing. The plot's horizontal place is recomputed whenever levels
 * or size change and handed to the view, which converts pixels to days. Selection changes are
 * signalled at once for keys and on release, but at most every kSelectionMilliseconds while
 * dragging.
 */
#include "gui/analysis/analysis_graph.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "analysis/recording_series.h"
#include "render/drawing_painter.h"

namespace lmv::gui {
namespace {

// One notch of the wheel (120 units) zooms in or out by this factor.
constexpr double kWheelZoom = 0.8;

}  // namespace

AnalysisGraph::AnalysisGraph(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Gives the view a plot before any size is known; resizeEvent places it again.
  placePlot();
  selectionPending_.setSingleShot(true);
  selectionPending_.setInterval(kSelectionMilliseconds);
  connect(&selectionPending_, &QTimer::timeout, this, &AnalysisGraph::selectionChanged);
}

void AnalysisGraph::setSeries(const RecordingSeries* series) {
  series_ = series;
  view_.clear();
  seriesChanged();
}

void AnalysisGraph::seriesChanged() {
  const auto first = series_ ? series_->firstDays() : std::nullopt;
  if (first) {
    // The view spans from the first to the last timed sample. With none, it is cleared and
    // drawing() shows an empty graph.
    view_.setBounds(*first, *series_->lastDays());
  } else {
    view_.clear();
  }
  viewChanged();
}

void AnalysisGraph::setLevels(std::vector<GraphLevel> levels) {
  request_.levels = std::move(levels);
  // Their labels take room beside the plot.
  placePlot();
  viewChanged();
}

void AnalysisGraph::setTexts(std::string luxCaption, std::string timeCaption, std::string noValuesText,
                             std::string overText) {
  request_.luxCaption = std::move(luxCaption);
  request_.timeCaption = std::move(timeCaption);
  request_.noValuesText = std::move(noValuesText);
  request_.overText = std::move(overText);
  viewChanged();
}

void AnalysisGraph::viewChanged() {
  stale_ = true;
  update();
}

PixelRect AnalysisGraph::plot() const {
  // Works on a copy, so this const query leaves request_'s width and height alone.
  SpanGraphRequest request = request_;
  request.width = width();
  request.height = height();
  return spanGraphPlot(request);
}

void AnalysisGraph::placePlot() {
  const PixelRect p = plot();
  view_.setPlot(p.left, p.right - p.left);
}

const Drawing& AnalysisGraph::drawing() {
  // The drawing is rebuilt when marked stale, or when the widget's size differs from the size it
  // was drawn at.
  if (stale_ || drawing_.width != width() || drawing_.height != height()) {
    request_.width = width();
    request_.height = height();
    if (series_ && view_.hasBounds()) {
      SpanGraphView part;
      part.startDays = view_.start();
      part.endDays = view_.end();
      part.selection = view_.selection();
      drawing_ = drawSpanGraphView(*series_, part, request_);
    } else {
      // With no samples or no bounds, an empty span is drawn, still at the widget's size and with
      // the request's texts and levels.
      drawing_ = drawSpanGraph(std::span<const TimedReading>(), 0, 0, request_);
    }
    stale_ = false;
  }
  return drawing_;
}

QImage AnalysisGraph::picture() {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  render::drawDrawing(painter, drawing());
  return image;
}

void AnalysisGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  render::drawDrawing(painter, drawing());
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2, Qt::DotLine));
    // The dotted frame is inset so that its 2-pixel pen stays inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void AnalysisGraph::resizeEvent(QResizeEvent* event) {
  placePlot();
  stale_ = true;
  QWidget::resizeEvent(event);
}

void AnalysisGraph::wheelEvent(QWheelEvent* event) {
  // 120 units make one notch. Example: one notch gives a factor of 0.8, two notches the other way
  // give 0.8^-2 = 1.5625, and a touchpad's 60 units give 0.8^0.5 ≈ 0.894.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  view_.zoomAt(event->position().x(), std::pow(kWheelZoom, notches));
  viewChanged();
  event->accept();
}

void AnalysisGraph::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  dragFrom_ = event->position().x();
  // Shift held at the press decides whether the whole drag pans or selects.
  drag_ = event->modifiers() & Qt::ShiftModifier ? Drag::Select : Drag::Pan;
}

void AnalysisGraph::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  if (drag_ == Drag::Pan) {
    // Panning moves by the distance since the last event, so dragFrom_ follows the mouse. A
    // selection keeps dragFrom_ at the press and spans from there.
    view_.panPixels(x - dragFrom_);
    dragFrom_ = x;
    viewChanged();
  } else if (drag_ == Drag::Select) {
    view_.selectPixels(dragFrom_, x);
    viewChanged();
    // The span's statistics cost a pass over its samples: while dragging
    // they follow at most every kSelectionMilliseconds, and once more at
    // the release.
    if (!selectionPending_.isActive()) selectionPending_.start();
  }
  const PixelRect p = plot();
  // A time is reported only over the plot, and only once the view has bounds; elsewhere the signal
  // carries none.
  const bool inside = view_.hasBounds() && x >= p.left && x <= p.right;
  emit cursorMoved(inside ? std::optional<double>(view_.timeAt(x)) : std::nullopt);
}

void AnalysisGraph::mouseReleaseEvent(QMouseEvent*) {
  // The pending timer is stopped so the final selection is signalled once, here, and not a second
  // time by the timer.
  if (drag_ == Drag::Select) {
    selectionPending_.stop();
    emit selectionChanged();
  }
  drag_ = Drag::None;
}

void AnalysisGraph::leaveEvent(QEvent*) { emit cursorMoved(std::nullopt); }

void AnalysisGraph::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // Combinations with Ctrl or Alt pass to the parent untouched, leaving them free for shortcuts.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      view_.zoomKey(TimeView::kKeyZoom);
      break;
    case Qt::Key_Minus:
    case 0x2212:  // − typed as such
      view_.zoomKey(1 / TimeView::kKeyZoom);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int direction = event->key() == Qt::Key_Left ? -1 : 1;
      if (shift) {
        // Shift with an arrow changes the selection, and its statistics are signalled at once
        // instead of through the timer.
        view_.extendSelection(direction);
        viewChanged();
        emit selectionChanged();
        return;
      }
      view_.panKey(direction);
      break;
    }
    case Qt::Key_Home:
      view_.showEverything();
      break;
    case Qt::Key_Escape:
      // With no selection, Esc is passed on to the parent.
      if (!view_.selection()) {
        QWidget::keyPressEvent(event);
        return;
      }
      view_.clearSelection();
      viewChanged();
      emit selectionChanged();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  viewChanged();
  event->accept();
}

}  // namespace lmv::gui
