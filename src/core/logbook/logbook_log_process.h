#pragma once
// A signal for the log that writes a logbook (SIGUSR1: acknowledge every
// alarm; SIGHUP: read the alarms of its configuration file again). The log
// is the process that holds the logbook's writer lock, found through
// /proc; the signal goes through a pidfd taken before the lock is checked,
// so no other process is signalled, also when the log ended and its
// process id was given to another meanwhile.
#include <optional>
#include <string>

namespace lmv {

// Sends signal to the log writing logbook. With config, only to a log that
// was started with `--config` naming that file. The reason when nothing was
// sent.
// The working folder of a running log started with `--config` naming the
// file, where a logbook the file gives by a relative path is; nothing when
// no such log runs.
std::optional<std::string> logFolderOfConfig(const std::string& config);

// Whether a log holds the logbook's writer lock now (a log that was killed
// holds none, though its logbook says it started and never stopped).
bool logbookLogRunning(const std::string& logbook);

std::optional<std::string> signalLogbookLog(const std::string& logbook, int signal, const std::string& config = {});

}  // namespace lmv
