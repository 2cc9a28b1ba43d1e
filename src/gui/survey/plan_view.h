#pragma once
// The survey's plan or map on screen: the core's drawing of the part of the
// area in view, redrawn when the points, the size or the view change. The
// view zooms (Ctrl+wheel, + and −, 0 for the whole area) and scrolls (the
// scroll bars, the wheel, and by itself to the selected point); it opens at
// the zoom at which a long area's values are readable. A click selects the
// point under it; the survey keys reach the window through keyPressed.
#include <QAbstractScrollArea>
#include <string>
#include <vector>

#include "draw/drawing.h"
#include "survey/survey_drawings.h"

namespace lmv::gui {

class PlanView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class Kind { Plan, Map };
  PlanView(Kind kind, QWidget* parent);

  void setSurvey(const PlanLayout& layout, std::vector<PlanPoint> points, const PlanOptions& options);

  // 1 shows the whole area; more, a part of it at that many times the scale.
  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  // The part of the area in view.
  AreaPart shownPart() const;
  // The drawing on the screen.
  const Drawing& drawing();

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
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  bool map() const { return kind_ == Kind::Map; }
  PixelRect room() const;
  // Pixels a metre at zoom 1, and at the zoom.
  double fitScale() const;
  double scale() const { return fitScale() * zoom_; }
  // The zoom a survey opens at: a long area's values readable (a map at
  // least 150 pixels tall) where that needs scrolling along one side only.
  double openingZoom() const;
  // Changes the zoom keeping the place at (x, y) of the view where it is.
  void zoomAbout(double zoom, double x, double y);
  void updateScrollBars();
  void showSelected();

  Kind kind_;
  PlanLayout layout_;
  std::vector<PlanPoint> points_;
  PlanOptions options_;
  double zoom_ = 1;
  bool zoomChosen_ = false;  // by the user, kept until another survey's area comes
  Drawing drawing_;
  AreaPart drawnPart_;
  bool stale_ = true;
};

}  // namespace lmv::gui
