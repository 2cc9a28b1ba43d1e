/*
 * Looks up the outdoor illuminance at a moment from readings that must be in time order, as
 * upper_bound relies on, and judges how steady it was around that moment. outdoorAt interpolates
 * between the readings around t, or holds the nearest end value, and refuses when the gap exceeds
 * maxGap. outdoorSteadiness calls it at both window ends and at t, then scans the readings inside
 * the window.
 */
#include "daylight/outdoor_series.h"

#include <algorithm>
#include <cmath>

namespace lmv {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// by is the distance that broke the limit, reported in milliseconds.
OutdoorAt refused(OutdoorFit fit, DaylightClock::duration by) {
  return OutdoorAt{fit, std::nullopt, duration_cast<milliseconds>(by)};
}

}  // namespace

OutdoorAt outdoorAt(std::span<const OutdoorReading> readings, DaylightTime t, milliseconds maxGap) {
  if (readings.empty()) return refused(OutdoorFit::NoReadings, {});
  const auto later = [](DaylightTime time, const OutdoorReading& r) { return time < r.takenAt; };
  // The first reading after t; the one before it is at or before t.
  const auto after = std::upper_bound(readings.begin(), readings.end(), t, later);
  if (after == readings.begin()) {
    const auto by = after->takenAt - t;
    // A t before the first reading takes its value only within maxGap.
    if (by > maxGap) return refused(OutdoorFit::BeforeFirst, by);
    return OutdoorAt{OutdoorFit::NearFirst, after->lux, {}};
  }
  const OutdoorReading& before = *(after - 1);
  if (before.takenAt == t) return OutdoorAt{OutdoorFit::AtReading, before.lux, {}};
  if (after == readings.end()) {
    const auto by = t - before.takenAt;
    if (by > maxGap) return refused(OutdoorFit::AfterLast, by);
    return OutdoorAt{OutdoorFit::NearLast, before.lux, {}};
  }
  const auto span = after->takenAt - before.takenAt;
  if (span > maxGap) return refused(OutdoorFit::InGap, span);
  // Linear interpolation: 1000 lux at 0 s and 1200 lux at 4 s give 1050 at 1 s.
  const double share = std::chrono::duration<double>(t - before.takenAt) / std::chrono::duration<double>(span);
  return OutdoorAt{OutdoorFit::Between, before.lux + (after->lux - before.lux) * share, {}};
}

OutdoorSteadiness outdoorSteadiness(std::span<const OutdoorReading> readings, DaylightTime t,
                                    std::chrono::seconds window, milliseconds maxGap) {
  OutdoorSteadiness out;
  const DaylightTime from = t - window;
  const DaylightTime to = t + window;
  // Both ends must lie between readings: a value held from the nearest
  // reading beyond the ends would claim a steadiness nobody saw.
  const OutdoorAt first = outdoorAt(readings, from, maxGap);
  const OutdoorAt last = outdoorAt(readings, to, maxGap);
  const OutdoorAt at = outdoorAt(readings, t, maxGap);
  const auto inside = [](const OutdoorAt& a) { return a.fit == OutdoorFit::Between || a.fit == OutdoorFit::AtReading; };
  if (!inside(first) || !inside(last) || !at.lux) return out;
  double low = std::min({*first.lux, *last.lux, *at.lux});
  double high = std::max({*first.lux, *last.lux, *at.lux});
  const auto later = [](DaylightTime time, const OutdoorReading& r) { return time < r.takenAt; };
  auto it = std::upper_bound(readings.begin(), readings.end(), from, later);
  DaylightTime previous = from;
  for (; it != readings.end() && it->takenAt <= to; ++it) {
    // previous starts at the window's start, so the gap up to the first reading inside is checked
    // too.
    if (it->takenAt - previous > maxGap) return out;
    previous = it->takenAt;
    low = std::min(low, it->lux);
    high = std::max(high, it->lux);
  }
  out.covered = true;
  // Change is relative to the lowest value: 1000 to 1060 lux is 0.06; a low of zero leaves it
  // empty.
  if (low > 0.0 && std::isfinite(high)) out.change = (high - low) / low;
  return out;
}

}  // namespace lmv
