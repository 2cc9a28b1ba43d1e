#pragma once
// Calendar times as the several-meter parts keep them: UTC milliseconds
// since 1970-01-01, shown in local time or as ISO 8601 UTC text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ole_date.h"

namespace lmv {

int64_t utcMillisecondsNow();

// "YYYY/MM/DD,hh:mm:ss.mmm" in local time (separator between date and
// time as given); "-" when the time cannot be shown.
std::string localTimeText(int64_t utcMilliseconds, char dateTimeSeparator = ',');
// "YYYY-MM-DDThh:mm:ss.mmmZ".
std::string utcIsoText(int64_t utcMilliseconds);
// The reverse of utcIsoText, the fraction optional (0 to 9 digits); also
// "...+hh:mm" offsets. Empty when the text is none of these.
std::optional<int64_t> parseUtcIsoText(std::string_view text);

// Local calendar fields (as the CSV files write them) to UTC milliseconds
// and back; empty when the fields form no time.
std::optional<int64_t> utcMillisecondsOfLocal(const CalendarTime& local);
std::optional<CalendarTime> localFieldsOf(int64_t utcMilliseconds);
// The local time as the recordings keep times (days since 1899-12-30,
// local), to the millisecond; invalid when it cannot be shown.
OleDate oleDateOfUtc(int64_t utcMilliseconds);

// The local midnight `days` days after the local midnight of a day (days
// may run over months and years; a change of daylight saving time between
// them is taken into account).
std::optional<int64_t> localMidnightAfterDays(int64_t localMidnight, int days);
// The local midnight of the first day of the month `months` months after
// the month of a time.
std::optional<int64_t> localMonthStartAfter(int64_t utcMilliseconds, int months);

// The local date's midnight at or before a time.
std::optional<int64_t> localMidnightAtOrBefore(int64_t utcMilliseconds);

}  // namespace lmv
