// The reports of escape lighting as their reader gets them, read back with
// pdftotext in both languages: a route's survey with its conditions, its
// verdict line by line, the route drawn with every value and the legs of
// the route summed up; and the mains-failure test's report with the same
// facts block (client, meter and calibration, signature) as the surveys'.
#include <gtest/gtest.h>

#include "emergency/escape_survey.h"
#include "emergency_recordings.h"
#include "pdf_read_back.h"
#include "render/mains_failure_report.h"
#include "render/survey_report.h"

namespace lmv {
namespace {

using test::lineOf;
using test::readBack;

// Both the label and the expected line are put in NFKC form, so a full line typed in the test,
// with Japanese or symbol characters, is looked up and compared in one form. Each expected line
// doubles as its own label.
std::string line(const QString& text, const char* label) {
  return lineOf(text, QString::fromUtf8(label).normalized(QString::NormalizationForm_KC)).toStdString();
}
// Gives the expected line in the same NFKC form as line(), as std::string, so EXPECT_EQ prints
// both sides readably when they differ.
std::string read(const char* expected) {
  return QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC).toStdString();
}

// A leg of 6 x 1.6 m under luminaires at 1.5 and 4.5 m, with its band
// lines: the centre line reads centre[], both band lines band lx.
SurveyOutcome leg(int64_t id, const char* area, std::vector<double> centre, double band) {
  // Builds one 6 m leg. centre is indexed by column from 1, so it needs one value per grid column;
  // row 2 is the centre line and every other row gets band.
  StoredSurvey s;
  s.id = id;
  SurveyFacts& f = s.facts;
  f.areaName = area;
  f.client = "ACME Facilities";
  f.meterModel = "LX5811";
  f.calibrationDate = "2026-03-01";
  f.certificateNumber = "K-0042";
  f.accuracyClass = AccuracyClass::B;
  EmergencyChoice choice;
  choice.preset = EmergencyPreset::En1838EscapeRoute;
  // The EN 1838 escape-route preset, turned into a route survey's requirement: the expected lines
  // judge centre-line E_min ≥ 1 lx, central-band E_min ≥ 0.5 lx and centre-line E_max/E_min ≤ 40.
  f.requirement = escapeSurveyRequirement(*emergencyRequirement(choice).requirement, SurveyKind::EscapeRoute);
  EscapeFacts e;
  e.route.luminaires = {1.5, 4.5};
  // Two luminaires and band lines give 3 columns and 3 rows, so each leg has 9 points, as the
  // leg's summary line expects.
  e.route.bandLines = true;
  e.lamp = "led";
  // 3600 s is printed as "Rated duration 1:00:00".
  e.ratedDurationSeconds = 3600;
  e.endOfRatedDuration = true;
  e.routeName = "Stair core A";
  const MeasuringGrid grid = *routeGrid(6, 1.6, e.route);
  // The grid request stored in the facts is rebuilt from the grid actually made, so the stored
  // survey and its points describe the same layout.
  f.grid = routeGridRequest(6, 1.6, grid);
  f.escape = e;
  s.columns = grid.columns;
  s.rows = grid.rows;
  std::vector<StoredPoint> points;
  for (const GridPoint& g : grid.points) {
    StoredPoint p;
    p.place = g;
    p.state = PointState::Measured;
    p.latestLampsOn = StoredReading{};
    // Leg 1 with centre {1.25, 0.99, 1.5} and band 0.5: centre E_min 0.99 < 1 gives FAIL, 1.5 /
    // 0.99 = 1.515 ≤ 40 gives PASS, and band E_min 0.50 gives PASS.
    p.latestLampsOn->lux = g.row == 2 ? centre[size_t(g.column - 1)] : band;
    p.latestLampsOn->shownText = "x";
    points.push_back(p);
  }
  // The outcome, with its judgement, is derived here from the stored survey and its points.
  return surveyOutcome(s, points);
}

// One parameter shape serves both suites: lines must match a whole line of the text, and words may
// appear anywhere in it.
struct LanguageCase {
  int language;
  std::vector<const char*> lines;  // whole lines of the text
  std::vector<const char*> words;  // anywhere in it
};

class EscapeSurveyReport : public testing::TestWithParam<LanguageCase> {};

TEST_P(EscapeSurveyReport, StatesTheRouteItsConditionsAndItsLegs) {
  // The two legs sum to the route line: 6 + 6 = 12.00 m and 9 + 9 = 18 points. E_min is 0.99 from
  // leg 1, and 2.2 / 0.99 = 2.222 takes leg 2's maximum over leg 1's minimum, so the whole route
  // fails.
  const std::vector<SurveyOutcome> legs = {leg(1, "Stair A, flight 1", {1.25, 0.99, 1.5}, 0.5),
                                           leg(2, "Stair A, flight 2", {2.0, 1.8, 2.2}, 0.6)};
  const test::Pdf pdf =
      readBack(render::surveyReportPdf({"site.lxsv", GetParam().language, true, legs}));
  // Checked first and fatal, so a failed render stops before the text comparisons run.
  ASSERT_TRUE(pdf.bytes.startsWith("%PDF-"));
  for (const char* expected : GetParam().lines) EXPECT_EQ(line(pdf.text, expected), read(expected)) << pdf.text.toStdString();
  for (const char* words : GetParam().words)
    EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(words).normalized(QString::NormalizationForm_KC))) << words;
}

