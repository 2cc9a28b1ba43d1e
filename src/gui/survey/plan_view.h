#pragma once
// The survey's plan or map on screen: the core's drawing at the widget's
// size, redrawn when the points or the size change. A click selects the
// point under it; the survey keys reach the window through keyPressed.
#include <QWidget>
#include <string>
#include <vector>

#include "draw/drawing.h"
#include "survey/survey_drawings.h"

namespace lmv::gui {

class PlanView : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Plan, Map };
  PlanView(Kind kind, QWidget* parent);

  void setSurvey(const PlanLayout& layout, std::vector<PlanPoint> points, const PlanOptions& options,
                 std::string noValuesText);

  QSize sizeHint() const override { return {640, 460}; }
  QSize minimumSizeHint() const override { return {320, 220}; }

 signals:
  void pointClicked(int number);
  // A key the view does not use itself (Enter, Space, arrows, S, O, Backspace).
  void keyPressed(QKeyEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const Drawing& drawing();

  Kind kind_;
  PlanLayout layout_;
  std::vector<PlanPoint> points_;
  PlanOptions options_;
  std::string noValuesText_;
  Drawing drawing_;
  bool stale_ = true;
};

}  // namespace lmv::gui
