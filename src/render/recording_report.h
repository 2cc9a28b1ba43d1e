#pragma once
// The PDF report of a recording, in Japanese or English: the record
// information, the statistics of a span of it, its light exposure (judged
// for a CIE 157 class when one is given, the judgement kept on one page),
// the table and bar chart of its days, and the graph of the span's samples
// with the thresholds drawn across.
#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "analysis/exposure.h"
#include "analysis/report_rows.h"

namespace lmv::render {

struct RecordingReportRequest {
  RecordingDescription description;
  const RecordArray& records;
  size_t first = 0;  // the span [first, last) of records
  size_t last = 0;
  std::vector<double> thresholds;
  std::optional<Responsivity> responsivity;
  int language = 1;  // kLanguageJapanese or kLanguageEnglish
  double litAboveLux = 0.0;  // the daily table's hours lit are above it
};

// The report as PDF bytes; empty when it could not be drawn.
QByteArray recordingReportPdf(const RecordingReportRequest& request);

// Writes the report to path, replacing a file there only once the new one
// is whole; the reason when it could not.
std::optional<std::string> writeRecordingReport(const std::string& path, const RecordingReportRequest& request);

}  // namespace lmv::render
