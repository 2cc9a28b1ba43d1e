// The survey report as its reader gets it: the PDF's pages and their text,
// read back with poppler's pdftotext, in both languages.
#include "render/survey_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "pdf_read_back.h"
#include "survey/survey_texts.h"
#include "survey_sample.h"
#include "test_files.h"

namespace lmv {
namespace {

using test::SampleSurvey;
using test::sampleOutcome;

using test::lineOf;
using test::Pdf;
using test::readBack;

Requirement office() { return requirementFromPreset(*findRequirementPreset("en12464-2021-office-writing")); }

Requirement everyPoint(double lux) {
  return customRequirement(lux, std::nullopt, CustomJudging::Minimum).value();
}

TEST(SurveyReport, StatesTheFactsResultsVerdictAndEveryPointInEnglish) {
  SampleSurvey s;
  s.requirement = everyPoint(480);
  s.skipped = {5};
  s.obstructed = {12};
  s.open = {40};
  const SurveyOutcome o = sampleOutcome(s);
  render::SurveyReportRequest request{"site.lxsv", kLanguageEnglish, false, {o}};
  const Pdf pdf = readBack(render::surveyReportPdf(request));
  ASSERT_TRUE(pdf.bytes.startsWith("%PDF-"));
  const QString& t = pdf.text;
  for (const char* words : {"Lighting Survey Report", "Area: Office 2.14", "site.lxsv", "M. Sato", "LX5811 / SN0042 / 1.03",
                            "4.000 m × 3.000 m", "EN 12464-1:2021", "8 × 6 = 48 points", "20 min", "blinds down",
                            "Points in red are below 480.00 lx.",
                            "No verdict yet: 1 points are still open (to be measured, skipped or marked obstructed)."})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words))) << words << "\n" << t.toStdString();
  // The results over the 45 measured points, as the core computes them.
  const SurveyResults& r = o.results;
  ASSERT_EQ(r.measured, 45);
  EXPECT_EQ(lineOf(t, QStringLiteral("Average illuminance Ē")),
            QStringLiteral("Average illuminance Ē ") + QString::fromStdString(luxText(r.mean)) + QStringLiteral(" lx"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Uniformity U0")),
            QStringLiteral("Uniformity U0 = E_min/Ē ") + QString::fromStdString(ratioText(r.uniformity)));
  EXPECT_EQ(lineOf(t, QStringLiteral("Points skipped")), QStringLiteral("Points skipped 1"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Points obstructed")), QStringLiteral("Points obstructed 1"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Points not measured")), QStringLiteral("Points not measured 1"));
  // The lowest point (row 1, column 1: 450 lx) is below the 480 lx
  // minimum, but while a point is open no item passes or fails.
  EXPECT_EQ(lineOf(t, QStringLiteral("Verdict")), QStringLiteral("Verdict: INCOMPLETE"));
  EXPECT_EQ(lineOf(t, QStringLiteral("Minimum illuminance E_min ≥")),
            QStringLiteral("Minimum illuminance E_min ≥ 480 lx 450.00 lx —"));
  // Every point has its row in the table: number, row, column, x, y, state,
  // ..., its date and time.
  EXPECT_EQ(lineOf(t, QStringLiteral("1 1 1 ")),
            QStringLiteral("1 1 1 0.250 0.250 measured 450 450.00 2026-12-09 08:00:10"));
  EXPECT_EQ(lineOf(t, QStringLiteral("5 1 5 ")), QStringLiteral("5 1 5 2.250 0.250 skipped"));
  EXPECT_EQ(lineOf(t, QStringLiteral("48 6 8 ")),
            QStringLiteral("48 6 8 3.750 2.750 measured 760 760.00 2026-12-09 08:08:00"));
  EXPECT_GE(pdf.pages(), 2);

  // The open point skipped: now a verdict, over the points it covers.
  s.open.clear();
  s.skipped.push_back(40);
  const Pdf done = readBack(render::surveyReportPdf({"site.lxsv", kLanguageEnglish, false, {sampleOutcome(s)}}));
  EXPECT_EQ(lineOf(done.text, QStringLiteral("Verdict")), QStringLiteral("Verdict: FAIL"));
  EXPECT_EQ(lineOf(done.text, QStringLiteral("Minimum illuminance E_min ≥")),
            QStringLiteral("Minimum illuminance E_min ≥ 480 lx 450.00 lx FAIL"));
  EXPECT_TRUE(done.text.contains(
      QStringLiteral("3 points were skipped or obstructed: the verdict covers the other 45 points measured.")))
      << done.text.toStdString();
}

