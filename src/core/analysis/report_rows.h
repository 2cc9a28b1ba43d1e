#pragma once
// The lines of a recording's report as texts, for the PDF and the analysis
// window alike: the record information, the statistics, the exposure and
// its judgement against a CIE 157 class. Lux with 2 decimals as the command
// line prints them, shares of time in percent; "—" for a value that does
// not exist (no valid reading, no time covered).
#include <cstddef>
#include <string>
#include <vector>

#include "analysis/exposure.h"
#include "analysis/span_statistics.h"
#include "link/meter_identity.h"
#include "record/record_settings.h"
#include "record/record_store.h"

namespace lmv {

struct ReportRow {
  std::string label;
  std::string value;
  std::string time;  // of an extreme; else empty
};

// What a record file tells about its recording besides the samples.
struct RecordingDescription {
  std::string fileName;
  RecordHeader header;
  MeterIdentity meter;
  RecordSettings settings;
};

// Header items where present, the meter, the interval, the number of
// records, the times of the first and last records and of the span's ends.
std::vector<ReportRow> recordFactRows(const RecordingDescription& description, const RecordArray& records,
                                      size_t first, size_t last, int language);

// Counts, mean, median, deviation, extremes with their times, percentiles,
// and the share of time above and below each threshold.
std::vector<ReportRow> statisticsRows(const SpanStatistics& statistics, int language);

// H, the hours covered and the projected annual exposure.
std::vector<ReportRow> exposureRows(const SpanStatistics& statistics, int language);

// The class's limiting illuminance, the time above it, the annual limit and
// the shares of it.
std::vector<ReportRow> judgementRows(const ExposureJudgement& judgement, int language);

// Whether the projected annual exposure stays within the class's annual
// limit: AnalysisTextWithinLimit, AnalysisTextExceedsLimit or, when no time
// is covered, AnalysisTextNotJudged.
int judgementVerdict(const ExposureJudgement& judgement);

// "123.45 lx"; "42.1 %" of a share; "1234.56 lx·h" with decimals; "—" for
// none.
std::string reportLux(const std::optional<double>& lux);
std::string reportLuxHours(const std::optional<double>& luxHours, int decimals);
std::string reportShare(const std::optional<double>& share);

}  // namespace lmv
