// An area's surveys over the years: the history a report gives, and where
// two surveys' grids differ so that their values are not of the same
// points.
#include <gtest/gtest.h>

#include <functional>

#include "survey/survey_outcome.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;

// Three surveys are added: two of the office facts a year apart, and one with its area name
// changed to Hall. The history read for the first survey's area holds two entries, oldest first.
TEST(SurveyHistory, ListsEverySurveyOfTheAreaOldestFirst) {
  TempDir dir;
  auto book = createOrFail(dir.file("site.lxsv"));
  ASSERT_TRUE(book);
  // The first survey gets no readings, so its verdict is Incomplete.
  SurveyFacts office = officeFacts(0);
  const int64_t first = *book->addSurvey(office);
  SurveyFacts hall = officeFacts(0);
  hall.areaName = "Hall";
  ASSERT_TRUE(book->addSurvey(hall).ok());
  // The second office survey starts a year later at a UTC offset of 540 minutes, and its history
  // entry keeps that offset as its zone.
  office.startedAt = kStart + std::chrono::hours(24 * 365);
  office.utcOffsetMinutes = 540;
  const int64_t second = *book->addSurvey(office);
  // capture returns an empty result on success. Six readings of 1200 lx fill that survey's points,
  // so its mean is 1200.
  for (int n = 1; n <= 6; ++n) ASSERT_FALSE(book->capture(second, n, lux(1200, 4, office.startedAt)));

  const auto history = areaHistory(*book, book->survey(first).value()->facts.areaId);
  ASSERT_TRUE(history.ok());
  ASSERT_EQ(history->size(), 2u);
  EXPECT_EQ(history->at(0).surveyId, first);
  EXPECT_EQ(history->at(0).verdict, Outcome::Incomplete);
  EXPECT_EQ(history->at(1).surveyId, second);
  EXPECT_EQ(history->at(1).zone, 540);
  EXPECT_EQ(history->at(1).results.mean, 1200);
  EXPECT_EQ(history->at(1).verdict, Outcome::Pass);  // Ē 1200 >= 1000 (modified), U0 1
}

// Each case changes one grid field from the base facts and states which of the rule, size and
// points differences must be reported.
TEST(SurveyHistory, SaysWhereTwoGridsDiffer) {
  TempDir dir;
  auto book = createOrFail(dir.file("site.lxsv"));
  ASSERT_TRUE(book);
  const SurveyFacts base = officeFacts(0);
  // Changing only the rule flags the points too, because the new rule lays out another set of
  // points; a border changes the measured size but not the points here.
  const struct {
    const char* what;
    std::function<void(SurveyFacts&)> change;
    bool rule, size, points;
  } cases[] = {
      {"the same grid", [](SurveyFacts&) {}, false, false, false},
      {"more points", [](SurveyFacts& f) { f.grid.freeColumns = 4; }, false, false, true},
      {"a border", [](SurveyFacts& f) { f.grid.border = 0.5; }, false, true, false},
      {"another rule", [](SurveyFacts& f) { f.grid.rule = GridRule::En12464_2021; }, true, false, true},
  };
  // One base survey is stored once. Each case stores a new survey and compares it with that base,
  // so the cases do not depend on each other.
  const StoredSurvey a = *book->survey(*book->addSurvey(base)).value();
  for (const auto& c : cases) {
    SurveyFacts f = base;
    c.change(f);
    const StoredSurvey b = *book->survey(*book->addSurvey(f)).value();
    const GridDifference d = gridDifference(a, b);
    EXPECT_EQ(d.rule, c.rule) << c.what;
    EXPECT_EQ(d.size, c.size) << c.what;
    EXPECT_EQ(d.points, c.points) << c.what;
    // any() must be true exactly when at least one of the three flags is set.
    EXPECT_EQ(d.any(), c.rule || c.size || c.points) << c.what;
  }
}

}  // namespace
}  // namespace lmv
