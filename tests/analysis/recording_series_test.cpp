// A recording as the analysis graph reads it: times found by binary search
// also where samples have no time or the clock went back, and a series
// followed sample by sample equal to one built at once.
#include "analysis/recording_series.h"

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace lmv {
namespace {

using test::kDay;
using test::recordsOf;

double at(double seconds) { return kDay + seconds / 86400.0; }

TEST(RecordingSeries, TimesFindTheirSamples) {
  // Seconds 0, 1, (none), 3, 2 (the clock set back), 5.
  RecordArray records = recordsOf(
      {{100, 3, 0, 0}, {110, 3, 0, 1}, {120, 3, 0, 2, false}, {130, 3, 0, 3}, {140, 3, 0, 2}, {150, 3, 0, 5}});
  RecordingSeries series;
  ASSERT_TRUE(series.follow(records));
  EXPECT_EQ(series.firstDays(), at(0));
  EXPECT_EQ(series.lastDays(), at(5));
  struct Case {
    double from, to;
    SampleRange range;
  };
  for (const Case& c :
       {Case{0, 5, {0, 6}}, Case{0.5, 1, {1, 3}}, Case{1.5, 3, {3, 5}}, Case{3.5, 4.5, {5, 5}}, Case{6, 9, {6, 6}}}) {
    EXPECT_EQ(series.between(at(c.from), at(c.to)), c.range) << c.from << " to " << c.to;
  }
  EXPECT_EQ(series.nearest(at(-3)), 0u);
  EXPECT_EQ(series.nearest(at(2.9)), 3u);
  // The sample of the clock set back stands at 3 s, after the one taken then.
  EXPECT_EQ(series.nearest(at(3.9)), 4u);
  EXPECT_EQ(series.nearest(at(4.1)), 5u);
  EXPECT_EQ(series.nearest(at(60)), 5u);
}

TEST(RecordingSeries, FollowedSampleBySampleItEqualsOneBuiltAtOnce) {
  std::vector<test::Sample> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back({100 + (i * 37) % 500, 3, 0, double(i)});
  const RecordArray all = recordsOf(samples);
  RecordingSeries followed, built;
  RecordArray growing;
  for (const _RECORD_DATA& r : all) {
    growing.push_back(r);
    if (growing.size() % 7 == 0) {
      ASSERT_TRUE(followed.follow(growing));
    }
  }
  ASSERT_TRUE(followed.follow(growing));
  built.rebuild(all, 1.0);
  const SpanSummary a = followed.summary().span(13, 977), b = built.summary().span(13, 977);
  EXPECT_EQ(a.maximum->index, b.maximum->index);
  EXPECT_EQ(a.mean, b.mean);
  EXPECT_EQ(followed.between(at(100), at(200)), built.between(at(100), at(200)));
  // A shorter array is another recording: follow refuses it.
  growing.pop_back();
  EXPECT_FALSE(followed.follow(growing));
}

}  // namespace
}  // namespace lmv
