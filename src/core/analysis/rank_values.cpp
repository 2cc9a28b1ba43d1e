#include "analysis/rank_values.h"

#include <algorithm>
#include <array>

namespace lmv {
namespace {

// Puts the value of each wanted 0-based rank (ascending, within values) at
// its place. The middle rank is selected first so that each side is searched
// only for its own ranks.
void selectRanks(std::span<double> values, size_t offset, std::span<const size_t> ranks) {
  if (ranks.empty()) return;
  const size_t mid = ranks.size() / 2;
  const size_t at = ranks[mid] - offset;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  selectRanks(values.first(at), offset, ranks.first(mid));
  selectRanks(values.subspan(at + 1), ranks[mid] + 1, ranks.subspan(mid + 1));
}

}  // namespace

size_t nearestRank(int percent, size_t n) {
  const size_t rank = (static_cast<size_t>(percent) * n + 99) / 100;
  return std::clamp<size_t>(rank, 1, n);
}

RankValues rankValues(std::span<double> values) {
  const size_t n = values.size();
  std::array<size_t, 4> ranks{nearestRank(5, n) - 1, (n - 1) / 2, n / 2, nearestRank(95, n) - 1};
  std::sort(ranks.begin(), ranks.end());
  const size_t distinct = static_cast<size_t>(std::unique(ranks.begin(), ranks.end()) - ranks.begin());
  selectRanks(values, 0, std::span<const size_t>(ranks.data(), distinct));
  return {0.5 * (values[(n - 1) / 2] + values[n / 2]), values[nearestRank(5, n) - 1], values[nearestRank(95, n) - 1]};
}

}  // namespace lmv
