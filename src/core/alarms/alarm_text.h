#pragma once
// The text form of an alarm, as `log --alarm` and the log's configuration
// file take it and the desktop keeps it:
//
//   [METER:]CONDITION[,SETTING]...
//
//   CONDITION  above=LUX | below=LUX | lost
//   SETTING    deadband=LUX          clears only this far back past the limit (0)
//              set=DURATION          the condition holds this long first (0)
//              clear=DURATION        and is gone this long before it clears (0)
//              latch                 stays until acknowledged
//              repeat=DURATION       repeats while unacknowledged (never)
//              armed=[DAYS/]HH:MM-HH:MM | armed=DAYS
//                                    armed only then; repeatable (always)
//              name=NAME             (METER CONDITION, e.g. "gallery above 5 lx")
//   DURATION   seconds, or a number with s, m or h: 90, 90s, 15m, 2h
//   DAYS       daily, Mon .. Sun, or a range Mon-Fri, Fri-Mon
//
// METER is a meter's name or serial number (may be left out when one meter
// is logged). A time span whose end is at or before its start runs over
// midnight into the next day (Sunday's into Monday); 24:00 is the end of
// the day.
#include <optional>
#include <string>
#include <string_view>

#include "alarms/alarm_machine.h"
#include "alarms/alarm_spec.h"

namespace lmv {

// The alarm, or nothing with error saying what is wrong where.
std::optional<AlarmSpec> parseAlarmSpec(std::string_view text, std::string& error);
// The text form that parses back to the same alarm.
std::string alarmSpecText(const AlarmSpec& spec);
// "above 5 lx", "below 0.5 lx", "lost".
std::string alarmConditionText(const AlarmSpec& spec);
// A number of lux as the texts write it: "412.5", "5".
std::string alarmLuxText(double lux);

// What a logbook event and the command line say of a change:
// "NAME: set (active); 412.5 lx", "NAME: cleared (normal)", "...; over range".
std::string alarmChangeText(const AlarmSpec& spec, const AlarmChange& change);

}  // namespace lmv
