#pragma once
// The clocks the record timing reads: the calendar clock in whole seconds
// (sample times, normal intervals) and a millisecond clock (fast intervals).
// Injected so that tests can run a recording of hours in an instant.
#include <cstdint>
#include <ctime>

#include "ui/ui_bridge.h"

namespace lmv {

class RecordClock {
 public:
  virtual ~RecordClock() = default;
  virtual std::time_t calendarSeconds() = 0;
  virtual int64_t milliseconds() = 0;  // monotonic
  virtual void sleepMilliseconds(int ms) = 0;

  // A timing thread's wait for its next due moment: until the calendar clock
  // reads second, or the millisecond clock reads ms, or the thread's bridge
  // is closed (its stop). It may return early; the thread looks at the time
  // again and waits on. By default one sleepMilliseconds(1): the tests'
  // clocks move only while slept on.
  virtual void waitForSecond(std::time_t /*second*/, UiBridge& /*stop*/) { sleepMilliseconds(1); }
  virtual void waitForMilliseconds(int64_t /*ms*/, UiBridge& /*stop*/) { sleepMilliseconds(1); }
};

class SystemRecordClock final : public RecordClock {
 public:
  std::time_t calendarSeconds() override;
  int64_t milliseconds() override;
  void sleepMilliseconds(int ms) override;
  // On the bridge's condition variable, which its close() signals.
  void waitForSecond(std::time_t second, UiBridge& stop) override;
  void waitForMilliseconds(int64_t ms, UiBridge& stop) override;
};

// The program's clock.
RecordClock& systemRecordClock();

}  // namespace lmv
