#pragma once
// A recording as the analysis window reads it: its summary pyramid (for any
// span's extremes, mean and exposure at once) and the samples' real times
// (timed_reading.h) made non-decreasing, so that a time finds its sample by
// binary search. A sample without a valid time takes the time of the latest
// one before it; a clock set back takes the latest time until it passes it
// again.
//
// It follows a record array that grows at its end: follow() appends what is
// new; after the array was replaced or shortened, rebuild() starts over.
#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/recording_summary.h"
#include "record/record_data.h"

namespace lmv {

// Samples [first, last) of a recording.
struct SampleRange {
  size_t first = 0;
  size_t last = 0;
  bool empty() const { return first >= last; }
  size_t size() const { return last - first; }
  bool operator==(const SampleRange&) const = default;
};

class RecordingSeries {
 public:
  explicit RecordingSeries(double recordIntervalSeconds = 1.0);

  // Appends the samples of records beyond size(); false (and nothing done)
  // when records is shorter than what is held.
  bool follow(const RecordArray& records);
  // Everything again from records, with the interval that decides gaps.
  void rebuild(const RecordArray& records, double recordIntervalSeconds);

  size_t size() const { return summary_.size(); }
  double recordIntervalSeconds() const { return interval_; }
  const RecordingSummary& summary() const { return summary_; }

  // The times of the first and last samples that have one; empty when none has.
  std::optional<double> firstDays() const { return firstDays_; }
  std::optional<double> lastDays() const;

  // The samples whose times lie in [fromDays, toDays].
  SampleRange between(double fromDays, double toDays) const;
  // The first sample at or after the time (size() when none is).
  size_t firstAtOrAfter(double days) const;
  // The sample whose time is nearest (the earlier on a tie); empty when no
  // sample has a time.
  std::optional<size_t> nearest(double days) const;

 private:
  RecordingSummary summary_;
  SampleClock clock_;
  double interval_;
  std::vector<double> timeline_;
  std::optional<double> firstDays_;
};

}  // namespace lmv
