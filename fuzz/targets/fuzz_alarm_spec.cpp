// The text form of alarms, as `log --alarm`, the log's configuration file
// and the desktop's preferences give it: either refused with a message that
// names the text, or read to an alarm whose canonical text reads back to the
// same alarm.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "alarms/alarm_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto spec = lmv::parseAlarmSpec(text, error);
  if (!spec) {
    if (error.rfind("alarm '", 0) != 0) std::abort();
    return 0;
  }
  for (const lmv::ArmedSpan& s : spec->armed)
    if (s.fromMinute < 0 || s.fromMinute >= lmv::kMinutesPerWeek || s.lengthMinutes < 1 ||
        s.lengthMinutes > lmv::kMinutesPerWeek)
      std::abort();
  std::string again;
  const auto back = lmv::parseAlarmSpec(lmv::alarmSpecText(*spec), again);
  if (!back || !(*back == *spec)) std::abort();
  return 0;
}
