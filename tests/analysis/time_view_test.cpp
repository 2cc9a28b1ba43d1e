// The analysis graph's view arithmetic: zooming keeps the time under the
// cursor where it is, panning stops at the recording's ends, a selection is
// made and moved by keys, and a view that shows everything goes on doing so
// as the recording grows.
#include "analysis/time_view.h"

#include <gtest/gtest.h>

namespace lmv {
namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 45000.0;
constexpr double kEnd = kStart + 3600 * kSecond;  // an hour

TimeView hourOnPlot() {
  TimeView v;
  v.setPlot(58, 728);
  v.setBounds(kStart, kEnd);
  return v;
}

TEST(TimeView, ZoomKeepsTheTimeUnderTheCursor) {
  struct Case {
    double x;
    double factor;
  };
  for (const Case c : {Case{58, 0.5}, Case{300, 0.8}, Case{500, 0.25}, Case{785, 0.5}, Case{400, 0.001}}) {
    TimeView v = hourOnPlot();
    v.zoomAt(400, 0.5);  // first a part of the hour, so that zooming out has room too
    const double before = v.timeAt(c.x);
    const double width = v.end() - v.start();
    v.zoomAt(c.x, c.factor);
    EXPECT_NEAR(v.timeAt(c.x), before, 1e-9) << c.x << " × " << c.factor;
    EXPECT_NEAR(v.end() - v.start(), std::max(width * c.factor, TimeView::kShortestDays), 1e-9);
    v.zoomAt(c.x, 1 / c.factor);
    EXPECT_NEAR(v.timeAt(c.x), before, 1e-9) << "and back";
  }
}

TEST(TimeView, ZoomingOutStopsAtTheWholeRecording) {
  TimeView v = hourOnPlot();
  v.zoomAt(100, 0.1);
  v.zoomAt(700, 50);
  EXPECT_TRUE(v.showsEverything());
  EXPECT_DOUBLE_EQ(v.start(), kStart);
  EXPECT_DOUBLE_EQ(v.end(), kEnd);
}

TEST(TimeView, PanningStopsAtTheEnds) {
  TimeView v = hourOnPlot();
  v.zoomKey(TimeView::kKeyZoom);
  const double width = v.end() - v.start();
  for (int i = 0; i < 20; ++i) v.panKey(+1);
  EXPECT_DOUBLE_EQ(v.end(), kEnd);
  EXPECT_NEAR(v.end() - v.start(), width, 1e-9);
  v.panPixels(10 * 728);  // dragged far to the right: the earliest times
  EXPECT_DOUBLE_EQ(v.start(), kStart);
  EXPECT_NEAR(v.end() - v.start(), width, 1e-9);
  // One arrow key is an eighth of the view.
  v.panKey(+1);
  EXPECT_NEAR(v.start(), kStart + width * TimeView::kPanShare, 1e-9);
}

TEST(TimeView, ShiftArrowsSelectFromTheCentreAndTheViewFollows) {
  TimeView v = hourOnPlot();
  v.zoomKey(0.25);  // the middle quarter: 22:30 to 37:30 minutes
  const double width = v.end() - v.start();
  const double centre = (v.start() + v.end()) / 2;
  const double step = width * TimeView::kSelectShare;
  for (int i = 0; i < 4; ++i) v.extendSelection(+1);
  ASSERT_TRUE(v.selection());
  EXPECT_NEAR(v.selection()->first, centre, 1e-9);
  EXPECT_NEAR(v.selection()->second, centre + 4 * step, 1e-9);
  // Back past the anchor: the selection turns round it.
  for (int i = 0; i < 6; ++i) v.extendSelection(-1);
  EXPECT_NEAR(v.selection()->first, centre - 2 * step, 1e-9);
  EXPECT_NEAR(v.selection()->second, centre, 1e-9);
  // Far on: the view moves with the moving end and both stop at the end.
  for (int i = 0; i < 200; ++i) v.extendSelection(+1);
  EXPECT_DOUBLE_EQ(v.selection()->second, kEnd);
  EXPECT_DOUBLE_EQ(v.end(), kEnd);
  v.clearSelection();
  EXPECT_FALSE(v.selection());
}

TEST(TimeView, ADraggedSelectionStaysWithinTheRecording) {
  TimeView v = hourOnPlot();
  v.selectPixels(500, 0);
  ASSERT_TRUE(v.selection());
  EXPECT_DOUBLE_EQ(v.selection()->first, kStart);
  EXPECT_NEAR(v.selection()->second, v.timeAt(500), 1e-12);
}

TEST(TimeView, AWholeViewFollowsTheGrowingRecordingAndAZoomedOneStays) {
  TimeView v = hourOnPlot();
  v.setBounds(kStart, kEnd + 60 * kSecond);
  EXPECT_DOUBLE_EQ(v.end(), kEnd + 60 * kSecond);
  v.zoomAt(100, 0.5);
  const double start = v.start(), end = v.end();
  v.setBounds(kStart, kEnd + 120 * kSecond);
  EXPECT_DOUBLE_EQ(v.start(), start);
  EXPECT_DOUBLE_EQ(v.end(), end);
}

}  // namespace
}  // namespace lmv
