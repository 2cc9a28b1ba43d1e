#pragma once
// The alarms of a running log as its logbook tells them: each alarm's last
// change since the log last started, read from the logbook's events with a
// short read-only query (the log goes on writing meanwhile). A log that
// stopped has no alarm that is active.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alarms/alarm_machine.h"
#include "logbook/logbook_error.h"
#include "logbook/logbook_records.h"

namespace lmv {

struct LogAlarmState {
  std::string name;
  AlarmState state = AlarmState::Normal;
  int64_t atMilliseconds = 0;  // of its last change
  std::string text;            // of that change, as the event has it
};

struct LogAlarmStates {
  bool running = false;  // the log started and did not stop since
  std::vector<LogAlarmState> alarms;  // those not normal, in the order they last changed
};

// From the events of a log (oldest first).
LogAlarmStates logAlarmStates(const std::vector<LogEvent>& events);
// From the logbook file.
LogbookResult<LogAlarmStates> readLogAlarmStates(const std::string& path);

}  // namespace lmv
