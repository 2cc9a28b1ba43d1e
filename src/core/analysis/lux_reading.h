#pragma once
// A stored sample as a number of lux. Samples of every range and of both
// units are analysed in lux, so that a recording whose range or unit changed
// on the way is still one series.
#include <cmath>
#include <cstdint>
#include <limits>

#include "monitor/range_table.h"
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

// An over-range reading is light of at least its range's full scale: lux
// holds that lower bound, so that exposure and time above a threshold count
// it there. A negative over range (the zero far off) is no light: NaN.
struct LuxReading {
  ReadingKind kind = ReadingKind::NoValue;
  double lux = 0.0;  // a valid reading's value; an over range's lower bound (NaN if none)

  // Light the exposure counts: a reading, or over range with its bound.
  bool isLight() const { return kind == ReadingKind::Valid || (kind == ReadingKind::Over && !std::isnan(lux)); }
};

// The full scale in lux of a range (the range table's), what an over-range
// reading there is at least. Range 0 (auto, or not known) takes the lowest
// range's: the least the light can have been.
double overRangeLux(int32_t rangeIndex, int32_t unitCode);

// The value code read with the decimal places of its range and unit, in
// lux. A range index outside the tables is read as range 0, as the display
// reads it. Inline: it runs for every sample of a long run.
inline LuxReading luxOfValueCode(int32_t valueCode, int32_t rangeIndex, int32_t unitCode) {
  switch (valueCode) {
    case CodeOver:
      return {ReadingKind::Over, overRangeLux(rangeIndex, unitCode)};
    case CodeOverNegative:
      return {ReadingKind::Over, std::numeric_limits<double>::quiet_NaN()};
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
