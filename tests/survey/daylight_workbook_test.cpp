// Daylight-factor surveys in a workbook: their facts, the outdoor meter's
// readings, each point's E_out and DF; and a workbook of layout 2 (made by
// the program before daylight-factor surveys: "survey new" of a lab with a
// free 2 x 2 grid, two points captured from the simulated meter at 480 lx,
// one skipped) read as it is, written as layout 2, and brought to layout 4
// by its first daylight-factor survey.
#include <gtest/gtest.h>

#include <filesystem>

#include "survey/survey_outcome.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;

// The layout-2 workbook kept with the tests; the test that uses it copies it into a temporary
// folder first and only ever opens the copy.
const std::string kLayout2 = LMV_SOURCE_DIR "/tests/survey/workbook-v2.lxsv";

int layoutOf(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return v;
}

// Makes officeFacts(0) a daylight-factor survey with no illuminance requirement: a 1 m border and
// a free grid of 3 columns by 1 row gives three points, so point 3 is the one left open in the
// first test.
SurveyFacts classroomFacts() {
  SurveyFacts f = officeFacts(0);
  f.areaName = "Classroom 3";
  f.requirement.reset();
  f.planeHeight = 0.85;
  f.grid.border = 1.0;
  f.grid.freeColumns = 3;
  f.grid.freeRows = 1;
  DaylightFacts d;
  d.outdoorMeter = "roof";
  d.outdoorClass = AccuracyClass::B;
  // Judged by area share: a 1.5 % target over 60 % of the area, marked as the survey's own
  // requirement (target, areaShare and own as read back).
  d.requirement = {DaylightJudging::AreaShare, 1.5, 60.0, true};
  d.orientation = "south-west";
  d.roomHeight = 3.1;
  d.windowSizes = "3 windows, 1.8 × 1.5 m";
  d.glazing = "double, clear";
  d.skyState = "overcast, 8/8";
  d.overcastConfirmed = true;
  d.obstructions = "tree 20 m to the west";
  d.roomState = "blinds up, lamps off";
  f.daylight = d;
  return f;
}

// A lamps-on reading of lux at range 3, taken second seconds after kStart, with its outdoor E_out,
// doubt flags and whether E_out was typed. The factor is indoor over outdoor in percent: 300 lx
// over 10000 lx gives 3 %, 120 over 800 gives 15 %.
Capture daylightCapture(int32_t lux, double outdoor, uint32_t doubts, int second, bool typed = false) {
  Capture c = test::lux(lux, 3, kStart + std::chrono::seconds(second));
  c.outdoorLux = outdoor;
  c.doubts = doubts;
  c.outdoorTyped = typed;
  return c;
}

