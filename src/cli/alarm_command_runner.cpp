/*
 * Runs the user's --on-alarm command for each alarm change on a worker thread of its own. offer()
 * turns a change into a map of LMV_ALARM_* variables and queues it under mutex_; run() takes the
 * queued maps one by one, starts /bin/sh -c through spawn() and polls the child until it ends
 * before it takes the next. The constructor starts the thread last in its initializer list, after
 * command_ and say_ are set, so run() only ever sees built members. The destructor sets stopping_
 * and wakes the thread; each entry still queued is then started without being waited for, and the
 * thread returns once the queue is empty.
 */
#include "alarm_command_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "alarms/alarm_text.h"
#include "base/utc_time.h"

// The process environment from POSIX; spawn() copies it into each child's environment.
extern char** environ;

namespace lmv::cli {

// Every key is set for every change, some to an empty string, so the command can read each one
// without testing whether it is set.
std::map<std::string, std::string> alarmEnvironment(const LoggedAlarm& a) {
  std::map<std::string, std::string> env;
  env["LMV_ALARM_NAME"] = a.spec.name;
  env["LMV_ALARM_METER"] = a.meterName;
  env["LMV_ALARM_SERIAL"] = a.identity.serialNumberText;
  env["LMV_ALARM_CHANGE"] = std::string(alarmChangeWord(a.change.kind));
  env["LMV_ALARM_STATE"] = std::string(alarmStateWord(a.change.state));
  env["LMV_ALARM_CONDITION"] = a.spec.condition == AlarmCondition::Above   ? "above"
                               : a.spec.condition == AlarmCondition::Below ? "below"
                                                                           : "lost";
  env["LMV_ALARM_LIMIT"] = a.spec.condition == AlarmCondition::Lost ? "" : alarmLuxText(a.spec.limitLux);
  // Over range is tested first: an over-range change gives OVER even when it also carries a
  // reading, and a change with neither gives an empty value.
  env["LMV_ALARM_LUX"] = a.change.over ? "OVER" : a.change.lux ? alarmLuxText(*a.change.lux) : "";
  env["LMV_ALARM_TIME"] = utcIsoText(a.change.utcMilliseconds);
  env["LMV_ALARM_TEXT"] = a.text;
  return env;
}

AlarmCommandRunner::AlarmCommandRunner(std::string command, std::function<void(const std::string&)> say)
    : command_(std::move(command)), say_(std::move(say)), thread_([this] { run(); }) {}

// stopping_ is set under the lock so run() cannot miss it between testing its wait predicate and
// sleeping.
AlarmCommandRunner::~AlarmCommandRunner() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool AlarmCommandRunner::offer(const LoggedAlarm& alarm) {
  {
    std::lock_guard lock(mutex_);
    // At kMaxWaiting queued maps (64) a change is counted in dropped_ instead of being queued.
    if (waiting_.size() >= kMaxWaiting) {
      ++dropped_;
    } else {
      waiting_.push_back(alarmEnvironment(alarm));
      wake_.notify_all();
      return true;
    }
  }
  // say_ is called only after the lock is released, so it may call dropped(), which takes the same
  // non-recursive mutex.
  if (say_) say_("--on-alarm: " + std::to_string(kMaxWaiting) + " commands wait; not run for " + alarm.text);
  return false;
}

uint64_t AlarmCommandRunner::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

int AlarmCommandRunner::spawn(const std::map<std::string, std::string>& environment) {
  std::vector<std::string> entries;
  // Inherited LMV_ALARM_* entries are left out, so each of these names appears once, with this
  // change's value.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "LMV_ALARM_", 10) != 0) entries.emplace_back(*e);
  for (const auto& [key, value] : environment) entries.push_back(key + "=" + value);
  std::vector<char*> envp;
  // The pointers point into entries, which is not changed again, so they stay valid until
  // posix_spawn has copied them.
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Copies, because argv needs non-const char pointers.
  std::string shell = "/bin/sh", dashC = "-c", command = command_;
  char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};
  // Its output goes to standard error: standard output is the log's own.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The command's standard input is /dev/null.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // File descriptor 1 of the child becomes a copy of 2, so the command's standard output reaches
  // standard error.
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  pid_t pid = -1;
  // posix_spawn returns the error number rather than setting errno, which is why failed is what
  // strerror is given.
  const int failed = posix_spawn(&pid, shell.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    if (say_) say_("--on-alarm: cannot start /bin/sh: " + std::string(std::strerror(failed)));
    return -1;
  }
  return pid;
}

void AlarmCommandRunner::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Sleeps until a change waits or the runner is stopping.
    wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    // The queue can only be empty here when stopping_ is set, so the thread ends; while it is
    // stopping with entries left, it goes on starting them.
    if (waiting_.empty()) return;
    const auto environment = std::move(waiting_.front());
    waiting_.pop_front();
    // Read under the lock: once the runner is stopping, the child just started is not waited for.
    const bool leaving = stopping_;
    lock.unlock();
    const int pid = spawn(environment);
    // One at a time, in order; at the end what waits is started without
    // waiting for it.
    while (pid > 0 && !leaving) {
      int status = 0;
      // WNOHANG polls instead of blocking, so stopping_ is noticed within the 20 ms wait below
      // even while a command runs long.
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        // Silent for exit status 0; otherwise the message gives the exit status, or the signal
        // when the child did not exit normally.
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && say_)
          say_("--on-alarm: the command failed (" +
               (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status))) +
               ") for " + environment.at("LMV_ALARM_TEXT"));
        break;
      }
      // done is 0 while the child still runs; any error other than an interrupted call ends the
      // waiting for this child.
      if (done < 0 && errno != EINTR) break;
      // A lock of its own, because lock is released here; wait_for returns true once stopping_ is
      // set, leaving the child to run on.
      std::unique_lock wait(mutex_);
      if (wake_.wait_for(wait, std::chrono::milliseconds(20), [&] { return stopping_; })) break;
    }
    // The lock is taken again before the queue is looked at.
    lock.lock();
  }
}

}  // namespace lmv::cli
