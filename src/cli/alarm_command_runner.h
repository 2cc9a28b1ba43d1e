#pragma once
// `log --on-alarm CMD`: the user's command run for each change of an alarm,
// one at a time in the order of the changes, on a thread of its own, so
// that the log never waits for it. CMD is the user's own text, run by
// /bin/sh -c; the change's details reach it only in environment variables
// (LMV_ALARM_*), never inside a command line. Changes that arrive while
// 64 wait are dropped, and said so.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "logbook/logbook_logger.h"

namespace lmv::cli {

// The environment variables of a change: LMV_ALARM_NAME, _METER, _SERIAL,
// _CHANGE, _STATE, _CONDITION, _LIMIT, _LUX (empty without a value, OVER
// over range), _TIME (UTC, ISO 8601), _TEXT.
std::map<std::string, std::string> alarmEnvironment(const LoggedAlarm& alarm);

class AlarmCommandRunner {
 public:
  static constexpr size_t kMaxWaiting = 64;

  // say gets what went wrong (a command that could not start or failed, a
  // change dropped), on the runner's or the caller's thread.
  AlarmCommandRunner(std::string command, std::function<void(const std::string&)> say);
  // Starts what still waits without waiting for it, then ends the thread; a
  // command still running is left to finish on its own.
  ~AlarmCommandRunner();
  AlarmCommandRunner(const AlarmCommandRunner&) = delete;
  AlarmCommandRunner& operator=(const AlarmCommandRunner&) = delete;

  // Never waits: false when the change was dropped.
  bool offer(const LoggedAlarm& alarm);
  uint64_t dropped() const;

 private:
  void run();
  // The child's pid, or -1 (said).
  int spawn(const std::map<std::string, std::string>& environment);

  std::string command_;
  std::function<void(const std::string&)> say_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::map<std::string, std::string>> waiting_;
  uint64_t dropped_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lmv::cli
