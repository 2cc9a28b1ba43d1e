#pragma once
// The PDF report of a logbook, in Japanese or English: the logbook and its
// meters, the statistics and light exposure of a span for each meter side
// by side (judged for a CIE 157 class when one is given), each meter's table
// per day with its bar chart, the graph of every meter on one time axis and
// the events of the span.
#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "analysis/exposure.h"
#include "logbook/logbook.h"

namespace lmv::render {

struct LogbookReportRequest {
  const Logbook& book;
  std::string fileName;
  std::vector<size_t> meters;  // in the order reported
  int64_t fromMilliseconds = INT64_MIN;
  int64_t toMilliseconds = INT64_MAX;
  std::vector<double> thresholds;
  std::optional<Responsivity> responsivity;
  int language = 1;
  double litAboveLux = 0.0;  // the daily table's hours lit
};

// The report as PDF bytes; empty when it could not be drawn (or a block of
// the logbook could not be read: error then says so).
QByteArray logbookReportPdf(const LogbookReportRequest& request, std::string* error = nullptr);

// Writes it to path, replacing a file there only once the new one is
// whole; the reason when it could not.
std::optional<std::string> writeLogbookReport(const std::string& path, const LogbookReportRequest& request);

}  // namespace lmv::render
