#pragma once
// What a logbook holds beside its samples: its meters and its events, as
// the writer adds them and the readers list them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lmv {

struct LogMeter {
  int64_t id = 0;
  std::string model;
  std::string serial;
  std::string firmware;
  std::string name;
  int64_t addedMilliseconds = 0;
};

// The kinds of events a logbook keeps. Stored by these words; a reader
// lists a word it does not know as it stands.
namespace log_event {
inline constexpr std::string_view kStart = "start";      // a log began (text: its interval and meters)
inline constexpr std::string_view kStop = "stop";        // a log ended
inline constexpr std::string_view kFound = "found";      // a meter answered for the first time in a log
inline constexpr std::string_view kLost = "lost";        // a meter stopped answering
inline constexpr std::string_view kBack = "back";        // a lost meter answered again
inline constexpr std::string_view kGap = "gap";          // a meter's samples stop at at_ms and go on at until_ms
inline constexpr std::string_view kClock = "clock";      // the PC's clock went back by value milliseconds
inline constexpr std::string_view kRefused = "refused";  // a meter that cannot be used (text: why)
inline constexpr std::string_view kAlarm = "alarm";      // an alarm changed (text, value: its figures)
inline constexpr std::string_view kNote = "note";        // a note of the user's, at a time or over a span
inline constexpr std::string_view kPublish = "publish";  // publishing connected, lost its broker, dropped readings
}  // namespace log_event

struct LogEvent {
  int64_t id = 0;
  std::optional<int64_t> meterId;  // empty: the whole log, every meter
  std::string kind;
  int64_t atMilliseconds = 0;
  std::optional<int64_t> untilMilliseconds;
  std::string text;
  std::optional<double> value;
};

}  // namespace lmv
