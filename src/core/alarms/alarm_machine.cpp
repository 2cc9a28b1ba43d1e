/*
 * Runs one alarm's state machine. reading, lost, back and tick update the raw condition (reading
 * also keeps the latest light) and then call evaluate. evaluate turns the armed condition into
 * held-since and gone-since times and, from the set, clear and repeat delays, picks at most one
 * change. acknowledge moves an Active or Latched alarm directly. change is the only place state_
 * moves and the repeat timer restarts, and each returned AlarmChange carries the latest lux and
 * over-range flag.
 */
#include "alarms/alarm_machine.h"

#include <cmath>
#include <ctime>

namespace lmv {

// Values outside the enumerators read as "normal".
std::string_view alarmStateWord(AlarmState state) {
  switch (state) {
    case AlarmState::Normal: return "normal";
    case AlarmState::Active: return "active";
    case AlarmState::Acknowledged: return "acknowledged";
    case AlarmState::Latched: return "latched";
  }
  return "normal";
}

std::string_view alarmChangeWord(AlarmChangeKind kind) {
  switch (kind) {
    case AlarmChangeKind::Set: return "set";
    case AlarmChangeKind::Repeat: return "repeat";
    case AlarmChangeKind::Latched: return "latched";
    case AlarmChangeKind::Cleared: return "cleared";
    case AlarmChangeKind::Acknowledged: return "acknowledged";
  }
  return "set";
}

int localWeekMinute(int64_t utcMilliseconds) {
  // Flooring rather than truncating puts a time before the epoch, such as -1 ms, in second -1
  // instead of second 0.
  const std::time_t seconds = static_cast<std::time_t>(std::floor(static_cast<double>(utcMilliseconds) / 1000.0));
  std::tm local{};
  // tm_wday counts from Sunday, so (wday + 6) % 7 makes Monday 0 and Sunday 6. Tuesday 01:30 gives
  // 1*1440 + 90 = 1530. A failed conversion gives minute 0.
  if (!localtime_r(&seconds, &local)) return 0;
  return ((local.tm_wday + 6) % 7) * 24 * 60 + local.tm_hour * 60 + local.tm_min;
}

AlarmTime alarmTimeOf(int64_t utcMilliseconds) { return {utcMilliseconds, localWeekMinute(utcMilliseconds)}; }

AlarmChange AlarmMachine::change(AlarmChangeKind kind, AlarmState to, AlarmTime t) {
  state_ = to;
  // Only Set and Repeat restart the repeat interval; Latched, Cleared and Acknowledged leave
  // lastNotice_ as it was.
  if (kind == AlarmChangeKind::Set || kind == AlarmChangeKind::Repeat) lastNotice_ = t.utcMilliseconds;
  return {kind, to, t.utcMilliseconds, lux_, over_};
}

std::optional<AlarmChange> AlarmMachine::reading(AlarmTime t, const LuxReading& r) {
  if (spec_.condition == AlarmCondition::Lost) {
    // Any answer, with a value or not, is the meter's.
    condition_ = false;
  }
  switch (r.kind) {
    case ReadingKind::Valid:
      lux_ = r.lux;
      over_ = false;
      break;
    case ReadingKind::Over:
      // Over range is light beyond any limit; a negative over range (the
      // zero far off) is no light, below any limit.
      lux_ = std::isnan(r.lux) ? std::nullopt : std::optional<double>(r.lux);
      over_ = true;
      break;
    // No value or no sensor leaves lux_, over_ and any light condition as they were, but the time
    // still goes through evaluate so that delays run out.
    case ReadingKind::NoValue:
    case ReadingKind::NoSensor:
      return evaluate(t);
  }
  // Over range with a value counts as above every limit and over range with NaN as below every
  // limit; both flags are false for a valid reading.
  const bool aboveAll = r.kind == ReadingKind::Over && !std::isnan(r.lux);
  const bool belowAll = r.kind == ReadingKind::Over && std::isnan(r.lux);
  const double lux = r.lux;
  // With limit 100 and deadband 5: 101 sets the condition, 97 keeps it as it was, and 94 clears
  // it. Readings inside the band change nothing.
  if (spec_.condition == AlarmCondition::Above) {
    if (aboveAll || (!belowAll && lux > spec_.limitLux)) condition_ = true;
    else if (belowAll || lux < spec_.limitLux - spec_.deadbandLux) condition_ = false;
  } else if (spec_.condition == AlarmCondition::Below) {
    if (belowAll || (!aboveAll && lux < spec_.limitLux)) condition_ = true;
    else if (aboveAll || lux > spec_.limitLux + spec_.deadbandLux) condition_ = false;
  }
  return evaluate(t);
}

std::optional<AlarmChange> AlarmMachine::lost(AlarmTime t) {
  if (spec_.condition == AlarmCondition::Lost) condition_ = true;
  return evaluate(t);
}

std::optional<AlarmChange> AlarmMachine::back(AlarmTime t) {
  if (spec_.condition == AlarmCondition::Lost) condition_ = false;
  return evaluate(t);
}

std::optional<AlarmChange> AlarmMachine::tick(AlarmTime t) { return evaluate(t); }

std::optional<AlarmChange> AlarmMachine::acknowledge(AlarmTime t) {
  if (state_ == AlarmState::Active) return change(AlarmChangeKind::Acknowledged, AlarmState::Acknowledged, t);
  if (state_ == AlarmState::Latched) {
    auto c = change(AlarmChangeKind::Acknowledged, AlarmState::Normal, t);
    // A condition back meanwhile sets the alarm anew after its delay.
    heldSince_.reset();
    return c;
  }
  return std::nullopt;
}

std::optional<AlarmChange> AlarmMachine::evaluate(AlarmTime t) {
  const int64_t now = t.utcMilliseconds;
  // Outside the armed week minutes the condition counts as gone, so the clear delay starts
  // running.
  const bool holds = condition_ && spec_.armedAt(t.weekMinute);
  if (holds) {
    goneSince_.reset();
    // Only the start of an unbroken run is kept, so each delay is measured from the moment the
    // condition began or went.
    if (!heldSince_) heldSince_ = now;
  } else {
    heldSince_.reset();
    if (!goneSince_) goneSince_ = now;
  }
  // The branch above sets heldSince_ whenever holds is true and goneSince_ whenever it is false.
  // With a set delay of 2000 ms and the condition holding from 10000, a call at 11000 changes
  // nothing and a tick at 12000 sets the alarm.
  const bool setDue = holds && now - *heldSince_ >= spec_.setDelayMilliseconds;
  const bool clearDue = !holds && now - *goneSince_ >= spec_.clearDelayMilliseconds;
  // A repeat interval of zero or less turns repeats off.
  const bool repeatDue = spec_.repeatMilliseconds > 0 && now - lastNotice_ >= spec_.repeatMilliseconds;
  switch (state_) {
    case AlarmState::Normal:
      if (setDue) return change(AlarmChangeKind::Set, AlarmState::Active, t);
      return std::nullopt;
    // A latched alarm whose condition holds again for the set delay becomes Active through a new
    // Set; until then it repeats.
    case AlarmState::Latched:
      if (setDue) return change(AlarmChangeKind::Set, AlarmState::Active, t);
      if (repeatDue) return change(AlarmChangeKind::Repeat, AlarmState::Latched, t);
      return std::nullopt;
    case AlarmState::Active:
      // On clearing, a latched alarm waits in Latched for an acknowledgement; otherwise it goes
      // back to Normal.
      if (clearDue)
        return spec_.latched ? change(AlarmChangeKind::Latched, AlarmState::Latched, t)
                             : change(AlarmChangeKind::Cleared, AlarmState::Normal, t);
      if (repeatDue) return change(AlarmChangeKind::Repeat, AlarmState::Active, t);
      return std::nullopt;
    // An acknowledged alarm never repeats and leaves only once the condition has been gone for the
    // clear delay.
    case AlarmState::Acknowledged:
      if (clearDue) return change(AlarmChangeKind::Cleared, AlarmState::Normal, t);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace lmv
