/*
 * Converts UTC milliseconds to and from local calendar fields, OLE dates and ISO 8601 text. Local
 * conversions go through localtime_r and mktime, UTC ones through gmtime_r and timegm.
 * floorSeconds splits a time into whole seconds and a 0..999 millisecond part. The calendar steps
 * (next midnight, next month start) rebuild local fields and let mktime normalise overflowing days
 * and months.
 */
#include "base/utc_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/number_fields.h"

namespace lmv {
namespace {

// Floor division: times before 1970 still split into whole seconds and a
// non-negative millisecond part.
int64_t floorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

}  // namespace

int64_t utcMillisecondsNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<CalendarTime> localFieldsOf(int64_t utcMilliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(floorSeconds(utcMilliseconds));
  std::tm tm{};
  // Years outside 1..9999 count as unshowable, like a failed conversion.
  if (localtime_r(&seconds, &tm) == nullptr || tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999)
    return std::nullopt;
  return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string localTimeText(int64_t utcMilliseconds, char dateTimeSeparator) {
  const auto f = localFieldsOf(utcMilliseconds);
  if (!f) return "-";
  // Example: -1 ms splits into second -1 and milli 999.
  const int milli = static_cast<int>(utcMilliseconds - floorSeconds(utcMilliseconds) * 1000);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d%c%02d:%02d:%02d.%03d", f->year, f->month, f->day,
                dateTimeSeparator, f->hour, f->minute, f->second, milli);
  return buffer;
}

std::string utcIsoText(int64_t utcMilliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(floorSeconds(utcMilliseconds));
  const int milli = static_cast<int>(utcMilliseconds - floorSeconds(utcMilliseconds) * 1000);
  std::tm tm{};
  if (gmtime_r(&seconds, &tm) == nullptr) return "-";
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milli);
  return buffer;
}

std::optional<int64_t> parseUtcIsoText(std::string_view text) {
  // The zone: "Z" or "+hh:mm" / "-hh:mm".
  int64_t offsetMinutes = 0;
  if (!text.empty() && text.back() == 'Z') {
    text.remove_suffix(1);
  } else if (text.size() > 6 && (text[text.size() - 6] == '+' || text[text.size() - 6] == '-') &&
             text[text.size() - 3] == ':') {
    // Example: "+05:30" reads as 330 minutes; the size check above leaves at least one character
    // before the zone.
    const auto zone = numberFields(text.substr(text.size() - 5), ":");
    if (!zone || (*zone)[0] > 23 || (*zone)[1] > 59) return std::nullopt;
    offsetMinutes = (*zone)[0] * 60 + (*zone)[1];
    if (text[text.size() - 6] == '-') offsetMinutes = -offsetMinutes;
    text.remove_suffix(6);
  } else {
    return std::nullopt;
  }
  int64_t milli = 0;
  if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
    const std::string_view fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 9) return std::nullopt;
    // Digits weigh 100, 10 and 1 ms, then 0, so a fraction is cut rather than rounded to
    // milliseconds: ".5" is 500 and ".1239" is 123.
    int64_t scale = 100;
    for (const char c : fraction) {
      if (c < '0' || c > '9') return std::nullopt;
      milli += (c - '0') * scale;
      scale /= 10;
    }
    text = text.substr(0, dot);
  }
  // Needs exactly YYYY-MM-DDThh:mm:ss; numberFields refuses any other shape.
  const auto f = numberFields(text, "--T::");
  if (!f) return std::nullopt;
  const auto& v = *f;
  // Second 60 is let through for a leap second, which timegm carries into the next minute.
  if (v[0] < 1 || v[0] > 9999 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 ||
      v[5] > 60)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = static_cast<int>(v[0]) - 1900;
  tm.tm_mon = static_cast<int>(v[1]) - 1;
  tm.tm_mday = static_cast<int>(v[2]);
  tm.tm_hour = static_cast<int>(v[3]);
  tm.tm_min = static_cast<int>(v[4]);
  tm.tm_sec = static_cast<int>(v[5]);
  const std::time_t seconds = timegm(&tm);
  if (tm.tm_mday != v[2]) return std::nullopt;  // 31 February and the like
  // Local time is UTC plus the offset, so the offset is subtracted: 12:00+05:30 is 06:30Z.
  return static_cast<int64_t>(seconds) * 1000 + milli - offsetMinutes * 60000;
}

std::optional<int64_t> utcMillisecondsOfLocal(const CalendarTime& local) {
  if (local.year < 1 || local.year > 9999 || local.month < 1 || local.month > 12 || local.day < 1 || local.day > 31 ||
      local.hour < 0 || local.hour > 23 || local.minute < 0 || local.minute > 59 || local.second < 0 ||
      local.second > 60)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  tm.tm_isdst = -1;  // whatever the zone says for that day
  const std::time_t t = std::mktime(&tm);
  // A result of -1 is also a real time, one second before 1970, so a result dated 1969-12-31 is
  // not taken for a failure.
  if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) return std::nullopt;
  // mktime carries a day past the month's end into the next month, 31 April becoming 1 May; a
  // changed day refuses the fields.
  if (tm.tm_mday != local.day) return std::nullopt;
  return static_cast<int64_t>(t) * 1000;
}

OleDate oleDateOfUtc(int64_t utcMilliseconds) {
  const auto f = localFieldsOf(utcMilliseconds);
  if (!f) return {0.0, OleDate::Invalid};
  OleDate d = oleDateFromFields(*f);
  if (d.status == OleDate::Valid) {
    const int64_t milli = utcMilliseconds - floorSeconds(utcMilliseconds) * 1000;
    // localFieldsOf keeps whole seconds only, so the milliseconds are added back as a share of a
    // day: 500 ms adds 500/86400000.
    d.value += static_cast<double>(milli) / 86400000.0;
  }
  return d;
}

namespace {

// Local calendar fields, normalised by mktime (a 32nd day is the next
// month's first), to UTC milliseconds.
std::optional<int64_t> normalisedLocal(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // The zone's own rule for that day decides summer time, so the result is local midnight even
  // across a change.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t) * 1000;
}

}  // namespace

std::optional<int64_t> localMidnightAfterDays(int64_t localMidnight, int days) {
  const auto f = localFieldsOf(localMidnight);
  if (!f) return std::nullopt;
  // Example: 30 January plus 3 days asks for day 33, which mktime turns into 2 February.
  return normalisedLocal(f->year, f->month, f->day + days);
}

std::optional<int64_t> localMonthStartAfter(int64_t utcMilliseconds, int months) {
  const auto f = localFieldsOf(utcMilliseconds);
  if (!f) return std::nullopt;
  // Example: November plus 3 months is month 14, which mktime turns into February of the next
  // year.
  return normalisedLocal(f->year, f->month + months, 1);
}

std::optional<int64_t> localMidnightAtOrBefore(int64_t utcMilliseconds) {
  auto f = localFieldsOf(utcMilliseconds);
  if (!f) return std::nullopt;
  f->hour = f->minute = f->second = 0;
  // Clearing the clock fields and converting back gives the start of the same local date.
  return utcMillisecondsOfLocal(*f);
}

}  // namespace lmv