TEST(SurveyReport, SpeaksJapaneseAndShowsTheLampsOffPass) {
  SampleSurvey s;
  s.area = "第一会議室";
  s.requirement = office();
  s.lampsOffPoints = 48;
  const SurveyOutcome o = sampleOutcome(s);
  ASSERT_TRUE(o.artificial);
  const Pdf pdf = readBack(render::surveyReportPdf({"現場.lxsv", kLanguageJapanese, false, {o}}));
  const QString& t = pdf.text;
  for (const char* words : {"照度測定報告書", "測定場所: 第一会議室", "平均照度 Ē", "均斉度 U0", "測定点配置図",
                            "照度分布図（等照度曲線）", "照度分布図（人工照明のみ、等照度曲線）", "測定点一覧",
                            "判定: 適合", "判定（人工照明のみ）: ", "消灯時 (lx)", "人工照明 (lx)", "Lumetrevisor"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words).normalized(QString::NormalizationForm_KC)))
        << words << "\n" << t.toStdString();
  // Point 1 (450 lx, 45 lx off): the artificial light is 405 lx.
  EXPECT_EQ(lineOf(t, QStringLiteral("1 1 1 ")),
            QStringLiteral("1 1 1 0.250 0.250 測定済み 450 450.00 45.00 405.00 2026-12-09 08:00:10"));
}

TEST(SurveyReport, SummarisesEveryAreaBeforeTheirSections) {
  SampleSurvey a;
  a.requirement = office();
  SampleSurvey b;
  b.area = "Corridor";
  b.length = 12;
  b.width = 2;
  b.id = 7;
  b.requirement = everyPoint(1000);
  const Pdf pdf = readBack(render::surveyReportPdf({"site.lxsv", kLanguageEnglish, true, {sampleOutcome(a), sampleOutcome(b)}}));
  const QStringList pages = pdf.text.split(QChar('\f'));
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Latest surveys"))) << pages[0].toStdString();
  const SurveyOutcome ob = sampleOutcome(b);
  EXPECT_EQ(lineOf(pages[0], QStringLiteral("Corridor")),
            QStringLiteral("Corridor 7 ") + QString::fromStdString(luxText(ob.results.mean) + " " +
                                                                  luxText(ob.results.minimum) + " " +
                                                                  ratioText(ob.results.uniformity)) +
                QStringLiteral(" FAIL"));
  EXPECT_FALSE(lineOf(pages[0], QStringLiteral("Office 2.14 1 ")).isEmpty()) << pages[0].toStdString();
  // Each area's section starts a page of its own; the pages it runs onto
  // name the area again.
  int sections = 0;
  for (const QString& page : pages) {
    const QString heading = lineOf(page, QStringLiteral("Area: "));
    sections += !heading.isEmpty() && !heading.endsWith(QStringLiteral("(continued)")) ? 1 : 0;
  }
  EXPECT_EQ(sections, 2);
}

