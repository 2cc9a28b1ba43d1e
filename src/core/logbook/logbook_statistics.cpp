/*
 * Reduces a logged series between two UTC times to daily exposure and to span statistics. Both
 * walk the samples with forEachSample and count time only between consecutive samples that
 * stepBetween shows with no gap and positive hours. Both give nothing when the series could not be
 * read. Span statistics also count each distinct valid raw value to find the median and
 * percentiles. They also append the responsivity's limiting illuminance as an extra threshold,
 * used only for the exposure judgement.
 */
#include "logbook/logbook_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/utc_time.h"

namespace lmv {
namespace {

// Packs the raw value into the low 32 bits, the range index from bit 32 and the unit from bit 40,
// so equal readings share one key; logSpanStatistics unpacks it with 8 bits each for range and
// unit.
uint64_t valueKey(const LogSample& s) {
  return uint64_t{static_cast<uint32_t>(s.valueCode)} | uint64_t{s.rangeIndex} << 32 | uint64_t{s.unitCode} << 40;
}

// The value of the 0-based rank among the counted values, sorted by lux.
double valueAtRank(const std::vector<std::pair<double, uint64_t>>& sorted, uint64_t rank) {
  // Walks the cumulative counts. With {(10, 3), (20, 2)}, ranks 0 to 2 give 10 and ranks 3 and 4
  // give 20. sorted must not be empty, and a rank past the total gives the largest value.
  uint64_t seen = 0;
  for (const auto& [lux, count] : sorted) {
    seen += count;
    if (rank < seen) return lux;
  }
  return sorted.back().first;
}

// UTC milliseconds to local days since 1899-12-30, as the recordings keep
// times. The zone's offset is asked once per quarter of an hour (no zone
// changes its clock within one) and used for every sample in it; a quarter
// that holds a change asks for each sample.
class LocalDays {
 public:
  double of(int64_t utc) {
    // Floor division, so negative times fall into the quarter before zero: utc -1 gives (-1 -
    // 900000 + 1) / 900000 = -1, not 0.
    const int64_t quarter = utc >= 0 ? utc / kQuarter : (utc - kQuarter + 1) / kQuarter;
    if (quarter != quarter_) {
      quarter_ = quarter;
      // The offsets at the quarter's first and last millisecond. If they differ, or either has no
      // valid date, each sample of the quarter is converted on its own.
      const std::optional<int64_t> a = offsetAt(quarter * kQuarter);
      const std::optional<int64_t> b = offsetAt(quarter * kQuarter + kQuarter - 1);
      steady_ = a && b && *a == *b;
      offset_ = a.value_or(0);
    }
    if (!steady_) {
      const OleDate d = oleDateOfUtc(utc);
      // A time that has no valid date becomes NaN.
      return d.status == OleDate::Valid ? d.value : std::numeric_limits<double>::quiet_NaN();
    }
    return kUnixEpochDays + static_cast<double>(utc + offset_) / kMillisecondsPerDay;
  }

 private:
  static constexpr int64_t kQuarter = 900000;
  static constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as days since 1899-12-30

  // Local minus UTC, in milliseconds.
  static std::optional<int64_t> offsetAt(int64_t utc) {
    const OleDate d = oleDateOfUtc(utc);
    if (d.status != OleDate::Valid) return std::nullopt;
    // The local time is turned from days back into milliseconds and the UTC time subtracted. At
    // utc 0 with local time one hour ahead, 25569 + 1/24 days gives 3600000.
    return std::llround((d.value - kUnixEpochDays) * kMillisecondsPerDay) - utc;
  }

