// The analysis window's graph of a part of a recording: every pixel column
// reaches exactly from the lowest to the highest reading the samples in it
// hold, however many there are, and a view of few samples is the span
// graph's curve and over-range marks themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/recording_series.h"
#include "analysis/span_graph.h"
#include "analysis_fixtures.h"

namespace lmv {
namespace {

using test::recordsOf;
using test::Sample;

// A light wandering by the hour with single-sample spikes and dips, some
// over-range samples and a pause of a minute.
RecordArray wanderingDay(int count) {
  std::vector<Sample> samples;
  uint32_t state = 12345;
  int lux = 500;
  double seconds = 0;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    lux = std::clamp(lux + int(state >> 28) - 8, 50, 1500);
    int code = lux;
    if (i % 9973 == 17) code = 1900;
    if (i % 7919 == 5) code = 1;
    if (i % 5003 == 11) code = 1000000;
    seconds += i == count / 3 ? 60 : 1;
    samples.push_back({code, 3, 0, seconds});
  }
  return recordsOf(samples);
}

struct Column {
  double low = INFINITY, high = -INFINITY;
};

TEST(SpanGraphView, EveryColumnReachesFromItsLowestToItsHighestReading) {
  const RecordArray records = wanderingDay(200000);
  RecordingSeries series;
  series.follow(records);
  SpanGraphRequest request;
  request.width = 800;
  request.height = 600;
  const double first = *series.firstDays(), last = *series.lastDays();
  const std::pair<double, double> parts[] = {
      {first, last},                                                  // everything: hundreds of samples a column
      {first + (last - first) * 0.3, first + (last - first) * 0.31},  // a few a column
      {first + (last - first) * 0.5, first + (last - first) * 0.5 + 300.0 / 86400},  // wider than a sample
  };
  for (const auto& [start, end] : parts) {
    SpanGraphView view;
    view.startDays = start;
    view.endDays = end;
    const Drawing d = drawSpanGraphView(series, view, request);
    const SpanGraphScale s = spanGraphViewScale(series, view, request);
    const int width = s.plot.right - s.plot.left;
    // The readings each column holds, worked out from the records.
    std::map<int, Column> expected;
    const double perColumn = (view.endDays - view.startDays) / width;
    for (const _RECORD_DATA& r : records) {
      const auto lux = test::plainLux(r);
      if (!lux || r.dtTimeDays < view.startDays || r.dtTimeDays > view.endDays) continue;
      int c = 0;
      while (c + 1 < width && r.dtTimeDays >= view.startDays + (c + 1) * perColumn) ++c;
      expected[c].low = std::min(expected[c].low, *lux);
      expected[c].high = std::max(expected[c].high, *lux);
    }
    std::map<int, Column> drawn;
    for (const DrawOp& op : d.ops) {
      if (op.kind != DrawKind::Polyline) continue;
      for (const PointF& p : d.pointsOf(op)) {
        Column& c = drawn[int(std::floor(p.x)) - s.plot.left];
        c.low = std::min(c.low, p.y);
        c.high = std::max(c.high, p.y);
      }
    }
    ASSERT_EQ(drawn.size(), expected.size()) << view.startDays;
    for (const auto& [c, column] : expected) {
      EXPECT_NEAR(drawn[c].low, s.y(column.high), 1e-9) << "column " << c;
      EXPECT_NEAR(drawn[c].high, s.y(column.low), 1e-9) << "column " << c;
    }
  }
}

TEST(SpanGraphView, AViewOfFewSamplesIsTheSpanGraphsCurve) {
  const std::vector<std::vector<Sample>> cases = {
      {{100, 3, 0, 0}, {120, 3, 0, 1}, {110, 3, 0, 2}},
      {{100, 3, 0, 0}, {120, 3, 0, 1}, {110, 3, 0, 5}, {90, 3, 0, 6}},
      {{100, 3, 0, 0}, {1000000, 3, 0, 1}, {110, 3, 0, 2}, {90, 3, 0, 3}},
      {{100, 3, 0, 0}, {120, 3, 0, 1}, {3000000, 3, 0, 2}, {90, 3, 0, 3}},
      {{100, 3, 0, 0}, {1000000, 3, 0, 1}, {1000000, 3, 0, 2}, {1000000, 3, 0, 9}, {90, 3, 0, 10}},
  };
  for (const auto& samples : cases) {
    const RecordArray records = recordsOf(samples);
    RecordingSeries series;
    series.follow(records);
    const SpanGraphRequest request;
    SpanGraphView whole;
    whole.startDays = *series.firstDays();
    whole.endDays = *series.lastDays();
    const Drawing view = drawSpanGraphView(series, whole, request);
    const Drawing span = drawSpanGraph(records, 0, records.size(), request);
    EXPECT_EQ(view.points, span.points) << samples.size();
    const auto polylines = [](const Drawing& d) {
      return std::count_if(d.ops.begin(), d.ops.end(), [](const DrawOp& op) { return op.kind == DrawKind::Polyline; });
    };
    EXPECT_EQ(polylines(view), polylines(span));
    const auto overMarks = [](const Drawing& d) {
      std::vector<std::pair<int, int>> marks;
      for (const DrawOp& op : d.ops)
        if (op.kind == DrawKind::Fill && op.color == kOverColour) marks.emplace_back(op.rect.left, op.rect.right);
      return marks;
    };
    EXPECT_EQ(overMarks(view), overMarks(span)) << samples.size();
  }
}

}  // namespace
}  // namespace lmv
