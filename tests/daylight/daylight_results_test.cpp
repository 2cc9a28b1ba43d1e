// The results of a daylight-factor survey and both judgements.
#include <gtest/gtest.h>

#include <vector>

#include "daylight/daylight_results.h"

namespace lmv {
namespace {

// Every value becomes a measured, non-doubtful point, in the field order {measured, factor,
// doubtful}.
std::vector<DaylightPointValue> measured(std::initializer_list<double> factors) {
  std::vector<DaylightPointValue> v;
  for (double f : factors) v.push_back({true, f, false});
  return v;
}

// The four measured values 1, 2, 3 and 6 give average 12 / 4 = 3 and minimum 1. Uniformity is
// minimum over average, 1 / 3. Of the four, 3 are at or above 2 %, a share of 3 / 4 = 0.75.
TEST(DaylightResults, AverageMinimumUniformityAndShare) {
  auto points = measured({1.0, 2.0, 3.0, 6.0});
  points.push_back({false, 0.1, false});  // open, skipped or obstructed: left out
  // A doubtful point is counted as doubtful but still enters the average, minimum and share.
  points[1].doubtful = true;
  const DaylightResults r = daylightResults(points, 2.0);
  EXPECT_EQ(r.measured, 4);
  EXPECT_EQ(r.doubtful, 1);
  EXPECT_DOUBLE_EQ(r.average, 3.0);
  EXPECT_DOUBLE_EQ(r.minimum, 1.0);
  ASSERT_TRUE(r.uniformity);
  EXPECT_DOUBLE_EQ(*r.uniformity, 1.0 / 3.0);
  EXPECT_EQ(r.atTarget, 3);  // at or above 2 %
  EXPECT_DOUBLE_EQ(r.shareAtTarget, 0.75);

  // An average of 0 would make uniformity 0 / 0, so none is given.
  const DaylightResults dark = daylightResults(measured({0.0, 0.0}), 2.0);
  EXPECT_FALSE(dark.uniformity);
  // An empty list is accepted and gives zero measured points.
  EXPECT_EQ(daylightResults({}, 2.0).measured, 0);
}

// With LG10 bands, an average below 2 % is underlit, 2 % to 5 % inclusive is adequate, and above 5
// % is well daylit. Area share counts the fraction of points at or above the target.
TEST(DaylightJudgement, Lg10BandsAndAreaShare) {
  const DaylightRequirement lg10{DaylightJudging::Lg10Bands};
  const DaylightRequirement breeam{};  // 2 % over 80 %
  const DaylightRequirement own{DaylightJudging::AreaShare, 1.5, 60.0, true};
  struct Case {
    const char* what;
    std::vector<DaylightPointValue> points;
    int open;
    DaylightRequirement requirement;
    DaylightOutcome outcome;
  } cases[] = {
      {"average 1.99 %", measured({1.99, 1.99}), 0, lg10, DaylightOutcome::Underlit},
      {"average exactly 2 %", measured({1.0, 3.0}), 0, lg10, DaylightOutcome::Adequate},
      {"average exactly 5 %", measured({5.0}), 0, lg10, DaylightOutcome::Adequate},
      {"average 5.01 %", measured({5.01}), 0, lg10, DaylightOutcome::WellDaylit},
      {"4 of 5 points at 2 % (80 %)", measured({2.0, 2.0, 2.0, 2.0, 1.9}), 0, breeam, DaylightOutcome::Pass},
      {"3 of 5 points at 2 % (60 %), average 4 %", measured({6.0, 6.0, 6.0, 1.0, 1.0}), 0, breeam,
       DaylightOutcome::Fail},
      {"the user's 1.5 % over 60 %", measured({6.0, 6.0, 1.5, 1.0, 1.0}), 0, own, DaylightOutcome::Pass},
      {"the user's 1.5 % over 60 %, one short", measured({6.0, 6.0, 1.49, 1.0, 1.0}), 0, own,
       DaylightOutcome::Fail},
      {"a point still open", measured({3.0, 3.0}), 1, breeam, DaylightOutcome::Incomplete},
      {"nothing measured", {}, 2, lg10, DaylightOutcome::None},
  };
  for (const Case& c : cases) {
    // The results are taken against the case's own target, so the counts at target match the
    // requirement being judged.
    const DaylightResults r = daylightResults(c.points, c.requirement.target);
    // Open points are passed apart from the results. Any open point gives Incomplete even when the
    // measured ones would pass, but with nothing measured the outcome is None.
    EXPECT_EQ(judgeDaylight(r, c.open, c.requirement), c.outcome) << c.what;
  }
}

// The target must be above 0, and 100 is still accepted. The share must be above 0 and at most
// 100. NaN and negative values are refused.
TEST(DaylightJudgement, OwnValuesMustBePercentages) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [t, s, ok] : {std::tuple{2.0, 80.0, true}, std::tuple{100.0, 100.0, true},
                                 std::tuple{0.0, 80.0, false}, std::tuple{2.0, 0.0, false},
                                 std::tuple{2.0, 100.5, false}, std::tuple{nan, 80.0, false},
                                 std::tuple{-2.0, 80.0, false}}) {
    EXPECT_EQ(validDaylightRequirement({DaylightJudging::AreaShare, t, s, true}), ok) << t << " " << s;
  }
}

}  // namespace
}  // namespace lmv
