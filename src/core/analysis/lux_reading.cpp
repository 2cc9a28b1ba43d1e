/*
 * Finds a range's full scale as text in the range table, parses it to a value code and converts
 * that to lux; ranges outside 1 to kRangeCount - 1 use range 1.
 */
#include "analysis/lux_reading.h"

#include <charconv>

namespace lmv {

double overRangeLux(int32_t rangeIndex, int32_t unitCode) {
  const int32_t range = rangeIndex >= 1 && rangeIndex < kRangeCount ? rangeIndex : 1;
  const std::string_view digits = rangeFullScale[static_cast<size_t>(rangeTableIndex(range, unitCode))];
  int32_t code = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), code);
  return valueCodeLux(code, range, unitCode);
}

}  // namespace lmv