TEST(DaylightWorkbook, KeepsTheSurveyItsOutdoorReadingsAndEachPointsFactor) {
  TempDir dir;
  const std::string path = dir.file("school.lxsv");
  {
    auto book = createOrFail(path);
    ASSERT_TRUE(book);
    const auto id = book->addSurvey(classroomFacts());
    ASSERT_TRUE(id.ok()) << id.error().message();
    // Two outdoor readings 300 ms apart; the meter facts given here are the ones kept (serial SN77
    // is read back later).
    const std::vector<OutdoorReading> sky = {{kStart, 10000}, {kStart + std::chrono::milliseconds(300), 10010.5}};
    ASSERT_FALSE(book->addOutdoorReadings(*id, sky, MeterFacts{"LX5811", "SN77", "1.03"}));
    const std::vector<OutdoorReading> later = {{kStart + std::chrono::seconds(1), 10020}, {kStart + std::chrono::seconds(2), 10030}};
    ASSERT_FALSE(book->addOutdoorReadings(*id, later, MeterFacts{"LX5810", "other", "9"}));  // the first one stays
    // A clock that went back: refused whole.
    const auto back = book->addOutdoorReadings(*id, std::vector<OutdoorReading>{{kStart + std::chrono::seconds(3), 1}, {kStart, 1}});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->problem, SurveyProblem::OutdoorReadingBackwards);
    // A point of a daylight-factor survey is refused without its E_out,
    // and with one that gives no factor; nothing of either is kept.
    const auto missing = book->capture(*id, 1, test::lux(300, 3, kStart));
    // Point 1 with no outdoor value: refused with its own problem.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->problem, SurveyProblem::OutdoorValueMissing);
    // An outdoor value of 0 gives no factor (300 / 0), so this capture is refused too.
    ASSERT_TRUE(book->capture(*id, 1, daylightCapture(300, 0.0, 0, 1)));
    // Point 1 kept: 300 / 10000 → 3 %, stored with the changing-outdoor doubt.
    ASSERT_FALSE(book->capture(*id, 1, daylightCapture(300, 10000, kDoubtOutdoorChanging, 1)));
    // Point 2 kept: 120 / 800 → 15 %, its E_out typed and doubted as low.
    ASSERT_FALSE(book->capture(*id, 2, daylightCapture(120, 800, kDoubtOutdoorLow, 2, true)));
    // The lamps-off pass has no E_out of its own.
    ASSERT_FALSE(book->capture(*id, 1, test::lux(290, 3, kStart, SurveyPass::LampsOff)));
    const auto points = book->points(*id);
    ASSERT_TRUE(points.ok());
    const auto& first = *points->at(0).latestLampsOn;
    // Sets point 1's reading to E_out 10000 with no doubt. Afterwards only point 2 stays doubtful,
    // which is why the results count one doubtful point.
    ASSERT_FALSE(book->setDaylightDoubts(first.id, 10000, kDoubtNone));
  }
  // Reopened read-only once the writable book has gone out of scope, so everything checked here
  // comes from the file.
  const auto book = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(book);
  const StoredSurvey survey = **book->survey(1);
  ASSERT_TRUE(survey.facts.daylight);
  const DaylightFacts& d = *survey.facts.daylight;
  EXPECT_EQ(d.outdoorMeter, "roof");
  EXPECT_EQ(d.outdoor.serial, "SN77");
  EXPECT_EQ(d.outdoorClass, AccuracyClass::B);
  EXPECT_EQ(d.requirement.target, 1.5);
  EXPECT_EQ(d.requirement.areaShare, 60.0);
  EXPECT_TRUE(d.requirement.own);
  EXPECT_EQ(d.windowSizes, "3 windows, 1.8 × 1.5 m");
  EXPECT_EQ(d.roomHeight, 3.1);
  EXPECT_TRUE(d.overcastConfirmed);
  EXPECT_EQ(d.roomState, "blinds up, lamps off");

  const auto outcome = surveyOutcome(*book, survey);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  ASSERT_TRUE(outcome->daylight);
  const DaylightSurveyOutcome& o = *outcome->daylight;
  // Four readings: the two of each accepted batch. The batch that went backwards left none.
  ASSERT_EQ(o.outdoor.size(), 4u);
  EXPECT_EQ(o.outdoor[1].takenAt, kStart + std::chrono::milliseconds(300));
  EXPECT_EQ(o.outdoor[1].lux, 10010.5);
  EXPECT_EQ(o.outdoor[3].lux, 10030);
  const auto& p1 = *outcome->points[0].latestLampsOn->daylight;
  // 300 / 10000 · 100 = 3 %.
  EXPECT_DOUBLE_EQ(p1.factor, 3.0);
  EXPECT_EQ(p1.doubts, kDoubtNone);  // judged again
  const auto& p2 = *outcome->points[1].latestLampsOn->daylight;
  EXPECT_DOUBLE_EQ(p2.factor, 15.0);
  EXPECT_TRUE(p2.typed);
  EXPECT_EQ(o.typed, 1);
  EXPECT_EQ(o.results.measured, 2);
  EXPECT_EQ(o.results.doubtful, 1);
  // The mean of the two factors: (3 + 15) / 2 = 9 %.
  EXPECT_DOUBLE_EQ(o.results.average, 9.0);
  EXPECT_EQ(o.verdict, DaylightOutcome::Incomplete);  // point 3 open
}

TEST(DaylightWorkbook, RefusesFactsAndValuesItCannotJudgeBy) {
  struct Case {
    const char* what;
    void (*change)(DaylightFacts&);
    SurveyProblem problem;
  } cases[] = {
      {"a target of 0 %", [](DaylightFacts& d) { d.requirement.target = 0; }, SurveyProblem::DaylightTargetInvalid},
      {"a share of 120 %", [](DaylightFacts& d) { d.requirement.areaShare = 120; }, SurveyProblem::AreaShareInvalid},
      {"a dull sky of -1 lx", [](DaylightFacts& d) { d.lowOutdoorLux = -1; }, SurveyProblem::OutdoorLuxInvalid},
      {"a room 1 km high", [](DaylightFacts& d) { d.roomHeight = 1000; }, SurveyProblem::RoomHeightInvalid},
      {"a glazing of 300 bytes", [](DaylightFacts& d) { d.glazing.assign(300, 'g'); }, SurveyProblem::TextTooLong},
  };
  TempDir dir;
  auto book = createOrFail(dir.file("b.lxsv"));
  ASSERT_TRUE(book);
  // Each case changes one daylight fact of otherwise valid classroom facts and must be refused
  // with that case's problem.
  for (const Case& c : cases) {
    SurveyFacts f = classroomFacts();
    c.change(*f.daylight);
    const auto added = book->addSurvey(f);
    ASSERT_FALSE(added.ok()) << c.what;
    EXPECT_EQ(added.error().problem, c.problem) << c.what;
  }
  // None of the refused surveys left a row behind.
  EXPECT_TRUE(book->surveys()->empty());
}

