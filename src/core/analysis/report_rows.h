#pragma once
// The lines of a recording's report as texts, for the PDF and the analysis
// window alike: the record information, the statistics, the exposure and
// its judgement against a CIE 157 class, and the daily table. Lux with 2
// decimals as the command line prints them, shares of time in percent; "—"
// for a value that does not exist (no valid reading, no time covered). A
// value that over-range samples make a bound says so: "≥ 12.34 lx·h".
#include <cstddef>
#include <string>
#include <vector>

#include "analysis/daily_exposure.h"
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

// Counts (they add up to the samples), mean, median, deviation, extremes
// with their times (in tenths of a second with tenths), percentiles, and the
// share of time above and at or below each threshold.
std::vector<ReportRow> statisticsRows(const SpanStatistics& statistics, int language, bool tenths = false);

// H, the hours covered and the projected annual exposure.
std::vector<ReportRow> exposureRows(const SpanStatistics& statistics, int language);

// The class's limiting illuminance, the time above it, the annual limit and
// the shares of it.
std::vector<ReportRow> judgementRows(const ExposureJudgement& judgement, int language);

// Whether the projected annual exposure stays within the class's annual
// limit: AnalysisTextWithinLimit, AnalysisTextExceedsLimit, when over-range
// samples make the exposure a lower bound that is within the limit
// AnalysisTextWithinLimitUnsure, or, when no time is covered,
// AnalysisTextNotJudged.
int judgementVerdict(const ExposureJudgement& judgement);

// The daily table's column titles and its rows, one per day: the date, hours
// recorded, hours lit (above litAboveLux), mean, maximum, exposure, running
// total.
std::vector<std::string> dailyColumns(double litAboveLux, int language);
std::vector<std::vector<std::string>> dailyRows(const std::vector<DayExposure>& days);

// A sample's time as the CSV writes it, "YYYY/MM/DD,hh:mm:ss", with tenths
// of a second ("hh:mm:ss.s") when asked; "—" when unknown.
std::string sampleTimeText(const OleDate& time, bool tenths);
// A length of time, "h:mm:ss" (hours not wrapped), with tenths when asked.
std::string durationText(double seconds, bool tenths);
// Whether a recording at this interval shows its times in tenths.
inline bool showsTenths(double recordIntervalSeconds) { return recordIntervalSeconds < 1.0; }

// "123.45 lx"; "42.1 %" of a share; "1234.56 lx·h" with decimals; "—" for
// none.
std::string reportLux(const std::optional<double>& lux);
std::string reportLuxHours(const std::optional<double>& luxHours, int decimals);
std::string reportShare(const std::optional<double>& share);
// A level's label: "250 lx", "12.5 lx".
std::string shortLux(double lux);
// The value with "≥ " (or "≤ ") before it when it is a bound.
std::string bounded(std::string value, bool lowerBound, bool upper = false);

}  // namespace lmv
