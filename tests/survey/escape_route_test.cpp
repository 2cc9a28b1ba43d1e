// Escape routes: the points a route layout lays, the routes refused, the
// judgement line by line with each limit just met and just missed, and
// escape surveys kept in a workbook (layout 3) and read back.
#include "survey/escape_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "killing_vfs.h"
#include "survey/survey_outcome.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using test::createOrFail;
using test::kStart;
using test::openOrFail;
using test::runSql;

// One route layout and the coordinates its points must get. The grid is every x crossed with every
// y, so columns = xs.size() and rows = ys.size().
struct LayoutCase {
  const char* name;
  double length, width;
  RouteLayout layout;
  std::vector<double> xs;  // along the route, every line alike
  std::vector<double> ys;  // the lines, row by row
};

class RouteLayouts : public testing::TestWithParam<LayoutCase> {};

// Checks the row-major numbering and each point's place. For example, with 5 columns, row 2 column
// 3 is point (2 − 1) · 5 + 3 = 8, at xs[2], ys[1].
TEST_P(RouteLayouts, LayThePointsOnTheLines) {
  const LayoutCase& c = GetParam();
  const Checked<MeasuringGrid> grid = routeGrid(c.length, c.width, c.layout);
  ASSERT_TRUE(grid.ok()) << grid.error().message();
  ASSERT_EQ(grid->columns, int(c.xs.size()));
  ASSERT_EQ(grid->rows, int(c.ys.size()));
  ASSERT_EQ(grid->points.size(), c.xs.size() * c.ys.size());
  for (const GridPoint& p : grid->points) {
    EXPECT_EQ(p.number, (p.row - 1) * grid->columns + p.column);
    EXPECT_NEAR(p.x, c.xs[size_t(p.column - 1)], 1e-12) << "point " << p.number;
    EXPECT_NEAR(p.y, c.ys[size_t(p.row - 1)], 1e-12) << "point " << p.number;
  }
}

