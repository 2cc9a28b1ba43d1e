/*
 * Computes the full statistics of a span in one of two ways. The first takes the quick figures,
 * the valid lux values and the threshold times from a RecordingSummary. The second makes one pass
 * over timed readings, in which it counts reading kinds, sums exposure as trapezoids over steps
 * between light readings, tallies threshold time and tracks the extremes. The RecordArray overload
 * places the record times first and then takes the reading path. The judgeSpanExposure overloads
 * use these to find the hours above the responsivity class's limiting lux, then pass them with the
 * exposure to judgeExposure.
 */
#include "analysis/span_statistics.h"

#include <algorithm>
#include <cmath>

namespace lmv {

SpanStatistics spanStatistics(const RecordingSummary& recording, size_t first, size_t last,
                              std::span<const double> thresholds) {
  SpanStatistics s;
  // The later calls use the summary's first and last rather than the arguments, so they cover the
  // same span the summary describes.
  s.summary = recording.span(first, last);
  s.projectedAnnualLuxHours = projectedAnnualLuxHours(s.summary.exposure);
  // With no valid reading, ranks stays empty; otherwise the vector is reserved to exactly the
  // valid count.
  if (s.summary.counts.valid > 0) {
    std::vector<double> values;
    values.reserve(s.summary.counts.valid);
    recording.validLux(s.summary.first, s.summary.last, values);
    s.ranks = rankValues(values);
  }
  s.thresholds = recording.thresholdTimes(s.summary.first, s.summary.last, thresholds);
  return s;
}

SpanStatistics spanStatistics(std::span<const TimedReading> readings, size_t first, size_t last,
                              double recordIntervalSeconds, std::span<const double> thresholds) {
  // Clamping last first and then first to last keeps last - first from wrapping below; for
  // example, first 10 and last 5 give the empty span [5, 5).
  last = std::min(last, readings.size());
  first = std::min(first, last);
  const GapRule gaps(recordIntervalSeconds);
  SpanStatistics s;
  SpanSummary& sum = s.summary;
  sum.first = first;
  sum.last = last;
  std::vector<double> values;
  values.reserve(last - first);
  ThresholdTally tally(thresholds);
  double total = 0.0;
  double luxMilliseconds = 0.0;  // twice the exposure, in lx.ms
  double milliseconds = 0.0;
  ValueAt minimum, maximum;
  bool previousLight = false;
  double previousLux = 0.0, previousDays = 0.0;
  for (size_t i = first; i < last; ++i) {
    const TimedReading& r = readings[i];
    switch (r.reading.kind) {
      case ReadingKind::Valid:
        break;
      case ReadingKind::Over:
        ++sum.counts.over;
        break;
      case ReadingKind::NoValue:
        ++sum.counts.noValue;
        break;
      case ReadingKind::NoSensor:
        ++sum.counts.noSensor;
        break;
    }
    // Whether a step counts depends on isLight, not on the reading kind, and the kinds were only
    // counted above.
    const bool light = r.reading.isLight();
    const double x = r.reading.lux;
    // A step counts only between two consecutive light readings. A step whose gap rule gives no
    // positive time adds nothing. For example, 100 lx then 300 lx over 1000 ms adds 400 * 1000 =
    // 400000 to luxMilliseconds, which becomes 200000 lx.ms of exposure after the halving below.
    if (light && previousLight) {
      const double ms = gaps.stepMilliseconds(previousDays, r.days);
      if (ms > 0.0) {
        luxMilliseconds += (previousLux + x) * ms;
        milliseconds += ms;
        tally.addStep(previousLux, x, ms);
      }
    }
    if (r.reading.kind == ReadingKind::Valid) {
      // The first valid value sets both extremes, because values is still empty then. The strict
      // comparisons keep the earliest index on ties.
      if (values.empty() || x < minimum.lux) minimum = {x, i, readingTime(r)};
      if (values.empty() || x > maximum.lux) maximum = {x, i, readingTime(r)};
      values.push_back(x);
      total += x;
    }
    // The previous reading is updated for every reading, so a reading that is not light breaks the
    // chain of steps.
    previousLight = light;
    previousLux = x;
    previousDays = r.days;
  }
  sum.counts.valid = values.size();
  // The sum is halved for the trapezoids and converted from milliseconds to hours; the flag is set
  // when any reading was over range.
  sum.exposure = {0.5 * luxMilliseconds / kMillisecondsPerHour, milliseconds / kMillisecondsPerHour,
                  sum.counts.over > 0};
  s.projectedAnnualLuxHours = projectedAnnualLuxHours(sum.exposure);
  s.thresholds = tally.times();
  // With no valid value, the mean, deviation, extremes and ranks keep their defaults, while the
  // counts, exposure and thresholds are still filled in.
  if (values.empty()) return s;
  const double mean = total / static_cast<double>(values.size());
  double squaredDeviations = 0.0;
  for (double x : values) squaredDeviations += (x - mean) * (x - mean);
  sum.mean = mean;
  // This is the population deviation, dividing by n: the values 1 and 3 have mean 2 and squared
  // deviations 2, so the deviation is sqrt(2 / 2) = 1.
  sum.standardDeviation = std::sqrt(squaredDeviations / static_cast<double>(values.size()));
  sum.minimum = minimum;
  sum.maximum = maximum;
  s.ranks = rankValues(values);
  return s;
}

SpanStatistics spanStatistics(const RecordArray& records, size_t first, size_t last, double recordIntervalSeconds,
                              std::span<const double> thresholds) {
  // All the records are placed, not just the span, because SampleClock carries state from one
  // sample to the next; placing from the start gives the span the same times as the whole
  // recording.
  return spanStatistics(timedReadings(records, recordIntervalSeconds), first, last, recordIntervalSeconds,
                        thresholds);
}

ExposureJudgement judgeSpanExposure(const RecordingSummary& recording, size_t first, size_t last,
                                    Responsivity responsivity) {
  const ResponsivityLimits limits = cie157Limits(responsivity);
  double hoursAbove = 0.0;
  // A class without a limiting lux leaves hoursAbove at 0.
  if (limits.limitingLux) {
    const double limit[] = {*limits.limitingLux};
    // A single-threshold query, so front() is its only entry.
    hoursAbove = recording.thresholdTimes(first, last, limit).front().hoursAbove;
  }
  return judgeExposure(responsivity, recording.span(first, last).exposure, hoursAbove);
}

ExposureJudgement judgeSpanExposure(std::span<const TimedReading> readings, size_t first, size_t last,
                                    double recordIntervalSeconds, Responsivity responsivity) {
  const ResponsivityLimits limits = cie157Limits(responsivity);
  // value_or gives the query one threshold in every case, so thresholds.front() below always
  // exists.
  const double limit[] = {limits.limitingLux.value_or(0.0)};
  const SpanStatistics s = spanStatistics(readings, first, last, recordIntervalSeconds, limit);
  return judgeExposure(responsivity, s.summary.exposure, s.thresholds.front().hoursAbove);
}

}  // namespace lmv
