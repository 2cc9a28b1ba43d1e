#pragma once
// The texts of the desktop program's alarms in Japanese and English: the
// Alarms window's captions, its lists, the notes about notifications and
// sounds, and the notification itself. "%1" stands for a value:
// alarmText(entry, value).
#include <string>
#include <string_view>

#include "alarms/alarm_machine.h"
#include "ui/text_table.h"

namespace lmv {

enum AlarmText : int {
  AlarmTextMenu,
  AlarmTextWindowTitle,
  AlarmTextDefinedGroup,
  AlarmTextSpecField,
  AlarmTextSpecHint,
  AlarmTextAdd,
  AlarmTextRemove,
  AlarmTextDefinedList,
  AlarmTextActiveGroup,
  AlarmTextActiveList,
  AlarmTextAcknowledge,
  AlarmTextClose,
  AlarmTextNoAlarms,
  AlarmTextNoneActive,
  AlarmTextMeterLine,      // %1: the live value, or none
  AlarmTextNotMonitoring,
  AlarmTextStateNormal,
  AlarmTextStateActive,
  AlarmTextStateAcknowledged,
  AlarmTextStateLatched,
  AlarmTextSince,          // %1: local time
  AlarmTextNoNotifications,
  AlarmTextNoSound,
  AlarmTextNotificationTitle,  // %1: the alarm's name
  AlarmTextNotificationSet,    // %1: the light
  AlarmTextNotificationRepeat,
  AlarmTextNotificationLost,
  AlarmTextSpecInvalid,  // %1: what is wrong
  // The alarms of the logging meters.
  AlarmTextLogGroup,
  AlarmTextLogConfigField,
  AlarmTextLogChoose,
  AlarmTextLogFileFilter,
  AlarmTextLogMeters,  // %1: the meters' names
  AlarmTextLogSpecField,
  AlarmTextLogAdd,
  AlarmTextLogChange,
  AlarmTextLogRemove,
  AlarmTextLogDefinedList,
  AlarmTextLogActiveList,
  AlarmTextLogAcknowledge,
  AlarmTextLogNoFile,
  AlarmTextLogNotRunning,
  AlarmTextLogProblem,       // %1: what, where
  AlarmTextLogWrittenTaken,  // %1: the file
  AlarmTextLogWrittenNotTaken,  // %1: why the log did not take it
  AlarmTextLogAcknowledgeSent,
  AlarmTextLogNeedsMeter,
  AlarmTextMonitoredTab,
  AlarmTextLoggingTab,
  AlarmTextCount
};

const TextTable& alarmTexts();
std::string alarmText(int entry, std::string_view value = {});
int alarmStateText(AlarmState state);

}  // namespace lmv
