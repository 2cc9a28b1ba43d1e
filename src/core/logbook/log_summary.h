#pragma once
// What a run of a meter's samples sums up to: counts, the sum of the valid
// readings in lux and their squared deviations from their mean (which merge
// without the loss that sums of squares suffer late in a year), the first
// lowest and highest readings with their times, and the light exposure of
// the steps inside (trapezoid rule; a step longer than three intervals is a
// gap and adds nothing). As in a recording's exposure, a step counts between
// two samples of light: valid readings, and over ranges at their range's
// full scale (the exposure is then a lower bound). A block's summary is one of these; a span's is
// merged from its blocks' and, at its ends, from decoded samples.
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/exposure.h"
#include "logbook/log_sample.h"

namespace lmv {

struct LogExtreme {
  double lux = 0.0;
  int64_t utcMilliseconds = 0;
  bool operator==(const LogExtreme&) const = default;
};

// The step from one sample to the next.
struct LogStep {
  double luxHours = 0.0;
  double hours = 0.0;
  bool gap = false;  // too long (or no step at all): the curve breaks there
};

LogStep stepBetween(const LogSample& from, const LogSample& to, int64_t intervalMilliseconds);

struct LogSummary {
  uint64_t samples = 0;
  uint64_t valid = 0, over = 0, noValue = 0, noSensor = 0;
  double luxSum = 0.0;
  double luxSquares = 0.0;  // squared deviations from the mean
  std::optional<LogExtreme> minimum, maximum;
  double luxHours = 0.0;
  double hours = 0.0;
  std::optional<int64_t> firstMilliseconds, lastMilliseconds;

  std::optional<double> mean() const;
  std::optional<double> standardDeviation() const;  // of the population
  Exposure exposure() const { return {luxHours, hours, over > 0}; }
  bool operator==(const LogSummary&) const = default;
};

// The samples' summary; intervalMilliseconds decides which steps are gaps.
LogSummary summariseSamples(std::span<const LogSample> samples, int64_t intervalMilliseconds);

// Appends next, which follows summary in time; bridge is the step between
// them (its exposure is added; a gap adds nothing).
void appendSummary(LogSummary& summary, const LogSummary& next, const LogStep& bridge);

}  // namespace lmv
