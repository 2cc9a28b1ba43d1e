#pragma once
// Recordings written out sample by sample, and the statistics of a span
// worked out the plain way - every value converted from its range and unit
// by the decimal places the meter shows, sorted for the median and the
// percentiles, every step summed - to hold the analysis against.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "record/record_data.h"

namespace lmv::test {

inline constexpr double kDay = 45000.0;  // 2023-03-15

struct Sample {
  int32_t code = 0;
  int32_t range = 3;  // whole lux
  int32_t unit = 0;
  double seconds = 0.0;
  bool timeKnown = true;
};

inline RecordArray recordsOf(const std::vector<Sample>& samples) {
  RecordArray records;
  for (const Sample& s : samples) {
    _RECORD_DATA r;
    r.nValue = s.code;
    r.nRange = s.range;
    r.nUnit = s.unit;
    r.dtTimeDays = kDay + s.seconds / 86400.0;
    r.dtTimeStatus = s.timeKnown ? OleDate::Valid : OleDate::Invalid;
    records.push_back(r);
  }
  return records;
}

// Decimal places printed on the meter: lux ranges Auto, 20, 200, 2000,
// 20000, 200000; foot-candle ranges Auto, 2, 20, 200, 2000, 20000.
inline std::optional<double> plainLux(const _RECORD_DATA& r) {
  if (r.nValue == 1000000 || r.nValue == -1000000 || r.nValue == 2000000 || r.nValue == 3000000) return {};
  const int luxDecimals[6] = {0, 2, 1, 0, 0, 0};
  const int footCandleDecimals[6] = {0, 3, 2, 1, 0, 0};
  const int range = r.nRange >= 0 && r.nRange < 6 ? r.nRange : 0;
  if (r.nUnit == 1) return r.nValue / std::pow(10.0, footCandleDecimals[range]) * 10.764;
  return r.nValue / std::pow(10.0, luxDecimals[range]);
}

struct Extreme {
  double lux;
  size_t index;
};

struct PlainStatistics {
  size_t valid = 0, over = 0, noValue = 0, noSensor = 0;
  std::optional<double> mean, deviation, median, p5, p95;
  std::optional<Extreme> min, max;
  double luxHours = 0.0;
  double hours = 0.0;
};

inline PlainStatistics plainStatistics(const RecordArray& records, size_t first, size_t last, double interval) {
  PlainStatistics s;
  std::vector<double> values;
  for (size_t i = first; i < last; ++i) {
    const int32_t code = records[i].nValue;
    if (code == 1000000 || code == -1000000) ++s.over;
    if (code == 2000000) ++s.noValue;
    if (code == 3000000) ++s.noSensor;
    const std::optional<double> lux = plainLux(records[i]);
    if (!lux) continue;
    ++s.valid;
    values.push_back(*lux);
    if (!s.min || *lux < s.min->lux) s.min = Extreme{*lux, i};
    if (!s.max || *lux > s.max->lux) s.max = Extreme{*lux, i};
  }
  if (!values.empty()) {
    double sum = 0.0;
    for (double v : values) sum += v;
    s.mean = sum / values.size();
    double squares = 0.0;
    for (double v : values) squares += (v - *s.mean) * (v - *s.mean);
    s.deviation = std::sqrt(squares / values.size());
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.p5 = values[std::max<size_t>(1, (5 * n + 99) / 100) - 1];
    s.p95 = values[(95 * n + 99) / 100 - 1];
  }
  // Trapezoids; a step longer than three intervals (a fast interval counts
  // as the times' one second) or with an unknown or backward time is skipped.
  // Times are taken to the millisecond, as far as day counts hold them.
  const double longest = 3 * std::max(interval, 1.0);
  for (size_t i = first + 1; i < last; ++i) {
    const std::optional<double> a = plainLux(records[i - 1]), b = plainLux(records[i]);
    if (!a || !b) continue;
    if (records[i - 1].dtTimeStatus != OleDate::Valid || records[i].dtTimeStatus != OleDate::Valid) continue;
    const double seconds = std::round((records[i].dtTimeDays - records[i - 1].dtTimeDays) * 86400000.0) / 1000;
    if (seconds < 0 || seconds > longest) continue;
    s.luxHours += (*a + *b) / 2 * seconds / 3600;
    s.hours += seconds / 3600;
  }
  return s;
}

}  // namespace lmv::test
