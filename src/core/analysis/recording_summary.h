#pragma once
// Summaries of a recording kept up to date as its samples arrive, so that any
// span of it - a zoomed graph's visible part, a run, a report's period - gets
// its counts, extremes, mean, standard deviation and exposure at once.
//
// The samples are cut into blocks of kBlockSamples; each finished block gets
// a summary, and each two neighbouring summaries of one level are merged into
// one of the level above, a pyramid built from the bottom as blocks finish.
// A span is answered from at most two summaries per level plus the samples of
// its two partial end blocks: O(kBlockSamples + log n).
//
// Why merged summaries and not prefix sums of lux and lux squared: late in a
// long run those sums reach 1e16 and more, and the variance of a short span,
// a difference of two such sums minus its squared mean, would be lost to
// cancellation. A summary holds a count, a mean and the sum of squared
// deviations, which merge without that loss (the pairwise update of Chan,
// Golub and LeVeque), and its extremes carry their positions. Memory: 17
// bytes per sample (lux, time, kind) and about 3 for the pyramid.
//
// Mean, deviation and extremes are of the valid readings; the exposure also
// counts over-range samples at their range's full scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/exposure.h"
#include "analysis/exposure_steps.h"
#include "analysis/lux_reading.h"
#include "analysis/threshold_time.h"
#include "analysis/timed_reading.h"
#include "base/ole_date.h"

namespace lmv {

struct ValueAt {
  double lux = 0.0;
  size_t index = 0;  // of the sample in the recording
  OleDate time;
};

struct SampleCounts {
  size_t valid = 0;
  size_t over = 0;
  size_t noValue = 0;
  size_t noSensor = 0;
};

// What a span's summaries give. Extremes are the first occurrence of the
// value in the span; mean, standard deviation (of the population) and
// extremes are present when the span holds a valid sample.
struct SpanSummary {
  size_t first = 0;
  size_t last = 0;  // one past the span's last sample
  SampleCounts counts;
  std::optional<ValueAt> minimum;
  std::optional<ValueAt> maximum;
  std::optional<double> mean;
  std::optional<double> standardDeviation;
  Exposure exposure;

  size_t samples() const { return last - first; }
};

class RecordingSummary {
 public:
  static constexpr size_t kBlockSamples = 64;

  // The recording interval decides which steps are gaps.
  explicit RecordingSummary(double recordIntervalSeconds);

  // Amortised O(1). The reading's time is its real one (timed_reading.h).
  void append(const TimedReading& sample);
  void clear();
  void reserve(size_t samples);
  size_t size() const { return lux_.size(); }
  // Bytes the summary holds on the heap.
  size_t memoryBytes() const;
  const GapRule& gapRule() const { return gapRule_; }

  // The span [first, last) of the samples appended so far; last is clamped
  // to size() and first to last.
  SpanSummary span(size_t first, size_t last) const;

  // O(span): one pass over the span's steps for all thresholds. Over-range
  // samples count at their lower bound, as in the exposure.
  std::vector<ThresholdTime> thresholdTimes(size_t first, size_t last, std::span<const double> thresholds) const;

  // The span's valid readings in lux, in no useful order, for the median and
  // the percentiles.
  void validLux(size_t first, size_t last, std::vector<double>& out) const;

  // A sample in lux (a reading's value, an over range's lower bound, else
  // NaN) and its time in days (NaN unless known).
  double lux(size_t index) const { return lux_[index]; }
  double days(size_t index) const { return days_[index]; }
  ReadingKind kind(size_t index) const { return kind_[index]; }

 private:
  // A block's or a span's sums: counts, mean and sum of squared deviations
  // of the valid readings, first extremes, and exposure of the steps inside
  // (between samples of light: valid readings and over ranges).
  struct Partial {
    uint32_t valid = 0, over = 0, noValue = 0, noSensor = 0;
    double mean = 0.0;
    double squaredDeviations = 0.0;
    double min = 0.0, max = 0.0;
    size_t minIndex = 0, maxIndex = 0;
    double luxHours = 0.0;
    double hours = 0.0;
  };

  Partial summarise(size_t first, size_t last) const;
  // Left covers [.., boundary), right [boundary, ..); the step across the
  // boundary belongs to neither and is added here when bridge is set.
  Partial merge(const Partial& left, const Partial& right, size_t boundary, bool bridge) const;
  double stepMilliseconds(size_t to) const { return gapRule_.stepMilliseconds(days_[to - 1], days_[to]); }
  bool isLight(size_t index) const { return !std::isnan(lux_[index]); }
  OleDate timeOf(size_t index) const;

  GapRule gapRule_;
  std::vector<double> lux_;
  std::vector<double> days_;
  std::vector<ReadingKind> kind_;
  // levels_[k][j] summarises blocks [j 2^k, (j + 1) 2^k).
  std::vector<std::vector<Partial>> levels_;
};

}  // namespace lmv
