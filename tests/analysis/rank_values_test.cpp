/*
 * Checks nearestRank as the ceiling of p percent of n, never below 1, and checks that rankValues
 * gives the median and the 5th and 95th percentiles a plain sort would give, on random values with
 * ties and on one hand-worked set.
 */
#include "analysis/rank_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace lmv {
namespace {

TEST(NearestRank, IsTheCeilingOfTheShareAtLeastOne) {
  struct Case {
    int percent;
    size_t n, rank;
  };
  // Hand values: ceil(p/100 x n); 5 % of 100 is exactly rank 5.
  const Case cases[] = {{5, 1, 1},   {95, 1, 1},    {5, 20, 1},  {5, 21, 2},    {95, 20, 19}, {95, 21, 20},
                        {5, 100, 5}, {95, 100, 95}, {5, 101, 6}, {95, 101, 96}, {50, 4, 2},   {100, 7, 7}};
  for (const Case& c : cases) EXPECT_EQ(nearestRank(c.percent, c.n), c.rank) << c.percent << " % of " << c.n;
}

TEST(RankValues, EqualTheSortedValuesAtTheirRanks) {
  // A fixed seed gives the same values on every run.
  std::mt19937 rng(7);
  for (size_t n : {1u, 2u, 3u, 4u, 19u, 20u, 21u, 100u, 101u, 1000u}) {
    std::vector<double> values(n);
    // Few distinct values, so that ties come up.
    for (double& v : values) v = static_cast<double>(rng() % 17);
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Integer ceiling of p x n / 100: for 5 % of 21, (105 + 99) / 100 = 2.
    const size_t r5 = (5 * n + 99) / 100, r95 = (95 * n + 99) / 100;  // 1-based
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    const RankValues got = rankValues(values);
    EXPECT_EQ(got.median, median) << n;
    EXPECT_EQ(got.percentile5, sorted[std::max<size_t>(r5, 1) - 1]) << n;
    EXPECT_EQ(got.percentile95, sorted[r95 - 1]) << n;
  }
}

// Sorted 1, 2, 3, 10: the median is (2 + 3) / 2 = 2.5; rank ceil(0.2) = 1 gives 1, rank ceil(3.8)
// = 4 gives 10.
TEST(RankValues, HandValues) {
  std::vector<double> four{10, 1, 3, 2};
  const RankValues r = rankValues(four);
  EXPECT_EQ(r.median, 2.5);
  EXPECT_EQ(r.percentile5, 1);
  EXPECT_EQ(r.percentile95, 10);
}

}  // namespace
}  // namespace lmv
