#include "logbook/logbook_logger.h"

#include <chrono>

#include "base/utc_time.h"
#include "meters/meter_texts.h"

namespace lmv {
namespace {

int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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
                               std::lock_guard lock(eventsMutex_);
                               events_.push_back(e);
                             }
                             std::lock_guard lock(wakeMutex_);
                             wake_.notify_all();
                           }},
           settings_.timing),
      logs_(settings_.meters.size()) {
  settings_.intervalMilliseconds = std::max<int64_t>(1, settings_.intervalMilliseconds);
}

LogbookLogger::~LogbookLogger() { stop(); }

std::optional<std::string> LogbookLogger::prepare() {
  for (const MeterSpec& spec : settings_.meters)
    if (auto refused = set_.add(spec)) return refused;
  return std::nullopt;
}

void LogbookLogger::start(bool ownThread) {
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
  start.value = static_cast<double>(settings_.intervalMilliseconds);
  writer_.addEvent(start);
  set_.start();
  if (ownThread) thread_ = std::thread([this] { run(); });
}

std::optional<LogbookError> LogbookLogger::stop() {
  if (!started_ || stopped_) return lastError();
  stopped_ = true;
  {
    std::lock_guard lock(wakeMutex_);
    stopRequested_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  set_.stop();
  std::vector<ChannelEvent> events;
  {
    std::lock_guard lock(eventsMutex_);
    events.swap(events_);
  }
  for (const ChannelEvent& e : events) handle(e);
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
  return v.name.empty() ? settings_.meters[meter].device : v.name;
}

void LogbookLogger::run() {
  for (;;) {
    const int64_t now = steadyNow();
    step(now);
    const int64_t due = std::min(nextTick_.value_or(now), lastCommit_.value_or(now) + kCommitMilliseconds);
    std::unique_lock lock(wakeMutex_);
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
        log.sequence = set_.latest(e.meter).sequence;
      }
      event.meterId = log.meterId;
      event.kind = std::string(log.foundThisRun ? log_event::kBack : log_event::kFound);
      const std::string model =
          e.identity.modelIndex == 0 || e.identity.modelIndex == 1 ? kModelNames[e.identity.modelIndex] : "?";
      event.text = model + " " + e.identity.serialNumberText + " firmware " + e.identity.firmwareVersionText + " on " +
                   e.device;
      log.foundThisRun = true;
      writer_.addEvent(event);
      return;
    }
    case ChannelEventKind::Lost:
      say({});
      log.lost = true;
      event.kind = std::string(log_event::kLost);
      event.text = e.device;
      writer_.addEvent(event);
      return;
    case ChannelEventKind::Refused:
      say({});
      event.kind = std::string(log_event::kRefused);
      event.text = "firmware " + e.detail + " on " + e.device;
      writer_.addEvent(event);
      return;
    case ChannelEventKind::NotFound:
    case ChannelEventKind::WrongMeter:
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
    if (v.sequence == 0 || v.sequence <= log.sequence) continue;
    log.sequence = v.sequence;
    LogSample s;
    s.utcMilliseconds = v.utcMilliseconds;
    s.valueCode = v.valueCode;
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
      gap.untilMilliseconds = std::max(before->utcMilliseconds, s.utcMilliseconds);
      writer_.addEvent(gap);
    }
    log.lost = false;
    writer_.append(*log.meterId, s, settings_.intervalMilliseconds);
    ++samplesTaken_;
  }
}

void LogbookLogger::commit() {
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
  const int64_t interval = settings_.intervalMilliseconds;
  bool took = false;
  if (!nextTick_ || now >= *nextTick_) {
    takeSamples();
    took = true;
    // Ticks missed while the machine was busy are not made up.
    nextTick_ = nextTick_.value_or(now) + interval;
    if (*nextTick_ <= now) nextTick_ = now + interval - (now - *nextTick_) % interval;
  }
  if (!lastCommit_) lastCommit_ = now;
  if (now - *lastCommit_ >= kCommitMilliseconds || (took && interval >= kCommitMilliseconds) || !events.empty()) {
    commit();
    lastCommit_ = now;
  }
}

}  // namespace lmv
