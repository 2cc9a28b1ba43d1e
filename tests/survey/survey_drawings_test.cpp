// The plan and the map as drawing lists: what a surveyor must be able to
// read off them.
#include "survey/survey_drawings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lmv {
namespace {

// A 4 × 3 m area, no border, 2 × 2 points at (1, 0.75), (3, 0.75), (1, 2.25), (3, 2.25).
const PlanLayout kLayout{4, 3, 0, 2, 2};

std::vector<PlanPoint> points(std::initializer_list<PointValue> values) {
  std::vector<PlanPoint> out;
  int n = 0;
  for (const PointValue& v : values) {
    ++n;
    out.push_back({GridPoint{n, (n - 1) / 2 + 1, (n - 1) % 2 + 1, (n - 1) % 2 ? 3.0 : 1.0, (n - 1) / 2 ? 2.25 : 0.75}, v});
  }
  return out;
}

std::vector<std::string> texts(const Drawing& d, Rgb colour) {
  std::vector<std::string> out;
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Text && op.color == colour) out.push_back(op.text);
  return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(SurveyPlan, ShowsValuesMarksLowPointsAndTheSelection) {
  const Rgb red{215, 25, 28}, black{30, 30, 30}, grey{140, 140, 140}, blue{0, 90, 200};
  const auto plan = points({{PointState::Measured, 512.4}, {PointState::Measured, 298.0}, {PointState::Skipped, 0},
                            {PointState::Open, 0}});
  PlanOptions options;
  options.markBelow = 300;
  options.selected = 4;
  const Drawing d = drawSurveyPlan(kLayout, plan, options, 600, 450);
  EXPECT_TRUE(has(texts(d, black), "512"));  // measured: its value
  EXPECT_TRUE(has(texts(d, red), "298"));    // below the minimum: in red
  EXPECT_TRUE(has(texts(d, grey), "3"));     // not measured: its number
  EXPECT_TRUE(has(texts(d, grey), "4"));
  // The filled points (the measured ones) and the selection ring, at their
  // places to scale: point 1 at (1, 0.75) m, 2 at (3, 0.75) m, 4 at (3, 2.25) m.
  const auto centre = [&](const DrawOp& op) {
    auto pts = d.pointsOf(op);
    pts = pts.first(pts.size() - 1);  // a closed ring repeats its first point
    PointF c;
    for (const PointF& p : pts) c.x += p.x / double(pts.size()), c.y += p.y / double(pts.size());
    return c;
  };
  std::vector<PointF> filled, rings;
  for (const DrawOp& op : d.ops) {
    if (op.kind == DrawKind::Polygon) filled.push_back(centre(op));
    if (op.kind == DrawKind::Polyline && op.color == blue) rings.push_back(centre(op));
  }
  ASSERT_EQ(filled.size(), 2u);
  ASSERT_EQ(rings.size(), 1u);
  const double scale = (filled[1].x - filled[0].x) / 2.0;  // pixels per metre
  EXPECT_GT(scale, 50);
  EXPECT_NEAR(filled[1].y, filled[0].y, 1e-6);
  EXPECT_NEAR(rings[0].x - filled[0].x, 2.0 * scale, 1e-6);
  EXPECT_NEAR(rings[0].y - filled[0].y, 1.5 * scale, 1e-6);
  for (const PointF& c : filled) EXPECT_TRUE(c.x > 0 && c.x < 600 && c.y > 0 && c.y < 450);
  // Labels give way when the cells get too small to hold them.
  const Drawing tiny = drawSurveyPlan(kLayout, plan, options, 60, 45);
  EXPECT_FALSE(has(texts(tiny, black), "512"));
}

TEST(SurveyMap, ColoursTheAreaDrawsIsoluxLinesAndSaysWhenThereIsNothing) {
  const auto measured = points({{PointState::Measured, 200}, {PointState::Measured, 600}, {PointState::Measured, 200},
                                {PointState::Obstructed, 0}});
  const Drawing d = drawSurveyMap(kLayout, measured, LightBasis::Total, 600, 400, "none");
  const auto image = std::find_if(d.ops.begin(), d.ops.end(), [](const DrawOp& op) { return op.kind == DrawKind::Image; });
  ASSERT_NE(image, d.ops.end());
  const auto px = d.pixelsOf(*image);
  // The legend runs from the lowest to the highest value: both ends' colours are there.
  EXPECT_NE(std::find(px.begin(), px.end(), Rgb{44, 123, 182}), px.end());
  EXPECT_NE(std::find(px.begin(), px.end(), Rgb{215, 25, 28}), px.end());
  const std::vector<std::string> labels = texts(d, Rgb{30, 30, 30});
  for (const char* tick : {"200", "600", "lx"}) EXPECT_TRUE(has(labels, tick)) << tick;
  int isolux = 0;
  for (const DrawOp& op : d.ops) isolux += op.kind == DrawKind::Polyline ? 1 : 0;
  EXPECT_GE(isolux, 3);  // 250 ... 550 lx between 200 and 600

  // Lamps-off basis without lamps-off readings, or nothing measured: the text.
  const Drawing none = drawSurveyMap(kLayout, measured, LightBasis::Artificial, 600, 400, "nothing yet");
  EXPECT_TRUE(has(texts(none, Rgb{30, 30, 30}), "nothing yet"));
}

// Layouts no survey has (a workbook may hold anything until it is checked)
// draw nothing rather than take all memory, and areas of any size draw a
// ruler of a few ticks.
TEST(SurveyPictures, StayBoundedWhateverTheLayout) {
  const auto measured = points({{PointState::Measured, 200}, {PointState::Measured, 600}, {PointState::Measured, 200},
                                {PointState::Measured, 300}});
  const struct {
    const char* what;
    PlanLayout layout;
  } cases[] = {
      {"100000 x 100000 points", {4, 3, 0, 100000, 100000}},
      {"a grid beyond the int range", {4, 3, 0, 2147483647, 2147483647}},
      {"an area of 1e12 m", {1e12, 1e12, 0, 2, 2}},
      {"an area of 1e300 m by 1e-300 m", {1e300, 1e-300, 0, 2, 2}},
      {"an area of 1e-320 m", {1e-320, 1e-320, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    PlanOptions options;
    const Drawing plan = drawSurveyPlan(c.layout, measured, options, 600, 400);
    const Drawing map = drawSurveyMap(c.layout, measured, LightBasis::Total, 600, 400, "none");
    EXPECT_LT(plan.ops.size(), 500u) << c.what;
    EXPECT_LT(map.ops.size(), 500u) << c.what;
    EXPECT_EQ(surveyPointAt(c.layout, measured, true, 600, 400, 300, 200) >= 0, true) << c.what;
  }
}

TEST(PlanLuxText, KeepsThreeSignificantDigitsOrWholeLux) {
  EXPECT_EQ(planLuxText(1234.4), "1234");
  EXPECT_EQ(planLuxText(99.96), "100");
  EXPECT_EQ(planLuxText(12.34), "12.3");
  EXPECT_EQ(planLuxText(3.456), "3.46");
}

}  // namespace
}  // namespace lmv
