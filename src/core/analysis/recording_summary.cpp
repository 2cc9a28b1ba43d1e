/*
 * Builds the summary pyramid one sample at a time and answers spans from it. append() stores each
 * sample's lux (NaN unless it is light), time and kind; each time a block of kBlockSamples
 * completes, summarise() scans that block and merge() carries pairs up the levels. span() combines
 * the partial end blocks, which it scans directly, with at most two pyramid nodes per level,
 * merging them strictly left to right so that each step between neighbouring samples counts once.
 * thresholdTimes() and validLux() scan their span directly.
 */
#include "analysis/recording_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmv {
namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

}  // namespace

RecordingSummary::RecordingSummary(double recordIntervalSeconds) : gapRule_(recordIntervalSeconds) {}

void RecordingSummary::append(const TimedReading& sample) {
  const LuxReading& reading = sample.reading;
  // Only light samples keep a number; NaN marks the rest, and isLight() then leaves them out of
  // every exposure step.
  lux_.push_back(reading.isLight() ? reading.lux : kUnknown);
  days_.push_back(sample.days);
  kind_.push_back(reading.kind);
  const size_t n = lux_.size();
  if (n % kBlockSamples != 0) return;
  // A block is finished: summarise it, then merge upwards while a level has
  // a new pair, as a binary counter carries.
  if (levels_.empty()) levels_.emplace_back();
  levels_[0].push_back(summarise(n - kBlockSamples, n));
  // Example: the fourth block makes level 0 even, so blocks 2 and 3 merge into level 1's second
  // entry; that makes level 1 even, so level 2 gets blocks 0 to 3, and the loop stops at level 2,
  // which is odd.
  for (size_t k = 0; levels_[k].size() % 2 == 0; ++k) {
    // The reference to level k is taken only after the new level is added, since growing levels_
    // may move its inner vectors.
    if (k + 1 == levels_.size()) levels_.emplace_back();
    const std::vector<Partial>& level = levels_[k];
    // The right node starts after (size - 1) nodes of 64 times 2^k samples each: with k = 0 and
    // four blocks, boundary = 3 x 64 = 192, which is the step from sample 191 to 192.
    const size_t boundary = (level.size() - 1) * (kBlockSamples << k);
    Partial merged = merge(level[level.size() - 2], level.back(), boundary, true);
    levels_[k + 1].push_back(merged);
  }
}

void RecordingSummary::clear() {
  lux_.clear();
  days_.clear();
  kind_.clear();
  levels_.clear();
}

void RecordingSummary::reserve(size_t samples) {
  lux_.reserve(samples);
  days_.reserve(samples);
  kind_.reserve(samples);
}

size_t RecordingSummary::memoryBytes() const {
  size_t bytes = lux_.capacity() * sizeof(double) + days_.capacity() * sizeof(double) +
                 kind_.capacity() * sizeof(ReadingKind) + levels_.capacity() * sizeof(levels_[0]);
  for (const std::vector<Partial>& level : levels_) bytes += level.capacity() * sizeof(Partial);
  return bytes;
}

