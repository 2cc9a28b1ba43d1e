// Judging a mains-failure test of the longest usual rated duration: three
// hours at the fast interval, 108,000 samples, every one of them visited
// (the recording ends just before the duration does). The window and the
// command line judge a test's file again whenever it is opened or reported.
#include <benchmark/benchmark.h>

#include <random>

#include "emergency/mains_failure.h"
#include "record/record_data.h"

namespace lmv::bench {
namespace {

RecordArray threeHourTest(size_t samples) {
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int32_t> flicker(-2, 2);
  RecordArray records(samples);
  for (size_t i = 0; i < samples; ++i) {
    _RECORD_DATA& r = records[i];
    // 2026-12-13 12:00:00.037, then every 100 ms; the supply cut after 5 s.
    r.dtTimeDays = 46369.0 + (43200037.0 + 100.0 * static_cast<double>(i)) / 86400000.0;
    r.nRange = i < 50 ? 3 : 1;
    r.nValue = i < 50 ? 500 + flicker(rng) : i < 60 ? 30 : 150 + flicker(rng);
  }
  return records;
}

void MainsFailureJudgement(benchmark::State& state) {
  const RecordArray records = threeHourTest(static_cast<size_t>(state.range(0)));
  const MainsFailureRules rules{1.0, 5000, 60000, 3 * 3600 * 1000};
  for (auto _ : state) {
    const MainsFailureResult result = judgeMainsFailure(records, rules);
    benchmark::DoNotOptimize(result.minLux);
  }
  state.counters["n"] = static_cast<double>(records.size());
}

const bool registered = [] {
  benchmark::RegisterBenchmark("MainsFailureJudgement", MainsFailureJudgement)
      ->Arg(108000)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace lmv::bench
