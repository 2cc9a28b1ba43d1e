// The report of a daylight-factor survey as its reader gets it, in both
// languages: the room and sky, the judgement and verdict, DF_avg, DF_min,
// the uniformity and the share at the target, the plan and map in percent,
// the graph of E_out, and each point's E_in, E_out, DF and doubts.
#include <gtest/gtest.h>

#include "pdf_read_back.h"
#include "render/survey_report.h"
#include "survey_sample.h"

namespace lmv {
namespace {

using test::lineOf;
using test::Pdf;
using test::readBack;

// An office of 4 × 3 m in 12 points (4 × 3 with a 0.5 m border): point n
// reads 100 + 20·n lx indoors against 10,000 lx outside (DF = 1 + 0.2·n %),
// point 2 doubtful (E_out changing), point 5 with E_out typed; point 12
// skipped. The outdoor meter read every second over the survey, with a gap.
SurveyOutcome daylightOutcome(const DaylightRequirement& requirement) {
  test::SampleSurvey s;
  SurveyOutcome base = test::sampleOutcome(s);
  StoredSurvey survey = base.survey;
  survey.facts.grid.rule = GridRule::Free;
  survey.facts.grid.border = 0.5;
  survey.facts.grid.freeColumns = 4;
  survey.facts.grid.freeRows = 3;
  survey.columns = 4;
  survey.rows = 3;
  DaylightFacts d;
  d.outdoorMeter = "roof";
  d.outdoor = {"LX5811", "SN77", "1.03"};
  d.outdoorClass = AccuracyClass::B;
  d.requirement = requirement;
  d.orientation = "south-west";
  d.roomHeight = 3.1;
  d.windowSizes = "3 × 1.8 m × 1.5 m";
  d.glazing = "double, clear";
  d.skyState = "overcast 8/8";
  d.overcastConfirmed = true;
  d.obstructions = "tree 20 m west";
  d.roomState = "blinds up";
  survey.facts.daylight = d;
  std::vector<StoredPoint> points;
  const MeasuringGrid grid = makeGrid(survey.facts.grid).value();
  for (const GridPoint& g : grid.points) {
    StoredPoint p;
    p.place = g;
    p.state = g.number == 12 ? PointState::Skipped : PointState::Measured;
    if (p.state == PointState::Measured) {
      const double lux = 100 + 20 * g.number;
      p.latestLampsOn = StoredReading{g.number, SurveyPass::LampsOn, {int32_t(lux), 3, 0}, std::to_string(int(lux)),
                                      lux, test::kSampleStart + std::chrono::seconds(10 * g.number)};
      p.latestLampsOn->daylight = StoredDaylight{10000, lux / 100, g.number == 2 ? kDoubtOutdoorChanging : kDoubtNone,
                                                 g.number == 5};
      p.readingCount = 1;
    }
    points.push_back(p);
  }
  SurveyOutcome o = surveyOutcome(survey, std::move(points));
  for (int second = 0; second <= 130; ++second)
    if (second < 60 || second > 70)
      o.daylight->outdoor.push_back({test::kSampleStart + std::chrono::seconds(second), 10000.0 + second});
  return o;
}

TEST(DaylightReport, StatesTheRoomTheResultsAndEveryPointInEnglish) {
  const SurveyOutcome o = daylightOutcome({});
  ASSERT_TRUE(o.daylight);
  const Pdf pdf = readBack(render::surveyReportPdf({"school.lxsv", kLanguageEnglish, false, {o}}));
  const QString& t = pdf.text;
  for (const char* words :
       {"daylight factor (DF = 100 × E_in / E_out)", "roof / LX5811 / SN77 / 1.03", "B (DIN 5032-7, total error up to 10 %)", "south-west",
        "4.00 m × 3.00 m × 3.10 m", "double, clear", "overcast 8/8; overcast sky confirmed by the surveyor",
        "tree 20 m west", "DF ≥ 2.00 % over at least 80.00 % of the area", "Plan: daylight factor per point (%)",
        "Daylight factor map (%), lines at 1, 2 and 5 %", "Outdoor illuminance E_out during the survey",
        "1 points are doubtful", "E_out typed by the surveyor"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words))) << words << "\n" << t.toStdString();
  // DF 1.2 to 3.2 % over points 1 to 11: 7 of 11 at 2 % or more (64 %).
  EXPECT_EQ(lineOf(t, QStringLiteral("Verdict")), QStringLiteral("Verdict: fail"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Average daylight factor")), QStringLiteral("Average daylight factor DF_avg 2.20 %"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Minimum daylight factor")), QStringLiteral("Minimum daylight factor DF_min 1.20 %"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Uniformity DF_min")), QStringLiteral("Uniformity DF_min / DF_avg 0.545"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Share of the area")), QStringLiteral("Share of the area at DF ≥ 2.00 % 63.64 %"));
  EXPECT_EQ(lineOf(t, QStringLiteral("2 1.63 ")),
            QStringLiteral("2 1.63 0.83 measured 140.00 10000.00 1.40 E_out changing 2026-12-09 08:00:20"));
  EXPECT_EQ(lineOf(t, QStringLiteral("5 0.88 ")),
            QStringLiteral("5 0.88 1.50 measured 200.00 10000.00 * 2.00 2026-12-09 08:00:50"));
  EXPECT_EQ(lineOf(t, QStringLiteral("12 3.13 ")), QStringLiteral("12 3.13 2.17 skipped"));
}

TEST(DaylightReport, SpeaksJapaneseAndJudgesByTheLg10Bands) {
  const SurveyOutcome o = daylightOutcome({DaylightJudging::Lg10Bands});
  const Pdf pdf = readBack(render::surveyReportPdf({"学校.lxsv", kLanguageJapanese, false, {o}}));
  const QString& t = pdf.text;
  for (const char* words : {"昼光率", "判定: 適切", "CIBSE LG10", "測定点の昼光率 (%)",
                            "測定中の屋外照度 E_out", "屋外照度の変動", "全天曇天を測定者が確認"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words).normalized(QString::NormalizationForm_KC)))
        << words << "\n" << t.toStdString();
  for (const char* line : {"平均昼光率 DF_avg 2.20 %", "最小昼光率 DF_min 1.20 %", "均斉度 DF_min / DF_avg 0.545"}) {
    const QString words = QString::fromUtf8(line).normalized(QString::NormalizationForm_KC);
    EXPECT_EQ(lineOf(t, words.left(words.indexOf(QStringLiteral(" DF_")) + 4)), words) << line;
  }
}

}  // namespace
}  // namespace lmv
