#pragma once
// Recordings of mains-failure tests made for the tests: the light as a
// step function of time (the normal level, the drop, the emergency
// luminaires' start), sampled every 100 ms with millisecond times as a test
// recording keeps them - or with whole-second times, as the program's
// ordinary fast recordings do - read in the range a meter would choose.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "monitor/value_codes.h"
#include "record/record_data.h"

namespace lmv::test {

// 2026-12-13 12:00:00.037: the odd milliseconds keep the times off whole seconds.
inline constexpr double kTestDay = 46369.0;
inline constexpr int64_t kStartMs = 12 * 3600 * 1000 + 37;
// A reading over range in the 20 lx range.
inline constexpr double kOverRange = -1.0;

struct LightStep {
  int64_t fromMs;
  double lux;  // kOverRange: the 20 lx range's over-range code
};

struct TestProfile {
  std::vector<LightStep> steps;  // from time 0, in order
  int64_t lengthMs = 0;          // samples at 0, 100, ... below lengthMs
  bool wholeSeconds = false;
  std::vector<std::pair<int64_t, int64_t>> missing;   // [from, to): no sample taken
  std::vector<std::pair<int64_t, int64_t>> noSensor;  // [from, to): "n.c."
};

inline TestProfile lightOf(std::vector<LightStep> steps, int64_t lengthMs) {
  TestProfile p;
  p.steps = std::move(steps);
  p.lengthMs = lengthMs;
  return p;
}

inline _RECORD_DATA sampleOf(double lux, double days) {
  _RECORD_DATA r;
  r.dtTimeDays = days;
  if (lux == kOverRange) {
    r.nValue = CodeOver;
    r.nRange = 1;
    return r;
  }
  // The lowest range that holds the value, as the meter's auto range: 20 lx
  // with two decimals, 200 lx with one, 2000 lx whole.
  const int range = lux < 20 ? 1 : lux < 200 ? 2 : 3;
  const double scale = range == 1 ? 100 : range == 2 ? 10 : 1;
  r.nRange = range;
  r.nValue = static_cast<int32_t>(std::llround(lux * scale));
  return r;
}

inline bool within(const std::vector<std::pair<int64_t, int64_t>>& spans, int64_t ms) {
  for (const auto& [from, to] : spans)
    if (ms >= from && ms < to) return true;
  return false;
}

inline RecordArray recordingOf(const TestProfile& p) {
  RecordArray records;
  size_t step = 0;
  for (int64_t ms = 0; ms < p.lengthMs; ms += 100) {
    while (step + 1 < p.steps.size() && p.steps[step + 1].fromMs <= ms) ++step;
    if (within(p.missing, ms)) continue;
    const int64_t clock = kStartMs + ms;
    const double days = kTestDay + (p.wholeSeconds ? static_cast<double>(clock / 1000 * 1000) : static_cast<double>(clock)) / 86400000.0;
    _RECORD_DATA r = sampleOf(p.steps[step].lux, days);
    if (within(p.noSensor, ms)) r.nValue = CodeNotConnected;
    records.push_back(r);
  }
  return records;
}

}  // namespace lmv::test
