#pragma once
// The state of one alarm, driven by the readings of its meter, the meter's
// loss and return, and the passing of time. The caller brings the clock:
// every call carries the time (UTC milliseconds) and the local minute of
// the week, so that a test runs a week in a table of cases.
//
// The light's condition has a deadband: an alarm above 100 lx with 5 lx of
// deadband sees the light above from the first reading over 100 lx until a
// reading below 95 lx, so light flapping around the limit changes nothing.
// The condition counts only while the alarm is armed, and it must hold for
// the set delay (be gone for the clear delay) before the alarm sets
// (clears). Readings without a value (no value, no sensor) change nothing.
#include <cstdint>
#include <optional>
#include <string_view>

#include "alarms/alarm_spec.h"
#include "analysis/lux_reading.h"

namespace lmv {

enum class AlarmState : uint8_t {
  Normal,        // quiet
  Active,        // the condition holds, nobody acknowledged it
  Acknowledged,  // the condition holds, acknowledged: no more repeats
  Latched,       // the condition is gone, the alarm waits to be acknowledged
};

enum class AlarmChangeKind : uint8_t {
  Set,           // to Active
  Repeat,        // Active or Latched for another repeat interval
  Latched,       // Active to Latched
  Cleared,       // to Normal as the condition went
  Acknowledged,  // Active to Acknowledged, Latched to Normal
};

struct AlarmTime {
  int64_t utcMilliseconds = 0;
  int weekMinute = 0;  // local, Monday 00:00 is 0
};

struct AlarmChange {
  AlarmChangeKind kind = AlarmChangeKind::Set;
  AlarmState state = AlarmState::Normal;  // after the change
  int64_t utcMilliseconds = 0;
  std::optional<double> lux;  // the latest light, where there was one
  bool over = false;          // the latest reading was over range
};

std::string_view alarmStateWord(AlarmState state);           // "normal", "active", ...
std::string_view alarmChangeWord(AlarmChangeKind kind);      // "set", "repeat", ...

// The local minute of the week (Monday 00:00 is 0) of a UTC time.
int localWeekMinute(int64_t utcMilliseconds);
AlarmTime alarmTimeOf(int64_t utcMilliseconds);

class AlarmMachine {
 public:
  explicit AlarmMachine(AlarmSpec spec) : spec_(std::move(spec)) {}

  const AlarmSpec& spec() const { return spec_; }
  AlarmState state() const { return state_; }

  // Each returns the change it made, if any; at most one per call.
  std::optional<AlarmChange> reading(AlarmTime t, const LuxReading& reading);
  std::optional<AlarmChange> lost(AlarmTime t);
  std::optional<AlarmChange> back(AlarmTime t);
  // Time passing without news: delays run out, the armed hours begin or
  // end, a repeat is due.
  std::optional<AlarmChange> tick(AlarmTime t);
  std::optional<AlarmChange> acknowledge(AlarmTime t);

 private:
  std::optional<AlarmChange> evaluate(AlarmTime t);
  AlarmChange change(AlarmChangeKind kind, AlarmState to, AlarmTime t);

  AlarmSpec spec_;
  AlarmState state_ = AlarmState::Normal;
  bool condition_ = false;  // the raw condition, with its deadband
  std::optional<int64_t> heldSince_;   // the armed condition has held since
  std::optional<int64_t> goneSince_;   // the armed condition has been gone since
  int64_t lastNotice_ = 0;             // of the last set or repeat
  std::optional<double> lux_;
  bool over_ = false;
};

}  // namespace lmv
