// The survey window's plan and map of a long corridor: the view opens where
// its values can be read, scrolls along the corridor to the selected point,
// and zooms by keys, wheel and back to the whole area; a small room stays
// whole. An escape route is drawn along its lines with its luminaires.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "gui/survey/plan_view.h"
#include "survey/escape_route.h"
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

// An escape route's plan has the route's lines where its points lie (the
// centre line solid, the central band's edges dotted), not the cells of a
// grid of as many rows, and a mark for each luminaire listed; a point is
// marked below the limit of its own line (0.75 lx: below the centre line's
// 1 lx, not below the band's 0.5 lx).
TEST_F(PlanViewGui, AnEscapeRouteIsDrawnAlongItsLines) {
  struct Line {
    double share;  // of the route's width, from its edge
    bool dotted;
    bool operator==(const Line&) const = default;
  };
  const struct {
    const char* name;
    double length, width;
    RouteLayout route;
    std::vector<Line> lines;
  } cases[] = {
      {"centre line", 10, 1.2, {2.0, {}, false}, {{0.5, false}}},
      {"band lines", 12, 2.0, {2.0, {}, true}, {{0.25, true}, {0.5, false}, {0.75, true}}},
      {"under luminaires", 10, 1.5, {std::nullopt, {1, 4, 9}, true}, {{0.25, true}, {0.5, false}, {0.75, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked<MeasuringGrid> grid = routeGrid(c.length, c.width, c.route);
    ASSERT_TRUE(grid);
    const PlanLayout layout{c.length, c.width, 0, grid->columns, grid->rows, true, c.route.luminaires};
    std::vector<PlanPoint> points;
    for (const GridPoint& p : grid->points) points.push_back({p, {PointState::Measured, 0.75, {}}, "0.75", false});
    Requirement route;
    route.illuminance = 1.0;
    route.judging = Judging::EscapeRoute;
    PlanOptions options;
    options.markBelowRows = routeRowMinimums(route, grid->rows);
    gui::PlanView view(gui::PlanView::Kind::Plan, nullptr);
    view.resize(640, 460);
    view.show();
    view.setSurvey(layout, points, options);
    QTest::keyClick(&view, Qt::Key_0);  // the whole route
    const Drawing& d = view.drawing();
    const PictureFrame f =
        pictureFrame(layout, points, options, false, view.viewport()->width(), view.viewport()->height());
    // Lines along the route inside it, and lines across it.
    std::vector<Line> along;
    int across = 0, luminaires = 0, below = 0;
    for (const DrawOp& op : d.ops) {
      const bool line = op.kind == DrawKind::Line || op.kind == DrawKind::DottedLine;
      if (line && op.y1 == op.y2 && op.y1 > f.area.top && op.y1 < f.area.bottom && op.x2 - op.x1 > 100)
        along.push_back({(op.y1 - f.top) / f.scale / c.width, op.kind == DrawKind::DottedLine});
      if (line && op.x1 == op.x2 && op.x1 > f.area.left && op.x1 < f.area.right && op.y1 >= f.area.top &&
          op.y2 <= f.area.bottom)
        ++across;
      if (op.kind == DrawKind::Polygon && op.color == Rgb{40, 40, 40}) ++luminaires;
      if (op.kind == DrawKind::Polygon && op.color == Rgb{215, 25, 28}) ++below;
    }
    ASSERT_EQ(along.size(), c.lines.size());
    for (size_t i = 0; i < along.size(); ++i) {
      EXPECT_NEAR(along[i].share, c.lines[i].share, 1.0 / (f.scale * c.width)) << i;
      EXPECT_EQ(along[i].dotted, c.lines[i].dotted) << i;
    }
    EXPECT_EQ(across, 0);
    EXPECT_EQ(luminaires, int(c.route.luminaires.size()));
    EXPECT_EQ(below, grid->columns + 1);  // the centre line's points and the legend's mark
  }
}

}  // namespace
}  // namespace lmv::test
