#pragma once
// The alarms of a log's configuration file (the `alarm = SPEC` lines of
// `log --config FILE`), read for the desktop program and written back with
// every other line and comment as it was. The file is written to a
// temporary file beside it and renamed over it, and only when it is still
// what was read: a file changed meanwhile (by hand, by another window) or
// one that cannot be written is refused with the reason.
#include <optional>
#include <string>
#include <vector>

#include "alarms/alarm_spec.h"

namespace lmv {

struct LogConfigAlarms {
  std::string path;
  std::string text;  // the file as it was read
  std::vector<AlarmSpec> alarms;
  std::vector<std::string> problems;  // alarm lines that do not parse (kept as they are)
  // The meters of the `port` lines: their names, or their devices where
  // they have none.
  std::vector<std::string> meters;
  std::string logbook;  // as written; a relative path is of the log's own folder
};

// The configuration, or nothing with error saying why.
std::optional<LogConfigAlarms> readLogConfigAlarms(const std::string& path, std::string& error);

// The file's text with its alarm lines made those of alarms: the first ones
// changed in place, those left over removed, new ones after the last alarm
// line (or at the end). Lines that are not alarm lines (comments, blank
// lines, an alarm line that does not parse) stay exactly as they were.
std::string textWithAlarms(const std::string& text, const std::vector<AlarmSpec>& alarms);

// Writes alarms into the file read as config; the reason when refused.
std::optional<std::string> writeLogConfigAlarms(const LogConfigAlarms& config, const std::vector<AlarmSpec>& alarms);

}  // namespace lmv
