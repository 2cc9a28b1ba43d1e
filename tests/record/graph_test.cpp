/*
 * Covers the graph page: the plot geometry and label rectangles, label texts, how the time span
 * grows, how the value axis follows the extremes, and how the curve is drawn from samples.
 * drawCurve's output is checked two ways: its curve-coloured operations are compared exactly in
 * small cases, and its Reference, PerColumn and Indexed modes must give identical pixels on a
 * PixelCanvas for large random runs. Samples come from sampleAt, which turns seconds into days
 * after kT0. GraphState is either built directly or taken from a GraphPage that draws from a
 * RecordStore.
 */
#include "record/graph.h"

#include <gtest/gtest.h>

#include <random>

#include "monitor/value_codes.h"
#include "draw/raster.h"

namespace lmv {
namespace {

// The plot is 344 pixels wide (46..390) and 271 high (9..280). The worked pixel numbers in the
// tests below use these two sizes.
constexpr PixelRect kPlot{0, 0, 400, 300};  // plot area x 46..390, y 9..280
constexpr double kT0 = 41827.0;             // 2014-07-07

// Times are stored in days, so seconds are divided by 86400 and added to kT0. The range defaults
// to 1.
_RECORD_DATA sampleAt(double seconds, int32_t value, int32_t range = 1) {
  _RECORD_DATA r;
  r.nValue = value;
  r.nRange = range;
  r.dtTimeDays = kT0 + seconds / 86400.0;
  return r;
}

// Keeps drawing order, so the label tests below also check the order of the labels.
std::vector<std::string> texts(const Drawing& d, GraphFont font) {
  std::vector<std::string> out;
  for (const DrawOp& op : d.ops) {
    if (op.kind == DrawKind::Text && op.font == font) out.push_back(op.text);
  }
  return out;
}

// Keeps every operation in the curve colour, whatever its kind.
std::vector<DrawOp> curveOps(const std::vector<DrawOp>& ops) {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops) {
    if (op.color == kGraphCurve) out.push_back(op);
  }
  return out;
}

// The axis runs from 0 to 2000 counts at scale 1 over timeSpan seconds. With the default of 10,
// one second is 34.4 pixels.
GraphState curveState(int32_t timeSpan = 10) {
  GraphState s;
  s.plotRect = kPlot;
  s.axisTop = 2000;
  s.axisBottom = 0;
  s.axisScale = 1;
  s.timeSpan = timeSpan;
  return s;
}

TEST(GraphGeometry, PlotAreaAndLabelRectangles) {
  // Each value label is 20 pixels high and centred on its grid line. The first sits on yT = 9,
  // from -1 to 19. The sixth sits on 9 + 5 × 271 / 5 = 280, from 270 to 290.
  const GraphGeometry g = graphGeometry(kPlot);
  EXPECT_EQ(g.xL, 46);
  EXPECT_EQ(g.xR, 390);
  EXPECT_EQ(g.yT, 9);
  EXPECT_EQ(g.yB, 280);
  EXPECT_EQ(g.timeStrip, (PixelRect{46, 280, 390, 300}));
  EXPECT_EQ(g.valueLabels[0], (PixelRect{0, -1, 44, 19}));
  EXPECT_EQ(g.valueLabels[5], (PixelRect{0, 270, 44, 290}));
}

TEST(GraphPage, EmptyGraphShowsTheResetAxisAndTenIntervals) {
  RecordStore store;
  GraphPage page(store);
  // With no samples, the axis is at 0..2000 counts with two decimals. The six labels step by 400
  // counts, shown as 4.00. Ten one-second intervals give time labels at 0, 5 and 10 s.
  page.initialise(kPlot, 1);
  EXPECT_EQ(texts(page.drawing(), GraphFont::ValueLabel),
            (std::vector<std::string>{"20.00", "16.00", "12.00", "8.00", "4.00", "0.00"}));
  EXPECT_EQ(texts(page.drawing(), GraphFont::Page), (std::vector<std::string>{"00:00:00", "00:00:05", "00:00:10"}));
  EXPECT_TRUE(curveOps(page.drawing().ops).empty());
  EXPECT_EQ(page.drawing().width, 400);
  EXPECT_EQ(page.drawing().height, 300);

  // Frame, grid and border: fill, three grey edges, 18 dotted grid lines, four black edges.
  const auto& ops = page.drawing().ops;
  // Op 0 is the fill and ops 1..3 are grey edges. Ops 4..12 are nine horizontal grid lines and ops
  // 13..21 are nine vertical ones. Op 22 is the first black edge.
  EXPECT_EQ(ops[0], DrawOp::fill(kPlot, kGraphBackground));
  EXPECT_EQ(ops[1], DrawOp::line(0, 0, 0, 299, kGraphFrame));
  // The end pixel of a line is excluded, so ending at -1 makes this edge cover row 0.
  EXPECT_EQ(ops[3], DrawOp::line(399, 299, 399, -1, kGraphFrame));
  // Integer division places the first grid line at 9 + 27 = 36. The first vertical one, at index
  // 13, is at 46 + 34 = 80.
  EXPECT_EQ(ops[4], DrawOp::dotted(46, 9 + 271 / 10, 390, 9 + 271 / 10, kGraphGrid));
  EXPECT_EQ(ops[13], DrawOp::dotted(46 + 344 / 10, 9, 46 + 344 / 10, 280, kGraphGrid));
  EXPECT_EQ(ops[22], DrawOp::line(46, 9, 46, 279, kGraphBlack));
}

// 360000 s is shown as 100 hours. Hours do not wrap at 24.
TEST(GraphPage, TimeLabelsHoursAreNotWrapped) {
  EXPECT_EQ(timeLabelText(0), "00:00:00");
  EXPECT_EQ(timeLabelText(3725), "01:02:05");
  EXPECT_EQ(timeLabelText(360000), "100:00:00");
}

// The decimal point is inserted into the integer count, with leading zeros so at least one digit
// stands before the point. The sign is kept in front. Decimals are capped at nine, so 7 with 12
// decimals gives nine decimal digits.
TEST(GraphPage, ValueLabelsInsertZerosAndThePoint) {
  EXPECT_EQ(valueLabelText(1236, 2), "12.36");
  EXPECT_EQ(valueLabelText(0, 2), "0.00");
  EXPECT_EQ(valueLabelText(5, 3), "0.005");
  EXPECT_EQ(valueLabelText(-5, 2), "-0.05");
  EXPECT_EQ(valueLabelText(1800, 0), "1800");
  EXPECT_EQ(valueLabelText(-1234, 1), "-123.4");
  EXPECT_EQ(valueLabelText(12, 2), "0.12");
  EXPECT_EQ(valueLabelText(100, 2), "1.00");
  EXPECT_EQ(valueLabelText(-12, 3), "-0.012");
  EXPECT_EQ(valueLabelText(7, 12), "0.000000007");  // at most nine decimals
}

// A sample at time 0 alone leaves the span at ten intervals of one second. A sample at 9 s is
// still inside that span.
TEST(ComputeTimeSpan, GrowsByAQuarterRoundedUpToItsStep) {
  GraphState s = curveState();
  s.graphIntervalSeconds = 1;
  RecordArray records{sampleAt(0, 100)};
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 10);

