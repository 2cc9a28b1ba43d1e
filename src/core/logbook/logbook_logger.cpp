/*
 * Runs a logbook's log. Meter channels report their events from their own threads into a queue
 * under eventsMutex_ and wake the loop. step, run by run on the logger's own thread, handles those
 * events and the events added from outside, takes one sample per connected meter at each interval
 * tick, feeds readings and connection changes to the alarm machines, and hands everything to the
 * LogbookWriter, committing when due. prepare comes before start; start writes the start event and
 * starts the channels; stop ends the loop, drains what is queued, writes the stop event and
 * commits. Replacing and acknowledging alarms can be asked from other threads and is taken up at
 * the next step.
 */
#include "logbook/logbook_logger.h"

#include <algorithm>
#include <chrono>

#include "alarms/alarm_text.h"
#include "base/utc_time.h"
#include "meters/meter_texts.h"

namespace lmv {
namespace {

// A monotonic clock, so a change of the wall clock does not shift ticks or commit times.
int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Only tenths are shown: 1500 gives "1.5 s", 1250 gives "1.2 s", 2000 gives "2 s".
std::string intervalText(int64_t ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

}  // namespace

LogbookLogger::LogbookLogger(LogbookWriter& writer, LoggerSettings settings,
                             std::function<void(const std::string&)> say)
    : writer_(writer),
      settings_(std::move(settings)),
      say_(std::move(say)),
      set_(ChannelObserver{{},
                           [this](const ChannelEvent& e) {
                             {
                               // Runs on the channels' threads, so the queue is guarded; the
                               // notify wakes run so the event is handled without waiting for the
                               // next tick or commit.
                               std::lock_guard lock(eventsMutex_);
                               events_.push_back(e);
                             }
                             std::lock_guard lock(wakeMutex_);
                             wake_.notify_all();
                           }},
           settings_.timing),
      logs_(settings_.meters.size()) {
  // At least 1 ms, so the modulo in step never divides by zero.
  settings_.intervalMilliseconds = std::max<int64_t>(1, settings_.intervalMilliseconds);
}

LogbookLogger::~LogbookLogger() { stop(); }

std::optional<std::string> LogbookLogger::prepare() {
  // The first refused meter ends prepare; the meters added before it stay in the set.
  for (const MeterSpec& spec : settings_.meters)
    if (auto refused = set_.add(spec)) return refused;
  alarms_.clear();
  if (auto refused = alarmsRefused(settings_)) return refused;
  // An alarm whose meter is named only by a serial number not yet seen gets no meter here; handle
  // gives it one when that meter answers.
  for (const AlarmSpec& alarm : settings_.alarms) alarms_.push_back({AlarmMachine(alarm), alarmMeter(settings_, alarm)});
  return std::nullopt;
}

std::optional<size_t> LogbookLogger::alarmMeter(const LoggerSettings& settings, const AlarmSpec& alarm) {
  for (size_t m = 0; m < settings.meters.size(); ++m) {
    const MeterSpec& spec = settings.meters[m];
    // An alarm that names no meter belongs to the only meter, and to none when there are several;
    // otherwise it matches the meter's name or its non-empty serial.
    if (alarm.meter.empty() ? settings.meters.size() == 1
                            : spec.name == alarm.meter || (!spec.serial.empty() && spec.serial == alarm.meter))
      return m;
  }
  return std::nullopt;
}

std::optional<std::string> LogbookLogger::alarmsRefused(const LoggerSettings& settings) {
  bool unnamed = false;
  for (const MeterSpec& spec : settings.meters) unnamed = unnamed || spec.name.empty();
  for (const AlarmSpec& alarm : settings.alarms) {
    if (alarmMeter(settings, alarm)) continue;
    if (alarm.meter.empty())
      return "alarm '" + alarm.name + "' does not say which meter it watches: write METER: before its condition";
    // A meter without a name is known by its serial number once it answers.
    if (!unnamed) return "alarm '" + alarm.name + "' watches the meter '" + alarm.meter + "', which no --port names";
  }
  return std::nullopt;
}

void LogbookLogger::acknowledgeAlarms() {
  // Atomic flag, cleared and acted on once by the next step.
  acknowledge_ = true;
  std::lock_guard lock(wakeMutex_);
  wake_.notify_all();
}

void LogbookLogger::addEvent(LogEvent event) {
  {
    std::lock_guard lock(outsideMutex_);
    outsideEvents_.push_back(std::move(event));
  }
  std::lock_guard lock(wakeMutex_);
  wake_.notify_all();
}

void LogbookLogger::replaceAlarms(std::vector<AlarmSpec> alarms) {
  {
    std::lock_guard lock(newAlarmsMutex_);
    newAlarms_ = std::move(alarms);
  }
  std::lock_guard lock(wakeMutex_);
  wake_.notify_all();
}

// Alarms whose spec equals a new one keep their machine and its state; the others are built fresh.
// New alarms find their meter by the settings, or by the serial numbers of meters already
// answered.
void LogbookLogger::takeNewAlarms() {
  std::optional<std::vector<AlarmSpec>> next;
  {
    std::lock_guard lock(newAlarmsMutex_);
    next.swap(newAlarms_);
  }
  if (!next) return;
  std::vector<AlarmLog> taken;
  for (const AlarmSpec& spec : *next) {
    auto same =
        std::find_if(alarms_.begin(), alarms_.end(), [&](const AlarmLog& a) { return a.machine.spec() == spec; });
    if (same != alarms_.end()) {
      taken.push_back(std::move(*same));
      alarms_.erase(same);
      continue;
    }
    AlarmLog a{AlarmMachine(spec), alarmMeter(settings_, spec)};
    for (size_t m = 0; !a.meter && m < logs_.size(); ++m)
      if (!spec.meter.empty() && logs_[m].identity.serialNumberText == spec.meter) a.meter = m;
    taken.push_back(std::move(a));
  }
  // What is left goes: an alarm that was not normal says so, so that
  // readers of the logbook do not keep it as active.
  for (const AlarmLog& gone : alarms_) {
    if (gone.machine.state() == AlarmState::Normal) continue;
    LogEvent event;
    event.kind = std::string(log_event::kAlarm);
    event.atMilliseconds = utcMillisecondsNow();
    event.text = gone.machine.spec().name + ": removed (" + std::string(alarmStateWord(AlarmState::Normal)) + ")";
    if (gone.meter) event.meterId = logs_[*gone.meter].meterId;
    writer_.addEvent(event);
    alarmsChanged_ = true;
  }
  // The alarms now follow the new list's order, which is the index alarmChanged passes on as
  // logged.alarm.
  alarms_ = std::move(taken);
  settings_.alarms = std::move(*next);
}

template <class F>
void LogbookLogger::forAlarmsOf(size_t meter, F&& f) {
  for (size_t a = 0; a < alarms_.size(); ++a)
    if (alarms_[a].meter == meter) alarmChanged(a, f(alarms_[a].machine));
}

// Each change is written as an alarm event carrying the lux value. alarmsChanged_ makes step
// commit it at once. The meter's name comes from the channel when the alarm has a meter, otherwise
// from the meter text of the spec.
void LogbookLogger::alarmChanged(size_t alarm, const std::optional<AlarmChange>& change) {
  if (!change) return;
  const AlarmLog& a = alarms_[alarm];
  LoggedAlarm logged;
  logged.alarm = alarm;
  logged.spec = a.machine.spec();
  logged.change = *change;
  logged.text = alarmChangeText(logged.spec, *change);
  LogEvent event;
  event.kind = std::string(log_event::kAlarm);
  event.atMilliseconds = change->utcMilliseconds;
  event.text = logged.text;
  event.value = change->lux;
  logged.meter = a.meter;
  if (a.meter) {
    event.meterId = logs_[*a.meter].meterId;
    logged.meterName = nameOf(*a.meter);
    logged.identity = logs_[*a.meter].identity;
  } else {
    logged.meterName = logged.spec.meter;
  }
  writer_.addEvent(event);
  alarmsChanged_ = true;
  if (settings_.onAlarm) settings_.onAlarm(logged);
}

void LogbookLogger::start(bool ownThread) {
  // A second start does nothing.
  if (started_) return;
  started_ = true;
  std::string meters;
  for (const MeterSpec& spec : settings_.meters) {
    meters += meters.empty() ? "" : ", ";
    meters += spec.device + (spec.name.empty() ? "" : " (" + spec.name + ")");
  }
  LogEvent start;
  start.kind = std::string(log_event::kStart);
  start.atMilliseconds = utcMillisecondsNow();
  start.text = "interval " + intervalText(settings_.intervalMilliseconds) + "; meters: " + meters;
  // The start event's value carries the interval in milliseconds.
  start.value = static_cast<double>(settings_.intervalMilliseconds);
  writer_.addEvent(start);
  set_.start();
  // Without ownThread, no thread here runs the loop.
  if (ownThread) thread_ = std::thread([this] { run(); });
}

std::optional<LogbookError> LogbookLogger::stop() {
  // Also reached by a second stop, or a stop without start, which only reports the last error.
  if (!started_ || stopped_) return lastError();
  stopped_ = true;
  {
    std::lock_guard lock(wakeMutex_);
    stopRequested_ = true;
    wake_.notify_all();
  }
  // The thread is joined before the channels stop and the queues are drained, so handle and the
  // writer are used by one thread only from here.
  if (thread_.joinable()) thread_.join();
  set_.stop();
  std::vector<ChannelEvent> events;
  {
    std::lock_guard lock(eventsMutex_);
    events.swap(events_);
  }
  for (const ChannelEvent& e : events) handle(e);
  {
    std::lock_guard lock(outsideMutex_);
    // Still under the mutex, as addEvent may be called from another thread meanwhile.
    for (LogEvent& e : outsideEvents_) writer_.addEvent(std::move(e));
    outsideEvents_.clear();
  }
  LogEvent stop;
  stop.kind = std::string(log_event::kStop);
  stop.atMilliseconds = utcMillisecondsNow();
  writer_.addEvent(stop);
  commit();
  return lastError();
}

std::optional<LogbookError> LogbookLogger::lastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

std::string LogbookLogger::nameOf(size_t meter) const {
  const MeterView v = set_.view(meter);
  // Falls back to the configured device while the channel knows no name.
  return v.name.empty() ? settings_.meters[meter].device : v.name;
}

void LogbookLogger::run() {
  for (;;) {
    const int64_t now = steadyNow();
    step(now);
    // Sleeps until the earlier of the next tick and the next due commit, and at least 1 ms.
    const int64_t due = std::min(nextTick_.value_or(now), lastCommit_.value_or(now) + kCommitMilliseconds);
    std::unique_lock lock(wakeMutex_);
    // Checked before waiting, so a stop asked during step is not missed for a whole wait.
    if (stopRequested_) return;
    wake_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(1, due - now)), [&] { return stopRequested_; });
    if (stopRequested_) return;
  }
}

