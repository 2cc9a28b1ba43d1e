#include "record/record_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace lmv {

std::time_t SystemRecordClock::calendarSeconds() { return std::time(nullptr); }

int64_t SystemRecordClock::milliseconds() {
  using namespace std::chrono;
  return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemRecordClock::sleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SystemRecordClock::waitForSecond(std::time_t second, UiBridge& stop) {
  using Ms = std::chrono::milliseconds;
  using std::chrono::system_clock;
  const Ms left = std::chrono::duration_cast<Ms>(system_clock::from_time_t(second) - system_clock::now());
  // Just past the second's start; at most a second at a time, so that a
  // calendar clock set back is noticed soon.
  if (left >= Ms(0)) stop.waitForClose(std::min(left + Ms(1), Ms(1000)));
}

void SystemRecordClock::waitForMilliseconds(int64_t ms, UiBridge& stop) {
  const int64_t left = ms - milliseconds();
  if (left > 0) stop.waitForClose(std::chrono::milliseconds(left));
}

RecordClock& systemRecordClock() {
  static SystemRecordClock clock;
  return clock;
}

}  // namespace lmv
