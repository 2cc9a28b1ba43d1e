#pragma once
// What part of a recording the analysis window's graph shows and which span
// is selected, in times (days), and the arithmetic of zooming, panning and
// selecting with the mouse and the keys. Pixels are those of the graph's
// plot: x = plotLeft is the visible start, x = plotLeft + plotWidth its end.
#include <optional>
#include <utility>

namespace lmv {

class TimeView {
 public:
  // The view never shows less than this, unless the recording is shorter.
  static constexpr double kShortestDays = 4.0 / 86400.0;
  // A step of the arrow keys is this share of the visible time; of
  // Shift+arrows, the same share of it.
  static constexpr double kPanShare = 0.125;
  static constexpr double kSelectShare = 0.025;
  // + and - zoom by this factor about the view's centre.
  static constexpr double kKeyZoom = 0.5;

  // The times of the recording's first and last samples. A view that
  // showed everything goes on showing everything as the recording grows;
  // any other stays where it is, within the new bounds.
  void setBounds(double firstDays, double lastDays);
  void clear();
  bool hasBounds() const { return bounded_; }

  void setPlot(int left, int width);

  double start() const { return start_; }
  double end() const { return end_; }
  bool showsEverything() const;
  void showEverything();

  double timeAt(double x) const;

  // factor < 1 zooms in, > 1 out; the time at x stays at x unless the
  // view meets an end of the recording.
  void zoomAt(double x, double factor);
  void zoomKey(double factor) { zoomAt(plotLeft_ + plotWidth_ / 2.0, factor); }
  // Moves the content by dx pixels (dragging to the right shows earlier
  // times); stops at the ends.
  void panPixels(double dx);
  // One arrow key: direction -1 earlier, +1 later.
  void panKey(int direction);

  // The span between two x positions, within the recording.
  void selectPixels(double x0, double x1);
  // Shift+arrow: the selection's moving end goes a step; a first one starts
  // the selection at the view's centre. The view follows the moving end.
  void extendSelection(int direction);
  void clearSelection() { selection_.reset(); }
  // Ordered, within the recording; empty when nothing is selected.
  std::optional<std::pair<double, double>> selection() const;

 private:
  void setView(double start, double width);

  bool bounded_ = false;
  double boundsStart_ = 0.0, boundsEnd_ = 0.0;
  double start_ = 0.0, end_ = 0.0;
  int plotLeft_ = 0, plotWidth_ = 1;
  // anchor, then the moving end.
  std::optional<std::pair<double, double>> selection_;
};

}  // namespace lmv
