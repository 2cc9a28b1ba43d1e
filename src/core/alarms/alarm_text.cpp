/*
 * Turns the text form of an alarm into an AlarmSpec and back, and writes the short texts for a
 * condition, a number of lux and a change. parseAlarmSpec takes an optional meter before a leading
 * colon, splits the rest on commas and passes each setting to small parsers for lux, durations and
 * armed spans. Each parser rejects input out of range, so the error names the item that failed.
 * alarmSpecText goes the other way with durationText, clockText and alarmLuxText, writing each
 * setting in a form the parser reads back to the same value.
 */
#include "alarms/alarm_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lmv {
namespace {

// Upper bound for a limit or deadband; the error messages quote it as 10000000.
constexpr double kMaxLux = 1e7;
// One week in milliseconds (604800000); a longer set, clear or repeat is rejected.
constexpr int64_t kMaxDurationMs = 7LL * 24 * 3600 * 1000;
// Index 0 is Monday, matching ArmedSpan's week, which starts at Monday 00:00; names are compared
// after lower(), and kDayWords gives the capitalised form for writing.
constexpr const char* kDayNames[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr const char* kDayWords[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Lowers only ASCII letters; any other byte, including UTF-8, passes through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Always returns at least one part: empty input gives one empty part, and adjacent separators give
// empty parts ("a,,b" gives "a", "", "b"). parseAlarmSpec relies on this to report an empty
// setting.
std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(by, from);
    parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// The whole text must be consumed, so "5lx" fails. Empty text fails in from_chars, and "inf" or
// "nan" parse but are refused by isfinite.
std::optional<double> number(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> lux(std::string_view s) {
  const auto v = number(s);
  if (!v || *v < 0 || *v > kMaxLux) return std::nullopt;
  return v;
}

// A bare number is seconds. "90" gives 90000, "15m" gives 900000 and "1.5s" gives 1500. A lone "m"
// leaves empty text, which number() rejects. The week limit is checked on the double product
// before rounding.
std::optional<int64_t> duration(std::string_view s) {
  double scale = 1000;
  if (!s.empty() && (s.back() == 's' || s.back() == 'm' || s.back() == 'h')) {
    scale = s.back() == 's' ? 1000 : s.back() == 'm' ? 60000 : 3600000;
    s.remove_suffix(1);
  }
  const auto v = number(s);
  if (!v || *v < 0 || *v * scale > static_cast<double>(kMaxDurationMs)) return std::nullopt;
  return static_cast<int64_t>(std::llround(*v * scale));
}

// Exact three-letter names, in any case; returns 0 (Monday) to 6 (Sunday).
std::optional<int> day(std::string_view s) {
  const std::string l = lower(s);
  for (int d = 0; d < 7; ++d)
    if (l == kDayNames[d]) return d;
  return std::nullopt;
}

// "HH:MM", 00:00 .. 24:00.
std::optional<int> clockMinute(std::string_view s) {
  const auto parts = split(s, ':');
  if (parts.size() != 2 || parts[0].empty() || parts[0].size() > 2 || parts[1].size() != 2) return std::nullopt;
  int h = 0, m = 0;
  if (std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), h).ptr != parts[0].data() + parts[0].size() ||
      std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), m).ptr != parts[1].data() + parts[1].size())
    return std::nullopt;
  if (h < 0 || m < 0 || m > 59 || h * 60 + m > 24 * 60) return std::nullopt;
  return h * 60 + m;
}

// "[DAYS/]HH:MM-HH:MM" or "DAYS": a span from each day of DAYS.
bool armedSpans(std::string_view value, std::vector<ArmedSpan>& spans) {
  std::string_view days = "daily", hours;
  const size_t slash = value.find('/');
  if (slash != std::string_view::npos) {
    days = value.substr(0, slash);
    hours = value.substr(slash + 1);
  } else if (value.find(':') != std::string_view::npos) {
    hours = value;
  } else {
    days = value;
  }
  int firstDay = 0, dayCount = 7;
  if (lower(days) != "daily") {
    const auto ends = split(days, '-');
    if (ends.size() > 2) return false;
    const auto from = day(ends[0]);
    const auto to = ends.size() == 2 ? day(ends[1]) : from;
    if (!from || !to) return false;
    firstDay = *from;
    // A range may wrap past Sunday: Fri-Mon gives (0 - 4 + 7) % 7 + 1 = 4 days, and a single day
    // gives 1.
    dayCount = (*to - *from + 7) % 7 + 1;
  }
  int start = 0, length = 24 * 60;
  if (!hours.empty()) {
    const auto ends = split(hours, '-');
    if (ends.size() != 2) return false;
    const auto from = clockMinute(ends[0]), to = clockMinute(ends[1]);
    // A start of 24:00 would begin in the next day, so only an end may be 24:00.
    if (!from || !to || *from == 24 * 60) return false;
    start = *from;
    // An end at or before the start runs past midnight. 18:00-09:00 gives 540 + 1440 - 1080 = 900
    // minutes, and equal times give a whole day.
    length = *to > *from ? *to - *from : *to + 24 * 60 - *from;
  }
  for (int d = 0; d < dayCount; ++d)
    spans.push_back({((firstDay + d) % 7) * 24 * 60 + start, length});
  return true;
}

