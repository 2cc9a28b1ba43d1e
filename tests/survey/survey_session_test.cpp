// Walking a survey as the window does, against a real workbook file.
#include "survey/survey_session.h"

#include <gtest/gtest.h>

#include "survey/point_capture.h"
#include "survey/report_name.h"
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
    MeterReading reading;  // value code, range, unit
    bool taken;
  };
  const MeterReading over{CodeOver, 3, UnitLux};
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // Range 1 shows hundredths of a lux, range 2 tenths, range 3 whole lux;
  // in foot-candles range 2 shows hundredths (9.29 fc is 100 lx).
  const Case cases[] = {
      {"steady for 2 s", {{0, {500, 3, UnitLux}, false}, {1000, {503, 3, UnitLux}, false}, {2000, {498, 3, UnitLux}, true}}},
      {"a jump beyond 1 % starts again",
       {{0, {500, 3, UnitLux}, false},
        {1000, {520, 3, UnitLux}, false},
        {2000, {521, 3, UnitLux}, false},
        {3000, {520, 3, UnitLux}, true}}},
      {"one count is steady however small the value",
       {{0, {9, 2, UnitLux}, false}, {1500, {10, 2, UnitLux}, false}, {2000, {9, 2, UnitLux}, true}}},
      {"a reading that is no number breaks it",
       {{0, {500, 3, UnitLux}, false}, {1000, over, false}, {2000, {500, 3, UnitLux}, false}, {4000, {500, 3, UnitLux}, true}}},
      {"the same count in another range is another reading",
       {{0, {100, 1, UnitLux}, false}, {1000, {100, 2, UnitLux}, false}, {2000, {100, 1, UnitLux}, false},
        {3000, {100, 2, UnitLux}, false}}},
      {"the same light in another range or unit is the same reading",
       {{0, {1000, 2, UnitLux}, false}, {1000, {100, 3, UnitLux}, false}, {2000, {929, 2, UnitFootCandle}, true}}},
      {"after a capture a meter lying still is not taken again",
       {{0, {500, 3, UnitLux}, false}, {2000, {500, 3, UnitLux}, true}, {2500, {500, 3, UnitLux}, false},
        {4500, {503, 3, UnitLux}, false}, {9000, {500, 3, UnitLux}, false}}},
      {"after a capture the reading moves, then holds",
       {{0, {500, 3, UnitLux}, false}, {2000, {500, 3, UnitLux}, true}, {3000, {620, 3, UnitLux}, false},
        {4000, {450, 3, UnitLux}, false}, {5000, {452, 3, UnitLux}, false}, {6000, {451, 3, UnitLux}, true},
        {9000, {451, 3, UnitLux}, false}}},
      {"a move of one count is no move",
       {{0, {50, 3, UnitLux}, false}, {2000, {50, 3, UnitLux}, true}, {3000, {51, 3, UnitLux}, false},
        {6000, {51, 3, UnitLux}, false}}},
  };
  for (const Case& c : cases) {
    SteadyReading steady(2s);
    for (const Step& step : c.steps) {
      const bool taken = steady.offer(step.reading, t0 + std::chrono::milliseconds(step.ms));
      EXPECT_EQ(taken, step.taken) << c.what << " at " << step.ms << " ms";
      if (taken) steady.taken(step.reading);
    }
  }
  EXPECT_EQ(SteadyReading(0s).hold(), 1s);
  EXPECT_EQ(SteadyReading(60s).hold(), 10s);
}

