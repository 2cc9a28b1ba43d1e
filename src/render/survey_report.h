#pragma once
// The PDF report of lighting surveys, in Japanese or English: per survey its
// facts and conditions, the requirement and verdict, the results, the plan
// of the points, the false-colour map and the table of points; with a
// summary page first when it covers every area of a workbook.
#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "survey/survey_outcome.h"

namespace lmv::render {

struct SurveyReportRequest {
  std::string workbookName;  // the workbook's file name, as the report names it
  int language = 1;          // kLanguageJapanese or kLanguageEnglish
  bool summary = false;      // a summary page of the surveys first
  std::vector<SurveyOutcome> surveys;
};

// The report as PDF bytes.
QByteArray surveyReportPdf(const SurveyReportRequest& request);

// Writes the report to path, replacing a file there only once the new one
// is whole; the reason when it could not.
std::optional<std::string> writeSurveyReport(const std::string& path, const SurveyReportRequest& request);

}  // namespace lmv::render