void LogbookLogger::handle(const ChannelEvent& e) {
  MeterLog& log = logs_[e.meter];
  const std::string name = nameOf(e.meter);
  const auto say = [&](const std::string& wanted) {
    if (say_) say_(meterEventMessage(e, name, wanted, settings_.language));
  };
  LogEvent event;
  event.meterId = log.meterId;
  event.atMilliseconds = e.utcMilliseconds;
  switch (e.kind) {
    case ChannelEventKind::Connected:
    case ChannelEventKind::Back: {
      say({});
      // The meter is registered with the writer once per logger. If its configured name is
      // refused, that is said and it is registered again without a name; if that fails too, the
      // error is kept and the event is dropped.
      if (!log.meterId) {
        auto id = writer_.meter(e.identity, settings_.meters[e.meter].name);
        if (!id) {
          if (say_) say_(id.error().message(settings_.language));
          // Named as before, or after its serial number.
          id = writer_.meter(e.identity, {});
          if (!id) {
            std::lock_guard lock(errorMutex_);
            lastError_ = id.error();
            return;
          }
        }
        log.meterId = *id;
        // Starting from the channel's latest sequence means takeSamples takes only values that
        // come after registration.
        log.sequence = set_.latest(e.meter).sequence;
      }
      log.identity = e.identity;
      for (AlarmLog& a : alarms_)
        if (!a.meter && a.machine.spec().meter == e.identity.serialNumberText) a.meter = e.meter;
      event.meterId = log.meterId;
      // The first answer in this run writes Found, later ones Back.
      event.kind = std::string(log.foundThisRun ? log_event::kBack : log_event::kFound);
      const std::string model =
          e.identity.modelIndex == 0 || e.identity.modelIndex == 1 ? kModelNames[e.identity.modelIndex] : "?";
      event.text = model + " " + e.identity.serialNumberText + " firmware " + e.identity.firmwareVersionText + " on " +
                   e.device;
      log.foundThisRun = true;
      writer_.addEvent(event);
      forAlarmsOf(e.meter, [&](AlarmMachine& m) { return m.back(alarmTimeOf(e.utcMilliseconds)); });
      return;
    }
    case ChannelEventKind::Lost:
      say({});
      // Makes the next sample write a gap from the last sample kept.
      log.lost = true;
      event.kind = std::string(log_event::kLost);
      event.text = e.device;
      writer_.addEvent(event);
      forAlarmsOf(e.meter, [&](AlarmMachine& m) { return m.lost(alarmTimeOf(e.utcMilliseconds)); });
      return;
    case ChannelEventKind::Refused:
      say({});
      event.kind = std::string(log_event::kRefused);
      event.text = "firmware " + e.detail + " on " + e.device;
      writer_.addEvent(event);
      return;
    case ChannelEventKind::NotFound:
    case ChannelEventKind::WrongMeter:
      // A meter not found since the log began is as lost as one pulled out.
      if (!log.foundThisRun)
        forAlarmsOf(e.meter, [&](AlarmMachine& m) { return m.lost(alarmTimeOf(e.utcMilliseconds)); });
      // Said once, not at every pass of the search.
      if (log.foundThisRun || log.searchSaid) return;
      log.searchSaid = true;
      say(settings_.meters[e.meter].serial);
      return;
  }
}

