// Every PDF reads back as the text laid out on it: pdftotext gives the
// letters written, never another character the face draws with the same
// glyph (the Kangxi radical ⼭ for 山, ‧ for ・, ∕ for ／, a tab for a space).
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <set>

#include "known_records.h"
#include "pdf_read_back.h"
#include "render/fonts.h"
#include "render/pdf_document.h"
#include "render/recording_report.h"
#include "render/survey_report.h"
#include "survey_sample.h"
#include "ui/text_table.h"

namespace lmv {
namespace {

// pdftotext puts spaces and line breaks where the letters' places say
// (an ideographic space reads as ASCII ones): only the letters count.
QString withoutSpaces(QString text) {
  text.removeIf([](QChar c) { return c.isSpace(); });
  return text;
}

// Every character the program's CJK face draws with a glyph it also draws
// a lower code point with: the ones the writer names by that lower one.
// Printable ones only, each glyph once.
QString charactersSharingAGlyph() {
  const QRawFont face =
      QRawFont::fromFont(QFontDatabase::font(QString::fromLatin1(render::kFontFamily), QStringLiteral("Regular"), 12));
  EXPECT_TRUE(face.isValid());
  std::set<quint32> seen, taken;
  QString shared;
  for (char32_t c = 0x21; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const QChar letter{char16_t(c)};
    quint32 glyph = 0;
    int count = 1;
    if (!face.glyphIndexesForChars(&letter, 1, &glyph, &count) || glyph == 0) continue;
    if (!seen.insert(glyph).second && letter.isPrint() && !letter.isSpace() && taken.insert(glyph).second)
      shared += letter;
  }
  return shared;
}

TEST(PdfText, EveryCharacterOfASharedGlyphReadsBackAsWritten) {
  const QString letters = charactersSharingAGlyph();
  // 山 and ⼭, ・ and ‧, ／ and ∕, 〜 and ～, 不 and 不, ...
  ASSERT_GT(letters.size(), 500);
  ASSERT_TRUE(letters.contains(QChar(0x5C71)) && letters.contains(QChar(0x30FB)) && letters.contains(QChar(0xFF0F)));
  const QByteArray bytes = render::pdfInMemory(QStringLiteral("glyphs"), [&](render::PdfDocument& pdf) {
    QPainter painter(&pdf.writer());
    painter.setFont(render::PdfDocument::font(11));
    const qreal line = painter.fontMetrics().height() * 1.5;
    int row = 0;
    for (qsizetype at = 0; at < letters.size(); at += 30, ++row) {
      const QString text = letters.mid(at, 30);
      pdf.laidOut(text);
      painter.drawText(QPointF(0, line * (row + 1)), text);
    }
    return true;
  });
  const test::Pdf pdf = test::readBack(bytes);
  EXPECT_EQ(withoutSpaces(pdf.exact).toStdString(), letters.toStdString());
}

// Names and notes as people write them, full of the letters the CJK face
// shares with radicals and look-alikes, in the fields that reports print.
const char* const kArea = "山田ビル 大会議室・小会議室";
const char* const kOperator = "高木 立子";
const char* const kNote = "目視で示度を確認／日中～夕方　子供部屋";

TEST(PdfText, SurveyReportsReadBackAsWrittenInBothLanguages) {
  test::SampleSurvey sample;
  sample.area = kArea;
  SurveyOutcome outcome = test::sampleOutcome(sample);
  outcome.survey.facts.operatorName = kOperator;
  outcome.survey.facts.note = kNote;
  for (const int language : {kLanguageJapanese, kLanguageEnglish}) {
    SCOPED_TRACE(language);
    const test::Pdf pdf = test::readBack(render::surveyReportPdf({"大小.lxsv", language, true, {outcome}}));
    const std::string text = withoutSpaces(pdf.exact).toStdString();
    for (const char* written : {kArea, kOperator, kNote, "大小.lxsv"})
      EXPECT_NE(text.find(withoutSpaces(QString::fromUtf8(written)).toStdString()), std::string::npos)
          << written << "\n"
          << pdf.exact.toStdString();
    if (language == kLanguageJapanese) {
      for (const char* word : {"照度測定報告書", "最大照度", "均斉度", "測定日時"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
  }
}

TEST(PdfText, RecordingReportsReadBackAsWrittenInBothLanguages) {
  RecordFileContents file = test::knownRecordFile();
  file.header.companyText = "大日本照明";
  file.header.titleText = kArea;
  file.header.operatorText = kOperator;
  file.header.memoText = kNote;
  for (const int language : {kLanguageJapanese, kLanguageEnglish}) {
    SCOPED_TRACE(language);
    render::RecordingReportRequest request{{"小部屋.lxrd", file.header, file.identity, file.settings},
                                           file.records,
                                           0,
                                           file.records.size(),
                                           {250},
                                           Responsivity::High,
                                           language};
    const test::Pdf pdf = test::readBack(render::recordingReportPdf(request));
    const std::string text = withoutSpaces(pdf.exact).toStdString();
    for (const char* written : {kArea, kOperator, kNote, "大日本照明", "小部屋.lxrd"})
      EXPECT_NE(text.find(withoutSpaces(QString::fromUtf8(written)).toStdString()), std::string::npos)
          << written << "\n"
          << pdf.exact.toStdString();
    if (language == kLanguageJapanese) {
      for (const char* word : {"照度記録報告書", "最大照度", "高感受性"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
  }
}

}  // namespace
}  // namespace lmv
