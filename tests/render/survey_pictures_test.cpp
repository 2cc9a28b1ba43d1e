// The survey report's plans and maps as a reader gets them: every text in
// the room laid out for it in the real faces, a long corridor in parts whose
// values can be read, and an office with skipped and obstructed points and a
// foot-candle reading, in both languages, read back with pdftotext.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QRegularExpression>

#include "monitor/format_value.h"
#include "monitor/value_codes.h"
#include "pdf_read_back.h"
#include "render/drawing_painter.h"
#include "render/survey_report.h"
#include "survey/survey_texts.h"
#include "survey_sample.h"

namespace lmv {
namespace {

using test::Pdf;
using test::readBack;
using test::sampleOutcome;
using test::SampleSurvey;

Requirement everyPoint(double lux) { return customRequirement(lux, std::nullopt, CustomJudging::Minimum).value(); }

// The corridor of 20 × 1.8 m: EN 12464-1:2021 lays 66 × 6 = 396 points.
SurveyOutcome corridor() {
  SampleSurvey s;
  s.area = "Corridor B";
  s.length = 20;
  s.width = 1.8;
  s.requirement = everyPoint(500);
  return sampleOutcome(s);
}

// The classroom grid of 3 × 3 points: point 2 skipped, 6 obstructed, 5 read
// in foot-candles (45.0 FC, 484.38 lx).
SurveyOutcome office() {
  SampleSurvey s;
  s.area = "Office 3";
  s.length = 5;
  s.width = 4;
  s.border = 0.5;
  s.rule = GridRule::JapaneseSchool;
  s.requirement = everyPoint(450);
  s.skipped = {2};
  s.obstructed = {6};
  SurveyOutcome o = sampleOutcome(s);
  StoredReading& r = *o.points[4].latestLampsOn;
  r.reading = {450, 3, UnitFootCandle};
  r.shownText = "45.0";
  r.lux = 45.0 * kLuxPerFootCandle;
  return surveyOutcome(o.survey, o.points);
}

// The pages of the text, and the page numbers whose text contains words.
QStringList pagesOf(const Pdf& pdf) { return pdf.text.split(QChar('\f')); }

TEST(SurveyPictures, TextsFitTheirRoomInTheRealFaces) {
  // Every text of the plans and maps (labels, legends, rulers, ticks) is
  // drawn within the rectangle laid out for it, in both languages.
  for (const SurveyOutcome& o : {corridor(), office()}) {
    const PlanLayout layout = planLayout(o.survey);
    const std::vector<PlanPoint> points = planPoints(o.points);
    for (int language : {kLanguageEnglish, kLanguageJapanese}) {
      PlanOptions options;
      options.language = language;
      options.markBelow = 450;
      options.selected = 5;
      for (const AreaPart& part : {AreaPart{}, AreaPart{0, 0, 6.67, 1.8}}) {
        options.part = part;
        for (const Drawing& d :
             {drawSurveyPlan(layout, points, options, 680, 300), drawSurveyMap(layout, points, options, 680, 300),
              drawSurveyPlan(layout, points, options, 1400, 500)}) {
          for (const DrawOp& op : d.ops) {
            if (op.kind != DrawKind::Text) continue;
            const double width = QFontMetricsF(render::textFont(op)).horizontalAdvance(QString::fromStdString(op.text));
            EXPECT_LE(width, op.rect.right - op.rect.left) << op.text << " (" << op.textPixels << " px)";
          }
        }
      }
    }
  }
}

TEST(SurveyPictures, ALongCorridorIsDrawnInPartsWhoseValuesCanBeRead) {
  const SurveyOutcome o = corridor();
  ASSERT_EQ(o.points.size(), 396u);
  for (int language : {kLanguageEnglish, kLanguageJapanese}) {
    const Pdf pdf = readBack(render::surveyReportPdf({"site.lxsv", language, false, {o}}));
    const QStringList pages = pagesOf(pdf);
    const QString plan = QString::fromStdString(surveyText(SurveyTextPlan, language));
    // The plan in parts, each titled with its place along the corridor.
    QString parts;
    for (const QString& page : pages)
      for (const QString& line : page.split(QChar('\n')))
        if (line.contains(plan)) parts += line.simplified() + QChar('\n');
    // "— part 2/4: x 5.00–10.00 m": numbered in order, side by side from
    // one end of the corridor to the other.
    const QRegularExpression title(QString::fromUtf8(" — (part|分割図) (\\d+)/(\\d+): x ([\\d.]+)–([\\d.]+) m"));
    int count = 0;
    QString reached = QStringLiteral("0.00");
    for (auto m = title.globalMatch(parts); m.hasNext();) {
      const auto match = m.next();
      ++count;
      EXPECT_EQ(match.captured(2).toInt(), count) << parts.toStdString();
      EXPECT_EQ(match.captured(4), reached) << parts.toStdString();
      reached = match.captured(5);
      if (match.captured(3).toInt() == count) {
        EXPECT_EQ(reached, QStringLiteral("20.00"));
      }
    }
    EXPECT_GE(count, 2) << parts.toStdString();
    // Every point's value is written on a page of the plan's parts.
    QString planPages;
    for (const QString& page : pages)
      if (page.contains(plan + QStringLiteral(" — "))) planPages += page;
    const QStringList words = planPages.split(QRegularExpression(QStringLiteral("\\s+")));
    for (const StoredPoint& p : o.points)
      EXPECT_TRUE(words.contains(QString::fromStdString(p.latestLampsOn->shownText))) << p.place.number;
  }
}

TEST(SurveyPictures, AnOfficeShowsEveryMarkAndTheMetersUnitInBothLanguages) {
  const SurveyOutcome o = office();
  ASSERT_EQ(o.points.size(), 9u);
  struct Case {
    int language;
    std::vector<const char*> words;
  };
  const Case cases[] = {
      {kLanguageEnglish,
       {"measured (value in lx)", "not measured yet (point number)", "skipped", "obstructed", "below 450 lx",
        "measured point", "isolux line (lx)", "no value (outside the measured points)", "not measured yet"}},
      {kLanguageJapanese,
       {"測定値（lx）", "未測定（測定点番号）", "省略", "障害物", "450 lx 未満", "測定点", "等照度曲線 (lx)",
        "値なし（測定点の外側）", "未測定"}},
  };
  for (const Case& c : cases) {
    const Pdf pdf = readBack(render::surveyReportPdf({"site.lxsv", c.language, false, {o}}));
    // The pages of the pictures: from the plan's title to the table's.
    const QString& all = pdf.text;
    const qsizetype from = all.indexOf(
        QString::fromStdString(surveyText(SurveyTextPlan, c.language)).normalized(QString::NormalizationForm_KC));
    const QString table =
        QString::fromStdString(surveyText(SurveyTextPointTable, c.language)).normalized(QString::NormalizationForm_KC);
    const qsizetype to = all.indexOf(
        QRegularExpression(QStringLiteral("\\n\\s*") + QRegularExpression::escape(table) + QStringLiteral("\\s*\\n")),
        from);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    const QString pictures = all.mid(from, to - from);
    for (const char* w : c.words)
      EXPECT_TRUE(pictures.contains(QString::fromUtf8(w).normalized(QString::NormalizationForm_KC)))
          << w << "\n"
          << pictures.toStdString();
    // Point 5 reads as the meter showed it, not in lux.
    const QStringList words = pictures.split(QRegularExpression(QStringLiteral("\\s+")));
    EXPECT_TRUE(words.contains(QStringLiteral("45.0 FC").split(' ')[0]));
    EXPECT_TRUE(pictures.contains(QStringLiteral("45.0 FC"))) << pictures.toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("484"))) << pictures.toStdString();
  }
}

}  // namespace
}  // namespace lmv
