#pragma once
// A stored sample as a number of lux. Samples of every range and of both
// units are analysed in lux, so that a recording whose range or unit changed
// on the way is still one series.
#include <cstdint>

#include "record/record_data.h"

namespace lmv {

inline constexpr double kLuxPerFootCandle = 10.764;

// What a sample holds: a reading, or one of the reserved value codes.
enum class SampleKind : uint8_t {
  Valid,     // a reading; lux is its value
  Over,      // beyond the range's full scale, either sign
  NoValue,   // the meter gave no valid value
  NoSensor,  // no sensor connected
};

struct LuxReading {
  SampleKind kind = SampleKind::NoValue;
  double lux = 0.0;  // meaningful only for a valid reading
};

// The value code read with the decimal places of its range and unit, in
// lux. A range index outside the tables is read as range 0, as the display
// reads it.
LuxReading luxOfValueCode(int32_t valueCode, int32_t rangeIndex, int32_t unitCode);

inline LuxReading luxOfSample(const _RECORD_DATA& sample) {
  return luxOfValueCode(sample.nValue, sample.nRange, sample.nUnit);
}

}  // namespace lmv
