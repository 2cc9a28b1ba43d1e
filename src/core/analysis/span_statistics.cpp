#include "analysis/span_statistics.h"

#include <algorithm>

namespace lmv {

SpanStatistics spanStatistics(const RecordingSummary& recording, size_t first, size_t last,
                              std::span<const double> thresholds) {
  SpanStatistics s;
  s.summary = recording.span(first, last);
  s.projectedAnnualLuxHours = projectedAnnualLuxHours(s.summary.exposure);
  if (s.summary.counts.valid > 0) {
    std::vector<double> values;
    values.reserve(s.summary.counts.valid);
    recording.validLux(s.summary.first, s.summary.last, values);
    s.ranks = rankValues(values);
  }
  s.thresholds = recording.thresholdTimes(s.summary.first, s.summary.last, thresholds);
  return s;
}

SpanStatistics spanStatistics(const RecordArray& records, size_t first, size_t last, double recordIntervalSeconds,
                              std::span<const double> thresholds) {
  last = std::min(last, records.size());
  first = std::min(first, last);
  RecordingSummary summary(recordIntervalSeconds);
  summary.reserve(last - first);
  for (size_t i = first; i < last; ++i) summary.append(records[i]);
  SpanStatistics s = spanStatistics(summary, 0, last - first, thresholds);
  s.summary.first += first;
  s.summary.last += first;
  if (s.summary.minimum) s.summary.minimum->index += first;
  if (s.summary.maximum) s.summary.maximum->index += first;
  return s;
}

ExposureJudgement judgeSpanExposure(const RecordingSummary& recording, size_t first, size_t last,
                                    Responsivity responsivity) {
  const ResponsivityLimits limits = cie157Limits(responsivity);
  double hoursAbove = 0.0;
  if (limits.limitingLux) {
    const double limit[] = {*limits.limitingLux};
    hoursAbove = recording.thresholdTimes(first, last, limit).front().hoursAbove;
  }
  return judgeExposure(responsivity, recording.span(first, last).exposure, hoursAbove);
}

}  // namespace lmv