// Points sit at cell centres: 10 m at a 2 m spacing gives five cells centred at 1, 3, 5, 7, 9; a
// spacing longer than the route gives a single cell centred at half its length. The band adds
// lines at a quarter and three quarters of the width (0.5 and 1.5 of 2 m). Luminaire positions may
// lie on the route's ends, at 0 and its length.
INSTANTIATE_TEST_SUITE_P(
    Route, RouteLayouts,
    testing::Values(
        LayoutCase{"SpacingThatDividesTheLength", 10, 2, {2.0, {}, false}, {1, 3, 5, 7, 9}, {1}},
        // 10 / 3 m gives 4 cells of 2.5 m: never wider than asked for.
        LayoutCase{"SpacingThatDoesNot", 10, 1.2, {3.0, {}, false}, {1.25, 3.75, 6.25, 8.75}, {0.6}},
        LayoutCase{"SpacingLongerThanTheRoute", 1.5, 1, {4.0, {}, false}, {0.75}, {0.5}},
        LayoutCase{"SpacingWithTheBand", 6, 2, {2.0, {}, true}, {1, 3, 5}, {0.5, 1, 1.5}},
        // Listed in any order: under each and midway between neighbours.
        LayoutCase{"Luminaires", 10, 2, {std::nullopt, {8, 2, 5}, false}, {2, 3.5, 5, 6.5, 8}, {1}},
        LayoutCase{"LuminairesAtTheEnds", 12, 1.6, {std::nullopt, {0, 12}, true}, {0, 6, 12}, {0.4, 0.8, 1.2}},
        LayoutCase{"OneLuminaire", 5, 1, {std::nullopt, {4}, false}, {4}, {0.5}},
        LayoutCase{"TheWidestRoute", 8, 2.0, {4.0, {}, false}, {2, 6}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A route layout that must be refused. says is a piece of the English message that must appear in
// it; the Japanese message must simply not be empty.
struct RefusalCase {
  const char* name;
  double length, width;
  RouteLayout layout;
  SurveyProblem problem;
  const char* says;
};

class RouteRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(RouteRefusals, SayWhy) {
  const RefusalCase& c = GetParam();
  const Checked<MeasuringGrid> grid = routeGrid(c.length, c.width, c.layout);
  ASSERT_FALSE(grid.ok());
  EXPECT_EQ(grid.error().problem, c.problem);
  EXPECT_NE(grid.error().message().find(c.says), std::string::npos) << grid.error().message();
  EXPECT_FALSE(grid.error().message(kLanguageJapanese).empty());
}

// Covers routes wider than 2 m, no layout or both layouts, a spacing of 0 or NaN, more than 10000
// points, luminaires off either end of the route, and a luminaire listed twice.
INSTANTIATE_TEST_SUITE_P(
    Route, RouteRefusals,
    testing::Values(
        RefusalCase{"WiderThan2m", 10, 2.01, {1.0, {}, false}, SurveyProblem::RouteTooWide,
                    "2.01 m width is wider than 2 m: survey it as strips of at most 2 m or as an open area"},
        RefusalCase{"NoLayout", 10, 1, {}, SurveyProblem::RouteLayoutMissing, "a spacing"},
        RefusalCase{"BothLayouts", 10, 1, {1.0, {2}, false}, SurveyProblem::RouteLayoutTwice, "not both"},
        RefusalCase{"ZeroSpacing", 10, 1, {0.0, {}, false}, SurveyProblem::RouteSpacingInvalid, "not 0"},
        RefusalCase{"NaNSpacing", 10, 1, {std::nan(""), {}, false}, SurveyProblem::RouteSpacingInvalid, "nan"},
        RefusalCase{"TooManyPoints", 10000, 1, {0.001, {}, true}, SurveyProblem::TooManyPoints, "at most 10000"},
        RefusalCase{"LuminaireBeforeTheStart", 10, 1, {std::nullopt, {-0.1, 5}, false},
                    SurveyProblem::RouteLuminaireInvalid, "-0.1 m is not on the route of 10 m"},
        RefusalCase{"LuminaireAfterTheEnd", 10, 1, {std::nullopt, {5, 10.5}, false},
                    SurveyProblem::RouteLuminaireInvalid, "10.5 m"},
        RefusalCase{"LuminaireTwice", 10, 1, {std::nullopt, {5, 2, 5}, false}, SurveyProblem::RouteLuminaireTwice,
                    "at 5 m is listed twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// EN 1838's route: centre line 1 lx, central band 0.5 lx, E_max/E_min 40.
Requirement routeRequirement() {
  // Only the centre line's 1 lx and the ratio 40 are set here. The band's 0.5 lx is not given, yet
  // the tests expect judging to require it (BandMinimum required 0.5, routePointMinimum 0.5 for
  // rows 1 and 3).
  Requirement r;
  r.key = "en1838-escape-route";
  r.judging = Judging::EscapeRoute;
  r.illuminance = 1.0;
  r.maxToMin = 40.0;
  return r;
}

// Expected judgement of a three-line route. band and centre hold one value per column, and passed
// lists the three items in the order the verdict gives them.
struct JudgingCase {
  const char* name;
  std::vector<double> band;    // both band lines' lowest, then the centre line
  std::vector<double> centre;  // the centre line's points
  Outcome outcome;
  std::vector<bool> passed;    // centre E_min, band E_min, ratio
};

class RouteJudging : public testing::TestWithParam<JudgingCase> {};

// Builds three rows of centre.size() points: rows 1 and 3 both take band[i], row 2 takes
// centre[i]. band must therefore be at least as long as centre.
TEST_P(RouteJudging, JudgesEachLineByItsLimit) {
  const JudgingCase& c = GetParam();
  std::vector<RoutePoint> points;
  // Row 1 and 3 are the band's edges, row 2 the centre line.
  for (int row : {1, 2, 3})
    for (size_t i = 0; i < c.centre.size(); ++i)
      points.push_back({row, {PointState::Measured, row == 2 ? c.centre[i] : c.band[i], std::nullopt}});
  // 3 is the number of lines; the row test below passes 1 for a centre line alone.
  const Verdict v = judgeEscapeRoute(points, 3, routeRequirement());
  EXPECT_EQ(v.outcome, c.outcome);
  ASSERT_EQ(v.items.size(), 3u);
  EXPECT_EQ(v.items[0].quantity, JudgedQuantity::Minimum);
  EXPECT_EQ(v.items[1].quantity, JudgedQuantity::BandMinimum);
  EXPECT_DOUBLE_EQ(v.items[1].required, 0.5);
  EXPECT_EQ(v.items[2].quantity, JudgedQuantity::MaximumToMinimum);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(v.items[i].passed, c.passed[i]) << "item " << i;
}

// Each limit is met exactly or just missed. In AllJustMet the centre's lowest is 1.0 lx, the
// band's lowest 0.5 lx and the ratio 40 / 1.0 = 40, each equal to its limit, and all pass. In
// RatioOfTheCentreLineOnly the centre gives 30 / 1 = 30, whereas counting the band's 0.5 lx would
// give 60 and fail.
INSTANTIATE_TEST_SUITE_P(
    EN1838, RouteJudging,
    testing::Values(JudgingCase{"AllJustMet", {0.5, 0.6, 0.5}, {1.0, 40.0, 1.0}, Outcome::Pass, {true, true, true}},
                    JudgingCase{"CentreJustMissed", {0.5, 0.6, 0.5}, {0.99, 30.0, 1.0}, Outcome::Fail,
                                {false, true, true}},
                    JudgingCase{"BandJustMissed", {0.49, 0.6, 0.5}, {1.0, 30.0, 1.0}, Outcome::Fail,
                                {true, false, true}},
                    // The band's points pass at 0.5 lx though the centre line needs 1 lx.
                    JudgingCase{"BandPointsBelowTheCentreLimit", {0.5, 0.5, 0.5}, {1.2, 1.5, 1.2}, Outcome::Pass,
                                {true, true, true}},
                    JudgingCase{"RatioJustMissed", {0.5, 0.6, 0.5}, {1.0, 40.01, 1.0}, Outcome::Fail,
                                {true, true, false}},
                    // The ratio is of the centre line: the band's 0.5 lx does not enter it.
                    JudgingCase{"RatioOfTheCentreLineOnly", {0.5, 0.5, 0.5}, {30.0, 30.0, 1.0}, Outcome::Pass,
                                {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteJudging, WaitsForOpenPointsAndJudgesACentreLineAlone) {
  // A default-made point counts as not yet measured, so the verdict waits.
  const std::vector<RoutePoint> open = {{1, {PointState::Measured, 2.0, std::nullopt}}, {1, {}}};
  EXPECT_EQ(judgeEscapeRoute(open, 1, routeRequirement()).outcome, Outcome::Incomplete);
  const std::vector<RoutePoint> line = {{1, {PointState::Measured, 2.0, std::nullopt}},
                                        {1, {PointState::Skipped, 0.0, std::nullopt}},
                                        {1, {PointState::Measured, 1.0, std::nullopt}}};
  // The skipped point is left out of the judgement: the centre line's lowest is 1.0 and the ratio
  // 2.0 / 1.0 = 2.
  const Verdict v = judgeEscapeRoute(line, 1, routeRequirement());
  EXPECT_EQ(v.outcome, Outcome::Pass);
  ASSERT_EQ(v.items.size(), 2u);  // no band line: no band item
  EXPECT_DOUBLE_EQ(*v.items[1].measured, 2.0);
  // Row 1 of 3 is a band line (0.5 lx) and row 2 of 3 is the centre line (1 lx).
  EXPECT_DOUBLE_EQ(routePointMinimum(routeRequirement(), 1, 3), 0.5);
  EXPECT_DOUBLE_EQ(routePointMinimum(routeRequirement(), 2, 3), 1.0);
}

// A corridor of 9 x 1.8 m with three luminaires and the band lines.
SurveyFacts corridorFacts() {
  SurveyFacts f;
  f.areaName = "Corridor B";
  f.startedAt = kStart;
  f.requirement = routeRequirement();
  EscapeFacts e;
  e.kind = SurveyKind::EscapeRoute;
  e.route.luminaires = {1.5, 4.5, 7.5};
  e.route.bandLines = true;
  e.lamp = "led";
  e.ratedDurationSeconds = 3 * 3600;
  e.endOfRatedDuration = true;
  e.routeName = "Stair core A";
  // The grid is laid from the route first, then turned into the grid request that the facts store.
  const MeasuringGrid grid = *routeGrid(9, 1.8, e.route);
  f.grid = routeGridRequest(9, 1.8, grid);
  f.escape = e;
  return f;
}

int layoutOf(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  const int version = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return version;
}

TEST(EscapeWorkbook, KeepsARouteAndItsFactsFromLayout3On) {
  test::TempDir dir;
  const std::string path = dir.file("site.lxsv");
  {
    auto book = createOrFail(path);
    ASSERT_TRUE(book);
    // A second, plain workbook made beside it, to compare the layout a workbook gets without
    // escape surveys.
    test::makeWorkbook(dir.file("plain.lxsv"));
    // A workbook without escape surveys stays readable by layout 2.
    EXPECT_EQ(layoutOf(dir.file("plain.lxsv")), kPlainWorkbookVersion);
    const auto id = book->addSurvey(corridorFacts());
    ASSERT_TRUE(id.ok()) << id.error().message();
    EXPECT_EQ(layoutOf(path), 3);
    // Centre line 1.2, 0.99 (between two luminaires), ...; the band 0.5 lx.
    const int32_t centre[] = {120, 99, 130, 100, 125};
    for (int column = 1; column <= 5; ++column) {
      ASSERT_FALSE(book->capture(*id, column, test::lux(50, 1, kStart)));
      ASSERT_FALSE(book->capture(*id, 5 + column, test::lux(centre[column - 1], 1, kStart)));
      ASSERT_FALSE(book->capture(*id, 10 + column, test::lux(60, 1, kStart)));
    }
  }
  const auto book = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(book);
  const auto survey = book->survey(1);
  ASSERT_TRUE(survey.ok() && *survey) << (survey.ok() ? "" : survey.error().message());
  const StoredSurvey& s = **survey;
  ASSERT_TRUE(s.facts.escape);
  EXPECT_EQ(s.facts.escape->kind, SurveyKind::EscapeRoute);
  EXPECT_EQ(s.facts.escape->route.luminaires, (std::vector<double>{1.5, 4.5, 7.5}));
  EXPECT_TRUE(s.facts.escape->route.bandLines);
  EXPECT_EQ(s.facts.escape->lamp, "led");
  EXPECT_EQ(s.facts.escape->ratedDurationSeconds, 3 * 3600);
  EXPECT_TRUE(s.facts.escape->endOfRatedDuration);
  EXPECT_EQ(s.facts.escape->routeName, "Stair core A");
  EXPECT_EQ(s.columns, 5);
  EXPECT_EQ(s.rows, 3);
  const auto o = surveyOutcome(*book, s);
  ASSERT_TRUE(o.ok()) << o.error().message();
  // points[6] is point 7: row 2, column 2, at x = 3.0 (midway between 1.5 and 4.5) and y = 0.9
  // (half of 1.8).
  EXPECT_DOUBLE_EQ(o->points[6].place.x, 3.0);
  EXPECT_DOUBLE_EQ(o->points[6].place.y, 0.9);
  // 0.99 lx on the centre line fails it; the band at 0.5 lx passes.
  EXPECT_EQ(o->verdict.outcome, Outcome::Fail);
  ASSERT_EQ(o->verdict.items.size(), 3u);
  EXPECT_FALSE(o->verdict.items[0].passed);
  EXPECT_DOUBLE_EQ(*o->verdict.items[0].measured, 0.99);
  EXPECT_TRUE(o->verdict.items[1].passed);
  // The centre line's highest reading over its lowest: 1.3 / 0.99.
  EXPECT_NEAR(*o->verdict.items[2].measured, 1.3 / 0.99, 1e-12);
  // The window's plan draws it as a route, with its luminaires.
  const PlanLayout plan = planLayout(s);
  EXPECT_TRUE(plan.route);
  EXPECT_EQ(plan.luminaires, (std::vector<double>{1.5, 4.5, 7.5}));
}

// Killed at any write of the first escape survey: the workbook is still
// of layout 2 without it, or of layout 3 with it whole, and reads either way.
TEST(EscapeWorkbook, KilledWhileItsFirstEscapeSurveyIsAddedLosesNothing) {
  test::TempDir dir;
  const std::string path = dir.file("site.lxsv");
  const std::string plain = dir.file("plain.lxsv");
  test::makeWorkbook(plain);
  bool done = false;
  int n = 1;
  // Each pass starts from a fresh copy of the plain workbook and removes any journal the previous
  // kill left, so pass n sees only its own kill. n grows until the addition finishes before the
  // kill, giving up at 199.
  for (; !done && n < 200; ++n) {
    std::filesystem::copy_file(plain, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path + "-journal");
    done = test::doneBeforeTheKill(n, [&] {
      auto book = SurveyWorkbook::open(path, WorkbookAccess::Write);
      return book.ok() && book.value()->addSurvey(corridorFacts()).ok();
    });
    SCOPED_TRACE("killed before change " + std::to_string(n));
    const auto book = openOrFail(path, WorkbookAccess::Read);
    ASSERT_TRUE(book);
    const auto surveys = book->surveys();
    ASSERT_TRUE(surveys.ok()) << surveys.error().message();
    const int layout = layoutOf(path);
    // Either the whole addition is absent and the workbook's one survey remains, or it is all
    // there: layout 3 and the escape survey with all 15 points.
    if (layout == kPlainWorkbookVersion) {
      EXPECT_EQ(surveys->size(), 1u);
    } else {
      EXPECT_EQ(layout, 3);
      ASSERT_EQ(surveys->size(), 2u);
      ASSERT_TRUE(surveys->back().facts.escape);
      EXPECT_EQ(book->points(surveys->back().id)->size(), 15u);
    }
  }
  EXPECT_TRUE(done) << "still killed after " << n << " changes";
  // The last pass ran to the end, so the file must be of layout 3.
  EXPECT_EQ(layoutOf(path), 3);
}

// A workbook of layout 1 takes an escape survey: brought to layout 2 when
// opened, then to layout 3 by the survey, its own surveys read as before.
TEST(EscapeWorkbook, AWorkbookOfLayout1TakesAnEscapeSurvey) {
  test::TempDir dir;
  const std::string path = dir.file("site.lxsv");
  std::filesystem::copy_file(LMV_SOURCE_DIR "/tests/survey/workbook-v1.lxsv", path);
  {
    auto book = openOrFail(path);
    ASSERT_TRUE(book);
    // Opening for writing alone already brings the layout-1 file to the plain layout.
    EXPECT_EQ(layoutOf(path), kPlainWorkbookVersion);
    const auto id = book->addSurvey(corridorFacts());
    ASSERT_TRUE(id.ok()) << id.error().message();
  }
  EXPECT_EQ(layoutOf(path), 3);
  const auto book = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(book);
  const auto surveys = book->surveys();
  ASSERT_TRUE(surveys.ok()) << surveys.error().message();
  // The file's four surveys plus the escape survey; none of the four gains escape facts.
  ASSERT_EQ(surveys->size(), 5u);
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE((*surveys)[i].facts.escape) << i;
  ASSERT_TRUE(surveys->back().facts.escape);
  EXPECT_EQ(surveys->back().facts.escape->route.luminaires, (std::vector<double>{1.5, 4.5, 7.5}));
  for (const StoredSurvey& s : *surveys) EXPECT_TRUE(surveyOutcome(*book, s).ok()) << s.id;
}

struct DamageCase {
  const char* name;
  const char* sql;
  const char* says;
};

class EscapeWorkbookDamage : public testing::TestWithParam<DamageCase> {};

// Makes a valid escape survey, damages one value of it with SQL, then expects the reading of
// surveys to refuse it with WorkbookValueInvalid and a message naming what it found.
TEST_P(EscapeWorkbookDamage, IsRefusedWithTheValueNamed) {
  test::TempDir dir;
  const std::string path = dir.file("site.lxsv");
  {
    auto book = createOrFail(path);
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->addSurvey(corridorFacts()).ok());
  }
  runSql(path, GetParam().sql);
  const auto book = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(book);
  const auto surveys = book->surveys();
  ASSERT_FALSE(surveys.ok());
  EXPECT_EQ(surveys.error().problem, SurveyProblem::WorkbookValueInvalid);
  EXPECT_NE(surveys.error().message().find(GetParam().says), std::string::npos) << surveys.error().message();
}

// '1.5,4.5' cannot be read as a list of places. '1.5 4.5' can be read, but two luminaires lay 3
// columns instead of the stored 5, so the message cites the stored grid. Deleting the escape row
// leaves a survey judged as an escape route with no route facts.
INSTANTIATE_TEST_SUITE_P(
    Layout3, EscapeWorkbookDamage,
    testing::Values(DamageCase{"AreaWithARouteLayout", "UPDATE escape_survey SET kind = 'open-area'",
                               "kind = 'open-area' with a route layout"},
                    DamageCase{"UnknownLamp", "UPDATE escape_survey SET lamp = 'xenon'", "xenon"},
                    DamageCase{"BadPlaces", "UPDATE escape_survey SET luminaires_m = '1.5,4.5'", "luminaires_m"},
                    DamageCase{"PlacesOfAnotherRoute", "UPDATE escape_survey SET luminaires_m = '1.5 4.5'",
                               "route: columns = 5, rows = 3"},
                    DamageCase{"RouteWithoutItsFacts", "DELETE FROM escape_survey",
                               "requirement_judging = 'escape route' without a route"},
                    DamageCase{"ZeroDuration", "UPDATE escape_survey SET rated_duration_s = 0", "rated_duration_s"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv
