#pragma once
// Why the survey logic refuses an input, a reading or a workbook, in a form the caller
// can show: the problem, the values it names, and the text built from them.
// All texts live in survey_messages.cpp so that they can move into the
// program's two-language table as a whole.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lmv {

enum class SurveyProblem {
  LengthInvalid,               // values: length
  WidthInvalid,                // values: width
  BorderInvalid,               // values: border
  BorderLeavesNothing,         // values: border, length, width
  ColumnsInvalid,              // values: points along the length
  RowsInvalid,                 // values: points across the width
  LuminaireHeightInvalid,      // values: height above the plane
  TooManyPoints,               // values: points, columns, rows, limit
  ReadingOverRange,            // values: displayed text
  ReadingNoValue,              // no values
  ReadingNoSensor,             // no values
  RequiredIlluminanceInvalid,  // values: illuminance
  RequiredUniformityInvalid,   // values: uniformity
  WorkbookExists,              // values: path
  WorkbookCannotOpen,          // values: path, the system's reason
  WorkbookReadOnly,            // values: path
  WorkbookLocked,              // values: path
  WorkbookForeign,             // values: path
  WorkbookNewer,               // values: path, its version, this program's version
  WorkbookDamaged,             // values: path, SQLite's reason
  WorkbookWriteFailed,         // values: path, SQLite's reason
  NoSuchArea,                  // values: area id
  NoSuchPoint,                 // values: survey id, point number
  PointWithoutReading,         // values: point number
  ReadingBeyondMeter,          // values: the reading with its unit
  TextTooLong,                 // values: the text's beginning, its length in bytes, the limit
  WorkbookViewOnly,            // values: path
  WorkbookValueInvalid,        // values: path, the value and where it is ("survey 3: columns = 100000")
  WorkbookReadFailed,          // values: path, SQLite's reason
  CalibrationDateInvalid,      // values: the date given
  AreaNameInvalid,             // values: the name (tabs and line breaks shown as \t and \n)
  PlaneHeightInvalid,          // values: height
  BorderLeavesTooLittle,       // values: border, the narrower strip left, the smallest cell
  TextUndrawable,              // values: the text, the characters the report's fonts lack
  RouteTooWide,                // values: width, the widest route
  RouteLayoutMissing,          // no values: neither a spacing nor luminaires
  RouteLayoutTwice,            // no values: both a spacing and luminaires
  RouteSpacingInvalid,         // values: spacing
  RouteLuminaireInvalid,       // values: place, the route's length
  RouteLuminaireTwice,         // values: place
  EscapeLampUnknown,           // values: the word
  RatedDurationInvalid,        // values: seconds
  NormalIlluminanceInvalid,    // values: illuminance
  PointAlreadyMeasured,        // values: point number
  OutdoorLuxInvalid,           // values: E_out
  DaylightTargetInvalid,       // values: the DF target
  AreaShareInvalid,            // values: the share of the area
  RoomHeightInvalid,           // values: the room's height
  OutdoorValueMissing,         // values: point number
  NotDaylightSurvey,           // values: survey id
  OutdoorReadingBackwards,     // values: its time, the time of the latest kept
};

struct SurveyError {
  SurveyProblem problem;
  std::vector<std::string> values;  // the values the text names, in its order

  // The English text that names the values.
  std::string message() const;
  // The text in a language (kLanguageJapanese or kLanguageEnglish).
  std::string message(int language) const;
};

// A number as the messages show it: whole numbers as integers, others as the
// shortest text that reads back as the same double ("0.5", "-3", "1000000",
// "1e+300", "nan", "inf").
std::string surveyNumberText(double value);

// A value or the reason why there is none.
template <class T>
class Checked {
 public:
  Checked(T value) : value_(std::move(value)) {}
  Checked(SurveyError error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }  // to move a move-only value out
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const SurveyError& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<SurveyError> error_;
};

}  // namespace lmv
