// The outdoor meter's readings while a daylight-factor survey is captured,
// at times the test sets: kept in the workbook in time order, a capture
// paired once the reading after it came, and judged again once the sky was
// read 10 s after it or the outdoor meter fell silent.
#include <gtest/gtest.h>

#include "survey/outdoor_log.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;
using std::chrono::milliseconds;
using std::chrono::seconds;

HandOverValue outdoor(SurveyTime at, int32_t lux) {
  HandOverValue v;
  v.valueCode = lux;
  v.rangeIndex = 4;
  v.unitCode = UnitLux;
  v.utcMilliseconds = std::chrono::duration_cast<milliseconds>(at.time_since_epoch()).count();
  return v;
}

class OutdoorLogTest : public testing::Test {
 protected:
  void SetUp() override {
    book_ = createOrFail(dir_.file("d.lxsv"));
    ASSERT_TRUE(book_);
    SurveyFacts f = officeFacts(0);
    f.requirement.reset();
    f.daylight = DaylightFacts{};
    f.daylight->outdoorMeter = "roof";
    surveyId_ = *book_->addSurvey(f);
  }
  TempDir dir_;
  std::unique_ptr<SurveyWorkbook> book_;
  int64_t surveyId_ = 0;
};

TEST_F(OutdoorLogTest, PairsOnceTheNextReadingCameAndJudgesAgainTenSecondsLater) {
  OutdoorLog log(*book_, surveyId_, *book_->survey(surveyId_).value()->facts.daylight, {});
  // A reading every second from 0 to 20 s: 10,000 lx, then 11,000 lx from
  // 16 s (a cloud's edge), and one from before the last kept (the clock
  // went back), left out.
  for (int s = 0; s <= 12; ++s) log.add(outdoor(kStart + seconds(s), s < 16 ? 10000 : 11000));
  log.add(outdoor(kStart + seconds(3), 1));
  ASSERT_FALSE(log.keep(MeterFacts{"LX5811", "SN77", "1.03"}));
  EXPECT_EQ(log.leftOut(), 1);
  EXPECT_EQ(log.readings().size(), 13u);

  const SurveyTime capturedAt = kStart + milliseconds(12500);
  // The reading after 12.5 s has not come yet: not ready, unless none came
  // for longer than the allowance.
  EXPECT_FALSE(log.readyFor(capturedAt, kStart + seconds(13)));
  EXPECT_TRUE(log.readyFor(capturedAt, kStart + milliseconds(17501)));
  log.add(outdoor(kStart + seconds(13), 10000));
  ASSERT_FALSE(log.keep(std::nullopt));
  ASSERT_TRUE(log.readyFor(capturedAt, kStart + seconds(13)));
  const DaylightPairing paired = log.pair(capturedAt, 300);
  ASSERT_TRUE(paired.pair);
  EXPECT_EQ(paired.pair->doubts, kDoubtOutdoorUnwatched);  // 10 s after it not read yet
  Capture c = lux(300, 3, capturedAt);
  c.outdoorLux = paired.pair->outdoorLux;
  c.doubts = paired.pair->doubts;
  ASSERT_FALSE(book_->capture(surveyId_, 1, c));
  const int64_t readingId = book_->points(surveyId_)->at(0).latestLampsOn->id;
  log.captured(readingId, 1, capturedAt, 300, *paired.pair);

  std::optional<SurveyError> error;
  EXPECT_TRUE(log.rejudge(kStart + seconds(14), error).empty());  // still waiting
  EXPECT_FALSE(log.settled());
  for (int s = 14; s <= 23; ++s) log.add(outdoor(kStart + seconds(s), s < 16 ? 10000 : 11000));
  ASSERT_FALSE(log.keep(std::nullopt));
  const auto judged = log.rejudge(kStart + seconds(23), error);
  ASSERT_FALSE(error);
  ASSERT_EQ(judged.size(), 1u);
  EXPECT_TRUE(judged[0].changed);
  EXPECT_EQ(judged[0].pair.doubts, kDoubtOutdoorChanging);  // 10 % within 10 s
  EXPECT_TRUE(log.settled());

  // The workbook holds every reading kept, the meter and the new doubts.
  const auto stored = book_->outdoorReadings(surveyId_);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->size(), 24u);
  EXPECT_EQ(book_->survey(surveyId_).value()->facts.daylight->outdoor.serial, "SN77");
  EXPECT_EQ(book_->points(surveyId_)->at(0).latestLampsOn->daylight->doubts, kDoubtOutdoorChanging);
}

TEST_F(OutdoorLogTest, AMeterFallenSilentLeavesTheCaptureUnwatched) {
  OutdoorLog log(*book_, surveyId_, *book_->survey(surveyId_).value()->facts.daylight, {});
  for (int s = 0; s <= 15; ++s) log.add(outdoor(kStart + seconds(s), 10000));
  ASSERT_FALSE(log.keep(std::nullopt));
  const SurveyTime capturedAt = kStart + seconds(14);
  const DaylightPairing paired = log.pair(capturedAt, 300);
  ASSERT_TRUE(paired.pair);
  log.captured(1, 1, capturedAt, 300, *paired.pair);
  std::optional<SurveyError> error;
  // Silent from 15 s: waited for until 10 s after the capture and the
  // allowance beyond, then judged with what there is (unchanged, so not
  // written again).
  EXPECT_TRUE(log.rejudge(kStart + seconds(29), error).empty());
  const auto judged = log.rejudge(kStart + milliseconds(29001), error);
  ASSERT_EQ(judged.size(), 1u);
  EXPECT_FALSE(judged[0].changed);
  EXPECT_EQ(judged[0].pair.doubts, kDoubtOutdoorUnwatched);
  // And a capture in the silence has no E_out.
  EXPECT_EQ(log.pair(kStart + seconds(25), 300).outdoor.fit, OutdoorFit::AfterLast);
}

}  // namespace
}  // namespace lmv