// The name generator names each instance English or Japanese, so a failure shows which language
// broke.
INSTANTIATE_TEST_SUITE_P(
    Languages, EscapeSurveyReport,
    testing::Values(
        LanguageCase{kLanguageEnglish,
                     {"Kind of survey Escape route",
                      "Points of the route 3 points: under each of 2 luminaires and midway between them, as many",
                      "Lamp type LED", "Rated duration 1:00:00",
                      "When measured measured at the end of the rated duration",
                      "E_min of the centre line ≥ 1 lx 0.99 lx FAIL", "E_min of the central band ≥ 0.5 lx 0.50 lx PASS",
                      "E_max/E_min of the centre line ≤ 40 1.515 PASS",
                      "Stair A, flight 1 6.00 m 9 0.99 0.50 1.515 FAIL",
                      "Whole route 12.00 m 18 0.99 2.222 FAIL", "Calibration date 2026-03-01",
                      "Client / project ACME Facilities"},
                     {"Legs of the route: Stair core A", "Verified by", "1.25", "0.99", "1.50"}},
        LanguageCase{kLanguageJapanese,
                     {"測定の種類 避難経路", "光源の種類 LED", "測定の時期 定格時間の終了時に測定",
                      "中心線の最低照度 ≥ 1 lx 0.99 lx 不適合", "中央帯の最低照度 ≥ 0.5 lx 0.50 lx 適合",
                      "経路全体 12.00 m 18 0.99 2.222 不適合", "校正日 2026-03-01"},
                     {"経路の区間: Stair core A", "経路図"}}),
    [](const auto& info) { return std::string(info.param.language == kLanguageJapanese ? "Japanese" : "English"); });

// Reuses LanguageCase to check that the mains-failure report prints the same client, calibration
// and signature lines as the survey reports.
class MainsFailureFactsBlock : public testing::TestWithParam<LanguageCase> {};

TEST_P(MainsFailureFactsBlock, IsTheSurveyReportsOne) {
  EmergencyChoice choice;
  choice.preset = EmergencyPreset::En1838OpenArea;
  TestSetup setup;
  setup.requirement = *emergencyRequirement(choice).requirement;
  setup.durationSeconds = 60;
  const RecordArray records =
      test::recordingOf(test::lightOf({{0, 500}, {10000, 0.3}, {10500, 0.6}, {11000, 1.5}}, 75000));
  const MainsFailureResult result = judgeMainsFailure(records, testRules(setup));
  TestFacts facts;
  facts.site = "Stair B";
  facts.meter = MeterIdentity{1, "SN0042", "2.10"};
  facts.startDays = records.front().dtTimeDays;
  facts.samples = records.size();
  render::ReportFacts shared;
  shared.client = "ACME Facilities";
  shared.calibrationDate = "2026-03-01";
  shared.certificateNumber = "K-0042";
  // Class A is expected to print as "(DIN 5032-7, total error up to 5 %)", unlike class B's 10 %
  // in the survey reports.
  shared.accuracyClass = AccuracyClass::A;
  // The shared facts go in as the last field; the report tests in the other file leave it out.
  const test::Pdf pdf = readBack(
      render::mainsFailureReportPdf({setup, facts, records, result, GetParam().language, shared}));
  for (const char* expected : GetParam().lines) EXPECT_EQ(line(pdf.text, expected), read(expected)) << pdf.text.toStdString();
  for (const char* words : GetParam().words)
    EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(words).normalized(QString::NormalizationForm_KC))) << words;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MainsFailureFactsBlock,
    testing::Values(LanguageCase{kLanguageEnglish,
                                 {"Client / project ACME Facilities", "Calibration date 2026-03-01",
                                  "Calibration certificate No. K-0042", "Accuracy class A (DIN 5032-7, total error up to 5 %)"},
                                 {"Verified by", "Signature"}},
                    LanguageCase{kLanguageJapanese,
                                 {"依頼者・案件 ACME Facilities", "校正日 2026-03-01", "校正証明書番号 K-0042"},
                                 {"署名"}}),
    [](const auto& info) { return std::string(info.param.language == kLanguageJapanese ? "Japanese" : "English"); });

}  // namespace
}  // namespace lmv