void LogbookLogger::takeSamples() {
  for (size_t m = 0; m < logs_.size(); ++m) {
    MeterLog& log = logs_[m];
    if (!log.meterId || !set_.connected(m)) continue;
    const HandOverValue v = set_.latest(m);
    // Sequence 0 means the channel has no value yet; an unchanged sequence means nothing new since
    // the last tick.
    if (v.sequence == 0 || v.sequence <= log.sequence) continue;
    log.sequence = v.sequence;
    LogSample s;
    s.utcMilliseconds = v.utcMilliseconds;
    s.valueCode = v.valueCode;
    // A range index outside 0..kMaxRangeIndex is stored as 0; the unit code is 1 for foot-candles,
    // 0 otherwise.
    s.rangeIndex = static_cast<uint8_t>(v.rangeIndex >= 0 && v.rangeIndex <= kMaxRangeIndex ? v.rangeIndex : 0);
    s.unitCode = static_cast<uint8_t>(v.unitCode == UnitFootCandle ? 1 : 0);
    // The time a meter was away, or a step too long to count (the log
    // stopped in between), is a gap.
    const auto before = writer_.lastSample(*log.meterId);
    if (before &&
        (log.lost || !stepCounts(s.utcMilliseconds - before->utcMilliseconds, settings_.intervalMilliseconds))) {
      LogEvent gap;
      gap.meterId = log.meterId;
      gap.kind = std::string(log_event::kGap);
      gap.atMilliseconds = before->utcMilliseconds;
      // The gap's end is never before its start, even when the new sample's time is earlier than
      // the last one.
      gap.untilMilliseconds = std::max(before->utcMilliseconds, s.utcMilliseconds);
      writer_.addEvent(gap);
    }
    log.lost = false;
    // The writer returns the time it stored, which is the time alarms and onSample see rather than
    // the channel's time.
    const int64_t at = writer_.append(*log.meterId, s, settings_.intervalMilliseconds);
    ++samplesTaken_;
    const LuxReading reading = s.reading();
    forAlarmsOf(m, [&](AlarmMachine& machine) { return machine.reading(alarmTimeOf(at), reading); });
    if (settings_.onSample) {
      LogSample stored = s;
      stored.utcMilliseconds = at;
      settings_.onSample({m, nameOf(m), log.identity, stored});
    }
  }
}

