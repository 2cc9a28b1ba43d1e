#include "survey/point_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"

namespace lmv {
namespace {

// The highest full scale of the meter's ranges in a unit, as it shows it
// (200000 lx, 18590 fc).
double largestShown(int32_t unitCode) {
  double most = 0.0;
  for (int32_t range = 1; range < kRangeCount; ++range) {
    const std::string_view full = rangeFullScale[static_cast<size_t>(rangeTableIndex(range, unitCode))];
    long counts = 0;
    std::from_chars(full.data(), full.data() + full.size(), counts);
    most = std::max(most, valueCodeShown(static_cast<int32_t>(counts), range, unitCode));
  }
  return most;
}

}  // namespace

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
  // The meter gives ranges 0 to 5 and lux or foot-candles, and never shows
  // more than its highest range holds: anything else is no reading of it.
  const bool known = reading.rangeIndex >= 0 && reading.rangeIndex < kRangeCount &&
                     (reading.unitCode == UnitLux || reading.unitCode == UnitFootCandle);
  if (!known || std::abs(valueCodeShown(reading.valueCode, reading.rangeIndex, reading.unitCode)) >
                    largestShown(reading.unitCode)) {
    const std::string unit = reading.unitCode == UnitFootCandle ? " fc" : " lx";
    return SurveyError{SurveyProblem::ReadingBeyondMeter,
                       {formatStoredValue(reading.valueCode, reading.rangeIndex, reading.unitCode) + unit}};
  }
  return valueCodeLux(reading.valueCode, reading.rangeIndex, reading.unitCode);
}

}  // namespace lmv
