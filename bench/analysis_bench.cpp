// The analysis of a run of 1,048,576 samples: the whole run's statistics
// (median, percentiles and time above thresholds included) from the summary
// kept while recording and from the bare records, one span's quick figures
// (minimum, maximum, mean, exposure) from the summary, and the summary's
// cost to build and its memory per sample; and the graph of the whole run as
// the recording report draws it.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "analysis/span_graph.h"
#include "analysis/span_statistics.h"
#include "bench_support.h"

namespace lmv::bench {
namespace {

constexpr int64_t kRunLength = 1048576;
constexpr double kFastInterval = 0.1;  // RunSource records ten samples a second
const double kThresholds[] = {50.0, 200.0, 1000.0};

struct AnalysisRig {
  RecordArray records = runOf(kRunLength);
  RecordingSummary summary{kFastInterval};
  AnalysisRig() {
    summary.reserve(records.size());
    SampleClock clock(kFastInterval);
    for (const _RECORD_DATA& r : records) summary.append(timedReadingOf(r, clock));
  }
};

AnalysisRig& rig() {
  static AnalysisRig r;
  return r;
}

void RunStatistics(benchmark::State& state) {
  const AnalysisRig& r = rig();
  for (auto _ : state) {
    SpanStatistics s = spanStatistics(r.summary, 0, r.summary.size(), kThresholds);
    benchmark::DoNotOptimize(s);
  }
  state.counters["n"] = static_cast<double>(r.summary.size());
}

// The command line's way: the records' times placed, then one pass over
// them, no summary kept.
void RunStatisticsFromRecords(benchmark::State& state) {
  const AnalysisRig& r = rig();
  for (auto _ : state) {
    SpanStatistics s = spanStatistics(r.records, 0, r.records.size(), kFastInterval, kThresholds);
    benchmark::DoNotOptimize(s);
  }
  state.counters["n"] = static_cast<double>(r.records.size());
}

// Random spans, from a few samples to the whole run, as a zoomed graph asks.
void SpanQuery(benchmark::State& state) {
  const AnalysisRig& r = rig();
  std::mt19937 rng(4);
  std::vector<std::pair<size_t, size_t>> spans(4096);
  for (auto& [first, last] : spans) {
    first = rng() % kRunLength;
    last = first + 1 + rng() % (kRunLength - first);
  }
  size_t i = 0;
  for (auto _ : state) {
    const auto& [first, last] = spans[i++ % spans.size()];
    SpanSummary s = r.summary.span(first, last);
    benchmark::DoNotOptimize(s);
  }
  state.counters["n"] = static_cast<double>(r.summary.size());
}

void SummaryAppend(benchmark::State& state) {
  const AnalysisRig& r = rig();
  RecordingSummary summary(kFastInterval);
  for (auto _ : state) {
    summary.clear();
    SampleClock clock(kFastInterval);
    for (const _RECORD_DATA& record : r.records) summary.append(timedReadingOf(record, clock));
    benchmark::DoNotOptimize(summary.size());
  }
  state.counters["n"] = static_cast<double>(r.records.size());
  state.counters["summary_B_per_sample"] =
      static_cast<double>(summary.memoryBytes()) / static_cast<double>(summary.size());
}

// Every sample visited once, each pixel column's extremes kept.
void SpanGraphDrawing(benchmark::State& state) {
  const AnalysisRig& r = rig();
  SpanGraphRequest request;
  request.recordIntervalSeconds = kFastInterval;
  request.levels = {{200.0, {0, 90, 200}, "200 lx"}};
  size_t points = 0;
  for (auto _ : state) {
    const Drawing d = drawSpanGraph(r.records, 0, r.records.size(), request);
    points = d.points.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["n"] = static_cast<double>(r.records.size());
  state.counters["points"] = static_cast<double>(points);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("RunStatistics", RunStatistics)->Arg(kRunLength)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RunStatisticsFromRecords", RunStatisticsFromRecords)
      ->Arg(kRunLength)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SpanQuery", SpanQuery)->Arg(kRunLength)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("SpanGraphDrawing", SpanGraphDrawing)->Arg(kRunLength)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SummaryAppend", SummaryAppend)->Arg(kRunLength)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace lmv::bench
