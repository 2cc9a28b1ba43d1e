/*
 * Formats analysis results as the report's text rows. Each builder takes span statistics, exposure
 * figures or a judgement, fetches its labels with analysisText for the given language, and pairs
 * them with values formatted by the helpers here. Missing values show as a dash, and figures
 * flagged as lower bounds get a ≥ or ≤ sign from bounded(). Sample times follow the CSV's form,
 * with the comma blanked.
 */
#include "analysis/report_rows.h"

#include <cmath>
#include <cstdio>

#include "analysis/analysis_texts.h"
#include "record/record_info.h"
#include "record/time_text.h"

namespace lmv {
namespace {

constexpr const char* kNone = "—";

std::string fixed(double value, int decimals, const char* unit) {
  char buf[80];
  // %.*f takes the decimals as an argument: 12.3456 with 2 and " lx" gives "12.35 lx".
  std::snprintf(buf, sizeof buf, "%.*f%s", decimals, value, unit);
  return buf;
}

std::string optionalFixed(const std::optional<double>& value, int decimals, const char* unit) {
  return value ? fixed(*value, decimals, unit) : kNone;
}

// The sample's time as the CSV writes it, with a blank for the comma.
std::string sampleTime(const OleDate& time, bool tenths = false) {
  std::string text = sampleTimeText(time, tenths);
  // Only the first comma is replaced.
  if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = ' ';
  return text;
}

// The threshold as given, without trailing zeros: 250, 12.5.
std::string thresholdText(double lux) {
  char buf[64];
  // %.6g drops trailing zeros and keeps six significant digits: 250 stays 250, 12.5 stays 12.5,
  // and 1234567 becomes 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%.6g", lux);
  return buf;
}

}  // namespace

std::string sampleTimeText(const OleDate& time, bool tenths) {
  // Invalid or non-finite times show as the dash.
  if (time.status != OleDate::Valid || !std::isfinite(time.value)) return kNone;
  if (!tenths || time.value < 0) return absoluteTimeText(time);
  // Rounded to the tenth, then the whole second's fields.
  const double allTenths = std::round(time.value * 864000.0);
  const double seconds = std::floor(allTenths / 10.0);
  const int tenth = static_cast<int>(allTenths - seconds * 10.0);
  char buf[16];
  std::snprintf(buf, sizeof buf, ".%d", tenth);
  // The whole second goes back into days for absoluteTimeText, and the tenth is appended after it.
  return absoluteTimeText({seconds / 86400.0, OleDate::Valid}) + buf;
}

std::string durationText(double seconds, bool tenths) {
  if (!std::isfinite(seconds) || seconds < 0) return kNone;
  // Rounded once in the chosen unit: 59.96 s gives t = 600 and 0:01:00.0 with tenths, and 60 and
  // 0:01:00 without.
  const long long t = std::llround(seconds * (tenths ? 10.0 : 1.0));
  const long long whole = tenths ? t / 10 : t;
  char buf[64];
  // Hours are not wrapped at 24: 90000 s gives 25:00:00.
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  std::string text = buf;
  if (tenths) text += "." + std::to_string(t % 10);
  return text;
}

std::string shortLux(double lux) { return thresholdText(lux) + " lx"; }

std::string bounded(std::string value, bool bound, bool upper) {
  // A dash stays bare; the sign goes only on a real value.
  if (!bound || value == kNone) return value;
  // ≤ is used for at-or-below shares and days left, and ≥ for the other bound figures.
  return (upper ? "≤ " : "≥ ") + value;
}

std::string reportLux(const std::optional<double>& lux) { return optionalFixed(lux, 2, " lx"); }

std::string reportLuxHours(const std::optional<double>& luxHours, int decimals) {
  return optionalFixed(luxHours, decimals, " lx·h");
}

std::string reportShare(const std::optional<double>& share) {
  // The share is a fraction: 0.256 shows as 25.6 %.
  return share ? fixed(*share * 100.0, 1, " %") : kNone;
}

std::vector<ReportRow> recordFactRows(const RecordingDescription& d, const RecordArray& records, size_t first,
                                      size_t last, int language) {
  const auto t = [language](int entry) { return analysisText(entry, language); };
  std::vector<ReportRow> rows;
  const auto add = [&](int entry, std::string value) {
    // An empty value drops its row, so blank header fields leave no line; kNone is not empty, so
    // its rows stay.
    if (!value.empty()) rows.push_back({t(entry), std::move(value), {}});
  };
  const RecordHeader& h = d.header;
  add(AnalysisTextRecordFile, d.fileName);
  add(AnalysisTextCompany, h.companyText);
  add(AnalysisTextTitle, h.titleText);
  add(AnalysisTextOperator, h.operatorText);
  add(AnalysisTextDate, h.dateText);
  // One row for both readings, present when either is given.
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
  // Only last is clamped, but the first < last test keeps records[first] within the records.
  last = std::min(last, records.size());
  const bool any = first < last;
  add(AnalysisTextSpanStart, any ? sampleTime(records[first].dtTime()) : kNone);
  add(AnalysisTextSpanEnd, any ? sampleTime(records[last - 1].dtTime()) : kNone);
  return rows;
}

std::vector<ReportRow> statisticsRows(const SpanStatistics& statistics, int language, bool tenths) {
  // The third argument carries a value into the label's text, such as the threshold in the share
  // rows.
  const auto t = [language](int entry, std::string_view value = {}) { return analysisText(entry, language, value); };
  const SpanSummary& s = statistics.summary;
  const auto& r = statistics.ranks;
  // Extremes become plain optionals so that reportLux can show the dash; their times fill the
  // third column and stay blank when absent.
  const auto extreme = [](const std::optional<ValueAt>& v) { return v ? std::optional(v->lux) : std::nullopt; };
  const auto when = [tenths](const std::optional<ValueAt>& v) { return v ? sampleTime(v->time, tenths) : std::string(); };
  // One flag from the span's exposure marks every share row as a bound.
  const bool bound = s.exposure.lowerBound;
  // The median and percentiles show the dash when the statistics carry no ranks.
  std::vector<ReportRow> rows = {
      {t(AnalysisTextSamples), std::to_string(s.samples()), {}},
      {t(AnalysisTextValid), std::to_string(s.counts.valid), {}},
      {t(AnalysisTextOver), std::to_string(s.counts.over), {}},
      {t(AnalysisTextNoValue), std::to_string(s.counts.noValue), {}},
      {t(AnalysisTextNoSensor), std::to_string(s.counts.noSensor), {}},
      {t(AnalysisTextMean), reportLux(s.mean), {}},
      {t(AnalysisTextMedian), reportLux(r ? std::optional(r->median) : std::nullopt), {}},
      {t(AnalysisTextDeviation), reportLux(s.standardDeviation), {}},
      {t(AnalysisTextMinimum), reportLux(extreme(s.minimum)), when(s.minimum)},
      {t(AnalysisTextMaximum), reportLux(extreme(s.maximum)), when(s.maximum)},
      {t(AnalysisTextPercentile5), reportLux(r ? std::optional(r->percentile5) : std::nullopt), {}},
      {t(AnalysisTextPercentile95), reportLux(r ? std::optional(r->percentile95) : std::nullopt), {}},
  };
  // Two rows per threshold: the share above with ≥, and the share at or below with ≤.
  for (const ThresholdTime& th : statistics.thresholds) {
    rows.push_back({t(AnalysisTextShareAbove, thresholdText(th.lux)), bounded(reportShare(th.shareAbove), bound), {}});
    rows.push_back({t(AnalysisTextShareAtOrBelow, thresholdText(th.lux)),
                    bounded(reportShare(th.shareAtOrBelow), bound, true),
                    {}});
  }
  return rows;
}

std::vector<ReportRow> exposureRows(const SpanStatistics& statistics, int language) {
  const auto t = [language](int entry) { return analysisText(entry, language); };
  const Exposure& e = statistics.summary.exposure;
  return {
      {t(AnalysisTextLuxHours), bounded(reportLuxHours(e.luxHours, 2), e.lowerBound), {}},
      {t(AnalysisTextHoursCovered), fixed(e.hoursCovered, 3, " h"), {}},
      {t(AnalysisTextAnnualExposure), bounded(reportLuxHours(statistics.projectedAnnualLuxHours, 0), e.lowerBound), {}},
  };
}

std::vector<ReportRow> judgementRows(const ExposureJudgement& j, int language) {
  const auto t = [language](int entry, std::string_view value = {}) { return analysisText(entry, language, value); };
  const bool bound = j.exposure.lowerBound;
  // Days left goes into its label with one decimal, or is the dash.
  const std::string days = j.daysOfLimitLeft ? t(AnalysisTextDaysValue, fixed(*j.daysOfLimitLeft, 1, "")) : kNone;
  return {
      {t(AnalysisTextLimitingLux), optionalFixed(j.limits.limitingLux, 0, " lx"), {}},
      {t(AnalysisTextHoursAboveLimit), bounded(optionalFixed(j.hoursAboveLimit, 3, " h"), bound), {}},
      {t(AnalysisTextAnnualLimit), reportLuxHours(j.limits.annualLuxHours, 0), {}},
      {t(AnalysisTextAnnualLimitUsed), bounded(reportShare(j.annualLimitShareUsed), bound), {}},
      {t(AnalysisTextProjectedLimitShare), bounded(reportShare(j.projectedAnnualLimitShare), bound), {}},
      {t(AnalysisTextDaysLeft), bounded(days, bound, true), {}},
  };
}

int judgementVerdict(const ExposureJudgement& j) {
  // No projected share means no verdict. Above 1.0 the limit is exceeded even when the exposure is
  // a lower bound; at or below 1.0, a bound exposure is only unsurely within the limit.
  if (!j.projectedAnnualLimitShare) return AnalysisTextNotJudged;
  if (*j.projectedAnnualLimitShare > 1.0) return AnalysisTextExceedsLimit;
  return j.exposure.lowerBound ? AnalysisTextWithinLimitUnsure : AnalysisTextWithinLimit;
}

std::vector<std::string> dailyColumns(double litAboveLux, int language) {
  const auto t = [language](int entry, std::string_view value = {}) { return analysisText(entry, language, value); };
  // Seven columns, in the order dailyRows fills each row.
  return {t(AnalysisTextDay),        t(AnalysisTextHoursRecorded), t(AnalysisTextHoursLit, thresholdText(litAboveLux)),
          t(AnalysisTextDayMean),    t(AnalysisTextDayMaximum),    t(AnalysisTextDayExposure),
          t(AnalysisTextRunningTotal)};
}

std::vector<std::vector<std::string>> dailyRows(const std::vector<DayExposure>& days) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(days.size());
  for (const DayExposure& d : days) {
    char date[32];
    // Zero-padded: four digits of the year, then two each of the month and the day.
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", d.date.year, d.date.month, d.date.day);
    // Hours lit and the day's exposure carry the day's bound; the running total carries its own
    // flag, runningLowerBound.
    rows.push_back({date, fixed(d.hoursRecorded, 2, ""), bounded(fixed(d.hoursLit, 2, ""), d.lowerBound),
                    optionalFixed(d.mean, 2, ""), optionalFixed(d.maximum, 2, ""),
                    bounded(fixed(d.luxHours, 2, ""), d.lowerBound),
                    bounded(fixed(d.runningLuxHours, 2, ""), d.runningLowerBound)});
  }
  return rows;
}

}  // namespace lmv
