#pragma once
// The alarms of the desktop program on the monitored meter: fed by looks at
// the monitor's handed-over value (the port stays the monitor's), each new
// reading goes to every alarm, the monitor's stop or loss of the meter is
// the meter lost, and time passes for delays, armed hours and repeats.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "alarms/alarm_machine.h"
#include "link/hand_over.h"

namespace lmv {

struct WatchedAlarm {
  AlarmMachine machine;
  std::optional<AlarmChange> last;  // its latest change
};

using AlarmChanges = std::vector<std::pair<size_t, AlarmChange>>;  // alarm index, change

class AlarmWatch {
 public:
  // The alarms to watch; one whose text is unchanged keeps its state.
  void setAlarms(const std::vector<AlarmSpec>& specs);
  const std::vector<WatchedAlarm>& alarms() const { return alarms_; }

  // One look at the monitor: the value handed over (a new one if its number
  // is newer than the last seen) and whether the meter is being monitored.
  AlarmChanges look(const HandOverValue& value, bool monitoring, AlarmTime now);
  AlarmChanges acknowledge(std::optional<size_t> alarm, AlarmTime now);  // nullopt: every alarm
  // Any alarm active or latched and not acknowledged: the sound goes on.
  bool unacknowledged() const;

 private:
  AlarmChanges note(size_t alarm, std::optional<AlarmChange> change, AlarmChanges& out);

  std::vector<WatchedAlarm> alarms_;
  uint64_t seen_ = 0;
  std::optional<bool> monitoring_;
};

}  // namespace lmv
