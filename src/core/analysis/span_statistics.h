#pragma once
// The full statistics of a span of a recording, for the statistics window,
// the command line and the report: the summary's quick figures plus the
// median, the percentiles and the time above and at or below thresholds,
// which need a pass over the span.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "analysis/exposure.h"
#include "analysis/rank_values.h"
#include "analysis/recording_summary.h"
#include "analysis/threshold_time.h"
#include "analysis/timed_reading.h"
#include "record/record_data.h"

namespace lmv {

struct SpanStatistics {
  SpanSummary summary;              // counts, extremes, mean, deviation, exposure
  std::optional<RankValues> ranks;  // median and percentiles; present with a valid sample
  std::optional<double> projectedAnnualLuxHours;
  std::vector<ThresholdTime> thresholds;  // in the order asked
};

SpanStatistics spanStatistics(const RecordingSummary& recording, size_t first, size_t last,
                              std::span<const double> thresholds = {});

// For a caller holding only the readings (the command line, a report): one
// pass over readings[first, last) that keeps no summary. Indices are those
// of readings; the interval decides which steps are gaps.
SpanStatistics spanStatistics(std::span<const TimedReading> readings, size_t first, size_t last,
                              double recordIntervalSeconds, std::span<const double> thresholds = {});
// The same of bare records, their times placed at the interval.
SpanStatistics spanStatistics(const RecordArray& records, size_t first, size_t last, double recordIntervalSeconds,
                              std::span<const double> thresholds = {});

// The exposure of a span judged for one responsivity class, from the summary
// or from the readings.
ExposureJudgement judgeSpanExposure(const RecordingSummary& recording, size_t first, size_t last,
                                    Responsivity responsivity);
ExposureJudgement judgeSpanExposure(std::span<const TimedReading> readings, size_t first, size_t last,
                                    double recordIntervalSeconds, Responsivity responsivity);

}  // namespace lmv
