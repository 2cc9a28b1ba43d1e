#include "gui/survey/plan_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "render/drawing_painter.h"

namespace lmv::gui {

PlanView::PlanView(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlanView::setSurvey(const PlanLayout& layout, std::vector<PlanPoint> points, const PlanOptions& options,
                         std::string noValuesText) {
  layout_ = layout;
  points_ = std::move(points);
  options_ = options;
  noValuesText_ = std::move(noValuesText);
  stale_ = true;
  update();
}

const Drawing& PlanView::drawing() {
  if (stale_ || drawing_.width != width() || drawing_.height != height()) {
    drawing_ = kind_ == Kind::Plan
                   ? drawSurveyPlan(layout_, points_, options_, width(), height())
                   : drawSurveyMap(layout_, points_, options_.basis, width(), height(), noValuesText_);
    stale_ = false;
  }
  return drawing_;
}

void PlanView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  render::drawDrawing(painter, drawing());
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2, Qt::DotLine));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void PlanView::resizeEvent(QResizeEvent* event) {
  stale_ = true;
  QWidget::resizeEvent(event);
}

void PlanView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPointF at = event->position();
  if (const int number = surveyPointAt(layout_, points_, kind_ == Kind::Map, width(), height(), at.x(), at.y()))
    emit pointClicked(number);
}

void PlanView::keyPressEvent(QKeyEvent* event) {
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
      if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
      emit keyPressed(event);
      event->accept();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lmv::gui