// Uses the largest unit that divides exactly: 7200000 gives "2h", 90000 gives "90s", and 1500
// falls through to "1.5s". The parser reads each form back to the same value.
std::string durationText(int64_t ms) {
  if (ms % 3600000 == 0) return std::to_string(ms / 3600000) + "h";
  if (ms % 60000 == 0) return std::to_string(ms / 60000) + "m";
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + "s";
  return alarmLuxText(static_cast<double>(ms) / 1000.0) + "s";
}

std::string clockText(int minute) {
  char text[8];
  // The hour is taken modulo 100 so the text always fits the buffer; minute 1440 prints as
  // "24:00".
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 100, minute % 60);
  return text;
}

}  // namespace

std::string alarmLuxText(double value) {
  // The shortest text that reads back to the same number.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string alarmConditionText(const AlarmSpec& spec) {
  switch (spec.condition) {
    case AlarmCondition::Above: return "above " + alarmLuxText(spec.limitLux) + " lx";
    case AlarmCondition::Below: return "below " + alarmLuxText(spec.limitLux) + " lx";
    case AlarmCondition::Lost: return "lost";
  }
  // Reached only for a value outside the enum.
  return {};
}

std::optional<AlarmSpec> parseAlarmSpec(std::string_view text, std::string& error) {
  // Every error begins with the whole alarm text quoted, so a message points at its source.
  const std::string quoted = "alarm '" + std::string(text) + "': ";
  AlarmSpec spec;
  std::string_view rest = text;
  const size_t colon = rest.find(':');
  const size_t firstComma = rest.find(',');
  const size_t firstEq = rest.find('=');
  // A colon before any setting separates the meter (armed hours hold colons too).
  if (colon != std::string_view::npos && colon < firstComma && colon < firstEq) {
    // The colon counts only before the first comma and the first '='. "gallery:above=5" gives
    // meter "gallery", while in "above=5,armed=18:00-09:00" the colons follow '=' and no meter is
    // taken.
    spec.meter = std::string(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
    if (spec.meter.empty()) {
      error = quoted + "no meter before ':'";
      return std::nullopt;
    }
    if (spec.meter.find_first_of("\t\n\r") != std::string::npos) {
      error = quoted + "a meter's name has no tabs or line breaks";
      return std::nullopt;
    }
  }
  if (rest.empty()) {
    error = quoted + "no condition: give above=LUX, below=LUX or lost";
    return std::nullopt;
  }
  // Only conditions are refused when given twice; a repeated deadband, delay, repeat or name
  // overwrites, and each armed= adds spans.
  bool haveCondition = false, haveName = false;
  for (std::string_view item : split(rest, ',')) {
    const size_t eq = item.find('=');
    // The key is lowered so "Above=5" works, while the value keeps its case. An item without '='
    // uses the whole item as its key.
    const std::string key = lower(item.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    const bool hasValue = eq != std::string_view::npos;
    const auto bad = [&](const std::string& what) {
      error = quoted + "'" + std::string(item) + "': " + what;
      return std::nullopt;
    };
    if (key == "above" || key == "below" || key == "lost") {
      if (haveCondition) return bad("give one of above=, below= or lost");
      haveCondition = true;
      if (key == "lost") {
        if (hasValue) return bad("lost takes no value");
        spec.condition = AlarmCondition::Lost;
        continue;
      }
      // "above" with no '=' has an empty value, which lux() rejects.
      const auto v = lux(value);
      if (!v) return bad("takes a number of lux, 0 to 10000000");
      spec.condition = key == "above" ? AlarmCondition::Above : AlarmCondition::Below;
      spec.limitLux = *v;
    } else if (key == "deadband") {
      const auto v = lux(value);
      if (!v) return bad("takes a number of lux, 0 to 10000000");
      spec.deadbandLux = *v;
    } else if (key == "set" || key == "clear" || key == "repeat") {
      const auto v = duration(value);
      if (!v) return bad("takes a duration up to a week: seconds, or a number with s, m or h (90, 15m, 2h)");
      (key == "set" ? spec.setDelayMilliseconds : key == "clear" ? spec.clearDelayMilliseconds
                                                                 : spec.repeatMilliseconds) = *v;
    } else if (key == "latch") {
      if (hasValue) return bad("latch takes no value");
      spec.latched = true;
    } else if (key == "armed") {
      if (!armedSpans(value, spec.armed))
        return bad("takes DAYS/HH:MM-HH:MM, HH:MM-HH:MM or DAYS (daily, Mon..Sun, a range such as Mon-Fri)");
    } else if (key == "name") {
      if (value.empty() || value.find_first_of("\t\n\r") != std::string_view::npos)
        return bad("takes a name without tabs or line breaks");
      spec.name = std::string(value);
      haveName = true;
    } else if (item.empty()) {
      return bad("an empty setting (two commas?)");
    } else {
      return bad("unknown; the settings are above=, below=, lost, deadband=, set=, clear=, latch, repeat=, armed=, "
                 "name=");
    }
  }
  if (!haveCondition) {
    error = quoted + "no condition: give above=LUX, below=LUX or lost";
    return std::nullopt;
  }
  // Zero is allowed, which is the default.
  if (spec.condition == AlarmCondition::Lost && spec.deadbandLux > 0) {
    error = quoted + "a lost meter has no deadband";
    return std::nullopt;
  }
  // Example: meter "gallery" and above=5 give "gallery above 5 lx"; with no meter the name is just
  // "above 5 lx".
  if (!haveName) spec.name = (spec.meter.empty() ? "" : spec.meter + " ") + alarmConditionText(spec);
  return spec;
}

// Settings at their defaults (0 or false) are left out, and name= always comes last. Each armed
// span is written on its own as a single day, so "Mon-Fri/18:00-09:00" comes out as five armed=
// settings whose spans are the same as before.
std::string alarmSpecText(const AlarmSpec& spec) {
  std::string out = spec.meter.empty() ? "" : spec.meter + ":";
  switch (spec.condition) {
    case AlarmCondition::Above: out += "above=" + alarmLuxText(spec.limitLux); break;
    case AlarmCondition::Below: out += "below=" + alarmLuxText(spec.limitLux); break;
    case AlarmCondition::Lost: out += "lost"; break;
  }
  if (spec.deadbandLux > 0) out += ",deadband=" + alarmLuxText(spec.deadbandLux);
  if (spec.setDelayMilliseconds > 0) out += ",set=" + durationText(spec.setDelayMilliseconds);
  if (spec.clearDelayMilliseconds > 0) out += ",clear=" + durationText(spec.clearDelayMilliseconds);
  if (spec.latched) out += ",latch";
  if (spec.repeatMilliseconds > 0) out += ",repeat=" + durationText(spec.repeatMilliseconds);
  for (const ArmedSpan& s : spec.armed) {
    // The end is counted within the start day. 18:00 plus 900 minutes gives 1980, which is written
    // as 09:00. An end of exactly 1440 stays "24:00", so a whole day from midnight reads back as
    // 1440 minutes.
    const int end = s.fromMinute % (24 * 60) + s.lengthMinutes;
    out += ",armed=" + std::string(kDayWords[s.fromMinute / (24 * 60) % 7]) + "/" + clockText(s.fromMinute % (24 * 60)) +
           "-" + clockText(end > 24 * 60 ? end % (24 * 60) : end);
  }
  out += ",name=" + spec.name;
  return out;
}

// The light appears only for light conditions; over range takes the place of a number, and a
// change without lux adds nothing.
std::string alarmChangeText(const AlarmSpec& spec, const AlarmChange& change) {
  std::string out = spec.name + ": " + std::string(alarmChangeWord(change.kind)) + " (" +
                    std::string(alarmStateWord(change.state)) + ")";
  if (spec.condition != AlarmCondition::Lost) {
    if (change.over) out += "; over range";
    else if (change.lux) out += "; " + alarmLuxText(*change.lux) + " lx";
  }
  return out;
}

}  // namespace lmv
