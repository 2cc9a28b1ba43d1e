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
struct StoredSurvey;
struct StoredPoint;
struct StoredReading;

// The longest texts a workbook keeps, in bytes (UTF-8): names and words
// (area, operator, the meter's model, serial number and firmware, the
// requirement's key, names and source, a reading as shown) and the note.
inline constexpr size_t kMaxWorkbookText = 256;
inline constexpr size_t kMaxWorkbookNote = 4000;

// A text the workbook cannot keep, with its beginning and length named.
std::optional<SurveyError> textTooLong(std::string_view text, size_t limit);

// The first text of a survey the workbook cannot keep.
std::optional<SurveyError> surveyTextFault(const SurveyFacts& facts);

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
