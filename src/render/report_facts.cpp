/*
 * Builds the label-and-value rows of a signed report's facts block, and its signature table. Each
 * label comes from the survey texts in the requested language, and every text passes through
 * drawableText. addClientRows and addMeterRows append to the caller's rows and skip any fact left
 * empty or unset, so a caller can put its own rows between the two groups. signatureBlock writes a
 * heading and a one-row table straight onto the pages.
 */
#include "render/report_facts.h"

#include "render/text_coverage.h"
#include "survey/survey_texts.h"

namespace lmv::render {
namespace {

// A text of the report: a character the faces lack is written as its code.
QString q(const std::string& s) { return drawableText(QString::fromStdString(s)); }

}  // namespace

void addClientRows(ReportFactRows& rows, const ReportFacts& f, int language) {
  const auto t = [&](int entry) { return q(surveyText(entry, language)); };
  if (!f.client.empty()) rows.emplace_back(t(SurveyTextClient), q(f.client));
  if (!f.siteAddress.empty()) rows.emplace_back(t(SurveyTextSiteAddress), q(f.siteAddress));
}

void addMeterRows(ReportFactRows& rows, const ReportFacts& f, int language) {
  const auto t = [&](int entry) { return q(surveyText(entry, language)); };
  if (!f.operatorName.empty()) rows.emplace_back(t(SurveyTextOperator), q(f.operatorName));
  QStringList meter;
  // Empty meter parts are dropped before joining: {"X", "", "1.2"} becomes "X / 1.2", and the row
  // is left out when every part is empty.
  for (const std::string& s : f.meter)
    if (!s.empty()) meter << q(s);
  if (!meter.isEmpty()) rows.emplace_back(t(SurveyTextMeter), meter.join(QStringLiteral(" / ")));
  if (!f.calibrationDate.empty()) rows.emplace_back(t(SurveyTextCalibrationDate), q(f.calibrationDate));
  if (!f.certificateNumber.empty()) rows.emplace_back(t(SurveyTextCertificate), q(f.certificateNumber));
  // The class's name and its percent fill the two places of the accuracy text.
  if (f.accuracyClass) {
    const std::string word(accuracyClassName(*f.accuracyClass));
    rows.emplace_back(t(SurveyTextAccuracyClass),
                      q(surveyTextWith(SurveyTextAccuracyValue, language,
                                       {word, std::to_string(accuracyClassPercent(*f.accuracyClass))})));
  }
}

void signatureBlock(ReportPages& pages, int language) {
  const auto t = [&](int entry) { return q(surveyText(entry, language)); };
  pages.heading(t(SurveyTextSignatureTitle), 2);
  // Three line breaks make each empty cell four lines tall, the room to write by hand.
  const QString room = QStringLiteral("\n\n\n");
  pages.table({{t(SurveyTextSignatureName), 2}, {t(SurveyTextSignature), 3}, {t(SurveyTextSignatureDate), 1.5}},
              {{room, room, room}});
}

}  // namespace lmv::render
