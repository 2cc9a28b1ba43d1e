#include "analysis/report_rows.h"

#include <cstdio>

#include "analysis/analysis_texts.h"
#include "record/record_info.h"
#include "record/time_text.h"

namespace lmv {
namespace {

constexpr const char* kNone = "—";

std::string fixed(double value, int decimals, const char* unit) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.*f%s", decimals, value, unit);
  return buf;
}

std::string optionalFixed(const std::optional<double>& value, int decimals, const char* unit) {
  return value ? fixed(*value, decimals, unit) : kNone;
}

// The sample's time as the CSV writes it, with a blank for the comma.
std::string sampleTime(const OleDate& time) {
  if (time.status != OleDate::Valid) return kNone;
  std::string text = absoluteTimeText(time);
  if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = ' ';
  return text;
}

// The threshold as given, without trailing zeros: 250, 12.5.
std::string thresholdText(double lux) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", lux);
  return buf;
}

}  // namespace

std::string reportLux(const std::optional<double>& lux) { return optionalFixed(lux, 2, " lx"); }

std::string reportLuxHours(const std::optional<double>& luxHours, int decimals) {
  return optionalFixed(luxHours, decimals, " lx·h");
}

std::string reportShare(const std::optional<double>& share) {
  return share ? fixed(*share * 100.0, 1, " %") : kNone;
}

std::vector<ReportRow> recordFactRows(const RecordingDescription& d, const RecordArray& records, size_t first,
                                      size_t last, int language) {
  const auto t = [language](int entry) { return analysisText(entry, language); };
  std::vector<ReportRow> rows;
  const auto add = [&](int entry, std::string value) {
    if (!value.empty()) rows.push_back({t(entry), std::move(value), {}});
  };
  const RecordHeader& h = d.header;
  add(AnalysisTextRecordFile, d.fileName);
  add(AnalysisTextCompany, h.companyText);
  add(AnalysisTextTitle, h.titleText);
  add(AnalysisTextOperator, h.operatorText);
  add(AnalysisTextDate, h.dateText);
  if (!h.temperatureText.empty() || !h.humidityText.empty())
    add(AnalysisTextTempHumid, tempHumidText(h.temperatureText, h.humidityText));
  add(AnalysisTextMemo, h.memoText);
  add(AnalysisTextMeter, modelNameText(d.meter.modelIndex));
  add(AnalysisTextSerialNumber, d.meter.serialNumberText);
  add(AnalysisTextInterval, recordIntervalText(d.settings));
  add(AnalysisTextRecordCount, std::to_string(records.size()));
  if (!records.empty()) {
    add(AnalysisTextFirstRecord, sampleTime(records.front().dtTime()));
    add(AnalysisTextLastRecord, sampleTime(records.back().dtTime()));
  }
  last = std::min(last, records.size());
  const bool any = first < last;
  add(AnalysisTextSpanStart, any ? sampleTime(records[first].dtTime()) : kNone);
  add(AnalysisTextSpanEnd, any ? sampleTime(records[last - 1].dtTime()) : kNone);
  return rows;
}

std::vector<ReportRow> statisticsRows(const SpanStatistics& statistics, int language) {
  const auto t = [language](int entry, std::string_view value = {}) { return analysisText(entry, language, value); };
  const SpanSummary& s = statistics.summary;
  const auto& r = statistics.ranks;
  const auto extreme = [](const std::optional<ValueAt>& v) { return v ? std::optional(v->lux) : std::nullopt; };
  const auto when = [](const std::optional<ValueAt>& v) { return v ? sampleTime(v->time) : std::string(); };
  std::vector<ReportRow> rows = {
      {t(AnalysisTextSamples), std::to_string(s.samples()), {}},
      {t(AnalysisTextValid), std::to_string(s.counts.valid), {}},
      {t(AnalysisTextOver), std::to_string(s.counts.over), {}},
      {t(AnalysisTextNoSensor), std::to_string(s.counts.noSensor), {}},
      {t(AnalysisTextMean), reportLux(s.mean), {}},
      {t(AnalysisTextMedian), reportLux(r ? std::optional(r->median) : std::nullopt), {}},
      {t(AnalysisTextDeviation), reportLux(s.standardDeviation), {}},
      {t(AnalysisTextMinimum), reportLux(extreme(s.minimum)), when(s.minimum)},
      {t(AnalysisTextMaximum), reportLux(extreme(s.maximum)), when(s.maximum)},
      {t(AnalysisTextPercentile5), reportLux(r ? std::optional(r->percentile5) : std::nullopt), {}},
      {t(AnalysisTextPercentile95), reportLux(r ? std::optional(r->percentile95) : std::nullopt), {}},
  };
  for (const ThresholdTime& th : statistics.thresholds) {
    rows.push_back({t(AnalysisTextShareAbove, thresholdText(th.lux)), reportShare(th.shareAbove), {}});
    rows.push_back({t(AnalysisTextShareBelow, thresholdText(th.lux)), reportShare(th.shareBelow), {}});
  }
  return rows;
}

std::vector<ReportRow> exposureRows(const SpanStatistics& statistics, int language) {
  const auto t = [language](int entry) { return analysisText(entry, language); };
  const Exposure& e = statistics.summary.exposure;
  return {
      {t(AnalysisTextLuxHours), reportLuxHours(e.luxHours, 2), {}},
      {t(AnalysisTextHoursCovered), fixed(e.hoursCovered, 3, " h"), {}},
      {t(AnalysisTextAnnualExposure), reportLuxHours(statistics.projectedAnnualLuxHours, 0), {}},
  };
}

std::vector<ReportRow> judgementRows(const ExposureJudgement& j, int language) {
  const auto t = [language](int entry) { return analysisText(entry, language); };
  return {
      {t(AnalysisTextLimitingLux), optionalFixed(j.limits.limitingLux, 0, " lx"), {}},
      {t(AnalysisTextHoursAboveLimit), optionalFixed(j.hoursAboveLimit, 3, " h"), {}},
      {t(AnalysisTextAnnualLimit), reportLuxHours(j.limits.annualLuxHours, 0), {}},
      {t(AnalysisTextAnnualLimitUsed), reportShare(j.annualLimitShareUsed), {}},
      {t(AnalysisTextProjectedLimitShare), reportShare(j.projectedAnnualLimitShare), {}},
  };
}

int judgementVerdict(const ExposureJudgement& j) {
  if (!j.projectedAnnualLimitShare) return AnalysisTextNotJudged;
  return *j.projectedAnnualLimitShare > 1.0 ? AnalysisTextExceedsLimit : AnalysisTextWithinLimit;
}

}  // namespace lmv
