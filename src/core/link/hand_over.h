#pragma once
// The latest measured value, handed from the measurement thread to the
// recording and the spreadsheet link. Readers copy it under the lock and
// never hold the lock while they wait for anything else. Every value handed
// over is numbered and carries the steady-clock time it was taken, so that a
// reader tells a new reading from one it has seen, and a reading still
// arriving from one left behind when the meter went away.
#include <chrono>
#include <cstdint>
#include <mutex>

#include "monitor/measured_value.h"

namespace lmv {

struct HandOverValue {
  MeasuredValue recordCopy;  // read by the record tick and the manual sample
  MeasuredValue pasteCopy;   // read by the spreadsheet paste
  int32_t functionIndex = 0;
  int32_t valueCode = 0;
  int32_t rangeIndex = 0;
  int32_t unitCode = 0;
  int32_t reserved = 0;  // always 0
  // Set by the hand-over: 1 for the first value, one more for each next;
  // 0 while nothing was handed over.
  uint64_t sequence = 0;
  std::chrono::steady_clock::time_point takenAt{};
  // The PC's calendar time of the hand-over, UTC milliseconds since 1970:
  // what merges the readings of several meters (and of a logbook) by time.
  int64_t utcMilliseconds = 0;

  // A reading handed over after the one numbered seenSequence.
  bool newerThan(uint64_t seenSequence) const { return sequence > seenSequence; }
  // The reading is older than maxAge at now (a value never handed over is).
  bool staleAt(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::duration maxAge) const {
    return sequence == 0 || now - takenAt > maxAge;
  }
};

class HandOverArea {
 public:
  using Clock = std::chrono::steady_clock;

  // Hands the value over as taken at takenAt, with the next number.
  void put(HandOverValue value, Clock::time_point takenAt = Clock::now()) { replace(value, takenAt); }
  // Puts the new value and returns the one it replaces, in one hold of the
  // lock; value gets the number and time it was handed over with.
  HandOverValue replace(HandOverValue& value, Clock::time_point takenAt = Clock::now()) {
    std::lock_guard lock(mutex_);
    value.sequence = ++sequence_;
    value.takenAt = takenAt;
    value.utcMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    HandOverValue previous = value_;
    value_ = value;
    return previous;
  }
  HandOverValue take() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  HandOverValue value_;
  uint64_t sequence_ = 0;
};

}  // namespace lmv