// What a verification report needs: the client and site, the meter's
// calibration and class, times in the survey's zone with their date, the
// area's history, the area named and "Page x of y" on every page, and room
// to sign. A character the faces lack is written as its code.
TEST(SurveyReport, StatesWhatAVerificationNeedsAndLeavesRoomToSign) {
  SampleSurvey s;
  s.requirement = office();
  s.area = "Office 2.14 🙂";
  SurveyOutcome o = sampleOutcome(s);
  SurveyFacts& f = o.survey.facts;
  f.client = "ACME Facilities";
  f.siteAddress = "1-2-3 Marunouchi, Tokyo";
  f.calibrationDate = "2026-03-01";
  f.certificateNumber = "K-2026-0042";
  f.accuracyClass = AccuracyClass::B;
  f.utcOffsetMinutes = 540;
  o.history = {{1, f.startedAt, 540, o.results, o.verdict.outcome},
               {2, f.startedAt + std::chrono::hours(24 * 365), 540, o.results, Outcome::Fail}};
  const Pdf pdf = readBack(render::surveyReportPdf({"site.lxsv", kLanguageEnglish, false, {o}}));
  const QString& t = pdf.text;
  for (const char* words : {"Client / project ACME Facilities", "Site address 1-2-3 Marunouchi, Tokyo",
                            "Calibration date 2026-03-01", "Calibration certificate No. K-2026-0042",
                            "Accuracy class B (DIN 5032-7, total error up to 10 %)",
                            "Date and time 2026-12-09 17:00 (UTC+09:00)", "Maximum cell size p 0.527 m",
                            "Area: Office 2.14 <U+1F642>", "History of the area", "Verified by"})
    EXPECT_FALSE(lineOf(t, QString::fromUtf8(words)).isEmpty()) << words << "\n" << t.toStdString();
  EXPECT_FALSE(t.contains(QStringLiteral("🙂")));
  EXPECT_EQ(lineOf(t, QStringLiteral("1 1 1 ")),
            QStringLiteral("1 1 1 0.250 0.250 measured 450 450.00 2026-12-09 17:00:10"));
  EXPECT_EQ(lineOf(t, QStringLiteral("1 * ")),
            QStringLiteral("1 * 2026-12-09 17:00 ") + QString::fromStdString(luxText(o.results.mean)) +
                QStringLiteral(" 450.00 ") + QString::fromStdString(ratioText(o.results.uniformity)) +
                QStringLiteral(" PASS"));
  EXPECT_EQ(lineOf(t, QStringLiteral("2 2027-12-09")).right(4), QStringLiteral("FAIL"));
  const QStringList lines = t.split(QChar('\n'));
  for (const char* line : {"Verified by", "Name Signature Date"})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.simplified() == line; }))
        << line;
  // Every page says which of how many it is; every page but the first
  // names the area it goes on with.
  const QStringList pages = t.split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 3);
  for (int i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << i;
    if (i > 0)
      EXPECT_EQ(pages[i].trimmed().section(QChar('\n'), 0, 0).simplified(),
                QStringLiteral("Area: Office 2.14 <U+1F642> (continued)"));
  }
}

// Each rule shows what belongs to it: no p and no real spacings beside the
// school's nine points; a Japanese report gives the source in Japanese.
TEST(SurveyReport, GivesEachRuleItsOwnFactsAndSourcesInTheReportsLanguage) {
  SampleSurvey s;
  s.length = 9;
  s.width = 7;
  s.border = 1;
  s.rule = GridRule::JapaneseSchool;
  s.requirement = requirementFromPreset(*findRequirementPreset("jp-school-classroom"));
  const SurveyOutcome o = sampleOutcome(s);
  const Pdf en = readBack(render::surveyReportPdf({"site.lxsv", kLanguageEnglish, false, {o}}));
  EXPECT_FALSE(en.text.contains(QStringLiteral("Maximum cell size"))) << en.text.toStdString();
  EXPECT_FALSE(en.text.contains(QStringLiteral("Real spacing")));
  EXPECT_FALSE(lineOf(en.text, QStringLiteral("Source Japanese school environment standard, 9 points")).isEmpty());
  const Pdf ja = readBack(render::surveyReportPdf({"site.lxsv", kLanguageJapanese, false, {o}}));
  EXPECT_FALSE(lineOf(ja.text, QStringLiteral("出典 学校環境衛生基準(9 点法)")).isEmpty()) << ja.text.toStdString();
  EXPECT_FALSE(ja.text.contains(QStringLiteral("最大格子間隔")));
}

TEST(SurveyReport, IsWrittenWholeOrNotAtAll) {
  test::TempDir dir;
  const std::string path = dir.file("report.pdf");
  SampleSurvey s;
  const render::SurveyReportRequest request{"site.lxsv", kLanguageEnglish, false, {sampleOutcome(s)}};
  EXPECT_FALSE(render::writeSurveyReport(path, request));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  const auto error = render::writeSurveyReport(dir.file("missing/report.pdf"), request);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("missing"), std::string::npos) << *error;
}

}  // namespace
}  // namespace lmv
