/*
 * Tests surveyResults, which counts the points in each state and computes the mean, minimum,
 * maximum and their ratios over measured points only, and judgeSurvey, which compares those
 * results with a Requirement item by item to give a Verdict. A verdict is Incomplete while any
 * point is still open, and None when there is no requirement or no measured point. The lamps-off
 * pass is covered through artificialLight and the LightBasis::Artificial view of the same points.
 * The last two tests check the preset table and the range checks of customRequirement.
 */
#include "survey/survey_results.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "monitor/value_codes.h"
#include "survey/point_reading.h"

namespace lmv {
namespace {

PointValue measured(double lux) { return PointValue{PointState::Measured, lux, std::nullopt}; }
// A point measured with the lamps on and then again with them off.
PointValue measured(double on, double off) { return PointValue{PointState::Measured, on, off}; }
// Left-out points carry values that would show if they were counted.
PointValue skipped() { return PointValue{PointState::Skipped, 5.0, std::nullopt}; }
// Its values are far outside the measured ones, so if an obstructed point were counted, the
// maximum and the ratios would show it.
PointValue obstructed() { return PointValue{PointState::Obstructed, 90000.0, 1.0}; }
// A default PointValue stands for a point not yet measured, which the results count as open.
PointValue open() { return PointValue{}; }

// An unknown key records a test failure but still returns a default Requirement, so the test can
// go on.
Requirement preset(std::string_view key, bool modified = false) {
  const RequirementPreset* p = findRequirementPreset(key);
  EXPECT_NE(p, nullptr) << key;
  return p ? requirementFromPreset(*p, modified) : Requirement{};
}

TEST(SurveyResults, LeaveOutSkippedObstructedAndOpenPoints) {
  const std::vector<PointValue> points = {measured(600), skipped(),     measured(500), obstructed(), measured(400),
                                          open(),        measured(550), obstructed(),  measured(450)};
  // The 5.0 carried by the skipped point and the 90000 carried by the obstructed ones do not
  // appear in the minimum or maximum below.
  const SurveyResults r = surveyResults(points);
  EXPECT_EQ(r.measured, 5);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(r.obstructed, 2);
  EXPECT_EQ(r.open, 1);
  // 2500 / 5 = 500; 400 / 500, 400 / 600, 500 / 400, 600 / 400.
  EXPECT_DOUBLE_EQ(r.mean, 500);
  EXPECT_DOUBLE_EQ(r.minimum, 400);
  EXPECT_DOUBLE_EQ(r.maximum, 600);
  // Uniformity is minimum over mean, 400/500; diversity is minimum over maximum, 400/600.
  EXPECT_DOUBLE_EQ(*r.uniformity, 0.8);
  EXPECT_DOUBLE_EQ(*r.diversity, 400.0 / 600.0);
  EXPECT_DOUBLE_EQ(*r.meanToMinimum, 1.25);
  EXPECT_DOUBLE_EQ(*r.maximumToMinimum, 1.5);

  // Ē = 500 meets Ēm = 500 exactly, U0 = 0.8 ≥ 0.60; the modified 1000 fails.
  // While a point is open, that is no verdict yet: the items are judged
  // over the points measured so far.
  const Requirement office = preset("en12464-2021-office-writing");
  // r.open is 1, so the verdict is Incomplete even though both items would pass.
  EXPECT_EQ(judgeSurvey(r, &office).outcome, Outcome::Incomplete);
  SurveyResults done = r;
  done.open = 0;  // the open point skipped
  done.skipped += 1;
  const Verdict v = judgeSurvey(done, &office);
  EXPECT_EQ(v.outcome, Outcome::Pass);
  // Items are still judged while the survey is incomplete. Only the overall outcome is held back.
  EXPECT_EQ(judgeSurvey(r, &office).items.size(), 2u);
  ASSERT_EQ(v.items.size(), 2u);
  EXPECT_EQ(v.items[0].quantity, JudgedQuantity::Average);
  EXPECT_EQ(v.items[0].required, 500);
  EXPECT_EQ(*v.items[0].measured, 500);
  EXPECT_EQ(v.items[1].quantity, JudgedQuantity::Uniformity);
  // This compares doubles exactly, so the preset must store 0.60 as written.
  EXPECT_EQ(v.items[1].required, 0.60);
  EXPECT_TRUE(v.items[0].passed && v.items[1].passed);

  // Asking for the modified value raises Ēm to 1000, and 500 lx then fails that item.
  const Requirement raised = preset("en12464-2021-office-writing", true);
  const Verdict w = judgeSurvey(done, &raised);
  EXPECT_EQ(w.outcome, Outcome::Fail);
  EXPECT_EQ(judgeSurvey(r, &raised).outcome, Outcome::Incomplete);
  EXPECT_EQ(w.items[0].required, 1000);
  EXPECT_FALSE(w.items[0].passed);
  EXPECT_TRUE(w.items[1].passed);
}

// An equal-to-requirement check has to allow for the sum falling just short of 100 in doubles.
TEST(SurveyResults, AMeanOfDecimalReadingsMeetsAnEqualRequirement) {
  // These five average 100 lx, which the double sum gives as
  // 99.99999999999999; Ēm = 100 is met all the same.
  const std::vector<PointValue> points = {measured(100.2), measured(100.5), measured(99.5), measured(99.1),
                                          measured(100.7)};
  const Requirement corridor = preset("en12464-2021-corridors");
  EXPECT_EQ(judgeSurvey(surveyResults(points), &corridor).outcome, Outcome::Pass);
}

// This preset judges only the lowest point, against 300 lx.
TEST(SurveyResults, EveryPointRequirementJudgesTheLowestPoint) {
  const Requirement general = preset("jp-office-ordinance-10-general");
  struct Case {
    std::vector<PointValue> points;
    Outcome outcome;
  };
  // The second set averages 356.3 lx, far above 300, yet one point is below.
  const Case cases[] = {
      {{measured(350), measured(300), measured(420)}, Outcome::Pass},
      {{measured(350), measured(299), measured(420), skipped()}, Outcome::Fail},
  };
  for (const Case& c : cases) {
    const Verdict v = judgeSurvey(surveyResults(c.points), &general);
    EXPECT_EQ(v.outcome, c.outcome);
    ASSERT_EQ(v.items.size(), 1u);
    EXPECT_EQ(v.items[0].quantity, JudgedQuantity::Minimum);
    EXPECT_EQ(v.items[0].required, 300);
  }
}

// 6000/320 = 18.75 meets max/min ≤ 20; with 7000, 21.875 fails it. Items 2 and 3 are advisory and
// do not affect the outcome.
TEST(SurveyResults, SchoolRequirementJudgesLowestPointAndMaxToMin) {
  const Requirement classroom = preset("jp-school-classroom");
  // Lowest 320 lx; highest 6000 lx gives 18.75 ≤ 20, 7000 lx gives 21.875.
  std::vector<PointValue> points = {measured(320), measured(410), measured(530), measured(380), measured(6000),
                                    measured(450), measured(470), measured(390), measured(520)};
  Verdict v = judgeSurvey(surveyResults(points), &classroom);
  EXPECT_EQ(v.outcome, Outcome::Pass);
  ASSERT_EQ(v.items.size(), 4u);
  EXPECT_EQ(v.items[0].quantity, JudgedQuantity::Minimum);
  EXPECT_EQ(v.items[0].required, 300);
  EXPECT_TRUE(v.items[0].passed);
  EXPECT_EQ(v.items[1].quantity, JudgedQuantity::MaximumToMinimum);
  EXPECT_EQ(v.items[1].bound, Bound::AtMost);
  EXPECT_EQ(v.items[1].required, 20);
  EXPECT_DOUBLE_EQ(*v.items[1].measured, 18.75);
  EXPECT_TRUE(v.items[1].passed);
  // The desirable 500 lx and max/min ≤ 10 are missed, which the verdict shows
  // but does not count.
  EXPECT_TRUE(v.items[2].advisory && v.items[3].advisory);
  EXPECT_EQ(v.items[2].required, 500);
  EXPECT_EQ(v.items[3].required, 10);
  EXPECT_FALSE(v.items[2].passed || v.items[3].passed);

  // Only the maximum changes, so the minimum item still passes while max/min fails.
  points[4] = measured(7000);
  v = judgeSurvey(surveyResults(points), &classroom);
  EXPECT_EQ(v.outcome, Outcome::Fail);
  EXPECT_TRUE(v.items[0].passed);
  EXPECT_FALSE(v.items[1].passed);
}

TEST(SurveyResults, FootCandleReadingsAreJudgedInLux) {
  // 50.0, 40.0, 60.0, 30.0 fc in the range with one decimal: Ē = 45 fc =
  // 484.38 lx, E_min = 30 fc = 322.92 lx, U0 = 30 / 45.
  std::vector<PointValue> points;
  // Code 500 in range 3 reads as 50.0 fc. The expected lux values work out to 10.764 lx per fc,
  // e.g. 45 × 10.764 = 484.38.
  for (int32_t code : {500, 400, 600, 300}) {
    const Checked<double> lux = readingLux({code, 3, UnitFootCandle});
    ASSERT_TRUE(lux.ok());
    points.push_back(measured(*lux));
  }
  const SurveyResults r = surveyResults(points);
  EXPECT_NEAR(r.mean, 484.38, 1e-9);
  EXPECT_NEAR(r.minimum, 322.92, 1e-9);
  EXPECT_NEAR(r.maximum, 645.84, 1e-9);
  EXPECT_NEAR(*r.uniformity, 30.0 / 45.0, 1e-12);

  // 484.38 < 750 and 0.667 < 0.7, so both items fail.
  const Requirement drafting = preset("jis-z9110-2010-design-drafting");  // 750 lx, U0 0.7
  const Verdict v = judgeSurvey(r, &drafting);
  EXPECT_EQ(v.outcome, Outcome::Fail);
  EXPECT_FALSE(v.items[0].passed);
  EXPECT_FALSE(v.items[1].passed);

  struct CustomCase {
    double illuminance;
    std::optional<double> uniformity;
    CustomJudging judging;
    Outcome outcome;
  };
  const CustomCase cases[] = {
      {480, 0.6, CustomJudging::Average, Outcome::Pass},           // 484.38 ≥ 480, 0.667 ≥ 0.6
      {490, std::nullopt, CustomJudging::Average, Outcome::Fail},  // 484.38 < 490
      {480, 0.7, CustomJudging::Average, Outcome::Fail},           // 0.667 < 0.7
      {320, std::nullopt, CustomJudging::Minimum, Outcome::Pass},  // 322.92 ≥ 320
      {330, std::nullopt, CustomJudging::Minimum, Outcome::Fail},  // 322.92 < 330
  };
  // A custom requirement has one item, plus a uniformity item only when a uniformity is given. Its
  // first item judges the mean or the lowest point, as chosen.
  for (const CustomCase& c : cases) {
    const Checked<Requirement> own = customRequirement(c.illuminance, c.uniformity, c.judging);
    ASSERT_TRUE(own.ok());
    const Verdict w = judgeSurvey(r, &own.value());
    EXPECT_EQ(w.outcome, c.outcome) << c.illuminance;
    EXPECT_EQ(w.items.size(), c.uniformity ? 2u : 1u);
    EXPECT_EQ(w.items[0].quantity,
              c.judging == CustomJudging::Average ? JudgedQuantity::Average : JudgedQuantity::Minimum);
  }
}

TEST(SurveyResults, LampsOffPassGivesTheArtificialLight) {
  struct Case {
    double on, off, artificial;
    bool daylightHigh;
  };
  // Artificial light is on minus off, floored at 0. Daylight is flagged when off exceeds 20 % of
  // on: 50 ≤ 100, 100 > 80, and 120 is exactly 20 % of 600.
  const Case cases[] = {
      {500, 50, 450, false},   // 50 ≤ 100
      {400, 100, 300, true},   // 100 > 80
      {300, 350, 0, true},     // daylight rose between the passes: clamped
      {600, 120, 480, false},  // exactly 20 % is not flagged
  };
  std::vector<PointValue> points;
  for (const Case& c : cases) {
    const ArtificialLight a = artificialLight(c.on, c.off);
    EXPECT_DOUBLE_EQ(a.lux, c.artificial) << c.on;
    EXPECT_EQ(a.daylightHigh, c.daylightHigh) << c.on;
    points.push_back(measured(c.on, c.off));
  }
  // This point has no lamps-off value, so it counts toward the lamps-on results but not the
  // artificial ones.
  points.push_back(measured(1000));  // no lamps-off reading
  points.push_back(skipped());

  const SurveyResults total = surveyResults(points);
  EXPECT_EQ(total.measured, 5);
  // (500+400+300+600+1000)/5 = 560.
  EXPECT_DOUBLE_EQ(total.mean, 560);  // 2800 / 5
  EXPECT_EQ(total.daylightHigh, 2);

  // 450, 300, 0, 480: Ē = 307.5, E_min = 0, so U0 and Ud are 0 and the
  // ratios over E_min have no value.
  const SurveyResults lamps = surveyResults(points, LightBasis::Artificial);
  EXPECT_EQ(lamps.measured, 4);
  EXPECT_EQ(lamps.withoutLampsOff, 1);
  EXPECT_EQ(lamps.skipped, 1);
  EXPECT_EQ(lamps.daylightHigh, 2);
  EXPECT_DOUBLE_EQ(lamps.mean, 307.5);
  EXPECT_DOUBLE_EQ(lamps.minimum, 0);
  EXPECT_DOUBLE_EQ(lamps.maximum, 480);
  // A zero minimum still gives U0 and Ud, both 0. The ratios that divide by the minimum are left
  // without a value.
  EXPECT_EQ(lamps.uniformity, 0.0);
  EXPECT_EQ(lamps.diversity, 0.0);
  EXPECT_FALSE(lamps.meanToMinimum.has_value());
  EXPECT_FALSE(lamps.maximumToMinimum.has_value());

  // A max/min without a value cannot meet the school's limit; the verdict on
  // the artificial light waits for the point without its lamps-off reading.
  const Requirement classroom = preset("jp-school-classroom");
  const Verdict v = judgeSurvey(lamps, &classroom);
  EXPECT_EQ(v.outcome, Outcome::Incomplete);
  EXPECT_FALSE(v.items[1].measured.has_value());
  EXPECT_FALSE(v.items[1].passed);
  // This erases the 1000 lx point, the second from the end. With every measured point having its
  // lamps-off value, the missing max/min now gives Fail instead of Incomplete.
  points.erase(points.end() - 2);
  EXPECT_EQ(judgeSurvey(surveyResults(points, LightBasis::Artificial), &classroom).outcome, Outcome::Fail);
}

TEST(SurveyResults, NoVerdictWithoutRequirementOrMeasuredPoint) {
  const Requirement office = preset("en12464-2021-office-writing");
  const std::vector<PointValue> none = {skipped(), obstructed()};
  const std::vector<PointValue> some = {measured(800)};
  EXPECT_EQ(surveyResults(none).measured, 0);
  EXPECT_FALSE(surveyResults(none).uniformity.has_value());
  // Both a survey with no measured point and a survey with no requirement give the None outcome
  // and no items.
  for (const Verdict& v : {judgeSurvey(surveyResults(none), &office), judgeSurvey(surveyResults(some), nullptr)}) {
    EXPECT_EQ(v.outcome, Outcome::None);
    EXPECT_TRUE(v.items.empty());
  }
  // A point still open: incomplete, never a verdict, however the measured
  // points stand (1 of 9 measured above the requirement, or none yet).
  std::vector<PointValue> started(9, open());
  EXPECT_EQ(judgeSurvey(surveyResults(started), &office).outcome, Outcome::Incomplete);
  started[0] = measured(800);
  const Verdict first = judgeSurvey(surveyResults(started), &office);
  EXPECT_EQ(first.outcome, Outcome::Incomplete);
  ASSERT_EQ(first.items.size(), 2u);
  EXPECT_TRUE(first.items[0].passed);
}

TEST(RequirementPresets, AreFoundByTheirKeysAndOfferTheModifiedValueOnlyWhereGiven) {
  std::set<std::string_view> keys;
  for (const RequirementPreset& p : requirementPresets()) {
    // Each key must be unique, and looking it up must return that same table entry, compared by
    // address.
    EXPECT_TRUE(keys.insert(p.key).second) << p.key;
    EXPECT_EQ(findRequirementPreset(p.key), &p);
    EXPECT_FALSE(p.nameEnglish.empty() || p.nameJapanese.empty() || p.source.empty()) << p.key;
  }
  // The custom key is reserved and is not found among the presets.
  EXPECT_EQ(findRequirementPreset(kCustomRequirementKey), nullptr);
  EXPECT_EQ(findRequirementPreset("no-such-preset"), nullptr);

  const Requirement filing = preset("en12464-2021-office-filing", true);
  EXPECT_TRUE(filing.modified);
  EXPECT_EQ(filing.illuminance, 500);
  // A preset without a modified value ignores the request: modified stays false and the base 70 lx
  // is kept.
  const Requirement rough = preset("jp-safety-ordinance-604-rough", true);
  EXPECT_FALSE(rough.modified);
  EXPECT_EQ(rough.illuminance, 70);
}

TEST(RequirementPresets, CustomValuesOutsideTheirRangeAreRefused) {
  struct Case {
    double illuminance;
    std::optional<double> uniformity;
    SurveyProblem problem;
    const char* named;
  };
  const Case cases[] = {
      {0, std::nullopt, SurveyProblem::RequiredIlluminanceInvalid, "not 0."},
      {-100, 0.5, SurveyProblem::RequiredIlluminanceInvalid, "not -100."},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt, SurveyProblem::RequiredIlluminanceInvalid, "nan"},
      {500, 0.0, SurveyProblem::RequiredUniformityInvalid, "not 0."},
      {500, 1.5, SurveyProblem::RequiredUniformityInvalid, "not 1.5."},
  };
  // The message must name the refused value, e.g. "not 1.5.". A uniformity of 0 or above 1 is
  // refused.
  for (const Case& c : cases) {
    const Checked<Requirement> r = customRequirement(c.illuminance, c.uniformity, CustomJudging::Average);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().problem, c.problem);
    EXPECT_NE(r.error().message().find(c.named), std::string::npos) << r.error().message();
  }
  // A uniformity of exactly 1.0 is accepted, and so is judging by the minimum.
  EXPECT_TRUE(customRequirement(500, 1.0, CustomJudging::Minimum).ok());
}

}  // namespace
}  // namespace lmv