RecordingSummary::Partial RecordingSummary::summarise(size_t first, size_t last) const {
  Partial p;
  uint32_t kinds[4] = {};
  double sum = 0.0;
  double luxMilliseconds = 0.0;  // twice the exposure, in lx.ms
  double milliseconds = 0.0;
  for (size_t i = first; i < last; ++i) {
    const ReadingKind kind = kind_[i];
    ++kinds[static_cast<size_t>(kind)];
    const double x = lux_[i];
    // A trapezoid for each step between two light samples; the step from first - 1 into first lies
    // outside the range and is left to merge().
    if (i > first && isLight(i) && isLight(i - 1)) {
      const double ms = stepMilliseconds(i);
      // Example: 100 lx then 200 lx across a 1000 ms step adds 300000 here, halved below to 150000
      // lx.ms before it is converted to hours.
      luxMilliseconds += (lux_[i - 1] + x) * ms;
      milliseconds += ms;
    }
    if (kind != ReadingKind::Valid) continue;
    sum += x;
    // The count was raised just above, so it is 1 exactly at the range's first valid reading,
    // which seeds both extremes; the strict comparisons then keep first occurrences.
    const bool firstValue = kinds[static_cast<size_t>(ReadingKind::Valid)] == 1;
    if (firstValue || x < p.min) p.min = x, p.minIndex = i;
    if (firstValue || x > p.max) p.max = x, p.maxIndex = i;
  }
  p.luxHours = 0.5 * luxMilliseconds / kMillisecondsPerHour;
  p.hours = milliseconds / kMillisecondsPerHour;
  p.valid = kinds[static_cast<size_t>(ReadingKind::Valid)];
  p.over = kinds[static_cast<size_t>(ReadingKind::Over)];
  p.noValue = kinds[static_cast<size_t>(ReadingKind::NoValue)];
  p.noSensor = kinds[static_cast<size_t>(ReadingKind::NoSensor)];
  // With no valid reading, mean, deviations and extremes stay zero; merge() and span() check valid
  // before using them.
  if (p.valid == 0) return p;
  // Two passes: the deviations from the block's own mean lose nothing to
  // cancellation.
  p.mean = sum / p.valid;
  for (size_t i = first; i < last; ++i) {
    if (kind_[i] == ReadingKind::Valid) p.squaredDeviations += (lux_[i] - p.mean) * (lux_[i] - p.mean);
  }
  return p;
}

RecordingSummary::Partial RecordingSummary::merge(const Partial& left, const Partial& right, size_t boundary,
                                                  bool bridge) const {
  Partial m;
  m.valid = left.valid + right.valid;
  m.over = left.over + right.over;
  m.noValue = left.noValue + right.noValue;
  m.noSensor = left.noSensor + right.noSensor;
  m.luxHours = left.luxHours + right.luxHours;
  m.hours = left.hours + right.hours;
  // The bridge test also keeps boundary - 1 and boundary inside the samples; span() clears it when
  // a piece starts at the span's first sample or at its end.
  if (bridge && isLight(boundary - 1) && isLight(boundary)) {
    const double ms = stepMilliseconds(boundary);
    m.luxHours += 0.5 * (lux_[boundary - 1] + lux_[boundary]) * ms / kMillisecondsPerHour;
    m.hours += ms / kMillisecondsPerHour;
  }
  // An empty side adds only counts and exposure; its zero mean and zero extremes must not be mixed
  // in.
  if (left.valid == 0 || right.valid == 0) {
    const Partial& only = left.valid == 0 ? right : left;
    m.mean = only.mean;
    m.squaredDeviations = only.squaredDeviations;
    m.min = only.min, m.minIndex = only.minIndex;
    m.max = only.max, m.maxIndex = only.maxIndex;
    return m;
  }
  const double nl = left.valid, nr = right.valid, n = m.valid;
  const double delta = right.mean - left.mean;
  // Example: left has two values with mean 10 and deviations 0, right has two with mean 20 and
  // deviations 0, so delta = 10, mean = 10 + 10 x 2/4 = 15, deviations = 100 x 4/4 = 100, and the
  // variance is 100/4 = 25.
  m.mean = left.mean + delta * (nr / n);
  m.squaredDeviations = left.squaredDeviations + right.squaredDeviations + delta * delta * (nl * nr / n);
  // On a tie the left one, the earlier, stays: extremes are first occurrences.
  const bool rightMin = right.min < left.min;
  m.min = rightMin ? right.min : left.min;
  m.minIndex = rightMin ? right.minIndex : left.minIndex;
  const bool rightMax = right.max > left.max;
  m.max = rightMax ? right.max : left.max;
  m.maxIndex = rightMax ? right.maxIndex : left.maxIndex;
  return m;
}

OleDate RecordingSummary::timeOf(size_t index) const {
  const double d = days_[index];
  return std::isnan(d) ? OleDate{0.0, OleDate::Invalid} : OleDate{d, OleDate::Valid};
}