  records.push_back(sampleAt(9, 100));
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 10);  // still inside

  // Each time the last sample reaches the span it grows once.
  const std::vector<int> expected{20, 30, 40, 50, 70, 90, 120, 150, 190, 240, 300};
  // Each growth multiplies the span by 1.25 and rounds up to the step: 10 gives 12.5, which rounds
  // to 20, and 150 gives 187.5, which rounds to 190.
  for (int want : expected) {
    // Putting the last sample exactly at the span shows that reaching the span is enough to grow
    // it.
    records.back() = sampleAt(s.timeSpan, 100);
    computeTimeSpan(s, records);
    EXPECT_EQ(s.timeSpan, want);
  }
  records.back() = sampleAt(300, 100);
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 390);  // 375, steps of 30 from 300 s on
  s.timeSpan = 3000;
  records.back() = sampleAt(3000, 100);
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 3780);  // 3750, steps of 60 from 3600 s on

  // At most one growth per drawing, however far the last sample is.
  s.timeSpan = 10;
  // A sample 100000 s away still grows the span only once, from 10 to 20.
  records.back() = sampleAt(100000, 100);
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 20);

  // A single sample of the run resets the span to ten intervals.
  s.graphIntervalSeconds = 2;
  // runFirstRecord counts from one, so 2 starts the run at the second and last record. That leaves
  // one sample in the run, and the span becomes 10 × 2 s = 20.
  s.runFirstRecord = 2;
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 20);
}

