#pragma once
// A log: several meters (a meter set) written into a logbook at an
// interval until stopped, for days or a year. At each tick every connected
// meter's newest reading, if it is new, becomes a sample with the PC's time
// it was read; at least once a second (at every tick of an interval of a
// second or more) the samples and events are committed. A meter that is
// lost is looked for again by its serial number and the log goes on; its
// loss, its return and the gap in its samples are events. A commit that
// fails keeps everything in memory and is tried again a second later.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "alarms/alarm_machine.h"
#include "logbook/logbook_writer.h"
#include "meters/meter_set.h"

namespace lmv {

// A sample as it was logged, for those who pass it on (publishing).
struct LoggedSample {
  size_t meter = 0;  // index in LoggerSettings::meters
  std::string name;
  MeterIdentity identity;
  LogSample sample;
};

// A change of an alarm as it was logged.
struct LoggedAlarm {
  size_t alarm = 0;  // index in LoggerSettings::alarms
  AlarmSpec spec;
  std::optional<size_t> meter;  // index in LoggerSettings::meters, once known
  std::string meterName;
  MeterIdentity identity;  // empty serial while the meter never answered
  AlarmChange change;
  std::string text;  // as the event keeps it
};

struct LoggerSettings {
  std::vector<MeterSpec> meters;
  int64_t intervalMilliseconds = 1000;
  int language = 1;  // of the messages
  ChannelTiming timing;
  std::vector<AlarmSpec> alarms;
  // Called on the logger's thread for each sample taken and each change of
  // an alarm (after its event was added); they must not wait for anything.
  std::function<void(const LoggedSample&)> onSample;
  std::function<void(const LoggedAlarm&)> onAlarm;
};

class LogbookLogger {
 public:
  // say gets each message for the user (a meter found, lost, back; a
  // commit that failed), on the logger's thread.
  LogbookLogger(LogbookWriter& writer, LoggerSettings settings, std::function<void(const std::string&)> say);
  ~LogbookLogger();
  LogbookLogger(const LogbookLogger&) = delete;
  LogbookLogger& operator=(const LogbookLogger&) = delete;

  // Checks the meters (a device given twice, a name that cannot be used);
  // the reason when refused.
  std::optional<std::string> prepare();
  // Alarms that watch no meter of the settings (the reason), checked by
  // prepare() too; a name no meter has may be a serial number while a meter
  // has no name of its own.
  static std::optional<std::string> alarmsRefused(const LoggerSettings& settings);
  // The meter an alarm watches, where its name says it before the meters
  // answered.
  static std::optional<size_t> alarmMeter(const LoggerSettings& settings, const AlarmSpec& alarm);
  // Starts the meters and, with ownThread, the thread that calls step().
  void start(bool ownThread = true);
  // Ends the thread and the meters (each given back), then takes the last
  // readings and commits, with the log's stop event.
  std::optional<LogbookError> stop();

  // One turn of the log at a steady-clock time in milliseconds: the meters'
  // news, the samples that are due, the commit that is due. Called by the
  // logger's thread, or by a test that runs without it.
  void step(int64_t steadyMilliseconds);

  // Acknowledges every alarm at the logger's next turn; from any thread.
  void acknowledgeAlarms();
  // An event of someone else's, added at the logger's next turn; from any
  // thread.
  void addEvent(LogEvent event);
  // Another set of alarms (the log's settings read again), taken at the
  // logger's next turn; from any thread. An alarm defined as before keeps
  // its state; one that goes while not normal is an event ("removed").
  void replaceAlarms(std::vector<AlarmSpec> alarms);

  uint64_t samplesTaken() const { return samplesTaken_.load(); }
  uint64_t commits() const { return commits_.load(); }
  std::optional<LogbookError> lastError() const;
  const MeterSet& meters() const { return set_; }

  static constexpr int64_t kCommitMilliseconds = 1000;

 private:
  struct MeterLog {
    std::optional<int64_t> meterId;  // once it answered
    uint64_t sequence = 0;           // of the last reading taken
    bool foundThisRun = false;
    bool searchSaid = false;  // "not found" was said
    bool lost = false;        // lost since its last sample
    MeterIdentity identity;   // once it answered
  };
  struct AlarmLog {
    AlarmMachine machine;
    std::optional<size_t> meter;  // bound by name now, or by serial number once it answers
  };

  void run();
  void handle(const ChannelEvent& e);
  void takeSamples();
  void commit();
  std::string nameOf(size_t meter) const;
  void alarmChanged(size_t alarm, const std::optional<AlarmChange>& change);
  template <class F>
  void forAlarmsOf(size_t meter, F&& f);
  void takeNewAlarms();

  LogbookWriter& writer_;
  LoggerSettings settings_;
  std::function<void(const std::string&)> say_;
  MeterSet set_;
  std::vector<MeterLog> logs_;
  std::vector<AlarmLog> alarms_;
  std::atomic<bool> acknowledge_{false};
  std::mutex newAlarmsMutex_;
  std::optional<std::vector<AlarmSpec>> newAlarms_;
  bool alarmsChanged_ = false;  // events to commit at once
  std::mutex outsideMutex_;
  std::vector<LogEvent> outsideEvents_;

  std::mutex eventsMutex_;
  std::vector<ChannelEvent> events_;

  std::optional<int64_t> nextTick_;
  std::optional<int64_t> lastCommit_;
  std::atomic<uint64_t> samplesTaken_{0};
  std::atomic<uint64_t> commits_{0};
  mutable std::mutex errorMutex_;
  std::optional<LogbookError> lastError_;

  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
  std::thread thread_;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace lmv
