#include "survey/point_reading.h"

#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"

namespace lmv {

double readingInShownUnit(const MeterReading& reading) {
  // Dividing by an exact power of ten gives the double nearest the displayed
  // decimal, as the text "12.34" would read back.
  double scale = 1.0;
  for (int d = rangeDecimals[rangeTableIndex(reading.rangeIndex, reading.unitCode)]; d > 0; --d) scale *= 10.0;
  return reading.valueCode / scale;
}

Checked<double> readingLux(const MeterReading& reading) {
  switch (storedValueKind(reading.valueCode)) {
    case ValueKind::Over:
      return SurveyError{SurveyProblem::ReadingOverRange,
                         {formatStoredValue(reading.valueCode, reading.rangeIndex, reading.unitCode)}};
    case ValueKind::NoValue:
      return SurveyError{SurveyProblem::ReadingNoValue, {}};
    case ValueKind::NoSensor:
      return SurveyError{SurveyProblem::ReadingNoSensor, {}};
    case ValueKind::Normal:
      break;
  }
  const double shown = readingInShownUnit(reading);
  return reading.unitCode == UnitFootCandle ? shown * kLuxPerFootCandle : shown;
}

}  // namespace lmv
