#pragma once
// A record clock whose time passes only while the timing threads sleep, so a
// recording takes its samples at exact times however loaded the machine is,
// and in an instant. A test may hold time at a gate and move it on.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <limits>
#include <mutex>

#include "record/record_clock.h"

namespace lmv::test {

class VirtualRecordClock final : public RecordClock {
 public:
  // 2014-07-07 09:05:03.500 UTC unless told.
  explicit VirtualRecordClock(int64_t startMs = 1404723903500) : ms_(startMs) {}

  std::time_t calendarSeconds() override { return static_cast<std::time_t>(ms_.load() / 1000); }
  int64_t milliseconds() override { return ms_.load(); }
  void sleepMilliseconds(int ms) override {
    // At the gate the sleep returns without time passing, so the sleeper
    // still sees its stop request.
    std::unique_lock lock(mutex_);
    if (opened_.wait_for(lock, std::chrono::milliseconds(1), [&] { return ms_.load() + ms <= gate_; })) ms_ += ms;
  }

  int64_t now() const { return ms_.load(); }
  // Time stops at the gate until it is moved on.
  void setGate(int64_t ms) {
    {
      std::lock_guard lock(mutex_);
      gate_ = ms;
    }
    opened_.notify_all();
  }
  void openGate() { setGate(std::numeric_limits<int64_t>::max() / 2); }

 private:
  std::atomic<int64_t> ms_;
  std::mutex mutex_;
  std::condition_variable opened_;
  int64_t gate_ = std::numeric_limits<int64_t>::max() / 2;
};

}  // namespace lmv::test