  // No real quarter equals this value, so the first call always looks the offset up.
  int64_t quarter_ = std::numeric_limits<int64_t>::min();
  bool steady_ = false;
  int64_t offset_ = 0;
};

}  // namespace

std::optional<std::vector<DayExposure>> logDailyExposure(const LogSeries& series, int64_t from, int64_t to,
                                                         double litAboveLux) {
  DailyTally tally(litAboveLux);
  LocalDays local;
  std::optional<LogSample> previous;
  double previousDays = 0.0;
  const bool read = series.forEachSample(from, to, [&](const LogSample& s, int64_t interval) {
    const TimedReading r{local.of(s.utcMilliseconds), s.reading()};
    double ms = 0.0;
    double previousLux = 0.0;
    if (previous) {
      const LogStep step = stepBetween(*previous, s, interval);
      // The first sample, and a sample after a gap, add no time but are still tallied with their
      // local days and, where there is one, the previous sample's days and lux.
      if (!step.gap && step.hours > 0) ms = static_cast<double>(s.utcMilliseconds - previous->utcMilliseconds);
      previousLux = previous->reading().lux;
    }
    tally.add(r, ms, previousDays, previousLux);
    previous = s;
    previousDays = r.days;
  });
  if (!read) return std::nullopt;
  return tally.days();
}

SpanStatistics asSpanStatistics(const LogSpanStatistics& l) {
  SpanStatistics s;
  const LogSummary& m = l.summary;
  // The summary spans sample positions 0 to the sample count.
  s.summary.first = 0;
  s.summary.last = static_cast<size_t>(m.samples);
  s.summary.counts = {static_cast<size_t>(m.valid), static_cast<size_t>(m.over), static_cast<size_t>(m.noValue),
                      static_cast<size_t>(m.noSensor)};
  if (m.minimum) s.summary.minimum = ValueAt{m.minimum->lux, 0, oleDateOfUtc(m.minimum->utcMilliseconds)};
  if (m.maximum) s.summary.maximum = ValueAt{m.maximum->lux, 0, oleDateOfUtc(m.maximum->utcMilliseconds)};
  s.summary.mean = m.mean();
  s.summary.standardDeviation = m.standardDeviation();
  s.summary.exposure = m.exposure();
  s.ranks = l.ranks;
  s.projectedAnnualLuxHours = l.projectedAnnualLuxHours;
  s.thresholds = l.thresholds;
  return s;
}

std::optional<LogSpanStatistics> logSpanStatistics(const LogSeries& series, int64_t from, int64_t to,
                                                   std::span<const double> thresholds,
                                                   std::optional<Responsivity> responsivity) {
  LogSpanStatistics out;
  out.summary = series.summary(from, to);
  out.projectedAnnualLuxHours = projectedAnnualLuxHours(out.summary.exposure());
  std::vector<double> levels(thresholds.begin(), thresholds.end());
  const ResponsivityLimits limits = responsivity ? cie157Limits(*responsivity) : ResponsivityLimits{};
  // The limiting illuminance goes after the caller's thresholds, so its hours come last among the
  // tally's times and are taken off before the times are returned.
  if (limits.limitingLux) levels.push_back(*limits.limitingLux);
  ThresholdTally tally(levels);
  std::unordered_map<uint64_t, uint64_t> counts;
  std::optional<LogSample> previous;
  const bool read = series.forEachSample(from, to, [&](const LogSample& s, int64_t interval) {
    const LuxReading r = s.reading();
    // Only valid readings count toward the ranks; with none, ranks stay unset.
    if (r.kind == ReadingKind::Valid) ++counts[valueKey(s)];
    if (previous) {
      const LogStep step = stepBetween(*previous, s, interval);
      if (!step.gap && step.hours > 0) {
        tally.addStep(previous->reading().lux, r.lux, static_cast<double>(s.utcMilliseconds - previous->utcMilliseconds));
      }
    }
    previous = s;
  });
  if (!read) return std::nullopt;
  if (!counts.empty()) {
    std::vector<std::pair<double, uint64_t>> sorted;
    sorted.reserve(counts.size());
    uint64_t n = 0;
    for (const auto& [key, count] : counts) {
      // Rebuilds a sample from the key alone to get its lux.
      const LogSample s{0, static_cast<int32_t>(static_cast<uint32_t>(key)), static_cast<uint8_t>((key >> 32) & 0xff),
                        static_cast<uint8_t>(key >> 40)};
      sorted.emplace_back(s.reading().lux, count);
      n += count;
    }
    std::sort(sorted.begin(), sorted.end());
    RankValues ranks;
    // The median averages the two middle ranks: ranks 1 and 2 when n = 4, and rank 2 twice when n
    // = 5. The percentile ranks from nearestRank are lowered by one to the 0-based ranks
    // valueAtRank takes.
    ranks.median = 0.5 * (valueAtRank(sorted, (n - 1) / 2) + valueAtRank(sorted, n / 2));
    ranks.percentile5 = valueAtRank(sorted, nearestRank(5, n) - 1);
    ranks.percentile95 = valueAtRank(sorted, nearestRank(95, n) - 1);
    out.ranks = ranks;
  }
  std::vector<ThresholdTime> times = tally.times();
  if (limits.limitingLux) {
    const double hoursAbove = times.back().hoursAbove;
    times.pop_back();
    out.judgement = judgeExposure(*responsivity, out.summary.exposure(), hoursAbove);
  } else if (responsivity) {
    out.judgement = judgeExposure(*responsivity, out.summary.exposure(), 0.0);
  }
  out.thresholds = std::move(times);
  return out;
}

}  // namespace lmv
