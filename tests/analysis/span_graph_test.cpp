// The graph of a span as a drawing: a peak of a single sample survives a
// long span and stands at its real time inside its second, the levels stand
// at the heights the value axis gives them with labels apart from the curve
// and from each other, the curve breaks where the recording has no reading,
// and over-range samples are marked along the top.
#include "analysis/span_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis_fixtures.h"

namespace lmv {
namespace {

using test::recordsOf;
using test::Sample;

constexpr Rgb kLevelColour{0, 90, 200};

// A second apart, every one at lux except those given.
RecordArray steady(int count, int lux) {
  std::vector<Sample> samples;
  for (int i = 0; i < count; ++i) samples.push_back({lux, 3, 0, double(i)});
  return recordsOf(samples);
}

// The height at which the value axis labels text.
std::optional<double> labelHeight(const Drawing& d, const std::string& text) {
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Text && op.text == text) return (op.rect.top + op.rect.bottom) / 2.0;
  return std::nullopt;
}

std::vector<const DrawOp*> polylines(const Drawing& d) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Polyline) out.push_back(&op);
  return out;
}

TEST(SpanGraph, ASingleSampleSpikeKeepsItsHeightInItsColumn) {
  // 20000 samples over about 600 columns: some 33 samples share a column.
  RecordArray records = steady(20000, 100);
  records[12345].nValue = 1000;
  const SpanGraphRequest request;
  const Drawing d = drawSpanGraph(records, 0, records.size(), request);
  const SpanGraphScale scale = spanGraphScale(records, 0, records.size(), request);
  const auto top = labelHeight(d, "1000");
  const auto base = labelHeight(d, "0");
  ASSERT_TRUE(top && base);
  const double spikeX = scale.plot.left + scale.column(records[12345].dtTimeDays) + 0.5;
  double spikeTop = INFINITY, spikeBottom = -INFINITY, elsewhereTop = INFINITY;
  for (const DrawOp* op : polylines(d)) {
    for (const PointF& p : d.pointsOf(*op)) {
      if (p.x == spikeX) {
        spikeTop = std::min(spikeTop, p.y);
        spikeBottom = std::max(spikeBottom, p.y);
      } else {
        elsewhereTop = std::min(elsewhereTop, p.y);
      }
    }
  }
  EXPECT_NEAR(spikeTop, *top, 0.5);
  // The column reaches down to the steady light around it, which stays a
  // tenth of the way up everywhere else.
  const double steadyY = *base - (*base - *top) * 0.1;
  EXPECT_NEAR(spikeBottom, steadyY, 0.5);
  EXPECT_NEAR(elsewhereTop, steadyY, 0.5);
}

TEST(SpanGraph, LevelsStandWhereTheValueAxisPutsTheirValue) {
  const RecordArray records = steady(60, 400);
  SpanGraphRequest request;
  request.levels = {{200, kLevelColour, "200 lx"}, {600, kLevelColour, "600 lx"}};
  const Drawing d = drawSpanGraph(records, 0, records.size(), request);
  const SpanGraphScale scale = spanGraphScale(records, 0, records.size(), request);
  for (const char* value : {"200", "600"}) {
    const auto height = labelHeight(d, value);
    ASSERT_TRUE(height) << value << ": the axis reaches the highest level";
    const auto line = std::find_if(d.ops.begin(), d.ops.end(), [&](const DrawOp& op) {
      return op.kind == DrawKind::Line && op.color == kLevelColour && op.y1 == op.y2 && std::abs(op.y1 - *height) < 1;
    });
    ASSERT_NE(line, d.ops.end()) << value;
    EXPECT_EQ(line->x1, scale.plot.left + 1);
    EXPECT_EQ(line->x2, scale.plot.right);
    EXPECT_NE(labelHeight(d, std::string(value) + " lx"), std::nullopt);
  }
}

TEST(SpanGraph, TheCurveBreaksWhereNoReadingIs) {
  struct Case {
    const char* what;
    std::vector<Sample> samples;
    size_t runs;
  };
  const std::vector<Case> cases = {
      {"steady", {{100, 3, 0, 0}, {120, 3, 0, 1}, {110, 3, 0, 2}}, 1},
      {"a gap of more than three intervals", {{100, 3, 0, 0}, {120, 3, 0, 1}, {110, 3, 0, 5}, {90, 3, 0, 6}}, 2},
      {"over range", {{100, 3, 0, 0}, {1000000, 3, 0, 1}, {110, 3, 0, 2}, {90, 3, 0, 3}}, 2},
      {"no sensor, then a lone reading", {{100, 3, 0, 0}, {120, 3, 0, 1}, {3000000, 3, 0, 2}, {90, 3, 0, 3}}, 2},
  };
  for (const Case& c : cases) {
    const RecordArray records = recordsOf(c.samples);
    const Drawing d = drawSpanGraph(records, 0, records.size(), {});
    const auto runs = polylines(d);
    EXPECT_EQ(runs.size(), c.runs) << c.what;
    for (const DrawOp* op : runs) EXPECT_GE(op->count, 2u) << c.what;
  }
}

