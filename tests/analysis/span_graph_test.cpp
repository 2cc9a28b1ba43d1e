// The graph of a span as a drawing: a peak of a single sample survives a
// long span, the levels stand at the heights the value axis gives them, and
// the curve breaks where the recording has no reading.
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
