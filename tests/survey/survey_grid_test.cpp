/*
 * Tests makeGrid, which turns a GridRequest (area size, border, rule and the rule's own fields)
 * into a MeasuringGrid of counts, spacing and cell-centre points, or refuses it with a
 * SurveyProblem and a message. A table of GridCase rows drives one parameterized test, which
 * checks the reference size d, the largest allowed cell p, the counts, the spacing and the first
 * and last centres for each rule. A second table of RefusedCase rows checks that each bad value is
 * refused under the right problem and is named in the message. Three standalone tests cover the
 * order in which points are numbered, the fields kept for a room-index grid and the 10000-point
 * limit.
 */
#include "survey/survey_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lmv {
namespace {

// One expected grid. firstX/firstY and lastX/lastY are the centres of points.front() and
// points.back(), which the test takes as the cell nearest the origin and the one farthest from it.
struct GridCase {
  const char* name;
  GridRequest request;
  double d;
  double p;  // to 3 decimals
  int columns;
  int rows;
  bool spacingExceedsMax;
  double firstX, firstY, lastX, lastY;
};

// Sets only the area and the rule; every other field keeps its default. freeGrid and roomIndexGrid
// start from this and add the fields their rule reads.
GridRequest area(double length, double width, double border, GridRule rule) {
  GridRequest r;
  r.length = length;
  r.width = width;
  r.border = border;
  r.rule = rule;
  return r;
}

// The counts are int64_t so that the refusal table can pass 2^40 by 2^40, a product that would
// overflow if it were multiplied without a check.
GridRequest freeGrid(double length, double width, double border, int64_t columns, int64_t rows) {
  GridRequest r = area(length, width, border, GridRule::Free);
  r.freeColumns = columns;
  r.freeRows = rows;
  return r;
}

// Within10Percent is the default accuracy, so the tighter Within5Percent case has to ask for it by
// name.
GridRequest roomIndexGrid(double length, double width, double border, double height,
                          RoomIndexAccuracy accuracy = RoomIndexAccuracy::Within10Percent) {
  GridRequest r = area(length, width, border, GridRule::RoomIndex);
  r.luminaireHeight = height;
  r.accuracy = accuracy;
  return r;
}

// gtest prints a failing parameter through PrintTo. Giving only the name keeps the output readable
// instead of dumping the struct's bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

// Short aliases keep each row of the table on one or two lines.
constexpr auto k2021 = GridRule::En12464_2021;
constexpr auto k2011 = GridRule::En12464_2011;
constexpr auto kDin = GridRule::Din5035_6;

class GridRules : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridRules, GiveCountsSpacingAndCellCentres) {
  const GridCase& c = GetParam();
  // Every case here must be accepted. ASSERT stops the case before *made is read from a refusal.
  const Checked<MeasuringGrid> made = makeGrid(c.request);
  ASSERT_TRUE(made.ok()) << made.error().message();
  const MeasuringGrid& g = *made;
  EXPECT_NEAR(g.referenceSize, c.d, 1e-12);
  // The wider tolerance matches p, which the table lists to three decimals, e.g. 0.527.
  EXPECT_NEAR(g.maxCellSize, c.p, 0.0005);
  EXPECT_EQ(g.columns, c.columns);
  EXPECT_EQ(g.rows, c.rows);
  // Spacing is checked against the measured side over the count, not a fixed number. With the 0.5
  // m border on 4 × 3 m that is 3/7 and 2/5.
  EXPECT_NEAR(g.spacingX, g.measuredLength / c.columns, 1e-12);
  EXPECT_NEAR(g.spacingY, g.measuredWidth / c.rows, 1e-12);
  EXPECT_EQ(g.spacingExceedsMax, c.spacingExceedsMax);
  // The size is asserted before front() and back() are read, so an empty grid cannot be
  // dereferenced.
  ASSERT_EQ(g.points.size(), static_cast<size_t>(c.columns * c.rows));
  // For Room4x3Of2021, 8 columns over 4 m give 0.5 m cells, so the first centre is 0.25 and the
  // last is 3.75.
  EXPECT_NEAR(g.points.front().x, c.firstX, 1e-9);
  EXPECT_NEAR(g.points.front().y, c.firstY, 1e-9);
  EXPECT_NEAR(g.points.back().x, c.lastX, 1e-9);
  EXPECT_NEAR(g.points.back().y, c.lastY, 1e-9);
}

