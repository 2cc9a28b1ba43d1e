// The results of a survey of 10,000 points, the most a grid may hold: the
// window recomputes them after every capture, so they must stay well under
// a millisecond. Over the readings as taken and over the artificial light of
// a lamps-off pass, each with the verdict against a preset.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "survey/survey_grid.h"
#include "survey/survey_results.h"

namespace lmv::bench {
namespace {

// A grid's worth of points around 500 lx with a daylight share, one in fifty
// skipped and one in a hundred obstructed.
std::vector<PointValue> surveyOf(size_t n) {
  std::mt19937 rng(20140707);
  std::uniform_real_distribution<double> lamps(350.0, 650.0);
  std::uniform_real_distribution<double> daylight(0.0, 150.0);
  std::vector<PointValue> points(n);
  for (size_t i = 0; i < n; ++i) {
    PointValue& p = points[i];
    const double off = daylight(rng);
    p.lux = lamps(rng) + off;
    p.lampsOffLux = off;
    p.state = i % 50 == 7 ? PointState::Skipped : i % 100 == 3 ? PointState::Obstructed : PointState::Measured;
  }
  return points;
}

void SurveyResultsOf(benchmark::State& state, LightBasis basis) {
  const std::vector<PointValue> points = surveyOf(static_cast<size_t>(state.range(0)));
  const Requirement office = requirementFromPreset(*findRequirementPreset("en12464-2021-office-writing"));
  for (auto _ : state) {
    const SurveyResults r = surveyResults(points, basis);
    const Verdict v = judgeSurvey(r, &office);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(v.outcome);
  }
  state.counters["n"] = static_cast<double>(points.size());
}

const bool registered = [] {
  benchmark::RegisterBenchmark("SurveyResults", SurveyResultsOf, LightBasis::Total)
      ->Arg(kMaxGridPoints)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("SurveyResultsArtificial", SurveyResultsOf, LightBasis::Artificial)
      ->Arg(kMaxGridPoints)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace lmv::bench
