#pragma once
// Recordings written out sample by sample, and the statistics of a span
// worked out the plain way - every value converted from its range and unit
// by the decimal places the meter shows, an over range taken at its range's
// full scale, times in a fast run placed a step of the interval after the
// one before within their second, values sorted for the median and the
// percentiles, every step summed - to hold the analysis against.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "local_zone.h"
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

// At least the range's full scale: 20, 200, 2000, 20000, 200000 lx; 1.859,
// 18.59, 185.9, 1859, 18590 fc; Auto as the lowest. A negative over range is
// no light.
inline std::optional<double> plainLight(const _RECORD_DATA& r) {
  if (r.nValue != 1000000) return plainLux(r);
  const double lux[6] = {20, 20, 200, 2000, 20000, 200000};
  const double footCandles[6] = {1.859, 1.859, 18.59, 185.9, 1859, 18590};
  const int range = r.nRange >= 0 && r.nRange < 6 ? r.nRange : 0;
  return r.nUnit == 1 ? footCandles[range] * 10.764 : lux[range];
}

// Every sample's time in seconds after kDay (NaN when unknown): the stamps,
// or in a fast run (interval below a second) each an interval after the one
// before while that stays within its own second, else its second's start.
inline std::vector<double> plainSeconds(const RecordArray& records, double interval) {
  std::vector<double> out;
  std::optional<double> previous;
  for (const _RECORD_DATA& r : records) {
    if (r.dtTimeStatus != OleDate::Valid) {
      out.push_back(std::nan(""));
      previous.reset();
      continue;
    }
    const double stamp = std::round((r.dtTimeDays - kDay) * 86400.0 * 1000.0) / 1000.0;
    double t = stamp;
    if (interval > 0.0 && interval < 1.0 && previous) {
      const double next = std::round((*previous + interval) * 1000.0) / 1000.0;
      if (next >= stamp && next < stamp + 1.0) t = next;
      else if (next >= stamp + 1.0 && *previous >= stamp && *previous < stamp + 1.0) t = *previous;
    }
    if (interval > 0.0 && interval < 1.0) previous = t;
    out.push_back(t);
  }
  return out;
}

struct Extreme {
  double lux;
  size_t index;
};

struct PlainStatistics {
  size_t valid = 0, over = 0, noValue = 0, noSensor = 0;
  std::optional<double> mean, deviation, median, p5, p95;
  std::optional<Extreme> min, max;
  std::optional<double> lowestLight, highestLight;  // of readings and over ranges
  double luxHours = 0.0;
  double hours = 0.0;
};

inline PlainStatistics plainStatistics(const RecordArray& records, size_t first, size_t last, double interval) {
  PlainStatistics s;
  const std::vector<double> seconds = plainSeconds(records, interval);
  std::vector<double> values;
  for (size_t i = first; i < last; ++i) {
    const int32_t code = records[i].nValue;
    if (code == 1000000 || code == -1000000) ++s.over;
    if (code == 2000000) ++s.noValue;
    if (code == 3000000) ++s.noSensor;
    if (const std::optional<double> light = plainLight(records[i])) {
      s.lowestLight = std::min(s.lowestLight.value_or(*light), *light);
      s.highestLight = std::max(s.highestLight.value_or(*light), *light);
    }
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
  // Trapezoids between samples of light; a step longer than three intervals
  // (a fast interval counts as the stamps' one second) or with an unknown or
  // backward time is skipped. Times are taken to the millisecond.
  const double longest = 3 * std::max(interval, 1.0);
  for (size_t i = first + 1; i < last; ++i) {
    const std::optional<double> a = plainLight(records[i - 1]), b = plainLight(records[i]);
    if (!a || !b) continue;
    const double step = std::round((seconds[i] - seconds[i - 1]) * 1000.0) / 1000;
    if (!(step >= 0 && step <= longest)) continue;
    s.luxHours += (*a + *b) / 2 * step / 3600;
    s.hours += step / 3600;
  }
  return s;
}

}  // namespace lmv::test
