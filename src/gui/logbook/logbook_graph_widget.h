#pragma once
// The logbook window's graph: the core's drawing of a logbook's meters over
// the visible time, at the widget's size, redrawn when the view, the meters
// shown or the size change. Zoom, pan and selection as in the analysis
// window's graph (wheel, + and −; drag, ← and →; Shift with either; Esc,
// Home); the view counts days from the logbook's first sample.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/time_view.h"
#include "draw/drawing.h"
#include "logbook/logbook_graph.h"

namespace lmv {
class Logbook;
}

namespace lmv::gui {

class LogbookGraphWidget : public QWidget {
  Q_OBJECT
 public:
  explicit LogbookGraphWidget(QWidget* parent);

  // The logbook to show (nullptr: none), every meter shown.
  void setLogbook(const Logbook* book);
  void setShown(size_t meter, bool shown);
  void setTexts(std::string luxCaption, std::string timeCaption, std::string noValuesText);

  TimeView& view() { return view_; }
  void viewChanged();
  // The selection in UTC milliseconds, if any.
  std::optional<std::pair<int64_t, int64_t>> selection() const;
  // The visible time in UTC milliseconds.
  std::pair<int64_t, int64_t> visible() const;
  // The time under the mouse, while it is over the plot.
  std::optional<int64_t> cursorTime() const { return cursorTime_; }
  // The text shown on hovering over x (a note's mark), empty where no mark is.
  QString noteTipAt(int x);
  QImage picture();

  QSize sizeHint() const override { return {760, 440}; }
  QSize minimumSizeHint() const override { return {360, 240}; }

 signals:
  void selectionChanged();
  void cursorMoved(std::optional<int64_t> utcMilliseconds);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  static constexpr int kSelectionMilliseconds = 50;
  int64_t utcOf(double days) const;
  const Drawing& drawing();
  // Where the plot lies at the widget's size, beside the levels' labels.
  PixelRect plotArea() const;
  void placePlot();

  const Logbook* book_ = nullptr;
  int64_t origin_ = 0;  // the first sample: day 0 of the view
  TimeView view_;
  LogbookGraphRequest request_;
  Drawing drawing_;
  bool stale_ = true;
  std::vector<NoteMark> marks_;  // of drawing_, gone with it
  std::optional<int64_t> cursorTime_;
  QTimer selectionPending_;
  enum class Drag { None, Pan, Select } drag_ = Drag::None;
  double dragFrom_ = 0.0;
};

}  // namespace lmv::gui
