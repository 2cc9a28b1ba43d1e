#pragma once
// Times as the recording keeps them: a count of days since 1899-12-30 00:00
// local time (the fraction is the time of day) plus a validity status.
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>

namespace lmv {

struct OleDate {
  static constexpr int32_t Valid = 0;
  static constexpr int32_t Invalid = 1;
  double value = 0.0;
  int32_t status = Valid;
  bool operator==(const OleDate&) const = default;
};

struct CalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const CalendarTime&) const = default;
};

// Calendar fields of an OLE date, rounded to the nearest second, without any
// time-zone conversion. Empty when the status is invalid or the value lies
// outside years 100..9999.
std::optional<CalendarTime> oleDateFields(const OleDate& date);

// The same in two parts: the day (counted from 1970-01-01) and the second
// of that day; a writer of many dates turns a day into its calendar date
// once (civilDate) for all of its seconds.
struct OleDay {
  int64_t day = 0;
  int32_t second = 0;
};
inline std::optional<OleDay> oleDateDay(const OleDate& date);
void civilDate(int64_t day, int& year, int& month, int& dayOfMonth);

// The OLE date of calendar fields; invalid when they do not form a date in
// years 100..9999.
OleDate oleDateFromFields(const CalendarTime& fields);

// The local time of a calendar-clock second as an OLE date (invalid when the
// conversion fails).
OleDate oleDateFromTime(std::time_t t);

// The calendar-clock seconds a local time stands for: none in the hour a
// change to daylight saving time skips, two in the hour a change back
// repeats (the earlier first), else one. Returns how many of out it filled.
int timesOfLocal(const CalendarTime& fields, std::time_t out[2]);

// Now, in whole seconds of local time.
OleDate oleDateNow();

// Inline: a CSV export splits a million of them.
inline std::optional<OleDay> oleDateDay(const OleDate& date) {
  constexpr double kMinDate = -657434.0;  // 0100-01-01
  constexpr double kMaxDate = 2958465.0;  // 9999-12-31
  constexpr double kHalfSecond = 1.0 / 172800.0;
  constexpr int64_t kOleEpochDay = -25569;  // 1899-12-30, counted from 1970-01-01
  if (date.status != OleDate::Valid || !std::isfinite(date.value)) return std::nullopt;
  if (date.value < kMinDate || date.value > kMaxDate) return std::nullopt;
  // Before the epoch the day part counts backwards while the time of day
  // still counts forwards: -1.25 is 1899-12-29 06:00.
  const double v = date.value + (date.value >= 0 ? kHalfSecond : -kHalfSecond);
  const double dayPart = std::trunc(v);
  const double timePart = std::fabs(v - dayPart);
  int64_t seconds = static_cast<int64_t>(timePart * 86400.0);
  if (seconds >= 86400) seconds = 86399;
  return OleDay{kOleEpochDay + static_cast<int64_t>(dayPart), static_cast<int32_t>(seconds)};
}

}  // namespace lmv