void LogbookLogger::commit() {
  // A failed commit is said and kept as the last error; a good one clears it.
  if (auto failed = writer_.commit()) {
    if (say_) say_(failed->message(settings_.language));
    std::lock_guard lock(errorMutex_);
    lastError_ = failed;
    return;
  }
  ++commits_;
  std::lock_guard lock(errorMutex_);
  lastError_.reset();
}

void LogbookLogger::step(int64_t now) {
  std::vector<ChannelEvent> events;
  {
    std::lock_guard lock(eventsMutex_);
    events.swap(events_);
  }
  for (const ChannelEvent& e : events) handle(e);
  std::vector<LogEvent> outside;
  {
    std::lock_guard lock(outsideMutex_);
    outside.swap(outsideEvents_);
  }
  for (LogEvent& e : outside) writer_.addEvent(std::move(e));
  const int64_t interval = settings_.intervalMilliseconds;
  bool took = false;
  // The first step always samples.
  if (!nextTick_ || now >= *nextTick_) {
    takeSamples();
    took = true;
    // Ticks missed while the machine was busy are not made up.
    nextTick_ = nextTick_.value_or(now) + interval;
    // The tick keeps its phase: with interval 1000, a tick due at 5000 and now 7300, 6000 is
    // already past, so the next is 7300 + 1000 - 300 = 8000.
    if (*nextTick_ <= now) nextTick_ = now + interval - (now - *nextTick_) % interval;
  }
  takeNewAlarms();
  if (!alarms_.empty()) {
    const AlarmTime t = alarmTimeOf(utcMillisecondsNow());
    // exchange clears the request, so one acknowledge signal acts once.
    const bool acknowledge = acknowledge_.exchange(false);
    for (size_t a = 0; a < alarms_.size(); ++a) {
      // Acknowledged before the tick, so the tick sees the acknowledged state.
      if (acknowledge) alarmChanged(a, alarms_[a].machine.acknowledge(t));
      alarmChanged(a, alarms_[a].machine.tick(t));
    }
  }
  // The first step starts the commit period rather than committing at once.
  if (!lastCommit_) lastCommit_ = now;
  const bool newEvents = !events.empty() || !outside.empty() || alarmsChanged_;
  alarmsChanged_ = false;
  // Commits when the commit period has passed, after every sampling when the interval is at least
  // that period, or whenever events or alarm changes came in.
  if (now - *lastCommit_ >= kCommitMilliseconds || (took && interval >= kCommitMilliseconds) || newEvents) {
    commit();
    lastCommit_ = now;
  }
}

}  // namespace lmv
