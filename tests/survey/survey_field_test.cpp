// The map's arithmetic: interpolating between the measured points, isolux
// lines and their levels.
#include "survey/survey_field.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lmv {
namespace {

TEST(InterpolateField, ColoursOnlyBetweenMeasuredPoints) {
  using V = std::optional<double>;
  const double x = std::nan("");  // no value
  struct Case {
    const char* what;
    int columns, rows;
    std::vector<V> values;
    GridBox box;
    int rasterColumns, rasterRows;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // Two points at the centres of two cells (−0.5 .. 1.5): samples at
      // −0.375, −0.125 ... 1.375; linear between the points, nothing beyond.
      {"no extrapolation beyond the outermost points", 2, 1, {100.0, 200.0}, {-0.5, 0, 1.5, 0}, 8, 1,
       {x, x, 112.5, 137.5, 162.5, 187.5, x, x}},
      {"four points: bilinear", 2, 2, {0.0, 100.0, 100.0, 200.0}, {0, 0, 1, 1}, 2, 2, {50, 100, 100, 150}},
      {"three of four: the triangle of the three only", 2, 2, {0.0, 100.0, 100.0, V{}}, {0, 0, 1, 1}, 2, 2,
       {50, 100, 100, x}},
      {"a measured row is not stretched over the open rows", 2, 3, {100.0, 200.0, V{}, V{}, V{}, V{}},
       {0, 0, 1, 2}, 2, 4, std::vector<double>(8, x)},
      {"a single row reaches half a cell to either side", 2, 1, {100.0, 200.0}, {0, -0.9, 1, 0.9}, 2, 3,
       {x, x, 125, 175, x, x}},
      {"a point alone has no neighbours to interpolate with", 3, 3, {V{}, V{}, V{}, V{}, 500.0, V{}, V{}, V{}, V{}},
       {0, 0, 2, 2}, 3, 3, std::vector<double>(9, x)},
      // The centre skipped: every square around it keeps its triangle away
      // from the centre; the four samples nearest it stay empty.
      {"a skipped point leaves a hole", 3, 3, {1.0, 1.0, 1.0, 1.0, V{}, 1.0, 1.0, 1.0, 1.0}, {0, 0, 2, 2}, 4, 4,
       {1, 1, 1, 1, 1, x, x, 1, 1, x, x, 1, 1, 1, 1, 1}},
      {"nothing measured, nothing coloured", 2, 2, {V{}, V{}, V{}, V{}}, {0, 0, 1, 1}, 2, 2, {x, x, x, x}},
  };
  for (const Case& c : cases) {
    const Field f = interpolateField(c.columns, c.rows, c.values, c.box, c.rasterColumns, c.rasterRows);
    ASSERT_EQ(f.values.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < f.values.size(); ++i) {
      if (std::isnan(c.expected[i]))
        EXPECT_TRUE(std::isnan(f.values[i])) << c.what << ": sample " << i << " is " << f.values[i];
      else
        EXPECT_DOUBLE_EQ(f.values[i], c.expected[i]) << c.what << ": sample " << i;
    }
  }
  // Values of another grid give nothing.
  EXPECT_TRUE(interpolateField(2, 2, std::vector<V>{1.0, 2.0}, {0, 0, 1, 1}, 4, 4).values.empty());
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

  // Where the field has no value the line ends: the ramp's right half empty.
  Field half = ramp;
  for (int r = 0; r < 4; ++r)
    for (int c = 3; c < 6; ++c) half.values[size_t(r * 6 + c)] = std::nan("");
  EXPECT_EQ(isolines(half, 15).size(), 1u);
  EXPECT_TRUE(isolines(half, 25).empty());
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
