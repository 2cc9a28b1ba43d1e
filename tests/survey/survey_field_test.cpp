// The map's arithmetic: completing a grid, interpolating it, isolux lines
// and their levels.
#include "survey/survey_field.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lmv {
namespace {

TEST(CompleteGridValues, FillsMissingPointsFromTheirNeighboursRingByRing) {
  using V = std::optional<double>;
  struct Case {
    const char* what;
    int columns, rows;
    std::vector<V> values;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"all measured stay as they are", 2, 1, {100.0, 200.0}, {100, 200}},
      {"a hole takes its neighbours' mean", 3, 1, {100.0, V{}, 200.0}, {100, 150, 200}},
      // The points next to a measured one come first; the rest wait for
      // them and then take all their filled neighbours, whatever their order.
      {"two rings", 3, 3, {100.0, V{}, V{}, V{}, V{}, V{}, V{}, V{}, 900.0},
       {100, 100, 500, 100, 500, 900, 500, 900, 900}},
      {"nothing measured gives nothing", 2, 2, {V{}, V{}, V{}, V{}}, {}},
      {"values of another grid give nothing", 2, 2, {1.0, 2.0}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completeGridValues(c.columns, c.rows, c.values), c.expected) << c.what;
  }
}

TEST(InterpolateField, MatchesThePointsAndIsLinearBetweenThem) {
  // Two points in a row at the cell centres 0.25 and 0.75 of the width.
  const std::vector<double> grid{100, 200};
  // On a raster of the grid's own size the values are the points'.
  EXPECT_EQ(interpolateField(2, 1, grid, 2, 1).values, grid);
  // Eight samples: centres at 1/16, 3/16 ... 15/16. Up to the first point's
  // centre the value stays, then rises linearly to the second.
  const Field f = interpolateField(2, 1, grid, 8, 1);
  const double expected[] = {100, 100, 112.5, 137.5, 162.5, 187.5, 200, 200};
  ASSERT_EQ(f.values.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(f.values[size_t(i)], expected[i]) << i;
  // A single point fills the rectangle.
  EXPECT_EQ(interpolateField(1, 1, std::vector<double>{42}, 3, 2).values, std::vector<double>(6, 42));
  EXPECT_TRUE(interpolateField(2, 2, grid, 4, 4).values.empty());
}

TEST(Isolines, FollowTheLevelAndCloseAroundAPeak) {
  // f = 10·column: the line for 25 runs down between columns 2 and 3, at x = 3.
  Field ramp{6, 4, {}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) ramp.values.push_back(10.0 * c);
  const auto lines = isolines(ramp, 25);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 4u);  // one point on every row's edge
  for (const PointF& p : lines[0]) EXPECT_DOUBLE_EQ(p.x, 3.0);

  // A peak in the middle of a 5 × 5 field: one closed line around it.
  Field peak{5, 5, std::vector<double>(25, 0.0)};
  peak.values[12] = 100;
  const auto ring = isolines(peak, 50);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].front(), ring[0].back());
  for (const PointF& p : ring[0]) EXPECT_NEAR(std::hypot(p.x - 2.5, p.y - 2.5), 0.5, 1e-9);

  EXPECT_TRUE(isolines(peak, 150).empty());
  EXPECT_TRUE(isolines(Field{1, 5, std::vector<double>(5, 1.0)}, 0.5).empty());
}

TEST(IsoluxLevels, AreRoundStepsStrictlyInsideTheRange) {
  struct Case {
    double low, high;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {0, 100, {20, 40, 60, 80}},
      {412, 655, {450, 500, 550, 600, 650}},
      {0.3, 1.1, {0.4, 0.6, 0.8, 1.0}},
      {500, 500, {}},
      {600, 500, {}},
  };
  for (const Case& c : cases) {
    const auto levels = isoluxLevels(c.low, c.high);
    ASSERT_EQ(levels.size(), c.expected.size()) << c.low << ".." << c.high;
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], c.expected[i], 1e-9);
  }
}

// Values so large that a step between them is below their resolution
// (1e16 and 1e16 + 2 lx: the step 0.5 no longer changes 2e16 + 1) give no
// level rather than a search that never ends; so do values at the ends of
// what a double holds.
TEST(IsoluxLevels, EndWhereTheStepIsBelowTheValuesResolution) {
  const struct {
    double low, high;
  } cases[] = {{1e16, 1e16 + 2}, {-1e300, 1e300}, {1e300, 1.0000000001e300}, {0, 1e-320}, {-1e16, -1e16 + 4}};
  for (const auto& c : cases) {
    const auto levels = isoluxLevels(c.low, c.high);
    EXPECT_LE(levels.size(), 16u) << c.low << ".." << c.high;
    for (double level : levels) EXPECT_TRUE(level > c.low && level < c.high) << level;
  }
}

TEST(FalseColour, RunsFromBlueToRedAndClampsOutside) {
  EXPECT_EQ(falseColour(0), (Rgb{44, 123, 182}));
  EXPECT_EQ(falseColour(1), (Rgb{215, 25, 28}));
  EXPECT_EQ(falseColour(0.5), (Rgb{255, 255, 191}));
  EXPECT_EQ(falseColour(-3), falseColour(0));
  EXPECT_EQ(falseColour(7), falseColour(1));
  EXPECT_EQ(falseColour(std::nan("")), falseColour(0));
}

}  // namespace
}  // namespace lmv