TEST(DaylightWorkbook, RefusesAFactorThatIsNotWhatItsValuesGive) {
  TempDir dir;
  const std::string path = dir.file("b.lxsv");
  {
    auto book = createOrFail(path);
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->addSurvey(classroomFacts()).ok());
    // One reading: 300 lx over 10000 lx, stored as a 3 % factor.
    ASSERT_FALSE(book->capture(1, 1, daylightCapture(300, 10000, 0, 1)));
  }
  // A stored factor of 30 % does not match its own values (300 / 10000 = 3 %). Reading the points
  // must refuse it and name the column and value.
  runSql(path, "UPDATE daylight_reading SET factor_percent = 30");
  const auto book = openOrFail(path, WorkbookAccess::Read);
  const auto points = book->points(1);
  ASSERT_FALSE(points.ok());
  EXPECT_EQ(points.error().problem, SurveyProblem::WorkbookValueInvalid);
  EXPECT_NE(points.error().message().find("factor_percent = 30"), std::string::npos) << points.error().message();
  // Restores the factor, then deletes every daylight row, so point 1's reading has no E_out at all
  // and reading the points is refused again.
  runSql(path, "UPDATE daylight_reading SET factor_percent = 3; DELETE FROM daylight_reading");
  EXPECT_FALSE(book->points(1).ok());  // a point without its E_out
}

TEST(WorkbookLayout2, IsReadAsItIsAndTakesADaylightFactorSurvey) {
  TempDir dir;
  const std::string path = dir.file("lab.lxsv");
  std::filesystem::copy_file(kLayout2, path);
  // What the layout-2 file holds: one plain survey for client ACME, two points measured at 480 lx
  // and one skipped, with no daylight part.
  const auto check = [](const SurveyWorkbook& book) {
    const auto surveys = book.surveys();
    ASSERT_TRUE(surveys.ok()) << surveys.error().message();
    ASSERT_EQ(surveys->size(), 1u);
    EXPECT_FALSE(surveys->at(0).facts.daylight);
    EXPECT_EQ(surveys->at(0).facts.client, "ACME");
    const auto o = surveyOutcome(book, surveys->at(0));
    ASSERT_TRUE(o.ok()) << o.error().message();
    EXPECT_EQ(o->results.measured, 2);
    EXPECT_EQ(o->results.skipped, 1);
    EXPECT_EQ(o->results.mean, 480);
    EXPECT_FALSE(o->daylight);
  };
  // Snapshot of the folder, to show that a read-only open adds, changes or leaves behind no file.
  const auto before = folderContents(dir.path());
  {
    const auto book = openOrFail(path, WorkbookAccess::Read);
    ASSERT_TRUE(book);
    ASSERT_NO_FATAL_FAILURE(check(*book));
    EXPECT_TRUE(book->outdoorReadings(1)->empty());
  }
  EXPECT_EQ(folderContents(dir.path()), before);
  // Still layout 2 after reading.
  EXPECT_EQ(layoutOf(path), 2);
  auto book = openOrFail(path, WorkbookAccess::Write);
  ASSERT_TRUE(book);
  EXPECT_EQ(layoutOf(path), kPlainWorkbookVersion);  // written by the program of layout 2 as well
  ASSERT_NO_FATAL_FAILURE(check(*book));
  // The first daylight-factor survey brings the tables of layouts 3 and 4.
  const auto added = book->addSurvey(classroomFacts());
  ASSERT_TRUE(added.ok()) << added.error().message();
  // Only adding a daylight-factor survey raises the file to kWorkbookVersion; opening it for
  // writing alone did not.
  EXPECT_EQ(layoutOf(path), kWorkbookVersion);
  EXPECT_TRUE(book->survey(*added).value()->facts.daylight);
}

}  // namespace
}  // namespace lmv
