#pragma once
// The analysis window's graph: the core's drawing of the visible part of a
// recording at the widget's size, redrawn when the view, the samples or the
// size change. The wheel, + and − zoom; dragging and the arrow keys pan;
// Shift with either selects a span; Esc clears it, Home shows everything.
// The arithmetic is TimeView's; this only forwards the input.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "analysis/span_graph.h"
#include "analysis/time_view.h"
#include "draw/drawing.h"

namespace lmv {
class RecordingSeries;
}

namespace lmv::gui {

class AnalysisGraph : public QWidget {
  Q_OBJECT
 public:
  explicit AnalysisGraph(QWidget* parent);

  // The samples to show; nullptr shows none. seriesChanged() after they grew.
  void setSeries(const RecordingSeries* series);
  void seriesChanged();
  void setLevels(std::vector<GraphLevel> levels);
  void setTexts(std::string luxCaption, std::string timeCaption, std::string noValuesText, std::string overText);

  TimeView& view() { return view_; }
  const TimeView& view() const { return view_; }
  // After changing the view from outside.
  void viewChanged();
  // The graph as it is shown, for the clipboard.
  QImage picture();

  QSize sizeHint() const override { return {720, 420}; }
  QSize minimumSizeHint() const override { return {360, 240}; }

 signals:
  void selectionChanged();
  // The time under the mouse, or none when it left the plot.
  void cursorMoved(std::optional<double> days);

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
  // A selection dragged with the mouse, not yet told.
  QTimer selectionPending_;
  const Drawing& drawing();
  // The plot's place at the widget's size, with room for the levels' labels.
  PixelRect plot() const;
  void placePlot();

  const RecordingSeries* series_ = nullptr;
  TimeView view_;
  SpanGraphRequest request_;
  Drawing drawing_;
  bool stale_ = true;
  enum class Drag { None, Pan, Select } drag_ = Drag::None;
  double dragFrom_ = 0.0;  // x where the drag started or last moved
};

}  // namespace lmv::gui