TEST(SpanGraph, AMidSecondPeakOfAFastRunStandsAtItsRealTime) {
  // Ten samples a second for four seconds; the peak is the sixth of the
  // second second, at 1.5 s of a span of 3.9 s.
  std::vector<Sample> samples;
  for (int i = 0; i < 40; ++i) samples.push_back({i == 15 ? 1500 : 100, 3, 0, double(i / 10)});
  const RecordArray records = recordsOf(samples);
  SpanGraphRequest request;
  request.recordIntervalSeconds = 0.1;
  const Drawing d = drawSpanGraph(records, 0, records.size(), request);
  const SpanGraphScale scale = spanGraphScale(records, 0, records.size(), request);
  const auto top = labelHeight(d, "1500");
  ASSERT_TRUE(top);
  std::optional<double> peakX;
  for (const DrawOp* op : polylines(d))
    for (const PointF& p : d.pointsOf(*op))
      if (std::abs(p.y - *top) < 0.5) peakX = p.x;
  ASSERT_TRUE(peakX);
  const double width = scale.plot.right - scale.plot.left;
  EXPECT_NEAR(*peakX, scale.plot.left + 1.5 / 3.9 * width, 1.0);
}

// Over range is light beyond the scale: a mark along the plot's top edge
// at its time, with its legend; the curve does not run through it.
TEST(SpanGraph, OverRangeIsMarkedAlongTheTop) {
  const RecordArray records =
      recordsOf({{100, 3, 0, 0}, {1000000, 3, 0, 1}, {1000000, 3, 0, 2}, {110, 3, 0, 3}, {90, 3, 0, 10}});
  SpanGraphRequest request;
  request.overText = "over range";
  const Drawing d = drawSpanGraph(records, 0, records.size(), request);
  const SpanGraphScale scale = spanGraphScale(records, 0, records.size(), request);
  std::vector<const DrawOp*> marks;
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Fill && op.color == kOverColour && op.rect.top == scale.plot.top + 1) marks.push_back(&op);
  ASSERT_EQ(marks.size(), 1u) << "the two over-range samples one stretch";
  EXPECT_LE(marks[0]->rect.left, scale.plot.left + scale.column(records[1].dtTimeDays));
  EXPECT_GE(marks[0]->rect.right, scale.plot.left + scale.column(records[2].dtTimeDays));
  EXPECT_NE(labelHeight(d, "over range"), std::nullopt);
  // Without over range, neither mark nor legend.
  const RecordArray plain = recordsOf({{100, 3, 0, 0}, {110, 3, 0, 1}});
  const Drawing none = drawSpanGraph(plain, 0, plain.size(), request);
  EXPECT_EQ(labelHeight(none, "over range"), std::nullopt);
}

// Labels stand in the margin right of the plot, where no curve runs, each
// clear of the others however close their levels, and inside the graph.
TEST(SpanGraph, LevelLabelsNeitherOverlapNorHideTheCurve) {
  const RecordArray records = steady(60, 400);
  struct Case {
    const char* what;
    std::vector<double> levels;
    int height;
  };
  const Case cases[] = {{"apart", {100, 300}, 320},
                        {"close", {200, 201, 202, 205}, 320},
                        {"nine in a low graph", {50, 60, 70, 80, 90, 100, 110, 120, 500}, 260},
                        {"at the top and the bottom", {0, 1000}, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpanGraphRequest request;
    request.height = c.height;
    for (double lux : c.levels) request.levels.push_back({lux, kLevelColour, std::to_string(int(lux)) + " lx"});
    const Drawing d = drawSpanGraph(records, 0, records.size(), request);
    const SpanGraphScale scale = spanGraphScale(records, 0, records.size(), request);
    std::vector<PixelRect> labels;
    for (const DrawOp& op : d.ops)
      if (op.kind == DrawKind::Text && op.color == kLevelColour) labels.push_back(op.rect);
    ASSERT_EQ(labels.size(), c.levels.size());
    for (size_t a = 0; a < labels.size(); ++a) {
      EXPECT_GE(labels[a].left, scale.plot.right) << "beside the plot";
      EXPECT_GE(labels[a].top, 0);
      EXPECT_LE(labels[a].bottom, request.height);
      for (size_t b = a + 1; b < labels.size(); ++b)
        EXPECT_TRUE(labels[a].bottom <= labels[b].top || labels[b].bottom <= labels[a].top) << a << " and " << b;
    }
    // No box under any of them.
    for (const DrawOp& op : d.ops)
      if (op.kind == DrawKind::Fill) EXPECT_FALSE(op.color == kGraphBackground && op.rect.left > scale.plot.left);
  }
}

TEST(SpanGraph, AnEmptySpanSaysSo) {
  SpanGraphRequest request;
  request.noValuesText = "No valid reading in the span.";
  const RecordArray records = recordsOf({{1000000, 3, 0, 0}});
  const Drawing d = drawSpanGraph(records, 0, records.size(), request);
  EXPECT_TRUE(polylines(d).empty());
  EXPECT_NE(labelHeight(d, request.noValuesText), std::nullopt);
}

}  // namespace
}  // namespace lmv
