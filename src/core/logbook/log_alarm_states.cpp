/*
 * Rebuilds each alarm's last state since the log's latest start from the logbook's start, stop and
 * alarm events, parsing the alarm's name and state out of each alarm event's text.
 */
#include "logbook/log_alarm_states.h"

#include <algorithm>

#include "logbook/logbook_file.h"
#include "logbook/sql_statement.h"

namespace lmv {
namespace {

// "NAME: CHANGE (STATE)[; ...]": the name may hold ": " itself, so the
// change and the state are found from the end.
std::optional<std::pair<std::string, AlarmState>> parseChange(const std::string& text) {
  // The last ": " is tried first. When what follows is not a change with a known state word, the
  // search moves to the ": " before it, so a name such as "A: B" stays whole. colon > 0 keeps the
  // name non-empty.
  for (size_t colon = text.rfind(": "); colon != std::string::npos && colon > 0;
       colon = text.rfind(": ", colon - 1)) {
    const std::string rest = text.substr(colon + 2);  // "CHANGE (STATE)[; ...]"
    const size_t space = rest.find(' ');
    if (space == std::string::npos || rest.compare(space, 2, " (") != 0) continue;
    const size_t close = rest.find(')', space);
    // The closing parenthesis must end the text or be followed by "; ".
    if (close == std::string::npos || (close + 1 != rest.size() && rest.compare(close + 1, 2, "; ") != 0)) continue;
    const std::string word = rest.substr(space + 2, close - space - 2);
    for (AlarmState state : {AlarmState::Normal, AlarmState::Active, AlarmState::Acknowledged, AlarmState::Latched})
      if (word == alarmStateWord(state)) return std::make_pair(text.substr(0, colon), state);
  }
  return std::nullopt;
}

}  // namespace

LogAlarmStates logAlarmStates(const std::vector<LogEvent>& events) {
  LogAlarmStates out;
  std::vector<LogAlarmState> last;
  for (const LogEvent& e : events) {
    if (e.kind == log_event::kStart) {
      out.running = true;
      // A start or a stop forgets every alarm seen before it.
      last.clear();
    } else if (e.kind == log_event::kStop) {
      out.running = false;
      last.clear();
    } else if (e.kind == log_event::kAlarm) {
      const auto change = parseChange(e.text);
      if (!change) continue;
      // A repeated name replaces its earlier entry and moves to the end, which keeps the list in
      // order of last change.
      std::erase_if(last, [&](const LogAlarmState& a) { return a.name == change->first; });
      last.push_back({change->first, change->second, e.atMilliseconds, e.text});
    }
  }
  for (LogAlarmState& a : last)
    if (a.state != AlarmState::Normal) out.alarms.push_back(std::move(a));
  return out;
}

LogbookResult<LogAlarmStates> readLogAlarmStates(const std::string& path) {
  auto file = LogbookFile::openForReading(path);
  if (!file) return file.error();
  // The events of the last run only: from its start event on.
  SqlStatement s(file.value()->db(),
                 "SELECT kind, at_ms, text FROM event WHERE kind IN ('start', 'stop', 'alarm') AND id >= "
                 "coalesce((SELECT max(id) FROM event WHERE kind = 'start'), 0) ORDER BY id");
  std::vector<LogEvent> events;
  int step = SQLITE_ROW;
  while ((step = s.step()) == SQLITE_ROW) {
    // A row whose columns hold other types makes the file count as damaged.
    if (s.type(0) != SQLITE_TEXT || s.type(1) != SQLITE_INTEGER || s.type(2) != SQLITE_TEXT)
      return file.value()->damaged("an event that is not one");
    LogEvent e;
    e.kind = s.text(0);
    e.atMilliseconds = s.integer(1);
    e.text = s.text(2);
    events.push_back(std::move(e));
  }
  // A step that ends in anything but done is reported as damage, with SQLite's message.
  if (step != SQLITE_DONE) return file.value()->damaged(sqlite3_errmsg(file.value()->db()));
  return logAlarmStates(events);
}

}  // namespace lmv
