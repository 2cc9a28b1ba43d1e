// Escape-lighting surveys judged by the emergency presets: each limit of
// each preset just met and just missed, the presets a kind of survey
// takes, and the normal illuminance of a high-risk area taken from a
// lamps-on survey of the same area.
#include "emergency/escape_survey.h"

#include "emergency/escape_legs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "monitor/value_codes.h"
#include "survey/survey_outcome.h"
#include "test_files.h"

namespace lmv {
namespace {

// The preset's requirement is built first, then shaped for the survey kind. On a refusal, EXPECT
// records the failure and a default Requirement is returned, so the test still runs to its end.
Requirement requirementOf(EmergencyPreset preset, SurveyKind kind, std::optional<LampType> lamp = std::nullopt,
                          std::optional<double> normal = std::nullopt) {
  EmergencyChoice choice;
  choice.preset = preset;
  choice.lamp = lamp;
  choice.normalLux = normal;
  const RequirementCheck check = emergencyRequirement(choice);
  EXPECT_TRUE(check.requirement);
  return check.requirement ? escapeSurveyRequirement(*check.requirement, kind) : Requirement{};
}

// A grid of points with these values, one row.
SurveyOutcome judged(const Requirement& requirement, SurveyKind kind, const std::vector<double>& values) {
  StoredSurvey s;
  s.facts.requirement = requirement;
  s.facts.escape = EscapeFacts{kind, {}, "", std::nullopt, false, std::nullopt, std::nullopt};
  s.columns = int(values.size());
  s.rows = 1;
  std::vector<StoredPoint> points;
  for (size_t i = 0; i < values.size(); ++i) {
    StoredPoint p;
    p.place = GridPoint{int(i) + 1, 1, int(i) + 1, double(i), 0.5};
    p.state = PointState::Measured;
    p.latestLampsOn = StoredReading{};
    p.latestLampsOn->lux = values[i];
    points.push_back(p);
  }
  return surveyOutcome(s, points);
}

struct LimitCase {
  const char* name;
  EmergencyPreset preset;
  SurveyKind kind;
  std::optional<LampType> lamp;
  std::optional<double> normal;
  std::vector<double> values;
  Outcome outcome;
};

class PresetLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(PresetLimits, AreMetAtTheLimitAndMissedJustBelow) {
  const LimitCase& c = GetParam();
  const SurveyOutcome o = judged(requirementOf(c.preset, c.kind, c.lamp, c.normal), c.kind, c.values);
  EXPECT_EQ(o.verdict.outcome, c.outcome);
}

constexpr auto kRoute = EmergencyPreset::En1838EscapeRoute;
constexpr auto kOpen = EmergencyPreset::En1838OpenArea;
constexpr auto kHighRisk = EmergencyPreset::En1838HighRisk;
constexpr auto kKokuji = EmergencyPreset::Kokuji1830;
constexpr auto kRouteKind = SurveyKind::EscapeRoute;
constexpr auto kOpenKind = SurveyKind::OpenArea;
constexpr auto kRiskKind = SurveyKind::HighRisk;
// These optionals have their types spelled out, so the LimitCase initialisers below pick the right
// fields.
const std::optional<LampType> kNoLamp;
const std::optional<double> kNoNormal;

INSTANTIATE_TEST_SUITE_P(
    Emergency, PresetLimits,
    testing::Values(
        LimitCase{"RouteCentreMet", kRoute, kRouteKind, kNoLamp, kNoNormal, {1.0, 40.0}, Outcome::Pass},
        LimitCase{"RouteCentreMissed", kRoute, kRouteKind, kNoLamp, kNoNormal, {0.99, 2.0}, Outcome::Fail},
        LimitCase{"RouteRatioMissed", kRoute, kRouteKind, kNoLamp, kNoNormal, {1.0, 40.01}, Outcome::Fail},
        LimitCase{"OpenAreaMet", kOpen, kOpenKind, kNoLamp, kNoNormal, {0.5, 20.0}, Outcome::Pass},
        LimitCase{"OpenAreaMissed", kOpen, kOpenKind, kNoLamp, kNoNormal, {0.49, 2.0}, Outcome::Fail},
        LimitCase{"OpenAreaRatioMissed", kOpen, kOpenKind, kNoLamp, kNoNormal, {0.5, 20.01}, Outcome::Fail},
        // 10 % of 100 lx is below 15 lx: 15 lx counts.
        LimitCase{"HighRiskLeastMet", kHighRisk, kRiskKind, kNoLamp, 100.0, {15.0, 150.0}, Outcome::Pass},
        LimitCase{"HighRiskLeastMissed", kHighRisk, kRiskKind, kNoLamp, 100.0, {14.99, 20.0}, Outcome::Fail},
        // 10 % of 500 lx is 50 lx.
        LimitCase{"HighRiskShareMet", kHighRisk, kRiskKind, kNoLamp, 500.0, {50.0, 500.0}, Outcome::Pass},
        LimitCase{"HighRiskShareMissed", kHighRisk, kRiskKind, kNoLamp, 500.0, {49.99, 60.0}, Outcome::Fail},
        LimitCase{"HighRiskRatioMissed", kHighRisk, kRiskKind, kNoLamp, 500.0, {50.0, 500.01}, Outcome::Fail},
        LimitCase{"KokujiMet", kKokuji, kRouteKind, LampType::Incandescent, kNoNormal, {1.0, 90.0}, Outcome::Pass},
        LimitCase{"KokujiMissed", kKokuji, kOpenKind, LampType::Incandescent, kNoNormal, {0.99, 5.0},
                  Outcome::Fail},
        LimitCase{"KokujiLedMet", kKokuji, kOpenKind, LampType::Led, kNoNormal, {2.0, 3.0}, Outcome::Pass},
        LimitCase{"KokujiLedMissed", kKokuji, kRouteKind, LampType::Led, kNoNormal, {1.99, 3.0}, Outcome::Fail},
        LimitCase{"KokujiFluorescentMissed", kKokuji, kRouteKind, LampType::Fluorescent, kNoNormal, {1.99, 3.0},
                  Outcome::Fail}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EscapePresets, NameTheirSourcesAndFitTheirKinds) {
  const Requirement route = requirementOf(kRoute, kRouteKind);
  EXPECT_EQ(route.key, "en1838-escape-route");
  EXPECT_EQ(route.judging, Judging::EscapeRoute);
  EXPECT_EQ(route.source, "EN 1838:2013 / ISO 30061");
  EXPECT_EQ(route.maxToMin, 40.0);
  // The fluorescent Kokuji preset requires 2 lx and sets no max/min ratio.
  const Requirement kokuji = requirementOf(kKokuji, kOpenKind, LampType::Fluorescent);
  EXPECT_EQ(kokuji.illuminance, 2.0);
  EXPECT_FALSE(kokuji.maxToMin);
  EXPECT_NE(kokuji.sourceJapanese.find("告示第1830号"), std::string::npos);
  EXPECT_EQ(requirementOf(kHighRisk, kRiskKind, kNoLamp, 300.0).maxToMin, 10.0);

  // A preset fits only some kinds. Kokuji takes a route but not a high-risk area, and neither EN
  // route nor EN high risk takes another's kind.
  EXPECT_TRUE(presetFitsKind(kKokuji, kRouteKind));
  EXPECT_FALSE(presetFitsKind(kKokuji, kRiskKind));
  EXPECT_FALSE(presetFitsKind(kRoute, kOpenKind));
  EXPECT_FALSE(presetFitsKind(kHighRisk, kRouteKind));
  EXPECT_FALSE(presetFitsKind(EmergencyPreset::Custom, SurveyKind::Illuminance));
  EXPECT_EQ(escapePresetValuesText(kHighRisk, kLanguageEnglish),
            "E_min >= the higher of 15 lx and 10 % of the normal maintained illuminance, E_max/E_min <= 10");
  EXPECT_EQ(escapePresetValuesText(kRoute, kLanguageEnglish),
            "centre line >= 1 lx, central band >= 0.5 lx, E_max/E_min on the centre line <= 40");
  // Every lamp the test knows is one a survey keeps.
  for (const LampType lamp : kLampTypes) {
    EscapeFacts f;
    f.lamp = std::string(lampTypeKey(lamp));
    // escapeFactsFault is expected to find nothing wrong with each lamp key.
    EXPECT_FALSE(escapeFactsFault(f)) << f.lamp;
  }
}

// The first survey averages (400 + 600) / 2 = 500 lx. The later survey, which has only point 1
// measured, is passed over as incomplete, and so is the complete escape survey.
TEST(EscapeSurvey, TakesTheNormalIlluminanceFromTheLatestCompleteLampsOnSurvey) {
  test::TempDir dir;
  auto made = SurveyWorkbook::create(dir.file("site.lxsv"));
  ASSERT_TRUE(made.ok());
  SurveyWorkbook& book = *made.value();
  SurveyFacts plain;
  plain.areaName = "Press shop";
  plain.grid = GridRequest{4, 2, 0, GridRule::Free, 2, 1};
  // capture returns something that tests false when the capture succeeds. The ASSERT inside the
  // lambda returns only from the lambda.
  const auto take = [&](int64_t survey, int point, int32_t code) {
    Capture c{SurveyPass::LampsOn, MeterReading{code, 3, UnitLux}, "", SurveyTime{}};
    ASSERT_FALSE(book.capture(survey, point, c));
  };
  const int64_t first = *book.addSurvey(plain);
  take(first, 1, 400);
  take(first, 2, 600);
  const int64_t unfinished = *book.addSurvey(plain);
  take(unfinished, 1, 900);
  // An escape survey of the area is no lamps-on survey.
  SurveyFacts escape = plain;
  escape.escape = EscapeFacts{SurveyKind::HighRisk, {}, "", std::nullopt, false, 50.0, std::nullopt};
  const int64_t risk = *book.addSurvey(escape);
  take(risk, 1, 300);
  take(risk, 2, 300);
  const auto normal = normalIlluminanceOf(book, 1);
  ASSERT_TRUE(normal.ok()) << normal.error().message();
  ASSERT_TRUE(*normal);
  EXPECT_EQ((*normal)->surveyId, first);
  EXPECT_DOUBLE_EQ((*normal)->lux, 500.0);
  // With 2 as the argument, the result holds no normal illuminance.
  EXPECT_FALSE(*normalIlluminanceOf(book, 2));
}

// A leg of a route: its centre line's values (NaN for an open point).
SurveyOutcome leg(const char* area, const char* route, double length, const std::vector<double>& centre) {
  StoredSurvey s;
  s.id = int64_t(length * 10);
  s.facts.areaName = area;
  s.facts.grid.length = length;
  s.facts.requirement = requirementOf(kRoute, kRouteKind);
  s.facts.escape = EscapeFacts{kRouteKind, {}, "", std::nullopt, false, std::nullopt, std::nullopt, route};
  s.columns = int(centre.size());
  s.rows = 1;
  std::vector<StoredPoint> points;
  for (size_t i = 0; i < centre.size(); ++i) {
    StoredPoint p;
    p.place = GridPoint{int(i) + 1, 1, int(i) + 1, double(i), 0.5};
    if (!std::isnan(centre[i])) {
      p.state = PointState::Measured;
      p.latestLampsOn = StoredReading{};
      p.latestLampsOn->lux = centre[i];
    }
    points.push_back(p);
  }
  return surveyOutcome(s, points);
}

TEST(RouteLegs, AreSummedUpAndNeverReadBetterThanTheLegs) {
  const double open = std::nan("");
  const std::vector<SurveyOutcome> outcomes = {
      leg("A leg 1", "Route A", 6, {1.0, 30.0}),       // 30: passes alone
      leg("B leg 1", "Route B", 4, {2.0, 3.0}),
      leg("A leg 2", "Route A", 8.5, {2.0, 41.0}),     // 20.5: passes alone
      leg("C leg 1", "Route C", 3, {2.0, open}),
      leg("Lobby", "", 5, {0.5, 1.0}),                 // a route of one leg: not summed
      leg("B leg 2", "Route B", 2, {0.9, 3.0}),
  };
  // Legs are grouped by route name in the order they first appear, so A, B and C result. Lobby,
  // with an empty route name, forms no summary.
  const std::vector<RouteSummary> routes = routeSummaries(outcomes);
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_EQ(routes[0].name, "Route A");
  ASSERT_EQ(routes[0].legs.size(), 2u);
  EXPECT_EQ(routes[0].legs[0].outcome, Outcome::Pass);
  EXPECT_EQ(routes[0].legs[1].outcome, Outcome::Pass);
  // 6 + 8.5 = 14.5 m over 2 + 2 = 4 points. The minimum is taken over both legs' centre lines.
  EXPECT_DOUBLE_EQ(routes[0].length, 14.5);
  EXPECT_EQ(routes[0].points, 4);
  EXPECT_DOUBLE_EQ(*routes[0].centreMinimum, 1.0);
  // Over both centre lines 41 / 1 exceeds 40: the route fails.
  EXPECT_DOUBLE_EQ(*routes[0].centreRatio, 41.0);
  EXPECT_EQ(routes[0].outcome, Outcome::Fail);
  EXPECT_EQ(routes[1].outcome, Outcome::Fail);  // leg 2 below 1 lx
  // Route C's open point leaves it Incomplete, neither passed nor failed.
  EXPECT_EQ(routes[2].outcome, Outcome::Incomplete);
}

}  // namespace
}  // namespace lmv
