/*
 * Keeps a recording's summary and a non-decreasing timeline of sample times in step with a record
 * array that grows. follow() turns each new record into a timed reading with the shared sample
 * clock, appends it to the summary, and pushes the largest time seen so far onto the timeline, so
 * that between(), firstAtOrAfter() and nearest() can binary-search it. rebuild() resets every
 * member, then replays follow() from the start. Samples before the first valid time hold NaN,
 * which the searches place before every time.
 */
#include "analysis/recording_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmv {

RecordingSeries::RecordingSeries(double recordIntervalSeconds)
    : summary_(recordIntervalSeconds), clock_(recordIntervalSeconds), interval_(recordIntervalSeconds) {}

bool RecordingSeries::follow(const RecordArray& records) {
  if (records.size() < size()) return false;
  summary_.reserve(records.size());
  timeline_.reserve(records.size());
  // Starts from the last time already pushed, so several follow() calls give the same timeline as
  // one call over the same records.
  double latest = timeline_.empty() ? std::numeric_limits<double>::quiet_NaN() : timeline_.back();
  for (size_t i = size(); i < records.size(); ++i) {
    const TimedReading r = timedReadingOf(records[i], clock_);
    summary_.append(r);
    if (std::isfinite(r.days)) {
      if (!firstDays_) firstDays_ = r.days;
      // NaN compares false: the first time is taken as it is.
      latest = std::isnan(latest) ? r.days : std::max(latest, r.days);
    }
    timeline_.push_back(latest);
  }
  return true;
}

void RecordingSeries::rebuild(const RecordArray& records, double recordIntervalSeconds) {
  summary_ = RecordingSummary(recordIntervalSeconds);
  clock_ = SampleClock(recordIntervalSeconds);
  interval_ = recordIntervalSeconds;
  timeline_.clear();
  firstDays_.reset();
  follow(records);
}

std::optional<double> RecordingSeries::lastDays() const {
  if (!firstDays_) return std::nullopt;
  // The timeline's last entry is the running maximum, which is the latest time any sample had.
  return timeline_.back();
}

// The samples before the first time carry NaN; they lie before every time.
SampleRange RecordingSeries::between(double fromDays, double toDays) const {
  const auto first = timeline_.begin() + std::ptrdiff_t(firstAtOrAfter(fromDays));
  const auto last =
      std::partition_point(first, timeline_.end(), [&](double t) { return std::isnan(t) || t <= toDays; });
  return {size_t(first - timeline_.begin()), size_t(last - timeline_.begin())};
}

size_t RecordingSeries::firstAtOrAfter(double days) const {
  const auto at =
      std::partition_point(timeline_.begin(), timeline_.end(), [&](double t) { return std::isnan(t) || t < days; });
  return size_t(at - timeline_.begin());
}

std::optional<size_t> RecordingSeries::nearest(double days) const {
  if (!firstDays_) return std::nullopt;
  const size_t after = firstAtOrAfter(days);
  // Past every time, the last sample is nearest; with no timed sample before the one found, that
  // one is taken.
  if (after == size()) return size() - 1;
  if (after == 0 || std::isnan(timeline_[after - 1])) return after;
  // Example: times 1.0 and 2.0 and days 1.5 give 0.5 <= 0.5, so the earlier sample wins the tie.
  return days - timeline_[after - 1] <= timeline_[after] - days ? after - 1 : after;
}

}  // namespace lmv
