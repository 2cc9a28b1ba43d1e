/*
 * Checks that luxOfValueCode turns a meter's value code, range and unit into a kind of reading and
 * a lux value. Each ConversionCase holds a code, range, unit, expected kind and hand-worked lux.
 * The one parameterised test compares the kind and, where the reading carries light, the lux, then
 * checks isLight. The instantiation lists readings in lux and foot-candles across ranges,
 * over-range codes and the no-value and no-sensor codes.
 */
#include "analysis/lux_reading.h"

#include <gtest/gtest.h>

#include "monitor/value_codes.h"

namespace lmv {
namespace {

struct ConversionCase {
  const char* name;
  int32_t code, range, unit;
  ReadingKind kind;
  // Foot-candle cases are written as the shown reading times 10.764; cases with no light keep 0
  // here, but it is never compared.
  double lux;  // the display's reading worked out by hand, in lux
};

// Empty fixture; TEST_P needs a class to take its GetParam cases from.
class LuxOfValueCode : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(LuxOfValueCode, ReadsTheDecimalPlacesOfRangeAndUnit) {
  const ConversionCase& c = GetParam();
  const LuxReading r = luxOfValueCode(c.code, c.range, c.unit);
  EXPECT_EQ(r.kind, c.kind);
  // Lux is compared only for a valid reading or one that counts as light, so the no-value,
  // no-sensor and negative over-range cases check only their kind.
  if (c.kind == ReadingKind::Valid || r.isLight()) {
    // The tolerance grows with the value, since the foot-candle cases come from a multiplication
    // and cannot be matched exactly: for 200000 lx it allows about 2e-7 lx.
    EXPECT_NEAR(r.lux, c.lux, 1e-12 * (1.0 + std::abs(c.lux)));
  }
  // Light for the exposure: a reading, or over range with its lower bound.
  EXPECT_EQ(r.isLight(), c.kind == ReadingKind::Valid || (c.kind == ReadingKind::Over && c.code > 0));
}

// The last argument names each instantiated test after its case's name field, so names must stay
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LuxOfValueCode,
    ::testing::Values(ConversionCase{"LuxRange1TwoDecimals", 1234, 1, UnitLux, ReadingKind::Valid, 12.34},
                      ConversionCase{"LuxRange2OneDecimal", 1234, 2, UnitLux, ReadingKind::Valid, 123.4},
                      ConversionCase{"LuxRange5Whole", 123456, 5, UnitLux, ReadingKind::Valid, 123456.0},
                      ConversionCase{"AutoRangeWhole", 77, 0, UnitLux, ReadingKind::Valid, 77.0},
                      ConversionCase{"NegativeReading", -15, 1, UnitLux, ReadingKind::Valid, -0.15},
                      // 1.234 fc, 12.34 fc, 1859 fc
                      ConversionCase{"FootCandleRange1", 1234, 1, UnitFootCandle, ReadingKind::Valid, 1.234 * 10.764},
                      ConversionCase{"FootCandleRange2", 1234, 2, UnitFootCandle, ReadingKind::Valid, 12.34 * 10.764},
                      ConversionCase{"FootCandleRange4", 1859, 4, UnitFootCandle, ReadingKind::Valid, 1859 * 10.764},
                      ConversionCase{"RangeOutsideTablesReadAsAuto", 42, 9, UnitFootCandle, ReadingKind::Valid,
                                     42 * 10.764},
                      // Over range: at least the range's full scale.
                      ConversionCase{"OverAtTheFullScale", CodeOver, 3, UnitLux, ReadingKind::Over, 2000},
                      ConversionCase{"OverInRange1", CodeOver, 1, UnitLux, ReadingKind::Over, 20},
                      ConversionCase{"OverInRange5", CodeOver, 5, UnitLux, ReadingKind::Over, 200000},
                      ConversionCase{"OverInFootCandles", CodeOver, 4, UnitFootCandle, ReadingKind::Over,
                                     1859 * 10.764},
                      ConversionCase{"OverOfAutoAtTheLowestFullScale", CodeOver, 0, UnitLux, ReadingKind::Over, 20},
                      ConversionCase{"OverOfARangeOutsideTheTables", CodeOver, 7, UnitFootCandle, ReadingKind::Over,
                                     1.859 * 10.764},
                      ConversionCase{"OverNegativeIsNoLight", CodeOverNegative, 1, UnitFootCandle, ReadingKind::Over,
                                     0},
                      ConversionCase{"NoValidValue", CodeNoValue, 2, UnitLux, ReadingKind::NoValue, 0},
                      ConversionCase{"NoSensor", CodeNotConnected, 2, UnitLux, ReadingKind::NoSensor, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv
