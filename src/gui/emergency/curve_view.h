#pragma once
// The mains-failure test's curve on screen: the core's drawing made at the
// widget's size by the window (which knows the recording), made again when
// the window says the recording changed or the widget's size changes.
#include <QWidget>
#include <functional>

#include "draw/drawing.h"

namespace lmv::gui {

class CurveView : public QWidget {
  Q_OBJECT
 public:
  using Draw = std::function<Drawing(int width, int height)>;
  CurveView(Draw draw, QWidget* parent);

  // The recording or the view changed: drawn again at the next paint.
  void refresh();
  // The drawing as last painted (for tests).
  const Drawing& drawing();

  QSize sizeHint() const override { return {680, 420}; }
  QSize minimumSizeHint() const override { return {360, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Draw draw_;
  Drawing drawing_;
  bool stale_ = true;
};

}  // namespace lmv::gui
