/*
 * Keeps the analysis graph's visible time range and its selection within the recording's bounds.
 * Zooming, panning and bound changes all go through setView, which clamps the width and the start.
 * timeAt maps plot pixels to days and underlies every mouse and key action. The interactive calls
 * do nothing until setBounds has been called.
 */
#include "analysis/time_view.h"

#include <algorithm>
#include <cmath>

namespace lmv {

void TimeView::setBounds(double firstDays, double lastDays) {
  lastDays = std::max(lastDays, firstDays);
  // This must be judged before the bounds change, because showsEverything compares the view with
  // the old bounds.
  const bool everything = !bounded_ || showsEverything();
  const double width = end_ - start_;
  bounded_ = true;
  boundsStart_ = firstDays;
  boundsEnd_ = lastDays;
  if (everything) {
    showEverything();
  } else {
    setView(start_, width);
  }
}

void TimeView::clear() {
  bounded_ = false;
  boundsStart_ = boundsEnd_ = start_ = end_ = 0.0;
  selection_.reset();
}

void TimeView::setPlot(int left, int width) {
  plotLeft_ = left;
  plotWidth_ = std::max(1, width);
}

bool TimeView::showsEverything() const { return start_ <= boundsStart_ && end_ >= boundsEnd_; }

void TimeView::showEverything() {
  start_ = boundsStart_;
  end_ = std::max(boundsEnd_, boundsStart_ + kShortestDays);
}

double TimeView::timeAt(double x) const { return start_ + (x - plotLeft_) / plotWidth_ * (end_ - start_); }

// A view of the given width, moved inside the bounds; as wide as the
// recording at most and kShortestDays at least.
void TimeView::setView(double start, double width) {
  const double whole = std::max(boundsEnd_ - boundsStart_, kShortestDays);
  width = std::clamp(width, std::min(kShortestDays, whole), whole);
  // The max keeps the clamp's upper limit from falling below boundsStart_ when the width exceeds
  // the recording, as with a recording shorter than kShortestDays; the view then starts at
  // boundsStart_.
  start = std::clamp(start, boundsStart_, std::max(boundsStart_, boundsEnd_ - width));
  start_ = start;
  end_ = start + width;
}

void TimeView::zoomAt(double x, double factor) {
  if (!bounded_ || !(factor > 0)) return;
  const double at = timeAt(x);
  const double width = end_ - start_;
  const double whole = std::max(boundsEnd_ - boundsStart_, kShortestDays);
  const double newWidth = std::clamp(width * factor, std::min(kShortestDays, whole), whole);
  // The time under x keeps its fraction of the view. For example, with view 0..10, at = 4 and
  // factor 0.5, the new start is 4 - 4 * 0.5 = 2 and the view is 2..7, so 4 stays at 0.4 of the
  // way.
  setView(at - (at - start_) * (newWidth / width), newWidth);
}

void TimeView::panPixels(double dx) {
  if (!bounded_) return;
  // Pixels are turned into days at the current scale; a positive dx moves the start earlier.
  setView(start_ - dx / plotWidth_ * (end_ - start_), end_ - start_);
}

// The sign is negated because showing later times means moving the content left.
void TimeView::panKey(int direction) { panPixels(-direction * kPanShare * plotWidth_); }

void TimeView::selectPixels(double x0, double x1) {
  if (!bounded_) return;
  const auto inside = [this](double x) { return std::clamp(timeAt(x), boundsStart_, boundsEnd_); };
  selection_ = std::pair{inside(x0), inside(x1)};
}

void TimeView::extendSelection(int direction) {
  if (!bounded_) return;
  const double width = end_ - start_;
  if (!selection_) {
    const double centre = std::clamp(start_ + width / 2, boundsStart_, boundsEnd_);
    selection_ = std::pair{centre, centre};
  }
  double& moving = selection_->second;
  moving = std::clamp(moving + direction * kSelectShare * width, boundsStart_, boundsEnd_);
  // The view keeps its width and shifts just far enough to bring the moving end to one of its
  // edges.
  if (moving < start_) setView(moving, width);
  if (moving > end_) setView(moving - width, width);
}

std::optional<std::pair<double, double>> TimeView::selection() const {
  if (!selection_) return std::nullopt;
  return std::pair{std::min(selection_->first, selection_->second), std::max(selection_->first, selection_->second)};
}

}  // namespace lmv
