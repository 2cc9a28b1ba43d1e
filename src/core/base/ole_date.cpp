/*
 * Converts between OLE dates, calendar fields and calendar-clock seconds. Two inverse
 * civil-calendar routines work on days since 1970, shifted by the OLE epoch. oleDateDay in the
 * header splits a date into a day and a second, and oleDateFields turns those into fields.
 * Local-time conversions go through localtime_r and mktime.
 */
#include "base/ole_date.h"

#include <cmath>

namespace lmv {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February are counted as the end of the previous year, so the leap day falls last.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kOleEpochDays = daysFromCivil(1899, 12, 30);
// Ties this epoch to the constant repeated inline in oleDateDay.
static_assert(kOleEpochDays == -25569, "oleDateDay's epoch");

}  // namespace

void civilDate(int64_t day, int& year, int& month, int& dayOfMonth) { civilFromDays(day, year, month, dayOfMonth); }

std::optional<CalendarTime> oleDateFields(const OleDate& date) {
  const std::optional<OleDay> split = oleDateDay(date);
  if (!split) return std::nullopt;
  CalendarTime t;
  civilFromDays(split->day, t.year, t.month, t.day);
  // Example: second 45296 gives 12:34:56.
  t.hour = split->second / 3600;
  t.minute = split->second / 60 % 60;
  t.second = split->second % 60;
  return t;
}

OleDate oleDateFromFields(const CalendarTime& f) {
  if (f.year < 100 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 || f.hour < 0 ||
      f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59) {
    return {0.0, OleDate::Invalid};
  }
  int y, m, d;
  const int64_t days = daysFromCivil(f.year, f.month, f.day);
  civilFromDays(days, y, m, d);
  // Round-tripping the day count catches days past the month's end, which daysFromCivil carries
  // into the next month.
  if (d != f.day || m != f.month) return {0.0, OleDate::Invalid};  // e.g. 31 April
  const double dayNumber = static_cast<double>(days - kOleEpochDays);
  const double fraction = (f.hour * 3600 + f.minute * 60 + f.second) / 86400.0;
  // Before the epoch the day counts backwards but the time of day forwards, so 1899-12-29 06:00 is
  // day -1 minus 0.25, that is -1.25.
  return {dayNumber >= 0 ? dayNumber + fraction : dayNumber - fraction, OleDate::Valid};
}

OleDate oleDateFromTime(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return {0.0, OleDate::Invalid};
  // A leap second 60 is held at 59, which oleDateFromFields would otherwise refuse.
  return oleDateFromFields({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                            tm.tm_sec > 59 ? 59 : tm.tm_sec});
}

int timesOfLocal(const CalendarTime& f, std::time_t out[2]) {
  int n = 0;
  // The summer-time flag is tried first so that, in a repeated hour, the earlier second lands in
  // out[0].
  for (const int dst : {1, 0}) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = dst;
    const std::time_t t = std::mktime(&tm);
    // mktime moves a time that is not one of the zone's with that flag
    // (summer time in winter, the skipped hour): only an unmoved one counts.
    if (t == static_cast<std::time_t>(-1) || tm.tm_isdst != dst || tm.tm_hour != f.hour || tm.tm_min != f.minute ||
        tm.tm_mday != f.day)
      continue;
    // Keeps one instant from being reported twice.
    if (n == 1 && out[0] == t) continue;
    out[n++] = t;
  }
  return n;
}

OleDate oleDateNow() { return oleDateFromTime(std::time(nullptr)); }

}  // namespace lmv
