#include "survey/point_reading.h"

#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"

namespace lmv {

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
  return valueCodeLux(reading.valueCode, reading.rangeIndex, reading.unitCode);
}

}  // namespace lmv
