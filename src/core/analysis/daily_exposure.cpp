/*
 * Sorts a recording into calendar days keyed by the whole day number of each sample's local time,
 * then turns the days into report rows. dailyExposure walks the samples, asks GapRule how long
 * each step counts, and feeds DailyTally::add. add puts the sample's statistics on its own day and
 * hands the step to addStep, which cuts it at midnights into addPiece calls. days() fills in the
 * empty days between and accumulates the running totals.
 */
#include "analysis/daily_exposure.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/exposure_steps.h"

namespace lmv {
namespace {

using DayTally = DailyTally::Day;

// floor rather than truncation, so a time before day zero (e.g. -0.5) falls on day -1.
int64_t dayOf(double days) { return static_cast<int64_t>(std::floor(days)); }

// A piece of a step that lies within one day.
void addPiece(DayTally& day, double luxFrom, double luxTo, double ms, double litAbove) {
  if (!(ms > 0.0)) return;
  day.milliseconds += ms;
  // The trapezoid sum is kept doubled, (E1 + E2) × ms; days() halves it once.
  day.luxMilliseconds += (luxFrom + luxTo) * ms;
  day.litMilliseconds += splitStep(luxFrom, luxTo, ms, litAbove).above;
}

// A counted step of ms milliseconds from (fromDays, a) to (toDays, b), cut
// at every midnight it crosses.
void addStep(std::map<int64_t, DayTally>& days, double fromDays, double a, double toDays, double b, double ms,
             double litAbove) {
  const int64_t firstDay = dayOf(fromDays), lastDay = dayOf(toDays);
  const double localSpan = toDays - fromDays;
  // Within a day, or a step whose local times do not run forward (counted
  // across a change of daylight saving time): the later day has it.
  if (firstDay == lastDay || !(localSpan > 0.0)) {
    // The whole step, with all its milliseconds, goes to the later day.
    addPiece(days[lastDay], a, b, ms, litAbove);
    return;
  }
  double share = 0.0, lux = a;
  for (int64_t day = firstDay; day <= lastDay; ++day) {
    // The share of the step done by the next midnight. From 10.9 to 11.2 (span 0.3), day 10 ends
    // at (11 - 10.9) / 0.3 = 1/3, so it gets a third of ms and the light reached at that point.
    const double end = day == lastDay ? 1.0 : std::min(1.0, (static_cast<double>(day + 1) - fromDays) / localSpan);
    const double endLux = a + (b - a) * end;
    addPiece(days[day], lux, endLux, ms * (end - share), litAbove);
    share = end;
    lux = endLux;
  }
}

}  // namespace

void DailyTally::add(const TimedReading& r, double stepMilliseconds, double previousDays, double previousLux) {
  // A sample with no local time (NaN) adds to no day's statistics.
  if (std::isfinite(r.days)) {
    DayTally& day = days_[dayOf(r.days)];
    if (r.reading.kind == ReadingKind::Over) day.over = true;
    if (r.reading.kind == ReadingKind::Valid) {
      // The first valid reading sets the maximum, because the stored 0 is no reading.
      day.maximum = day.valid == 0 ? r.reading.lux : std::max(day.maximum, r.reading.lux);
      ++day.valid;
      day.sum += r.reading.lux;
    }
  }
  if (stepMilliseconds > 0.0) addStep(days_, previousDays, previousLux, r.days, r.reading.lux, stepMilliseconds, litAboveLux_);
}

std::vector<DayExposure> dailyExposure(std::span<const TimedReading> readings, size_t first, size_t last,
                                       double recordIntervalSeconds, double litAboveLux) {
  // Indices beyond the span are clamped, so first >= last gives an empty table.
  last = std::min(last, readings.size());
  first = std::min(first, last);
  const GapRule gaps(recordIntervalSeconds);
  DailyTally tally(litAboveLux);
  bool previousLight = false;
  double previousLux = 0.0, previousDays = 0.0;
  for (size_t i = first; i < last; ++i) {
    const TimedReading& r = readings[i];
    const bool light = r.reading.isLight();
    // A step counts only when this sample and the one before are both light. The first sample has
    // no previous light, so the zero starting values never make a step.
    const double ms = light && previousLight ? gaps.stepMilliseconds(previousDays, r.days) : 0.0;
    tally.add(r, ms, previousDays, previousLux);
    previousLight = light;
    previousLux = r.reading.lux;
    previousDays = r.days;
  }
  return tally.days();
}

std::vector<DayExposure> DailyTally::days() const {
  // A copy, because days() is const and fills in the empty days.
  std::map<int64_t, DayTally> days = days_;
  if (days.empty()) return {};
  // The days in between, while the table stays of a sensible length.
  const int64_t firstDay = days.begin()->first, lastDay = days.rbegin()->first;
  // Past the limit (e.g. one sample far from the rest), only days with something are listed.
  if (static_cast<double>(lastDay - firstDay) < kLongestDailyTable)
    for (int64_t day = firstDay; day <= lastDay; ++day) days.try_emplace(day);

  std::vector<DayExposure> out;
  out.reserve(days.size());
  double running = 0.0;
  bool runningBound = false;
  for (const auto& [dayNumber, t] : days) {
    DayExposure d;
    // The date stays at its default when the day number has no calendar date.
    if (const auto fields = oleDateFields({static_cast<double>(dayNumber), OleDate::Valid})) d.date = *fields;
    d.hoursRecorded = t.milliseconds / kMillisecondsPerHour;
    d.hoursLit = t.litMilliseconds / kMillisecondsPerHour;
    d.validReadings = t.valid;
    if (t.valid > 0) {
      d.mean = t.sum / static_cast<double>(t.valid);
      d.maximum = t.maximum;
    }
    // Halves the doubled trapezoid sum.
    d.luxHours = 0.5 * t.luxMilliseconds / kMillisecondsPerHour;
    running += d.luxHours;
    // Once a day has an over-range sample, every later running total is a lower bound.
    runningBound = runningBound || t.over;
    d.runningLuxHours = running;
    d.lowerBound = t.over;
    d.runningLowerBound = runningBound;
    out.push_back(d);
  }
  return out;
}

}  // namespace lmv