// Coordinates by hand: x_i = b + (i - 1/2)·L'/n_x, y_j = b + (j - 1/2)·W'/n_y.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridRules,
    ::testing::Values(
        // 4 × 3 m: d = 4, p = 0.527; 4/0.527 = 7.59, 3/0.527 = 5.69.
        GridCase{"Room4x3Of2021", area(4, 3, 0, k2021), 4, 0.527, 8, 6, false, 0.25, 0.25, 3.75, 2.75},
        GridCase{"Room4x3Of2011", area(4, 3, 0, k2011), 4, 0.527, 8, 6, false, 0.25, 0.25, 3.75, 2.75},
        GridCase{"Room4x3OfDin", area(4, 3, 0, kDin), 4, 0.527, 9, 7, false, 4.0 / 18, 3.0 / 14, 4 - 4.0 / 18,
                 3 - 3.0 / 14},
        // 5 × 4 m: p = 0.616; 5/0.616 = 8.12, 4/0.616 = 6.49. Nearest rounding
        // gives cells of 0.625 m, wider than p.
        GridCase{"Room5x4Of2021", area(5, 4, 0, k2021), 5, 0.616, 8, 6, true, 5.0 / 16, 4.0 / 12, 5 - 5.0 / 16,
                 4 - 4.0 / 12},
        GridCase{"Room5x4Of2011", area(5, 4, 0, k2011), 5, 0.616, 9, 7, false, 5.0 / 18, 4.0 / 14, 5 - 5.0 / 18,
                 4 - 4.0 / 14},
        // Desk 1.6 × 0.8 m, longer side exactly twice the shorter: d = 0.8,
        // p = 0.171; 1.6/0.171 = 9.35, 0.8/0.171 = 4.68. Cells 0.178 m long.
        GridCase{"DeskRatioTwoOf2021", area(1.6, 0.8, 0, k2021), 0.8, 0.171, 9, 5, true, 1.6 / 18, 0.08, 1.6 - 1.6 / 18,
                 0.72},
        // A desk of 1.2 × 0.8 m less a 0.2 m border: 0.8 × 0.4 m, ratio 2,
        // which the doubles give as 0.7999999999999999 against 0.4. d = 0.4,
        // p = 0.105; 0.8/0.105 = 7.59, 0.4/0.105 = 3.80.
        GridCase{"RatioTwoLeftByBorder", area(1.2, 0.8, 0.2, k2021), 0.4, 0.105, 8, 4, false, 0.25, 0.25, 0.95, 0.55},
        // The usual 0.5 m border: 3 × 2 m measured, d = 3, p = 0.431;
        // 3/0.431 = 6.96, 2/0.431 = 4.64.
        GridCase{"Room4x3WithBorder", area(4, 3, 0.5, k2021), 3, 0.431, 7, 5, false, 0.5 + 3.0 / 14, 0.7,
                 3.5 - 3.0 / 14, 2.3},
        // 2 × 1 m: ratio 2, d = 1, p = 0.2; quotients 10 and 5 exactly.
        GridCase{"WholeQuotientsOf2011", area(2, 1, 0, k2011), 1, 0.2, 10, 5, false, 0.1, 0.1, 1.9, 0.9},
        GridCase{"WholeQuotientsOfDin", area(2, 1, 0, kDin), 1, 0.2, 11, 5, false, 1.0 / 11, 0.1, 2 - 1.0 / 11, 0.9},
        // 1 × 0.7 m and 1 × 0.9 m: d = 1, p = 0.2; 0.7/0.2 = 3.5 and
        // 0.9/0.2 = 4.5 round up (the doubles give 3.4999999999999996).
        GridCase{"HalfRoundsUpFrom3_5", area(1, 0.7, 0, k2021), 1, 0.2, 5, 4, false, 0.1, 0.0875, 0.9, 0.6125},
        GridCase{"HalfRoundsUpFrom4_5", area(1, 0.9, 0, k2021), 1, 0.2, 5, 5, false, 0.1, 0.09, 0.9, 0.81},
        // A hall of 300 × 200 m: 0.2 × 5^(log10 300) = 10.8 m, held at 10 m.
        GridCase{"CellSizeHeldAt10m", area(300, 200, 0, k2021), 300, 10, 30, 20, false, 5, 5, 295, 195},
        // Free 4 × 2 over 4 × 3 m.
        GridCase{"Free4x2", freeGrid(4, 3, 0, 4, 2), 4, 0.527, 4, 2, true, 0.5, 0.75, 3.5, 2.25},
        GridCase{"FreeSinglePoint", freeGrid(4, 3, 0, 1, 1), 4, 0.527, 1, 1, true, 2, 1.5, 2, 1.5},
        // Room index k = 6·4 / (2·10) = 1.2: 9 points, 3 × 3 over 5 × 3 m.
        GridCase{"RoomIndex1_2", roomIndexGrid(6, 4, 0.5, 2), 5, 0.616, 3, 3, true, 0.5 + 5.0 / 6, 1, 5.5 - 5.0 / 6, 3},
        // ±5 %: 18 points, the smallest square holding them is 5 × 5.
        GridCase{"RoomIndex1_2Within5Percent", roomIndexGrid(6, 4, 0.5, 2, RoomIndexAccuracy::Within5Percent), 5, 0.616,
                 5, 5, true, 1, 0.8, 5, 3.2},
        // k = 4·4 / (4·8) = 0.5: 4 points.
        GridCase{"RoomIndexBelow1", roomIndexGrid(4, 4, 0, 4), 4, 0.527, 2, 2, true, 1, 1, 3, 3},
        // k exactly 2 and 3, which the doubles give as 1.9999999999999996
        // and 2.9999999999999996: 16 and 25 points.
        GridCase{"RoomIndexExactly2", roomIndexGrid(3.5, 1.4, 0, 0.5), 1.4, 0.253, 4, 4, true, 3.5 / 8, 0.175,
                 3.5 - 3.5 / 8, 1.225},
        GridCase{"RoomIndexExactly3", roomIndexGrid(2.8, 2.1, 0, 0.4), 2.8, 0.411, 5, 5, true, 0.28, 0.21, 2.52, 1.89},
        // Classroom 8 × 7 m with the usual border: 3 × 3 over 7 × 6 m.
        GridCase{"JapaneseSchool", area(8, 7, 0.5, GridRule::JapaneseSchool), 7, 0.779, 3, 3, true, 0.5 + 7.0 / 6, 1.5,
                 7.5 - 7.0 / 6, 5.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A free 4 × 3 grid over 4 × 3 m has 1 m cells, so each centre lies half a metre inside its column
// and row. The expected number (row-1)·4+column fills one row across the length before it moves to
// the next.
TEST(SurveyGrid, NumbersPointsRowByRowAcrossTheLength) {
  const Checked<MeasuringGrid> g = makeGrid(freeGrid(4, 3, 0, 4, 3));
  ASSERT_TRUE(g.ok());
  for (const GridPoint& p : g->points) {
    SCOPED_TRACE(p.number);
    EXPECT_EQ(p.number, (p.row - 1) * 4 + p.column);
    EXPECT_DOUBLE_EQ(p.x, (p.column - 0.5) * 1.0);
    EXPECT_DOUBLE_EQ(p.y, (p.row - 0.5) * 1.0);
  }
  // Index 4 is the fifth point, which is the first of row 2.
  EXPECT_EQ(g->points[4].row, 2);
  EXPECT_EQ(g->points[4].column, 1);
}

// The room index k = 6·4 / (2·(6+4)) = 1.2. The grid keeps both k and the minimum of 9 points that
// the grid cases expect for it.
TEST(SurveyGrid, RoomIndexKeepsItsIndexAndMinimum) {
  const Checked<MeasuringGrid> g = makeGrid(roomIndexGrid(6, 4, 0.5, 2));
  ASSERT_TRUE(g.ok());
  EXPECT_DOUBLE_EQ(g->roomIndex, 1.2);
  EXPECT_EQ(g->minimumPoints, 9);
}

// 100 × 100 is exactly 10000, the limit. FreeGridOverTheLimit shows that 101 × 100 is refused.
TEST(SurveyGrid, TakesAsManyAsTheLimitAllows) {
  const Checked<MeasuringGrid> g = makeGrid(freeGrid(10, 10, 0, 100, 100));
  ASSERT_TRUE(g.ok()) << g.error().message();
  EXPECT_EQ(g->points.size(), 10000u);
}

// The message check looks for named as a substring anywhere in the message, so it can be a whole
// phrase or a single number.
struct RefusedCase {
  const char* name;
  GridRequest request;
  SurveyProblem problem;
  const char* named;  // a value the message must name
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedGrids : public ::testing::TestWithParam<RefusedCase> {};

// Each refusal must give the expected problem code, and its message must contain the offending
// value as formatted text.
TEST_P(RefusedGrids, NameTheValue) {
  const RefusedCase& c = GetParam();
  const Checked<MeasuringGrid> g = makeGrid(c.request);
  ASSERT_FALSE(g.ok());
  EXPECT_EQ(g.error().problem, c.problem);
  EXPECT_NE(g.error().message().find(c.named), std::string::npos) << g.error().message();
}

// NaN and infinity fail the same checks as zero or negative values. Their messages are expected to
// spell them "nan" and "inf".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedGrids,
    ::testing::Values(
        RefusedCase{"ZeroLength", area(0, 3, 0, k2021), SurveyProblem::LengthInvalid, "not 0."},
        RefusedCase{"NegativeLength", area(-4, 3, 0, k2021), SurveyProblem::LengthInvalid, "not -4."},
        RefusedCase{"NaNLength", area(kNaN, 3, 0, k2021), SurveyProblem::LengthInvalid, "nan"},
        RefusedCase{"InfiniteWidth", area(4, kInf, 0, k2021), SurveyProblem::WidthInvalid, "inf"},
        RefusedCase{"NegativeWidth", area(4, -0.5, 0, kDin), SurveyProblem::WidthInvalid, "-0.5"},
        RefusedCase{"NegativeBorder", area(4, 3, -0.1, k2021), SurveyProblem::BorderInvalid, "-0.1"},
        RefusedCase{"NaNBorder", area(4, 3, kNaN, k2021), SurveyProblem::BorderInvalid, "nan"},
        RefusedCase{"BorderTakesTheWidth", area(4, 3, 1.5, k2021), SurveyProblem::BorderLeavesNothing,
                    "1.5 m leaves nothing to measure of an area of 4 m by 3 m"},
        RefusedCase{"BorderBeyondBothSides", area(4, 3, 2.5, GridRule::JapaneseSchool),
                    SurveyProblem::BorderLeavesNothing, "2.5"},
        RefusedCase{"NoColumns", freeGrid(4, 3, 0, 0, 3), SurveyProblem::ColumnsInvalid, "not 0."},
        RefusedCase{"NegativeRows", freeGrid(4, 3, 0, 3, -2), SurveyProblem::RowsInvalid, "not -2."},
        RefusedCase{"NoLuminaireHeight", roomIndexGrid(6, 4, 0.5, 0), SurveyProblem::LuminaireHeightInvalid, "not 0."},
        RefusedCase{"NaNLuminaireHeight", roomIndexGrid(6, 4, 0.5, kNaN), SurveyProblem::LuminaireHeightInvalid, "nan"},
        RefusedCase{"FreeGridOverTheLimit", freeGrid(10, 10, 0, 101, 100), SurveyProblem::TooManyPoints,
                    "10100 points (101 by 100); at most 10000"},
        RefusedCase{"FreeGridTooLargeToMultiply", freeGrid(10, 10, 0, int64_t{1} << 40, int64_t{1} << 40),
                    SurveyProblem::TooManyPoints, "at most 10000"},
        // 10 km square: p = 10 m, 1000 × 1000 points.
        RefusedCase{"RuleGridOverTheLimit", area(10000, 10000, 0, k2011), SurveyProblem::TooManyPoints,
                    "1000000 points (1000 by 1000)"},
        RefusedCase{"HugeArea", area(1e300, 1e300, 0, k2021), SurveyProblem::TooManyPoints, "at most 10000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv
