#pragma once
// The PDF report of a mains-failure test of emergency lighting, in Japanese
// or English: the test's facts, the requirement with its source, the
// verdict with the reasons it is not a pass, the table of times and values,
// and the curve of the illuminance from t0 with its marks, once about the
// response and once over the rated duration.
#include <QByteArray>
#include <optional>
#include <string>

#include "emergency/emergency_test.h"
#include "emergency/mains_failure.h"
#include "render/report_facts.h"

namespace lmv::render {

struct MainsFailureReportRequest {
  TestSetup setup;
  TestFacts facts;
  const RecordArray& records;
  MainsFailureResult result;
  int language = 1;  // kLanguageJapanese or kLanguageEnglish
  // The client and the meter's calibration, stated as in the survey
  // reports (the site, operator and meter are the test's facts).
  ReportFacts reportFacts{};
};

// The report as PDF bytes; empty when it could not be drawn.
QByteArray mainsFailureReportPdf(const MainsFailureReportRequest& request);

// Writes the report to path, replacing a file there only once the new one
// is whole; the reason when it could not.
std::optional<std::string> writeMainsFailureReport(const std::string& path, const MainsFailureReportRequest& request);

}  // namespace lmv::render
