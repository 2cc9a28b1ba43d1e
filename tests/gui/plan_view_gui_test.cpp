// The survey window's plan and map of a long corridor: the view opens where
// its values can be read, scrolls along the corridor to the selected point,
// and zooms by keys, wheel and back to the whole area; a small room stays
// whole.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "gui/survey/plan_view.h"
#include "survey/picture_frame.h"

namespace lmv::test {
namespace {

std::vector<PlanPoint> gridOf(const PlanLayout& l) {
  std::vector<PlanPoint> out;
  const double cw = (l.length - 2 * l.border) / l.columns, ch = (l.width - 2 * l.border) / l.rows;
  for (int r = 1; r <= l.rows; ++r)
    for (int c = 1; c <= l.columns; ++c) {
      const int n = (r - 1) * l.columns + c;
      const double lux = 100 + n % 97;
      out.push_back({{n, r, c, l.border + (c - 0.5) * cw, l.border + (r - 0.5) * ch},
                     {PointState::Measured, lux, {}},
                     planLuxText(lux),
                     false});
    }
  return out;
}

// The values the view shows, each with its letter size.
std::vector<const DrawOp*> valueLabels(gui::PlanView& view, const std::vector<PlanPoint>& points) {
  const Drawing& d = view.drawing();
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Text && op.color == Rgb{30, 30, 30} &&
        std::any_of(points.begin(), points.end(), [&](const PlanPoint& p) { return p.shownText == op.text; }))
      out.push_back(&op);
  return out;
}

class PlanViewGui : public ::testing::Test {
 protected:
  const PlanLayout corridor{20, 1.8, 0, 66, 6};  // 396 points
  const std::vector<PlanPoint> points = gridOf(corridor);
};

TEST_F(PlanViewGui, OpensALongCorridorWhereItsValuesCanBeReadAndFollowsTheSelection) {
  gui::PlanView view(gui::PlanView::Kind::Plan, nullptr);
  view.resize(640, 460);
  view.show();
  PlanOptions options;
  options.selected = 1;
  view.setSurvey(corridor, points, options);
  // Zoomed in along the corridor: it scrolls sideways only, from its start.
  EXPECT_GT(view.zoom(), 2);
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
  AreaPart part = view.shownPart();
  EXPECT_EQ(part.left, 0);
  EXPECT_LT(part.right, 10);
  // Every point in view has its value, in letters of readable size.
  const auto shown = valueLabels(view, points);
  int inView = 0;
  for (const PlanPoint& p : points) inView += inPart(part, p.place) ? 1 : 0;
  EXPECT_EQ(int(shown.size()), inView);
  for (const DrawOp* label : shown) EXPECT_GE(label->textPixels, kReadableLabelPixels) << label->text;

  // The last point selected (the window walks to it): the view goes along.
  options.selected = 396;
  view.setSurvey(corridor, points, options);
  part = view.shownPart();
  EXPECT_GT(part.left, 10);
  EXPECT_TRUE(inPart(part, points.back().place));
  // A click on a point in view selects it.
  QSignalSpy clicked(&view, &gui::PlanView::pointClicked);
  const PictureFrame f = pictureFrame(corridor, points, PlanOptions{LightBasis::Total, 396, {}, part, kLanguageEnglish},
                                      false, view.viewport()->width(), view.viewport()->height());
  const PlanPoint& target = points[size_t(6 * 66 - 3)];  // row 6, column 63
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(int(f.px(target.place.x)), int(f.py(target.place.y))));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), target.place.number);
}

TEST_F(PlanViewGui, ZoomsByKeysAndWheelAndShowsTheWholeAreaAgain) {
  gui::PlanView view(gui::PlanView::Kind::Plan, nullptr);
  view.resize(640, 460);
  view.show();
  view.setSurvey(corridor, points, {});
  // 0: the whole corridor, too small for its values.
  QTest::keyClick(&view, Qt::Key_0);
  EXPECT_EQ(view.zoom(), 1);
  EXPECT_TRUE(view.shownPart().whole());
  EXPECT_TRUE(valueLabels(view, points).empty());
  const Drawing& whole = view.drawing();
  EXPECT_TRUE(std::any_of(whole.ops.begin(), whole.ops.end(), [](const DrawOp& op) {
    return op.kind == DrawKind::Text && op.text == "values left out at this size (+ zooms in)";
  }));  // and says so
  // + and Ctrl+wheel zoom in, − out, never below the whole area.
  QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(view.zoom(), 1.5);
  QWheelEvent wheel(QPointF(300, 200), view.viewport()->mapToGlobal(QPointF(300, 200)), {}, QPoint(0, 240),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view.viewport(), &wheel);
  EXPECT_NEAR(view.zoom(), 1.5 * 1.25 * 1.25, 1e-9);
  for (int i = 0; i < 6; ++i) QTest::keyClick(&view, Qt::Key_Minus);
  EXPECT_EQ(view.zoom(), 1);
  // The ordinary wheel scrolls along a long area.
  QTest::keyClick(&view, Qt::Key_Plus);
  QTest::keyClick(&view, Qt::Key_Plus);
  const int before = view.horizontalScrollBar()->value();
  QWheelEvent down(QPointF(300, 200), view.viewport()->mapToGlobal(QPointF(300, 200)), {}, QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view.viewport(), &down);
  EXPECT_GT(view.horizontalScrollBar()->value(), before);
}

TEST_F(PlanViewGui, TheMapOfACorridorIsTallEnoughAndASmallRoomStaysWhole) {
  gui::PlanView map(gui::PlanView::Kind::Map, nullptr);
  map.resize(640, 460);
  map.show();
  map.setSurvey(corridor, points, {});
  const PictureFrame f =
      pictureFrame(corridor, points, PlanOptions{LightBasis::Total, 0, {}, map.shownPart(), kLanguageEnglish}, true,
                   map.viewport()->width(), map.viewport()->height());
  EXPECT_GE(f.area.bottom - f.area.top, 149);

  const PlanLayout room{4, 3, 0.5, 3, 3};
  for (auto kind : {gui::PlanView::Kind::Plan, gui::PlanView::Kind::Map}) {
    gui::PlanView view(kind, nullptr);
    view.resize(640, 460);
    view.show();
    view.setSurvey(room, gridOf(room), {});
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_TRUE(view.shownPart().whole());
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  }
}

}  // namespace
}  // namespace lmv::test