// The points taken from a live meter through PointCapture: what each
// reading or move of the surveyor does, step by step.
TEST_F(Walk, CapturesBelongToTheirPointAndSteadyCapturesWaitForTheMeterToMove) {
  enum Act { Read, Ask, Select, Steady, Again, Back, Skip };
  struct Step {
    Act act;
    int value;      // Read: lux (range 3); Select, Steady: the point, on (1) or off (0)
    int taken;      // Read: the point taken (0: none); Ask: the problem's point (0: asked)
    int selected;   // the selected point after the step
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"off at first: a meter lying still takes nothing",
       {{Read, 500, 0, 1}, {Read, 500, 0, 1}, {Read, 500, 0, 1}, {Read, 500, 0, 1}}},
      {"steady: one point, then nothing until the meter moves and holds",
       {{Steady, 1, 0, 1}, {Read, 500, 0, 1}, {Read, 500, 0, 1}, {Read, 500, 1, 2}, {Read, 500, 0, 2},
        {Read, 500, 0, 2}, {Read, 500, 0, 2}, {Read, 500, 0, 2}, {Read, 700, 0, 2}, {Read, 700, 0, 2},
        {Read, 700, 2, 3}}},
      {"a capture by hand also waits for the meter to move",
       {{Steady, 1, 0, 1}, {Ask, 0, 0, 1}, {Read, 500, 1, 2}, {Read, 500, 0, 2}, {Read, 500, 0, 2},
        {Read, 500, 0, 2}, {Read, 500, 0, 2}}},
      {"another point chosen while a capture waits cancels it",
       {{Ask, 0, 0, 1}, {Select, 5, 0, 5}, {Read, 500, 0, 5}, {Read, 500, 0, 5}, {Ask, 0, 0, 5}, {Read, 510, 5, 6}}},
      {"another point chosen restarts the steady hold",
       {{Steady, 1, 0, 1}, {Read, 500, 0, 1}, {Read, 500, 0, 1}, {Select, 4, 0, 4}, {Read, 500, 0, 4},
        {Read, 500, 0, 4}, {Read, 500, 4, 5}}},
      {"a measured point is never replaced unless measured again",
       {{Ask, 0, 0, 1}, {Read, 500, 1, 2}, {Select, 1, 0, 1}, {Ask, 0, 1, 1}, {Steady, 1, 0, 1}, {Read, 800, 0, 1},
        {Read, 800, 0, 1}, {Read, 800, 0, 1}, {Read, 800, 0, 1}, {Again, 0, 0, 1}, {Read, 800, 0, 1},
        {Read, 800, 0, 1}, {Read, 800, 1, 2}}},
      {"back opens the point done before, in the order done",
       {{Ask, 0, 0, 1}, {Read, 500, 1, 2}, {Skip, 0, 0, 3}, {Back, 0, 0, 2}, {Back, 0, 0, 1}, {Ask, 0, 0, 1},
        {Read, 520, 1, 2}}},
  };
  int surveyNumber = 0;
  for (const Case& c : cases) {
    // Each case walks a fresh survey of the area.
    const StoredSurvey fresh = surveyNumber++ == 0 ? survey : *book->survey(book->addSurvey(survey.facts).value()).value();
    SurveySession s = session(fresh);
    PointCapture take(s);
    take.setHold(1s);
    uint64_t sequence = 0;
    auto at = SteadyReading::Clock::time_point{};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      const std::string where = std::string(c.what) + ", step " + std::to_string(i + 1);
      switch (step.act) {
        case Read: {
          at += 500ms;
          const auto result = take.offer(OfferedReading{++sequence, reading(step.value), at});
          EXPECT_EQ(result ? result->number : 0, step.taken) << where;
          if (result && result->error) ADD_FAILURE() << where << ": " << result->error->message();
          break;
        }
        case Ask: {
          const auto refused = take.request(sequence);
          EXPECT_EQ(refused ? std::stoi(refused->values.at(0)) : 0, step.taken) << where;
          if (refused) EXPECT_EQ(refused->problem, SurveyProblem::PointAlreadyMeasured) << where;
          break;
        }
        case Select: take.select(step.value); break;
        case Steady: take.setSteady(step.value != 0); break;
        case Again: EXPECT_FALSE(take.measureAgain()) << where; break;
        case Skip: EXPECT_FALSE(take.skip()) << where; break;
        case Back: {
          std::optional<SurveyError> error;
          EXPECT_TRUE(take.back(error)) << where;
          EXPECT_FALSE(error) << where;
          EXPECT_EQ(s.selectedPoint()->state, PointState::Open) << where;
          break;
        }
      }
      EXPECT_EQ(s.selected(), step.selected) << where;
    }
    // Every point holds at most the readings the walk took for it.
    for (const StoredPoint& p : s.outcome().points) EXPECT_LE(p.readingCount, 2) << c.what << ": point " << p.place.number;
  }
}

