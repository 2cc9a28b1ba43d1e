#include "analysis/lux_reading.h"

#include <cmath>

namespace lmv {

const std::array<double, 2 * kRangeCount> kCountsPerShownUnit = [] {
  std::array<double, 2 * kRangeCount> divisor{};
  for (size_t p = 0; p < divisor.size(); ++p) divisor[p] = std::pow(10.0, rangeDecimals[p]);
  return divisor;
}();

}  // namespace lmv