SpanSummary RecordingSummary::span(size_t first, size_t last) const {
  last = std::min(last, size());
  first = std::min(first, last);
  SpanSummary out;
  out.first = first;
  out.last = last;

  // The full blocks inside the span, then the partial ends scanned directly.
  const size_t blockFirst = (first + kBlockSamples - 1) / kBlockSamples;
  const size_t blockLast = last / kBlockSamples;
  Partial total;
  // No full block lies inside, so a single scan covers the span, which here holds fewer than 128
  // samples.
  if (blockFirst >= blockLast) {
    total = summarise(first, last);
  } else {
    // Bottom-up over the pyramid: the pieces on the left come in order, those
    // on the right in reverse.
    struct Piece {
      const Partial* partial;
      size_t begin;
    };
    // Each level adds at most one piece per side, and there are fewer than 64 levels.
    Piece leftPieces[64];
    Piece rightPieces[64];
    size_t nLeft = 0, nRight = 0;
    size_t lo = blockFirst, hi = blockLast;
    // An odd lo is a node whose parent reaches left of the span, so it is taken and lo steps past
    // it; an odd hi means node hi - 1 is taken. Both indices then halve to the parent level.
    for (size_t k = 0; lo < hi; ++k, lo /= 2, hi /= 2) {
      const size_t blockSpan = kBlockSamples << k;
      if (lo % 2 == 1) {
        leftPieces[nLeft++] = {&levels_[k][lo], lo * blockSpan};
        ++lo;
      }
      if (hi % 2 == 1) {
        --hi;
        rightPieces[nRight++] = {&levels_[k][hi], hi * blockSpan};
      }
    }
    // A step across a piece's start belongs to the span unless the piece
    // starts the span or the span ends there.
    const auto add = [&](const Partial& piece, size_t begin) {
      total = merge(total, piece, begin, begin > first && begin < last);
    };
    total = summarise(first, blockFirst * kBlockSamples);
    for (size_t i = 0; i < nLeft; ++i) add(*leftPieces[i].partial, leftPieces[i].begin);
    // The right pieces were gathered from the end inwards, so they are merged in reverse to keep
    // the order left to right.
    for (size_t i = nRight; i-- > 0;) add(*rightPieces[i].partial, rightPieces[i].begin);
    // The trailing partial block is merged even when it is empty; with begin equal to last, no
    // bridge is added.
    add(summarise(blockLast * kBlockSamples, last), blockLast * kBlockSamples);
  }

  out.counts = {total.valid, total.over, total.noValue, total.noSensor};
  out.exposure = {total.luxHours, total.hours, total.over > 0};
  if (total.valid > 0) {
    out.mean = total.mean;
    // The population deviation; the max with 0 keeps rounding from putting a negative under the
    // root.
    out.standardDeviation = std::sqrt(std::max(0.0, total.squaredDeviations / total.valid));
    out.minimum = ValueAt{total.min, total.minIndex, timeOf(total.minIndex)};
    out.maximum = ValueAt{total.max, total.maxIndex, timeOf(total.maxIndex)};
  }
  return out;
}

std::vector<ThresholdTime> RecordingSummary::thresholdTimes(size_t first, size_t last,
                                                            std::span<const double> thresholds) const {
  last = std::min(last, size());
  first = std::min(first, last);
  ThresholdTally tally(thresholds);
  // Starts with the step into first + 1, so only steps between two samples of the span count.
  for (size_t i = first + 1; i < last; ++i) {
    if (!isLight(i - 1) || !isLight(i)) continue;
    const double ms = stepMilliseconds(i);
    if (ms > 0.0) tally.addStep(lux_[i - 1], lux_[i], ms);
  }
  return tally.times();
}

void RecordingSummary::validLux(size_t first, size_t last, std::vector<double>& out) const {
  last = std::min(last, size());
  first = std::min(first, last);
  // Written without a branch per sample: each value goes in, and the end
  // moves on past the valid ones only.
  out.resize(last - first);
  size_t n = 0;
  for (size_t i = first; i < last; ++i) {
    out[n] = lux_[i];
    // The slot is overwritten by the next sample unless this one is valid, so the valid values end
    // up packed at the front.
    n += kind_[i] == ReadingKind::Valid;
  }
  out.resize(n);
}

}  // namespace lmv
