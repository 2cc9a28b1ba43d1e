// Walking a survey as the window does, against a real workbook file.
#include "survey/survey_session.h"

#include <gtest/gtest.h>

#include "survey/steady_reading.h"
#include "test_files.h"

namespace lmv {
namespace {

using namespace std::chrono_literals;

Capture reading(int32_t lux, SurveyPass pass = SurveyPass::LampsOn) {
  return Capture{pass, MeterReading{lux, 3, UnitLux}, std::to_string(lux), SurveyTime{std::chrono::seconds(1796803200)}};
}

// A 3 × 3 free grid in a fresh workbook.
struct Walk : testing::Test {
  void SetUp() override {
    book = std::move(SurveyWorkbook::create(dir.file("site.lxsv")).value());
    const int64_t area = book->addArea({0, "Room", 3, 3}).value();
    SurveyFacts f;
    f.areaId = area;
    f.areaName = "Room";
    f.grid = GridRequest{3, 3, 0, GridRule::Free, 3, 3};
    f.requirement = customRequirement(400, std::nullopt, CustomJudging::Minimum).value();
    survey = *book->survey(book->addSurvey(f).value()).value();
  }
  // A session over the survey as the workbook holds it now.
  SurveySession session(const StoredSurvey& of) { return SurveySession(*book, surveyOutcome(*book, of).value()); }
  std::vector<PointState> states(const SurveySession& s) const {
    std::vector<PointState> out;
    for (const StoredPoint& p : s.outcome().points) out.push_back(p.state);
    return out;
  }
  test::TempDir dir;
  std::unique_ptr<SurveyWorkbook> book;
  StoredSurvey survey;
};

TEST_F(Walk, CapturesSkipsMeasuresAgainAndKeepsEveryStepOnDisk) {
  SurveySession s = session(survey);
  ASSERT_EQ(s.selected(), 1);
  ASSERT_FALSE(s.capture(reading(500)));
  EXPECT_EQ(s.selected(), 2);
  ASSERT_FALSE(s.skip());
  ASSERT_FALSE(s.markObstructed());
  EXPECT_EQ(s.selected(), 4);
  // An over-range reading is refused and the point stays selected.
  const auto over = s.capture(Capture{SurveyPass::LampsOn, {CodeOver, 3, UnitLux}, "OL", {}});
  ASSERT_TRUE(over);
  EXPECT_EQ(over->problem, SurveyProblem::ReadingOverRange);
  EXPECT_EQ(s.selected(), 4);
  for (int lux : {410, 420, 430, 440, 450, 460}) ASSERT_FALSE(s.capture(reading(lux)));
  EXPECT_TRUE(s.finished());
  // Back to point 1 with the arrows, measured again: it opens, the next
  // capture counts, and the earlier reading stays in the workbook.
  s.move(-1, -1);
  s.move(-5, -5);  // stays at the corner
  EXPECT_EQ(s.selected(), 1);
  ASSERT_FALSE(s.measureAgain());
  EXPECT_FALSE(s.finished());
  ASSERT_FALSE(s.capture(reading(390)));
  EXPECT_EQ(book->readings(survey.id, 1)->size(), 2u);
  using P = PointState;
  const std::vector<PointState> expected{P::Measured, P::Skipped, P::Obstructed, P::Measured, P::Measured,
                                         P::Measured, P::Measured, P::Measured, P::Measured};
  EXPECT_EQ(states(s), expected);
  // The results are the workbook's: a fresh session over a reopened file
  // sees the same, and the 390 lx point fails the 400 lx minimum.
  const SurveyResults shown = s.outcome().results;
  book.reset();
  book = std::move(SurveyWorkbook::open(dir.file("site.lxsv"), WorkbookAccess::Write).value());
  SurveySession again = session(survey);
  EXPECT_EQ(again.outcome().results.measured, 7);
  EXPECT_DOUBLE_EQ(again.outcome().results.mean, shown.mean);
  EXPECT_DOUBLE_EQ(again.outcome().results.minimum, 390);
  EXPECT_EQ(again.outcome().verdict.outcome, Outcome::Fail);
  EXPECT_TRUE(again.finished());
}

TEST_F(Walk, TheLampsOffPassWalksTheMeasuredPoints) {
  SurveySession s = session(survey);
  ASSERT_FALSE(s.capture(reading(500)));
  ASSERT_FALSE(s.skip());
  ASSERT_FALSE(s.capture(reading(600)));
  s.setPass(SurveyPass::LampsOff);
  EXPECT_EQ(s.selected(), 1);
  ASSERT_FALSE(s.capture(reading(50)));
  EXPECT_EQ(s.selected(), 3);  // the skipped point 2 is passed by
  ASSERT_FALSE(s.capture(reading(100)));
  EXPECT_TRUE(s.finished());
  ASSERT_TRUE(s.outcome().artificial);
  EXPECT_DOUBLE_EQ(s.outcome().artificial->mean, (450.0 + 500.0) / 2);
  // Taken again: the point is in the pass once more until its next capture.
  s.select(1);
  ASSERT_FALSE(s.measureAgain());
  EXPECT_FALSE(s.finished());
  ASSERT_FALSE(s.capture(reading(60)));
  EXPECT_TRUE(s.finished());
  EXPECT_DOUBLE_EQ(s.outcome().artificial->minimum, 440);
}

TEST_F(Walk, AComparisonSetsTheEarlierSurveyOfTheAreaBesideThisOne) {
  {
    SurveySession first = session(survey);
    for (int lux : {400, 500, 600}) ASSERT_FALSE(first.capture(reading(lux)));
  }
  SurveyFacts f = survey.facts;
  const StoredSurvey second = *book->survey(book->addSurvey(f).value()).value();
  EXPECT_EQ(earlierSurvey(*book, second).value()->id, survey.id);
  EXPECT_FALSE(earlierSurvey(*book, survey).value());
  SurveySession now = session(second);
  for (int lux : {450, 500, 550}) ASSERT_FALSE(now.capture(reading(lux)));
  const auto rows = compareSurveys(surveyOutcome(*book, survey)->results, now.outcome().results);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].quantity, JudgedQuantity::Average);
  EXPECT_DOUBLE_EQ(*rows[0].change, 0.0);
  EXPECT_DOUBLE_EQ(*rows[1].change, 50.0);   // E_min 400 -> 450
  EXPECT_NEAR(*rows[2].change, 0.1, 1e-12);  // U0 0.8 -> 0.9
  // Against a survey with nothing measured there is no change to give.
  EXPECT_FALSE(compareSurveys(SurveyResults{}, now.outcome().results)[0].change);
}