// With a zero interval, ten intervals make a span of 0. A second sample at time 0 reaches it, and
// the span grows to 10 all the same.
TEST(ComputeTimeSpan, ZeroIntervalStillGrows) {
  GraphState s = curveState();
  s.graphIntervalSeconds = 0;
  RecordArray records{sampleAt(0, 1)};
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 0);
  records.push_back(sampleAt(0, 1));
  computeTimeSpan(s, records);
  EXPECT_EQ(s.timeSpan, 10);
}

// The extremes go in as a count and the range it was read in. The expected axis is its top, bottom
// and scale.
struct AxisCase {
  const char* name;
  int32_t maxCount, maxScale, minCount, minScale;
  int32_t top, bottom, scale;
};

class ComputeValueAxis : public ::testing::TestWithParam<AxisCase> {};

// The second argument is nonzero here, the case of a run with samples. Every case must also clear
// rescalePending.
TEST_P(ComputeValueAxis, FollowsTheExtremes) {
  const AxisCase& c = GetParam();
  GraphState s;
  s.maxCount = c.maxCount;
  s.maxScale = c.maxScale;
  s.minCount = c.minCount;
  s.minScale = c.minScale;
  s.rescalePending = 1;
  computeValueAxis(s, 1);
  EXPECT_EQ(s.axisTop, c.top);
  EXPECT_EQ(s.axisBottom, c.bottom);
  EXPECT_EQ(s.axisScale, c.scale);
  EXPECT_EQ(s.rescalePending, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeValueAxis,
    ::testing::Values(
        // r raised to 10, m = 2.0000000298: 1236.00000003 and 1231.99999997 truncated.
        AxisCase{"OneSampleAtRangeOne", 1234, 1, 1234, 1, 1236, 1231, 1},
        AxisCase{"ZeroToFiveCounts", 5, 3, 0, 3, 10, 0, 3},
        // 800 in range 2 is 80 in range 4's counts; the bottom stops at 0.
        AxisCase{"MixedRanges", 1500, 4, 800, 2, 1800, 0, 4},
        AxisCase{"StepOfFiveHundred", 150000, 5, 100, 5, 180000, 0, 5},
        AxisCase{"StepOfTen", 500, 3, 300, 3, 540, 250, 3},
        AxisCase{"NegativeValuesShiftAboveZero", -5, 1, -20, 1, 25, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Without rescalePending the axis keeps its default top of 2000. With pending set but no samples
// in the run, nothing changes and the flag stays set for a later call.
TEST(ComputeValueAxis, OnlyWhenAnExtremeChangedAndTheRunHasSamples) {
  GraphState s;
  s.maxCount = s.minCount = 1234;
  s.maxScale = s.minScale = 1;
  computeValueAxis(s, 1);
  EXPECT_EQ(s.axisTop, 2000);
  s.rescalePending = 1;
  computeValueAxis(s, 0);
  EXPECT_EQ(s.axisTop, 2000);
  EXPECT_EQ(s.rescalePending, 1);
}

// The axis from one sample at 1234 spans 1231..1236. The labels step by one count, shown with two
// decimals.
TEST(GraphPage, FirstSampleAtRangeOneLabelsTheAxis) {
  RecordStore store;
  store.records = {sampleAt(0, 1234)};
  GraphPage page(store);
  page.initialise(kPlot, 1);
  GraphState& s = page.state();
  s.maxCount = s.minCount = 1234;
  s.maxScale = s.minScale = 1;
  s.rescalePending = 1;
  page.drawGraph();
  EXPECT_EQ(texts(page.drawing(), GraphFont::ValueLabel),
            (std::vector<std::string>{"12.36", "12.35", "12.34", "12.33", "12.32", "12.31"}));
  // One sample: a pen position, nothing drawn yet.
  EXPECT_TRUE(curveOps(page.drawing().ops).empty());
}

// Over-range draws no segments between its neighbours. One vertical rises from the last valid
// point to the top edge at y 10, and one falls from the top at the next valid sample's x.
TEST(DrawCurve, OverRangeStretchDrawsTwoVerticalsAndNothingBetween) {
  const RecordArray records{sampleAt(0, 1000), sampleAt(1, CodeOver), sampleAt(2, CodeOver), sampleAt(3, 500)};
  std::vector<DrawOp> ops;
  drawCurve(curveState(), records, CurveDrawing::Reference, ops);
  // y(1000) = 9 + 1000 x 271 / 2000 = 144, y(500) = 212, x(3 s) = 46 + 3 x 344 / 10 = 149.
  EXPECT_EQ(ops, (std::vector<DrawOp>{DrawOp::line(47, 144, 47, 10, kGraphCurve),
                                      DrawOp::line(149, 10, 149, 212, kGraphCurve)}));
}

// The negative over code sends both verticals to y 278 near the bottom instead of to the top.
TEST(DrawCurve, NegativeOverRangeGoesToTheBottomEdge) {
  const RecordArray records{sampleAt(0, 1000), sampleAt(1, CodeOverNegative), sampleAt(3, 500)};
  std::vector<DrawOp> ops;
  drawCurve(curveState(), records, CurveDrawing::Reference, ops);
  EXPECT_EQ(ops, (std::vector<DrawOp>{DrawOp::line(47, 144, 47, 278, kGraphCurve),
                                      DrawOp::line(149, 278, 149, 212, kGraphCurve)}));
}

// No value and not connected both break the curve. A segment needs two valid neighbouring samples,
// which here is only 2 s to 3 s.
TEST(DrawCurve, SampleWithoutValueLeavesAGap) {
  const RecordArray records{sampleAt(0, 1000), sampleAt(1, CodeNoValue), sampleAt(2, 500),
                            sampleAt(3, 1000), sampleAt(4, CodeNotConnected), sampleAt(5, 1000)};
  std::vector<DrawOp> ops;
  drawCurve(curveState(), records, CurveDrawing::Reference, ops);
  // Only 2 s -> 3 s is drawn: x(2 s) = 114, x(3 s) = 149.
  EXPECT_EQ(ops, (std::vector<DrawOp>{DrawOp::line(114, 212, 149, 144, kGraphCurve)}));
}

// The first record is before the run and is skipped. The range-1 value 5000 becomes 50 in range-3
// counts, so y = 9 + (2000 − 50) × 271 / 2000, truncated to 273.
TEST(DrawCurve, OnlyTheCurrentRunAndSmallerRangesScaledDown) {
  GraphState s = curveState();
  s.axisScale = 3;  // axis in range 3 counts
  s.runFirstRecord = 2;
  const RecordArray records{sampleAt(-5, 9999, 3), sampleAt(0, 1000, 3), sampleAt(10, 5000, 1)};
  std::vector<DrawOp> ops;
  drawCurve(s, records, CurveDrawing::Reference, ops);
  // 5000 in range 1 is 50 in range 3; the 10 s sample sits at the right edge.
  EXPECT_EQ(ops, (std::vector<DrawOp>{DrawOp::line(47, 144, 388, 9 + 1950 * 271 / 2000, kGraphCurve)}));
}

// Replays the operations on a canvas of the plot's size and can report how many operations were
// drawn, so modes can be compared by pixels and by cost.
PixelCanvas render(const GraphState& s, const RecordArray& records, CurveDrawing mode, size_t* opCount = nullptr) {
  std::vector<DrawOp> ops;
  drawCurve(s, records, mode, ops);
  if (opCount) *opCount = ops.size();
  PixelCanvas canvas(kPlot.right, kPlot.bottom);
  canvas.replay(Drawing{kPlot.right, kPlot.bottom, ops});
  return canvas;
}

// Twenty random rounds grow from 50 to 5750 samples. They mix repeats, steps back, gaps, both over
// codes and ranges 1 and 2, and PerColumn must match Reference pixel for pixel.
TEST(DrawCurve, PerColumnDrawingHasExactlyTheReferencePixels) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    RecordArray records;
    double t = 0;
    int32_t value = 1000;
    const int n = 50 + round * 300;
    for (int i = 0; i < n; ++i) {
      const int r = static_cast<int>(rng() % 100);
      t += r < 3 ? -2.0 : static_cast<double>(rng() % 3);  // repeats and the odd step back
      value = std::clamp<int32_t>(value + static_cast<int32_t>(rng() % 401) - 200, -100, 2100);
      int32_t code = value;
      if (r >= 90) code = CodeOver;
      if (r == 89) code = CodeOverNegative;
      if (r >= 85 && r < 89) code = CodeNoValue;
      if (r == 84) code = CodeNotConnected;
      records.push_back(sampleAt(t, code, 1 + static_cast<int32_t>(rng() % 2)));
    }
    GraphState s = curveState(static_cast<int32_t>(n / 2));
    s.axisScale = 2;
    EXPECT_TRUE(render(s, records, CurveDrawing::Reference) == render(s, records, CurveDrawing::PerColumn))
        << "round " << round;
  }
}

// There are 2^20 samples at ten a second, about 104858 s, all inside a span of 2^17 s. Both
// Reference-equivalent modes must stay within four lines per plot column of 344.
TEST(DrawCurve, AMillionSamplesCostAFewLinesPerColumn) {
  std::mt19937 rng(7);
  RecordArray records;
  records.reserve(1 << 20);
  int32_t value = 1000;
  for (int i = 0; i < (1 << 20); ++i) {
    value = std::clamp<int32_t>(value + static_cast<int32_t>(rng() % 41) - 20, 0, 1999);
    int32_t code = rng() % 5000 == 0 ? CodeOver : rng() % 5000 == 1 ? CodeNoValue : value;
    records.push_back(sampleAt(i / 10.0, code));  // fast mode: ten samples a second
  }
  GraphState s = curveState(1 << 17);
  size_t referenceOps = 0, perColumnOps = 0;
  const PixelCanvas reference = render(s, records, CurveDrawing::Reference, &referenceOps);
  const PixelCanvas perColumn = render(s, records, CurveDrawing::PerColumn, &perColumnOps);
  size_t indexedOps = 0;
  const PixelCanvas indexed = render(s, records, CurveDrawing::Indexed, &indexedOps);
  EXPECT_TRUE(reference == perColumn);
  EXPECT_TRUE(reference == indexed);
  EXPECT_GT(referenceOps, 500000u);  // zero-length segments draw nothing
  EXPECT_LE(perColumnOps, 4u * 344);
  EXPECT_LE(indexedOps, 4u * 344);
}

// After drawGraph, the span is 20 because the sample at 10 s reached the initial span of 10 and it
// grew once. resetGraph keeps that span but restores the axis top to 2000, sets blankFlag and
// removes the curve.
TEST(GraphPage, ResetKeepsTheSpanAndCopyAddsTheTopEdge) {
  RecordStore store;
  store.records = {sampleAt(0, 100), sampleAt(10, 200)};
  GraphPage page(store);
  page.initialise(kPlot, 1);
  page.drawGraph();
  EXPECT_EQ(page.state().timeSpan, 20);
  EXPECT_FALSE(curveOps(page.drawing().ops).empty());

  page.state().axisTop = 540;
  page.state().labelDecimals = 0;
  page.resetGraph();
  EXPECT_EQ(page.state().timeSpan, 20);
  EXPECT_EQ(page.state().axisTop, 2000);
  EXPECT_EQ(page.state().blankFlag, 1);
  EXPECT_TRUE(curveOps(page.drawing().ops).empty());
  EXPECT_EQ(texts(page.drawing(), GraphFont::Page), (std::vector<std::string>{"00:00:00", "00:00:10", "00:00:20"}));

  // copyGraph appends a frame-coloured line along row 0, so the copy has all four edges in frame
  // colour.
  const Drawing copy = page.copyGraph();
  EXPECT_EQ(copy.ops.back(), DrawOp::line(0, 0, 400, 0, kGraphFrame));
  PixelCanvas canvas(copy.width, copy.height);
  canvas.replay(copy);
  for (int x : {0, 200, 399}) EXPECT_EQ(canvas.at(x, 0), kGraphFrame);  // all four edges
  EXPECT_EQ(canvas.at(0, 150), kGraphFrame);
  EXPECT_EQ(canvas.at(399, 150), kGraphFrame);
  EXPECT_EQ(canvas.at(200, 299), kGraphFrame);
}

// The end pixel is left out in every direction, and a line of zero length draws no pixel at all.
// That is why the Reference mode's repeated samples cost operations but no pixels.
TEST(GraphRaster, LinesExcludeTheirEndPixel) {
  std::vector<std::pair<int, int>> pixels;
  forEachLinePixel(0, 0, 3, 1, [&](int x, int y) { pixels.emplace_back(x, y); });
  EXPECT_EQ(pixels, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}}));
  pixels.clear();
  forEachLinePixel(5, 5, 5, 2, [&](int x, int y) { pixels.emplace_back(x, y); });
  EXPECT_EQ(pixels, (std::vector<std::pair<int, int>>{{5, 5}, {5, 4}, {5, 3}}));
  pixels.clear();
  forEachLinePixel(1, 1, 1, 1, [&](int x, int y) { pixels.emplace_back(x, y); });
  EXPECT_TRUE(pixels.empty());
}

}  // namespace
}  // namespace lmv
