#pragma once
// The facts block every signed report carries (the survey reports and the
// mains-failure test's): who it is for, the meter with its calibration,
// and at the end the block for the name, signature and date of who
// verifies it, in the same words and order in every report.
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/report_pages.h"
#include "survey/survey_workbook.h"

namespace lmv::render {

struct ReportFacts {
  std::string client;  // the client or the project
  std::string siteAddress;
  std::string operatorName;
  std::vector<std::string> meter;  // model, serial number, firmware: those stated
  std::string calibrationDate;     // "YYYY-MM-DD"
  std::string certificateNumber;
  std::optional<AccuracyClass> accuracyClass;
};

using ReportFactRows = std::vector<std::pair<QString, QString>>;

// The client and the site's address, each when stated.
void addClientRows(ReportFactRows& rows, const ReportFacts& facts, int language);
// The operator, the meter, its calibration date, certificate and accuracy
// class, each when stated.
void addMeterRows(ReportFactRows& rows, const ReportFacts& facts, int language);

// Where the report is signed: name, signature and date, each with room to
// write.
void signatureBlock(ReportPages& pages, int language);

}  // namespace lmv::render
