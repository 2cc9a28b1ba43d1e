/*
 * Lays out and draws the graph page. The time span and value axis come from the current run of
 * samples in a record store, and the frame, grid, labels and curve are emitted as DrawOp lists.
 * GraphPage keeps the GraphState, a CurveIndex over the run and a traced curve. The store
 * subscription marks the index stale on any change but an append. sampleAppended extends the index
 * and trace when nothing moved and retraces otherwise, and show keeps each Drawing and passes it
 * to the view, if one is set.
 */
#include "record/graph.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "monitor/value_codes.h"

namespace lmv {
namespace {

// Example: 3000000000 becomes 2147483647.
int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// step must be positive; % truncates toward zero, so negatives need their own branch. Examples:
// (7,5) gives 10; (-7,5) gives -5.
int64_t raiseToMultiple(int64_t v, int64_t step) {
  const int64_t r = v % step;
  if (r == 0) return v;
  return r > 0 ? v - r + step : v - r;
}

// Examples: (7,5) gives 5; (-7,5) gives -10.
int64_t lowerToMultiple(int64_t v, int64_t step) {
  const int64_t r = v % step;
  if (r == 0) return v;
  return r > 0 ? v - r : v - r - step;
}

// The samples of the run in a store of records: their first index and count.
struct RunSpan {
  size_t first = 0;
  size_t count = 0;
};

// The run is always the last n records, and n never exceeds the store's size.
RunSpan runSpan(const GraphState& state, const RecordArray& records) {
  const int64_t n = runSampleCount(state, records.size());
  return {records.size() - static_cast<size_t>(n), static_cast<size_t>(n)};
}

}  // namespace

// The left margin of 46 pixels holds the value labels, and the bottom 20 hold the time strip. The
// six value labels are 20 pixels high, centred on the lines at each fifth of the plot height.
// Example: a height of 200 puts them at yT, +40, +80, +120, +160, +200.
GraphGeometry graphGeometry(const PixelRect& r) {
  GraphGeometry g{};
  g.xL = r.left + 46;
  g.xR = r.right - 10;
  g.yT = r.top + 9;
  g.yB = r.bottom - 20;
  g.width = g.xR - g.xL;
  g.height = g.yB - g.yT;
  g.timeStrip = {g.xL, g.yB, g.xR, r.bottom};
  for (int i = 0; i < 6; ++i) {
    const int y = g.yT + (i * g.height) / 5;
    g.valueLabels[i] = {r.left, y - 10, r.left + 44, y + 10};
  }
  return g;
}

// runFirstRecord counts from 1. Example with 50 records: 41 gives 10 samples, 0 or less gives all
// 50, and 60 gives 0.
int64_t runSampleCount(const GraphState& state, size_t recordCount) {
  if (recordCount == 0) return 0;
  // A first record outside the store (a damaged record file) is taken as
  // the store's start or end, so the graph never reads beyond it.
  const int64_t first = std::max<int64_t>(state.runFirstRecord, 1);
  return std::max<int64_t>(static_cast<int64_t>(recordCount) - first + 1, 0);
}

// With at most one sample the span is ten graph intervals. Otherwise it grows only once the
// elapsed time reaches it, and by a single step per call. The span is multiplied by 1.25 and
// rounded up to 10 s below 300, 30 s below 3600, or else 60 s. Example: 100 becomes 125, then 130;
// 3000 becomes 3750, then 3780.
void computeTimeSpan(GraphState& state, const RecordArray& records) {
  const int64_t n = runSampleCount(state, records.size());
  if (n <= 1) {
    state.timeSpan = clampToInt32(int64_t{10} * state.graphIntervalSeconds);
    return;
  }
  const _RECORD_DATA& first = records[records.size() - static_cast<size_t>(n)];
  const int64_t s = roundedSeconds(records.back().dtTimeDays - first.dtTimeDays);
  if (s < state.timeSpan) return;
  int64_t span = truncToInt64(state.timeSpan * 1.25);
  const int64_t step = span < 300 ? 10 : span < 3600 ? 30 : 60;
  span = raiseToMultiple(span, step);
  // A span of zero (an interval of 0:0:0 read from a file) would never grow.
  if (span < step) span = step;
  state.timeSpan = clampToInt32(span);
}

// Runs only with auto-scaling on, a rescale pending and at least one sample, and it clears the
// pending flag.
void computeValueAxis(GraphState& state, int64_t runSamples) {
  if (state.autoScale == 0 || state.rescalePending == 0 || runSamples < 1) return;
  state.rescalePending = 0;
  state.axisScale = std::max(state.maxScale, state.minScale);

  // Ranges above 3 count as 3; the arithmetic is single precision.
  const int32_t a = std::min(state.maxScale, 3);
  const int32_t b = std::min(state.minScale, 3);
  float fMax = static_cast<float>(state.maxCount);
  float fMin = static_cast<float>(state.minCount);
  // The count of the larger range is divided down to the other's decade, so both ends are compared
  // in one unit.
  if (a > b) fMin = fMin / static_cast<float>(powerOfTen(int64_t{a} - b));
  if (a < b) fMax = fMax / static_cast<float>(powerOfTen(int64_t{b} - a));

  float r = fMax - fMin;
  int64_t step = 1;
  if (r > 10000) {
    step = 500;
  } else if (r > 1000) {
    step = 100;
  } else if (r > 100) {
    step = 10;
  } else if (r < 10) {
    r = 10;
  }
  // A margin of 20% of the spread goes above and below. Example: counts 1234 and 1000 in one range
  // give a spread of 234 and a step of 10. The margin is 46.8, so the top is 1280 and the bottom
  // 953, lowered to 950. The difference of 330 is already a multiple of 5, so the axis runs from
  // 950 to 1280.
  const double m = static_cast<double>(r) * 0.20000000298023224;

  int64_t top = raiseToMultiple(truncToInt64(static_cast<double>(fMax) + m), step);
  if (fMax < 0 && fMin < 0 && top > 0) top = 0;
  int64_t bottom = lowerToMultiple(truncToInt64(static_cast<double>(fMin) - m), step);
  // Lowers the bottom until top minus bottom divides into the five label intervals.
  const int64_t rest = ((top - bottom) % 5 + 5) % 5;
  if (rest != 0) bottom -= 5 - rest;
  if (fMax > 0 && fMin > 0 && bottom < 0) bottom = 0;
  // A bottom at or below zero is moved to 0 by raising the top by the same amount, which keeps the
  // range; at least 0..5 remains.
  if (bottom <= 0) {
    top -= bottom;
    bottom = 0;
    if (top < 5) top = 5;
  }
  state.axisTop = clampToInt32(top);
  state.axisBottom = clampToInt32(bottom);
}

std::string timeLabelText(int64_t s) {
  char buf[64];
  // Example: 3725 gives "01:02:05"; hours do not wrap, so 90000 gives "25:00:00".
  std::snprintf(buf, sizeof buf, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

// Examples: (1234, 2) gives "12.34", (-5, 3) gives "-0.005", and any value with 0 decimals is
// printed as a plain integer.
std::string valueLabelText(int64_t value, int decimals) {
  char digits[24];
  std::string_view text(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  // Three decimals is the most any range has; more comes only from a
  // damaged file and is not worth a label of thousands of zeros.
  const size_t d = static_cast<size_t>(std::clamp(decimals, 0, 9));
  if (d == 0) return std::string(text);
  std::string label;
  if (text.front() == '-') {
    label += '-';
    text.remove_prefix(1);
  }
  // Zeros after the sign until one digit stands before the point.
  if (text.size() > d) {
    label += text.substr(0, text.size() - d);
    label += '.';
    label += text.substr(text.size() - d);
  } else {
    label += "0.";
    label.append(d - text.size(), '0');
    label += text;
  }
  return label;
}

// Draws the background, a frame with no top edge, nine dotted grid lines each way at tenths, the
// black plot border, time labels at 0, half and the full span, and six value labels from axisTop
// down to axisBottom.
void drawGraphFrame(const GraphState& state, std::vector<DrawOp>& out) {
  const PixelRect& r = state.plotRect;
  const GraphGeometry g = graphGeometry(r);

  out.push_back(DrawOp::fill(r, kGraphBackground));
  out.push_back(DrawOp::line(r.left, r.top, r.left, r.bottom - 1, kGraphFrame));
  out.push_back(DrawOp::line(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, kGraphFrame));
  out.push_back(DrawOp::line(r.right - 1, r.bottom - 1, r.right - 1, r.top - 1, kGraphFrame));

  for (int k = 1; k <= 9; ++k) {
    const int y = g.yT + (k * g.height) / 10;
    out.push_back(DrawOp::dotted(g.xL, y, g.xR, y, kGraphGrid));
  }
  for (int k = 1; k <= 9; ++k) {
    const int x = g.xL + (k * g.width) / 10;
    out.push_back(DrawOp::dotted(x, g.yT, x, g.yB, kGraphGrid));
  }
  out.push_back(DrawOp::line(g.xL, g.yT, g.xL, g.yB - 1, kGraphBlack));
  out.push_back(DrawOp::line(g.xL, g.yB - 1, g.xR - 1, g.yB - 1, kGraphBlack));
  out.push_back(DrawOp::line(g.xR - 1, g.yB - 1, g.xR - 1, g.yT, kGraphBlack));
  out.push_back(DrawOp::line(g.xR - 1, g.yT, g.xL, g.yT, kGraphBlack));

  const int64_t span = state.timeSpan;
  // Half the span rounded down, also for a negative span: 5 gives 2 and -5 gives -3.
  const int64_t half = span >= 0 ? span / 2 : -((-span + 1) / 2);
  out.push_back(DrawOp::textIn(g.timeStrip, "00:00:00", TextAlign::Left, GraphFont::Page));
  out.push_back(DrawOp::textIn(g.timeStrip, timeLabelText(half), TextAlign::Center, GraphFont::Page));
  out.push_back(DrawOp::textIn(g.timeStrip, timeLabelText(span), TextAlign::Right, GraphFont::Page));

  const double top = state.axisTop;
  const double range = static_cast<double>(state.axisTop) - state.axisBottom;
  for (int i = 0; i < 6; ++i) {
    // Example: axis 950..1280 gives labels 1280, 1214, 1148, 1082, 1016 and 950 before decimals
    // are applied.
    const double v = top - i * range / 5;
    out.push_back(DrawOp::textIn(g.valueLabels[i], valueLabelText(std::llround(v), state.labelDecimals),
                                 TextAlign::Right, GraphFont::ValueLabel));
  }
}

CurveMapping curveMapping(const GraphState& state, double firstTime) {
  const GraphGeometry g = graphGeometry(state.plotRect);
  CurveMapping m;
  m.xL = g.xL;
  m.xR = g.xR;
  m.yT = g.yT;
  m.yB = g.yB;
  m.width = g.width;
  m.height = g.height;
  m.top = state.axisTop;
  m.spanValues = int64_t{state.axisTop} - state.axisBottom;
  // A span of 0 or less is mapped as 1 second; decades are capped at 3 as in computeValueAxis.
  m.spanSeconds = std::max<int64_t>(state.timeSpan, 1);
  m.axisDecades = std::min(state.axisScale, 3);
  m.firstTime = firstTime;
  return m;
}

// Indexed mode builds a fresh index and trace for this call only. Otherwise a pen walks the
// samples: over-range samples go to the top or bottom edge, and any other non-good sample is a gap
// that draws nothing but keeps its row.
void drawCurve(const GraphState& state, const RecordArray& records, CurveDrawing mode, std::vector<DrawOp>& out) {
  const RunSpan run = runSpan(state, records);
  if (run.count < 1) return;
  const _RECORD_DATA* samples = records.data() + run.first;
  const CurveMapping m = curveMapping(state, samples[0].dtTimeDays);
  if (mode == CurveDrawing::Indexed) {
    CurveIndex index;
    index.build(samples, run.count);
    CurveTrace trace;
    traceRun(index, samples, m, trace);
    trace.appendOps(out);
    return;
  }

  const int yTop = m.yTop();
  const int yBottom = m.yBottom();
  CurvePen pen(out, kGraphCurve, mode);
  SampleKind previous = KindGood;
  int rememberedY = 0;
  for (size_t i = 0; i < run.count; ++i) {
    const _RECORD_DATA& sample = samples[i];
    const SampleKind kind = sampleKindOf(sample.nValue);
    const int64_t v = m.scaled(sample.nValue, sample.nRange);

    if (i == 0) {
      const int y = kind == KindOverPositive ? yTop : kind == KindOverNegative ? yBottom : m.row(v);
      pen.moveTo(m.xL + 1, y);
      rememberedY = y;
    } else if (previous == KindGood) {
      if (kind == KindOverPositive) {
        // A jump out of range draws a vertical line at the current x, without advancing.
        pen.lineTo(pen.x(), yTop);
      } else if (kind == KindOverNegative) {
        pen.lineTo(pen.x(), yBottom);
      } else {
        const int x = m.column(m.seconds(sample.dtTimeDays));
        const int y = m.row(v);
        if (kind == KindGood) pen.lineTo(x, y);
        rememberedY = y;  // a gap: the pen stays, the position is remembered
      }
    } else if (kind == KindGood) {
      const int x = m.column(m.seconds(sample.dtTimeDays));
      const int y = m.row(v);
      // Coming back from over-range draws a vertical line from that edge down or up to the new
      // value. Coming back from a gap only moves the pen, so the curve starts again without a
      // connecting line.
      if (previous == KindOverPositive) {
        pen.moveTo(x, yTop);
        pen.lineTo(x, y);
      } else if (previous == KindOverNegative) {
        pen.moveTo(x, yBottom);
        pen.lineTo(x, y);
      } else {
        pen.moveTo(x, rememberedY);
        pen.moveTo(x, y);
      }
      rememberedY = y;
    }
    previous = kind;
  }
  pen.finish();
}

// Clears all state, sets the span computeTimeSpan gives an empty run, and shows an empty frame.
void GraphPage::initialise(const PixelRect& plotRect, int32_t intervalSeconds) {
  state_ = GraphState{};
  state_.plotRect = plotRect;
  state_.graphIntervalSeconds = intervalSeconds;
  // The span the first paint will compute for an empty run.
  state_.timeSpan = clampToInt32(int64_t{10} * intervalSeconds);
  trace_.clear();
  Drawing d{plotRect.right - plotRect.left, plotRect.bottom - plotRect.top, {}};
  drawGraphFrame(state_, d.ops);
  show(std::move(d));
}

GraphPage::GraphPage(const RecordStore& store) : store_(store) {
  // Any change other than an append marks the index stale, so the next syncIndex rebuilds it; the
  // destructor unsubscribes, since the lambda holds this.
  subscription_ = store_.subscribe([this](RecordChange change) {
    if (change != RecordChange::Appended) indexStale_ = true;
  });
}

GraphPage::~GraphPage() { store_.unsubscribe(subscription_); }

// Returns true only when the index was extended in place, possibly by no samples. It rebuilds the
// index when empty, stale or when the run's first record moved, and truncates it when the run got
// shorter; both clear the trace. Each append is passed the run's start.
bool GraphPage::syncIndex() {
  const RecordArray& records = store_.records;
  const RunSpan run = runSpan(state_, records);
  if (run.count == 0) {
    index_.clear();
    trace_.clear();
    indexStale_ = false;
    return false;
  }
  const _RECORD_DATA* data = records.data();
  const size_t have = index_.size();
  const bool same = have > 0 && !indexStale_ && indexFirst_ == run.first;
  indexStale_ = false;
  bool grew = false;
  if (!same) {
    index_.build(data + run.first, run.count);
    trace_.clear();
  } else if (have > run.count) {
    index_.truncate(data + run.first, run.count);
    trace_.clear();
  } else {
    for (size_t i = have; i < run.count; ++i) index_.append(data + run.first);
    grew = true;
  }
  indexFirst_ = run.first;
  return grew;
}

Drawing GraphPage::frameWithCurve() {
  Drawing d{state_.plotRect.right - state_.plotRect.left, state_.plotRect.bottom - state_.plotRect.top, {}};
  drawGraphFrame(state_, d.ops);
  // Indexed mode copies the cached trace, so the trace must be current before this call.
  if (curveDrawing_ != CurveDrawing::Indexed) {
    drawCurve(state_, store_.records, curveDrawing_, d.ops);
  } else {
    d.ops.reserve(d.ops.size() + trace_.opCount());
    trace_.appendOps(d.ops);
  }
  return d;
}

Drawing GraphPage::fullDrawing() {
  // Span and axis come first because curveMapping reads them; the trace is then rebuilt whole.
  computeTimeSpan(state_, store_.records);
  computeValueAxis(state_, runSamples());
  if (curveDrawing_ == CurveDrawing::Indexed) {
    syncIndex();
    trace_.clear();
    if (index_.size() > 0) {
      const _RECORD_DATA* samples = store_.records.data() + indexFirst_;
      traceMapping_ = curveMapping(state_, samples[0].dtTimeDays);
      traceRun(index_, samples, traceMapping_, trace_);
    }
  }
  return frameWithCurve();
}

void GraphPage::drawGraph() {
  // While unseen, only the span and axis are kept current, so the next drawing starts from the
  // right scale.
  if (unseen_) {
    computeTimeSpan(state_, store_.records);
    computeValueAxis(state_, runSamples());
    return;
  }
  show(fullDrawing());
}

void GraphPage::sampleAppended() {
  if (unseen_ || curveDrawing_ != CurveDrawing::Indexed) {
    drawGraph();
    return;
  }
  computeTimeSpan(state_, store_.records);
  computeValueAxis(state_, runSamples());
  const bool grew = syncIndex();
  if (index_.size() == 0) {
    trace_.clear();
  } else {
    const _RECORD_DATA* samples = store_.records.data() + indexFirst_;
    const CurveMapping m = curveMapping(state_, samples[0].dtTimeDays);
    // Only new samples are traced, and only when the index grew in place, the mapping is unchanged
    // and the trace is not ahead of the index.
    if (!grew || m != traceMapping_ || trace_.traced() > index_.size()) {
      // The axis, the span or the frame moved: every sample lands elsewhere.
      trace_.clear();
      traceMapping_ = m;
      traceRun(index_, samples, m, trace_);
    } else {
      for (size_t i = trace_.traced(); i < index_.size(); ++i) trace_.add(m, samples[i]);
    }
  }
  show(frameWithCurve());
}

void GraphPage::resetGraph() {
  // A fixed axis of 0..2000 with two decimals, labelled "20.00" down to "0.00"; the time span is
  // left unchanged.
  state_.axisTop = 2000;
  state_.axisBottom = 0;
  state_.labelDecimals = 2;
  state_.extremeUnitText.clear();
  state_.blankFlag = 1;
  trace_.clear();
  Drawing d{state_.plotRect.right - state_.plotRect.left, state_.plotRect.bottom - state_.plotRect.top, {}};
  drawGraphFrame(state_, d.ops);
  show(std::move(d));
}

Drawing GraphPage::copyGraph() {
  // A full redraw plus the top edge that drawGraphFrame leaves out; the result is returned without
  // being shown.
  Drawing d = fullDrawing();
  const PixelRect& r = state_.plotRect;
  d.ops.push_back(DrawOp::line(r.left, r.top, r.right, r.top, kGraphFrame));
  return d;
}

void GraphPage::show(Drawing drawing) {
  drawing_ = std::move(drawing);
  // The drawing is kept even when no view is attached.
  if (view_) view_->graphChanged(drawing_);
}

}  // namespace lmv
