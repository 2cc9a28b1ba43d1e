#pragma once
// A stored sample as a number of lux. Samples of every range and of both
// units are analysed in lux, so that a recording whose range or unit changed
// on the way is still one series.
#include <cstdint>

#include "monitor/shown_value.h"
#include "monitor/value_codes.h"
#include "record/record_data.h"

namespace lmv {

// What a sample holds: a reading, or one of the reserved value codes.
enum class ReadingKind : uint8_t {
  Valid,     // a reading; lux is its value
  Over,      // beyond the range's full scale, either sign
  NoValue,   // the meter gave no valid value
  NoSensor,  // no sensor connected
};

struct LuxReading {
  ReadingKind kind = ReadingKind::NoValue;
  double lux = 0.0;  // meaningful only for a valid reading
};

// The value code read with the decimal places of its range and unit, in
// lux. A range index outside the tables is read as range 0, as the display
// reads it. Inline: it runs for every sample of a long run.
inline LuxReading luxOfValueCode(int32_t valueCode, int32_t rangeIndex, int32_t unitCode) {
  switch (valueCode) {
    case CodeOver:
    case CodeOverNegative:
      return {ReadingKind::Over, 0.0};
    case CodeNoValue:
      return {ReadingKind::NoValue, 0.0};
    case CodeNotConnected:
      return {ReadingKind::NoSensor, 0.0};
    default:
      return {ReadingKind::Valid, valueCodeLux(valueCode, rangeIndex, unitCode)};
  }
}

inline LuxReading luxOfSample(const _RECORD_DATA& sample) {
  return luxOfValueCode(sample.nValue, sample.nRange, sample.nUnit);
}

}  // namespace lmv
