#pragma once
// What an alarm watches and how it behaves: one meter, a limit in lux that
// the light must not pass (or the meter's loss), a deadband, delays before
// it sets and before it clears, whether it waits for an acknowledgement,
// how often it repeats while nobody acknowledged it, and the hours of the
// week when it is armed.
#include <cstdint>
#include <string>
#include <vector>

namespace lmv {

enum class AlarmCondition : uint8_t {
  Above,  // the light is above the limit (over range always is)
  Below,  // the light is below the limit
  Lost,   // the meter stopped answering
};

inline constexpr int kMinutesPerWeek = 7 * 24 * 60;

// A span of the week in local time: from a minute of the week (Monday
// 00:00 is 0) for a number of minutes, running on over the end of the week
// into Monday.
struct ArmedSpan {
  int fromMinute = 0;     // 0 .. kMinutesPerWeek - 1
  int lengthMinutes = 0;  // 1 .. kMinutesPerWeek

  bool contains(int weekMinute) const {
    const int offset = ((weekMinute - fromMinute) % kMinutesPerWeek + kMinutesPerWeek) % kMinutesPerWeek;
    return offset < lengthMinutes;
  }
  bool operator==(const ArmedSpan&) const = default;
};

struct AlarmSpec {
  std::string name;   // how events, messages and publishing name it
  std::string meter;  // the meter's name or serial number; empty: the log's only meter
  AlarmCondition condition = AlarmCondition::Above;
  double limitLux = 0.0;
  double deadbandLux = 0.0;  // an alarm on the light clears only this far back past its limit
  int64_t setDelayMilliseconds = 0;    // the condition must hold this long before the alarm sets
  int64_t clearDelayMilliseconds = 0;  // and be gone this long before it clears
  bool latched = false;                // stays until acknowledged, even when the condition is gone
  int64_t repeatMilliseconds = 0;      // repeats while unacknowledged; 0: never
  std::vector<ArmedSpan> armed;        // empty: always armed

  bool armedAt(int weekMinute) const {
    if (armed.empty()) return true;
    for (const ArmedSpan& span : armed)
      if (span.contains(weekMinute)) return true;
    return false;
  }
  bool operator==(const AlarmSpec&) const = default;
};

}  // namespace lmv
