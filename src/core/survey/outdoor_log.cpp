/*
 * Gathers the outdoor meter's readings, stores them in the workbook in time order and pairs indoor
 * captures with them. add runs on the meter thread and only appends to arrived_ under the mutex.
 * keep drains that queue, drops readings earlier than the last one kept, writes the rest to the
 * workbook and only then appends them to readings_. readyFor, pair, captured and rejudge read
 * readings_ and pending_ without taking the lock.
 */
#include "survey/outdoor_log.h"

#include <algorithm>

#include "survey/point_reading.h"

namespace lmv {

OutdoorLog::OutdoorLog(SurveyWorkbook& workbook, int64_t surveyId, const DaylightFacts& facts,
                       std::vector<OutdoorReading> kept)
    : workbook_(workbook), surveyId_(surveyId), lowLux_(facts.lowOutdoorLux), readings_(std::move(kept)) {}

void OutdoorLog::add(const HandOverValue& v) {
  // Readings that readingLux refuses are dropped without being counted in leftOut_.
  const Checked<double> lux = readingLux(MeterReading{v.valueCode, v.rangeIndex, v.unitCode});
  if (!lux) return;
  const OutdoorReading r{DaylightTime{std::chrono::milliseconds(v.utcMilliseconds)}, *lux};
  std::lock_guard lock(mutex_);
  arrived_.push_back(r);
}

std::optional<SurveyError> OutdoorLog::keep(const std::optional<MeterFacts>& meter) {
  std::vector<OutdoorReading> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock keeps the meter thread's wait short; the batch is handled after the
    // lock is released.
    batch.swap(arrived_);
  }
  std::vector<OutdoorReading> ordered;
  ordered.reserve(batch.size());
  for (const OutdoorReading& r : batch) {
    // Compared with the newest reading already accepted from this batch, else the newest kept one;
    // a reading at the same moment passes.
    const DaylightTime last = !ordered.empty()      ? ordered.back().takenAt
                              : !readings_.empty() ? readings_.back().takenAt
                                                   : DaylightTime::min();
    if (r.takenAt < last) {
      ++leftOut_;
      continue;
    }
    ordered.push_back(r);
  }
  if (ordered.empty()) return std::nullopt;
  // On a workbook error readings_ stays as it was, and the drained readings are not put back into
  // arrived_.
  if (auto error = workbook_.addOutdoorReadings(surveyId_, ordered, meter)) return error;
  readings_.insert(readings_.end(), ordered.begin(), ordered.end());
  return std::nullopt;
}

bool OutdoorLog::readyFor(DaylightTime t, DaylightTime now) const {
  return (!readings_.empty() && readings_.back().takenAt >= t) || now - t > kMaxOutdoorGap;
}

DaylightPairing OutdoorLog::pair(DaylightTime t, double indoorLux) const {
  return pairWithOutdoor(readings_, t, indoorLux, lowLux_);
}

void OutdoorLog::captured(int64_t readingId, int pointNumber, DaylightTime t, double indoorLux,
                          const DaylightPair& pair) {
  pending_.push_back({readingId, pointNumber, t, indoorLux, pair});
}

std::vector<OutdoorLog::Rejudged> OutdoorLog::rejudge(DaylightTime now, std::optional<SurveyError>& error) {
  std::vector<Rejudged> out;
  const DaylightTime latest = readings_.empty() ? DaylightTime::min() : readings_.back().takenAt;
  auto it = pending_.begin();
  while (it != pending_.end()) {
    const DaylightTime end = it->takenAt + kSteadyWindow;
    // A capture waits while the outdoor readings end before its moment plus kSteadyWindow and the
    // gap allowance after that end has not run out.
    if (latest < end && now - end <= kMaxOutdoorGap) {
      ++it;
      continue;
    }
    // A capture that still cannot be paired is dropped from pending_ without a result.
    const DaylightPairing again = pairWithOutdoor(readings_, it->takenAt, it->indoorLux, lowLux_);
    if (again.pair) {
      const bool changed = again.pair->doubts != it->pair.doubts || again.pair->outdoorLux != it->pair.outdoorLux;
      if (changed) {
        // The workbook is written only on a change. On an error the loop stops and returns what
        // was judged so far, and the failing capture stays pending.
        if (auto e = workbook_.setDaylightDoubts(it->readingId, again.pair->outdoorLux, again.pair->doubts)) {
          error = e;
          return out;
        }
      }
      out.push_back({it->pointNumber, *again.pair, changed});
    }
    it = pending_.erase(it);
  }
  return out;
}

}  // namespace lmv
