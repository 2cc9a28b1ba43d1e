#pragma once
// The full statistics of a span of one meter of a logbook, as 'stats' and
// the report give them for a recording: the summary's figures (from the
// block summaries), and the median, the percentiles and the time above and
// below thresholds, which take one pass over the span's samples. The ranks
// are exact: the span's readings are counted by value (a meter shows a few
// thousand distinct values), not held, so a year of samples needs no more
// memory than a day.
#include <optional>
#include <span>
#include <vector>

#include "analysis/daily_exposure.h"
#include "analysis/exposure.h"
#include "analysis/rank_values.h"
#include "analysis/span_statistics.h"
#include "analysis/threshold_time.h"
#include "logbook/logbook.h"

namespace lmv {

struct LogSpanStatistics {
  LogSummary summary;
  std::optional<RankValues> ranks;  // with a valid reading
  std::optional<double> projectedAnnualLuxHours;
  std::vector<ThresholdTime> thresholds;  // in the order asked
  std::optional<ExposureJudgement> judgement;
};

// The same as a recording's statistics (times as local OLE dates), for the
// report rows the recordings' report and window use.
SpanStatistics asSpanStatistics(const LogSpanStatistics& statistics);

// Empty when a block of the span cannot be read.
std::optional<LogSpanStatistics> logSpanStatistics(const LogSeries& series, int64_t fromMilliseconds,
                                                   int64_t toMilliseconds, std::span<const double> thresholds,
                                                   std::optional<Responsivity> responsivity = std::nullopt);

// One meter's table per calendar day of local time (as a recording's, see
// analysis/daily_exposure.h) of the samples in [from, to], the hours lit
// above litAboveLux; one pass over the span's samples. Empty when a block of
// the span cannot be read.
std::optional<std::vector<DayExposure>> logDailyExposure(const LogSeries& series, int64_t fromMilliseconds,
                                                         int64_t toMilliseconds, double litAboveLux);

}  // namespace lmv