TEST(SteadyReadingTest, TakesAReadingThatStayedWithinTheBandForTheHoldTime) {
  using Clock = SteadyReading::Clock;
  const Clock::time_point t0{};
  struct Step {
    int ms;
    int32_t code;
    std::optional<double> lux;
    bool taken;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"steady for 2 s", {{0, 500, 500, false}, {1000, 503, 503, false}, {2000, 498, 498, true}}},
      {"a jump beyond 1 % starts again",
       {{0, 500, 500, false}, {1000, 520, 520, false}, {2000, 521, 521, false}, {3000, 520, 520, true}}},
      {"one count is steady however small the value", {{0, 9, 0.9, false}, {1500, 10, 1.0, false}, {2000, 9, 0.9, true}}},
      {"a reading that is no number breaks it",
       {{0, 500, 500, false}, {1000, CodeOver, std::nullopt, false}, {2000, 500, 500, false}, {4000, 500, 500, true}}},
      {"after a capture the watch starts afresh",
       {{0, 500, 500, false}, {2000, 500, 500, true}, {2500, 500, 500, false}, {4500, 500, 500, true}}},
  };
  for (const Case& c : cases) {
    SteadyReading steady(2s);
    for (const Step& step : c.steps)
      EXPECT_EQ(steady.offer(step.code, step.lux, t0 + std::chrono::milliseconds(step.ms)), step.taken)
          << c.what << " at " << step.ms << " ms";
  }
  EXPECT_EQ(SteadyReading(0s).hold(), 1s);
  EXPECT_EQ(SteadyReading(60s).hold(), 10s);
}

}  // namespace
}  // namespace lmv