// A reading the completer puts off (a daylight-factor capture waiting for
// the outdoor reading of its moment) is the asked point's: later readings
// do not replace it, another point chosen forgets it, a refusal keeps
// nothing.
TEST_F(Walk, AReadingPutOffIsKeptForItsPointOnceComplete) {
  SurveySession s = session(survey);
  PointCapture take(s);
  Completion::Kind answer = Completion::Kind::Later;
  take.setCompleter([&](Capture&) {
    return Completion{answer, answer == Completion::Kind::Refused ? "no outdoor reading" : ""};
  });
  const auto at = SteadyReading::Clock::time_point{};
  ASSERT_FALSE(take.request(0));
  EXPECT_FALSE(take.offer(OfferedReading{1, reading(500), at}));
  EXPECT_EQ(take.pending(), 1);
  EXPECT_FALSE(take.offer(OfferedReading{2, reading(700), at}));
  EXPECT_FALSE(take.complete());
  answer = Completion::Kind::Ready;
  const auto taken = take.complete();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->number, 1);
  EXPECT_FALSE(taken->error);
  EXPECT_EQ(s.outcome().points[0].latestLampsOn->lux, 500.0);
  EXPECT_FALSE(take.pending());

  // Put off, then another point chosen: forgotten.
  answer = Completion::Kind::Later;
  ASSERT_FALSE(take.request(2));
  EXPECT_FALSE(take.offer(OfferedReading{3, reading(600), at}));
  take.select(5);
  answer = Completion::Kind::Ready;
  EXPECT_FALSE(take.complete());
  EXPECT_FALSE(take.pending());
  EXPECT_EQ(s.outcome().points[1].state, PointState::Open);

  // Refused: said, nothing kept, the point still asked for by hand.
  answer = Completion::Kind::Refused;
  ASSERT_FALSE(take.request(3));
  const auto refused = take.offer(OfferedReading{4, reading(650), at});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->refusal, "no outdoor reading");
  ASSERT_TRUE(refused->error);
  EXPECT_EQ(s.selected(), 5);
  EXPECT_EQ(s.outcome().points[4].state, PointState::Open);
  EXPECT_FALSE(take.pending());
}

TEST_F(Walk, TheSessionRefusesToReplaceAMeasuredPoint) {
  SurveySession s = session(survey);
  ASSERT_FALSE(s.capture(reading(500)));
  ASSERT_FALSE(s.skip());  // point 2
  s.select(1);
  const auto refused = s.capture(reading(900));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->problem, SurveyProblem::PointAlreadyMeasured);
  EXPECT_EQ(book->readings(survey.id, 1)->size(), 1u);
  // A skipped point may still be measured when chosen.
  s.select(2);
  EXPECT_FALSE(s.capture(reading(600)));
  EXPECT_EQ(s.outcome().points[1].state, PointState::Measured);
}

TEST(SuggestedFileNameTest, NamesTheAreaAndTheDateInTheSurveysZone) {
  struct Case {
    const char* area;
    int zoneMinutes;
    const char* extension;
    const char* expected;
  };
  // 2026-12-09 08:00 UTC: still the 8th in New York, the 9th in Tokyo.
  const Case cases[] = {
      {"Office 2.14", 540, "pdf", "Office 2.14 2026-12-09.pdf"},
      {"Office 2.14", -15 * 60, "csv", "Office 2.14 2026-12-08.csv"},
      {"Floor 3/East: \"A\" <1>|2?*", 0, "pdf", "Floor 3_East_ _A_ _1__2__ 2026-12-09.pdf"},
      {"..hidden", 0, "pdf", "hidden 2026-12-09.pdf"},
      {"...", 0, "pdf", "survey 2026-12-09.pdf"},
      {"会議室 🙂", 540, "pdf", "会議室 🙂 2026-12-09.pdf"},
  };
  for (const Case& c : cases) {
    SurveyFacts f;
    f.areaName = c.area;
    f.startedAt = SurveyTime{std::chrono::seconds(1796803200)};
    f.utcOffsetMinutes = c.zoneMinutes;
    EXPECT_EQ(suggestedFileName(f, c.extension), c.expected) << c.area;
  }
}

}  // namespace
}  // namespace lmv
