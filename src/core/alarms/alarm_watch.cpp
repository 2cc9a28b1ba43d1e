/*
 * Runs the monitored meter's alarms, one AlarmMachine each. look turns the monitor's state and
 * latest value into back or lost, reading and tick calls, and acknowledge forwards
 * acknowledgements. note stores every change as that alarm's latest and appends it, with its
 * index, to the caller's list. setAlarms carries over machines whose spec is unchanged, so their
 * state survives an edit.
 */
#include "alarms/alarm_watch.h"

#include "analysis/lux_reading.h"
#include "monitor/value_codes.h"

namespace lmv {

void AlarmWatch::setAlarms(const std::vector<AlarmSpec>& specs) {
  std::vector<WatchedAlarm> next;
  for (const AlarmSpec& spec : specs) {
    bool kept = false;
    for (WatchedAlarm& old : alarms_)
      if (!kept && old.machine.spec() == spec) {
        next.push_back(std::move(old));
        // The moved-from entry gets a blank machine, so a second identical spec cannot take the
        // same one.
        old.machine = AlarmMachine(AlarmSpec{});  // taken
        kept = true;
      }
    if (!kept) next.push_back({AlarmMachine(spec), std::nullopt});
  }
  alarms_ = std::move(next);
}

AlarmChanges AlarmWatch::note(size_t alarm, std::optional<AlarmChange> change, AlarmChanges& out) {
  if (change) {
    alarms_[alarm].last = change;
    out.emplace_back(alarm, *change);
  }
  return out;
}

AlarmChanges AlarmWatch::look(const HandOverValue& value, bool monitoring, AlarmTime now) {
  AlarmChanges out;
  // The first look always counts as a change, so every machine learns whether the meter is there.
  const bool changedMonitoring = !monitoring_ || *monitoring_ != monitoring;
  monitoring_ = monitoring;
  const bool fresh = monitoring && value.sequence > seen_;
  if (fresh) seen_ = value.sequence;
  // A range index outside 0..5 is read as range 0.
  const int range = value.rangeIndex >= 0 && value.rangeIndex <= 5 ? value.rangeIndex : 0;
  const LuxReading reading = luxOfValueCode(value.valueCode, range, value.unitCode == UnitFootCandle ? 1 : 0);
  for (size_t a = 0; a < alarms_.size(); ++a) {
    AlarmMachine& m = alarms_[a].machine;
    // Back or lost comes before the reading, and tick runs last, on every look.
    if (changedMonitoring) note(a, monitoring ? m.back(now) : m.lost(now), out);
    if (fresh) note(a, m.reading(now, reading), out);
    note(a, m.tick(now), out);
  }
  return out;
}

AlarmChanges AlarmWatch::acknowledge(std::optional<size_t> alarm, AlarmTime now) {
  AlarmChanges out;
  for (size_t a = 0; a < alarms_.size(); ++a)
    if (!alarm || *alarm == a) note(a, alarms_[a].machine.acknowledge(now), out);
  return out;
}

bool AlarmWatch::unacknowledged() const {
  for (const WatchedAlarm& a : alarms_)
    if (a.machine.state() == AlarmState::Active || a.machine.state() == AlarmState::Latched) return true;
  return false;
}

}  // namespace lmv
