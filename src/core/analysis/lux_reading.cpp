#include "analysis/lux_reading.h"

#include <array>
#include <cmath>

#include "monitor/range_table.h"
#include "monitor/value_codes.h"

namespace lmv {
namespace {

// The divisor of the decimal places for each entry of the range tables,
// worked out once: the conversion runs for every sample of a long run. A
// division by the exact power of ten, not a product with its inexact
// inverse, gives the shown value itself (1234 in range 1 is exactly 12.34).
const std::array<double, 2 * kRangeCount> kCountsPerUnit = [] {
  std::array<double, 2 * kRangeCount> divisor{};
  for (size_t p = 0; p < divisor.size(); ++p) divisor[p] = std::pow(10.0, rangeDecimals[p]);
  return divisor;
}();

}  // namespace

LuxReading luxOfValueCode(int32_t valueCode, int32_t rangeIndex, int32_t unitCode) {
  switch (valueCode) {
    case CodeOver:
    case CodeOverNegative:
      return {SampleKind::Over, 0.0};
    case CodeNoValue:
      return {SampleKind::NoValue, 0.0};
    case CodeNotConnected:
      return {SampleKind::NoSensor, 0.0};
    default: {
      const double shown = valueCode / kCountsPerUnit[rangeTableIndex(rangeIndex, unitCode)];
      return {SampleKind::Valid, unitCode == UnitFootCandle ? shown * kLuxPerFootCandle : shown};
    }
  }
}

}  // namespace lmv
