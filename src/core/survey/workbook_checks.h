#pragma once
// What a workbook may hold: the program writes only values it can read
// back, and reads back only values it could have written. A workbook may
// come from anywhere (a colleague, an old copy, another tool), so every
// value read is checked against this before a result, a picture or a
// report is made from it; a value outside it refuses the workbook with
// the value and its place named ("survey 3: columns = 100000").
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "survey/survey_error.h"

namespace lmv {

struct SurveyFacts;
struct DaylightFacts;
struct StoredSurvey;
struct StoredPoint;
struct StoredReading;

// The longest texts a workbook keeps, in bytes (UTF-8): names and words
// (area, operator, the meter's model, serial number and firmware, the
// requirement's key, names and source, a reading as shown) and the note.
inline constexpr size_t kMaxWorkbookText = 256;
inline constexpr size_t kMaxWorkbookNote = 4000;  // also the site's address

// The farthest a time zone lies from UTC (UTC+14:00, UTC-12:00 and a margin).
inline constexpr int kMaxUtcOffsetMinutes = 14 * 60;

// A date as "YYYY-MM-DD" that the calendar has, from the year 1900.
bool calendarDate(std::string_view text);

// A text the workbook cannot keep, with its beginning and length named.
std::optional<SurveyError> textTooLong(std::string_view text, size_t limit);

// What a new survey is refused for beyond its grid: a text too long to keep,
// an area's name that is blank, starts or ends with a space or holds a tab
// or a line break (the command line's lists are tab-separated), a plane
// height beyond 0 to kMaxHeight, a calibration date that is none, and
// gridInputFault.
std::optional<SurveyError> surveyInputFault(const SurveyFacts& facts);

// What a daylight-factor survey's facts are refused for: a text too long,
// a dull-sky value that is no positive lux, a target or share that is no
// percentage, a room height beyond 0 to kMaxHeight.
std::optional<SurveyError> daylightInputFault(const DaylightFacts& facts);

// The name as a message shows it: tabs and line breaks as \t, \n and \r.
std::string visibleText(std::string_view text);

// Why a survey read back is none the program writes, as "column = value";
// empty when it is one. Its grid is made again from its facts and must
// give its columns and rows, and storedPoints (the point rows it has) must
// be columns × rows.
std::string storedSurveyFault(const StoredSurvey& survey, int64_t storedPoints);

// The same of a point of that survey: its number, row and column on the
// grid, its place inside the area.
std::string storedPointFault(const StoredPoint& point, const StoredSurvey& survey);

// The same of a reading: a reading the meter can give (see readingLux),
// its lux as the program converts it, a shown text it can keep.
std::string storedReadingFault(const StoredReading& reading);

}  // namespace lmv
