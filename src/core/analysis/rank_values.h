#pragma once
// Median and nearest-rank percentiles by selection, not sorting: a span of a
// million samples costs a few passes over its values.
#include <cstddef>
#include <span>

namespace lmv {

// The 1-based nearest rank of a percentile among n values, ceil(p/100 x n),
// at least 1; worked out in whole numbers, since 0.05 x 100 in floating point
// would land above 5 and take the next rank. n must be positive.
size_t nearestRank(int percent, size_t n);

struct RankValues {
  double median = 0.0;  // the middle value; the mean of the two middle ones for an even count
  double percentile5 = 0.0;
  double percentile95 = 0.0;
};

// Reorders the values; they must not be empty.
RankValues rankValues(std::span<double> values);

}  // namespace lmv
