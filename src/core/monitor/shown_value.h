#pragma once
// A reading's number as the meter shows it, and in lux: the value code with
// the decimal places of its range and unit, foot-candles converted with
// 1 fc = 10.764 lx. The survey and the analysis of recordings both read
// readings so.
#include <cstdint>

#include "monitor/range_table.h"
#include "monitor/value_codes.h"

namespace lmv {

inline constexpr double kLuxPerFootCandle = 10.764;

// The shown number of a value code that is a reading (not a reserved code).
// A division by an exact power of ten, not a product with its inexact
// inverse, gives the shown value itself: 1234 in range 1 is exactly 12.34.
inline double valueCodeShown(int32_t valueCode, int32_t rangeIndex, int32_t unitCode) {
  constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000};
  const int decimals = rangeDecimals[static_cast<size_t>(rangeTableIndex(rangeIndex, unitCode))];
  return valueCode / kPowersOfTen[decimals >= 0 && decimals <= 5 ? decimals : 0];
}

// The same in lux.
inline double valueCodeLux(int32_t valueCode, int32_t rangeIndex, int32_t unitCode) {
  const double shown = valueCodeShown(valueCode, rangeIndex, unitCode);
  return unitCode == UnitFootCandle ? shown * kLuxPerFootCandle : shown;
}

}  // namespace lmv
