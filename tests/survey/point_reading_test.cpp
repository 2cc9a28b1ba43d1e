/*
 * Tests readingLux, which turns a meter reading (value code, range index, unit code) into lux or
 * refuses it with a problem kind and a message. Two parameterised suites share one pattern: each
 * case carries a name that becomes the generated test's name and is printed by its PrintTo
 * overload. Accepted cases check the scaling by range and the foot-candle conversion to the exact
 * double. Refused cases check the problem kind and that the message names the cause.
 */
#include "survey/point_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "monitor/value_codes.h"

namespace lmv {
namespace {

// One accepted reading: what the meter sent and the lux readingLux must give for it.
struct ReadingCase {
  const char* name;
  MeterReading reading;
  double lux;  // when accepted
};

// Lets gtest show a failing case by its name rather than as raw bytes.
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class AcceptedReadings : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(AcceptedReadings, GiveLux) {
  const ReadingCase& c = GetParam();
  // Foot-candles are scaled like lux, then multiplied by 10.764: FootCandleThreeDecimals sends 12
  // in range 1, which is 0.012 fc, × 10.764 = 0.129168 lx.
  const Checked<double> lux = readingLux(c.reading);
  // Stops at a refusal and prints its message, since dereferencing lux would be meaningless then.
  ASSERT_TRUE(lux.ok()) << lux.error().message();
  // EXPECT_DOUBLE_EQ allows only a few units in the last place, so each expected value is the
  // exact product, not a rounded one.
  EXPECT_DOUBLE_EQ(*lux, c.lux);
}

// The value code carries the range's decimal places (lux: 2, 1, 0, 0, 0 in
// ranges 1..5; foot-candles: 3, 2, 1, 0, 0).
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedReadings,
                         ::testing::Values(ReadingCase{"LuxTwoDecimals", {1234, 1, UnitLux}, 12.34},
                                           ReadingCase{"LuxOneDecimal", {1999, 2, UnitLux}, 199.9},
                                           ReadingCase{"LuxWhole", {987, 3, UnitLux}, 987},
                                           ReadingCase{"LuxTopRange", {123456, 5, UnitLux}, 123456},
                                           ReadingCase{"LuxNoRangeKnown", {42, 0, UnitLux}, 42},
                                           ReadingCase{"Zero", {0, 1, UnitLux}, 0},
                                           ReadingCase{"NegativeNearZero", {-5, 1, UnitLux}, -0.05},
                                           // 46.5 fc × 10.764 = 500.526 lx.
                                           ReadingCase{"FootCandleOneDecimal", {465, 3, UnitFootCandle}, 500.526},
                                           // 18.58 fc × 10.764 = 199.99512 lx.
                                           ReadingCase{"FootCandleTwoDecimals", {1858, 2, UnitFootCandle}, 199.99512},
                                           ReadingCase{"FootCandleThreeDecimals", {12, 1, UnitFootCandle}, 0.129168},
                                           ReadingCase{"FootCandleWhole", {1500, 4, UnitFootCandle}, 16146},
                                           ReadingCase{"LuxTopOfTheMeter", {200000, 5, UnitLux}, 200000},
                                           ReadingCase{"LuxBelowZeroAtTheTop", {-200000, 5, UnitLux}, -200000}),
                         [](const auto& info) { return std::string(info.param.name); });

// One refused reading: the problem kind expected and a piece of text its message must contain.
struct RefusedReadingCase {
  const char* name;
  MeterReading reading;
  SurveyProblem problem;
  const char* named;
};

void PrintTo(const RefusedReadingCase& c, std::ostream* os) { *os << c.name; }

class RefusedReadings : public ::testing::TestWithParam<RefusedReadingCase> {};

TEST_P(RefusedReadings, SayWhy) {
  const RefusedReadingCase& c = GetParam();
  const Checked<double> lux = readingLux(c.reading);
  ASSERT_FALSE(lux.ok());
  EXPECT_EQ(lux.error().problem, c.problem);
  // A substring search, so named may be any telling fragment, such as the limit or the reading
  // with its unit.
  EXPECT_NE(lux.error().message().find(c.named), std::string::npos) << lux.error().message();
}

// The over-range messages give the range's limit in the reading's own unit and sign: 2000 for lux
// range 3, -18.59 for foot-candle range 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReadings,
    ::testing::Values(
        RefusedReadingCase{"Over", {CodeOver, 3, UnitLux}, SurveyProblem::ReadingOverRange, "over the range (2000)"},
        RefusedReadingCase{
            "OverNegative", {CodeOverNegative, 2, UnitFootCandle}, SurveyProblem::ReadingOverRange, "(-18.59)"},
        RefusedReadingCase{"NoValidReading", {CodeNoValue, 2, UnitLux}, SurveyProblem::ReadingNoValue, "no valid"},
        RefusedReadingCase{"NoSensor", {CodeNotConnected, 0, UnitLux}, SurveyProblem::ReadingNoSensor, "No sensor"},
        // Beyond the highest range's 200000 lx (18590 fc), or of a range or
        // unit the meter does not have: no reading the meter gives.
        RefusedReadingCase{"BeyondTheTopRange", {200001, 5, UnitLux}, SurveyProblem::ReadingBeyondMeter, "200001 lx"},
        RefusedReadingCase{"FarBeyond", {2000000000, 3, UnitLux}, SurveyProblem::ReadingBeyondMeter, "beyond what"},
        RefusedReadingCase{
            "FootCandlesBeyond", {18591, 5, UnitFootCandle}, SurveyProblem::ReadingBeyondMeter, "18591 fc"},
        RefusedReadingCase{"NoSuchRange", {500, 9, UnitLux}, SurveyProblem::ReadingBeyondMeter, "beyond what"},
        RefusedReadingCase{"NoSuchUnit", {500, 3, 7}, SurveyProblem::ReadingBeyondMeter, "beyond what"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv
