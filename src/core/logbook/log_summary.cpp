/*
 * Builds light summaries of runs of samples and joins them. summariseSamples makes one from
 * decoded samples: one pass counts kinds, sums valid readings, finds extremes and adds up the
 * exposure, and a second pass adds the squared deviations from the mean. stepBetween gives the
 * exposure of the single step that joins two runs. appendSummary joins a later summary onto an
 * earlier one with that step as the bridge, so the summaries of consecutive blocks can be added up
 * in time order without their samples.
 */
#include "logbook/log_summary.h"

#include <cmath>

namespace lmv {

LogStep stepBetween(const LogSample& from, const LogSample& to, int64_t intervalMilliseconds) {
  const int64_t ms = to.utcMilliseconds - from.utcMilliseconds;
  // A negative step (times out of order) or one longer than longestStepMilliseconds is a gap: zero
  // exposure with gap set, which appendSummary then leaves out.
  if (!stepCounts(ms, intervalMilliseconds)) return {0.0, 0.0, true};
  const LuxReading a = from.reading();
  const LuxReading b = to.reading();
  // Between two samples of light (an over range counted at its full scale).
  if (!a.isLight() || !b.isLight()) return {};
  // Trapezoid rule: 100 lx then 200 lx one second apart give 150 lx times 1000 ms, divided by the
  // milliseconds of an hour, and 1000 ms as the hours.
  const double dms = static_cast<double>(ms);
  return {0.5 * (a.lux + b.lux) * dms / kMillisecondsPerHour, dms / kMillisecondsPerHour, false};
}

std::optional<double> LogSummary::mean() const {
  if (valid == 0) return std::nullopt;
  return luxSum / static_cast<double>(valid);
}

std::optional<double> LogSummary::standardDeviation() const {
  if (valid == 0) return std::nullopt;
  // The population deviation: the squared deviations divided by the count of valid readings, with
  // no Bessel correction.
  return std::sqrt(std::max(0.0, luxSquares) / static_cast<double>(valid));
}

LogSummary summariseSamples(std::span<const LogSample> samples, int64_t intervalMilliseconds) {
  LogSummary s;
  if (samples.empty()) return s;
  s.samples = samples.size();
  s.firstMilliseconds = samples.front().utcMilliseconds;
  s.lastMilliseconds = samples.back().utcMilliseconds;
  double luxMilliseconds = 0.0;  // twice the exposure, in lx.ms
  int64_t milliseconds = 0;
  // Two passes over the valid readings: the mean, then the deviations.
  for (size_t i = 0; i < samples.size(); ++i) {
    const LuxReading r = samples[i].reading();
    switch (r.kind) {
      case ReadingKind::Valid: ++s.valid; break;
      case ReadingKind::Over: ++s.over; break;
      case ReadingKind::NoValue: ++s.noValue; break;
      case ReadingKind::NoSensor: ++s.noSensor; break;
    }
    const int64_t t = samples[i].utcMilliseconds;
    if (i > 0 && r.isLight()) {
      const int64_t ms = t - samples[i - 1].utcMilliseconds;
      const LuxReading before = samples[i - 1].reading();
      if (before.isLight() && stepCounts(ms, intervalMilliseconds)) {
        // Adds the sum of both ends' lux times the step's length; the halving to a trapezoid
        // happens once, at the end.
        luxMilliseconds += (before.lux + r.lux) * static_cast<double>(ms);
        milliseconds += ms;
      }
    }
    if (r.kind != ReadingKind::Valid) continue;
    s.luxSum += r.lux;
    // Strict comparisons keep the earliest sample of equal lowest or highest readings.
    if (!s.minimum || r.lux < s.minimum->lux) s.minimum = LogExtreme{r.lux, t};
    if (!s.maximum || r.lux > s.maximum->lux) s.maximum = LogExtreme{r.lux, t};
  }
  if (s.valid > 0) {
    const double mean = s.luxSum / static_cast<double>(s.valid);
    for (const LogSample& sample : samples) {
      const LuxReading r = sample.reading();
      if (r.kind == ReadingKind::Valid) s.luxSquares += (r.lux - mean) * (r.lux - mean);
    }
  }
  s.luxHours = 0.5 * luxMilliseconds / kMillisecondsPerHour;
  s.hours = static_cast<double>(milliseconds) / kMillisecondsPerHour;
  return s;
}

void appendSummary(LogSummary& s, const LogSummary& next, const LogStep& bridge) {
  if (next.samples == 0) return;
  // An empty summary takes next as it is; the bridge is dropped because it leads in from samples
  // this summary does not hold.
  if (s.samples == 0) {
    s = next;
    return;
  }
  if (next.valid > 0 && s.valid > 0) {
    const double na = static_cast<double>(s.valid), nb = static_cast<double>(next.valid);
    const double delta = next.luxSum / nb - s.luxSum / na;
    // Parallel variance merge: for means 10 and 20 over two readings each, delta 10 adds 100·2·2/4
    // = 100, the squared deviations of 10, 10, 20, 20 from 15.
    s.luxSquares += next.luxSquares + delta * delta * na * nb / (na + nb);
  } else {
    s.luxSquares += next.luxSquares;
  }
  s.luxSum += next.luxSum;
  s.samples += next.samples;
  s.valid += next.valid;
  s.over += next.over;
  s.noValue += next.noValue;
  s.noSensor += next.noSensor;
  // The first occurrence of an extreme stays: later ties do not replace it.
  if (next.minimum && (!s.minimum || next.minimum->lux < s.minimum->lux)) s.minimum = next.minimum;
  if (next.maximum && (!s.maximum || next.maximum->lux > s.maximum->lux)) s.maximum = next.maximum;
  // A gap bridge adds no exposure, so the time between the runs is not counted as lit.
  s.luxHours += next.luxHours + (bridge.gap ? 0.0 : bridge.luxHours);
  s.hours += next.hours + (bridge.gap ? 0.0 : bridge.hours);
  s.lastMilliseconds = next.lastMilliseconds;
}

}  // namespace lmv
