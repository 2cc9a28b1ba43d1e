// The requirement presets of the mains-failure test with their values and
// sources, the values a user must give, and the rated durations.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "emergency/emergency_requirement.h"
#include "emergency/emergency_texts.h"

namespace lmv::test {
namespace {

// requiredLux, fullLimitMs and durationSeconds are compared only when no problem is expected.
struct PresetCase {
  const char* name;
  EmergencyChoice choice;
  RequirementProblem problem;
  double requiredLux;
  int64_t fullLimitMs;
  std::optional<int64_t> durationSeconds;
};

// Fills EmergencyChoice in the order preset, lamp, normal illuminance, custom value. Each value
// the caller leaves out stays empty.
EmergencyChoice choice(EmergencyPreset preset, std::optional<LampType> lamp = {}, std::optional<double> normal = {},
                       std::optional<double> custom = {}) {
  return {preset, lamp, normal, custom};
}

// A choice that gives no requirement.
PresetCase refused(const char* name, EmergencyChoice c, RequirementProblem problem) {
  // The zeros are never compared, because the test returns as soon as it has checked the problem.
  return {name, c, problem, 0, 0, {}};
}

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const PresetCase& c, std::ostream* out) { *out << c.name; }

class EmergencyPresets : public testing::TestWithParam<PresetCase> {};

TEST_P(EmergencyPresets, GiveTheirValuesOrSayWhatIsMissing) {
  const PresetCase& c = GetParam();
  const RequirementCheck check = emergencyRequirement(c.choice);
  EXPECT_EQ(check.problem, c.problem);
  if (c.problem != RequirementProblem::None) {
    EXPECT_FALSE(check.requirement);
    // Said in both languages.
    const int entry = requirementProblemText(c.problem);
    EXPECT_FALSE(emergencyText(entry, kLanguageEnglish).empty());
    EXPECT_FALSE(emergencyText(entry, kLanguageJapanese).empty());
    return;
  }
  ASSERT_TRUE(check.requirement);
  EXPECT_DOUBLE_EQ(check.requirement->requiredLux, c.requiredLux);
  // Every accepted preset in the list below has a 5000 ms half-response limit.
  EXPECT_EQ(check.requirement->halfResponseLimitMs, 5000);
  EXPECT_EQ(check.requirement->fullResponseLimitMs, c.fullLimitMs);
  EXPECT_EQ(check.requirement->defaultDurationSeconds, c.durationSeconds);
}

using P = EmergencyPreset;
using Q = RequirementProblem;

// High risk takes the higher of 15 lx and 10 % of the normal illuminance. For 100 lx, 10 lx loses
// to 15 lx; for 500 lx, 50 lx wins. High risk has a 500 ms full-response limit, while the others
// have 60000 ms. A value the preset does not use is refused as ValueNotUsed rather than ignored.
INSTANTIATE_TEST_SUITE_P(
    Choices, EmergencyPresets,
    testing::Values(
        PresetCase{"EscapeRoute", choice(P::En1838EscapeRoute), Q::None, 1.0, 60000, 3600},
        PresetCase{"OpenArea", choice(P::En1838OpenArea), Q::None, 0.5, 60000, 3600},
        PresetCase{"HighRiskTenPercentBelowFifteen", choice(P::En1838HighRisk, {}, 100.0), Q::None, 15.0, 500, {}},
        PresetCase{"HighRiskTenPercentAboveFifteen", choice(P::En1838HighRisk, {}, 500.0), Q::None, 50.0, 500, {}},
        refused("HighRiskWithoutNormal", choice(P::En1838HighRisk), Q::NormalMissing),
        refused("HighRiskNormalZero", choice(P::En1838HighRisk, {}, 0.0), Q::NormalInvalid),
        refused("HighRiskNormalNotANumber", choice(P::En1838HighRisk, {}, std::nan("")), Q::NormalInvalid),
        PresetCase{"KokujiIncandescent", choice(P::Kokuji1830, LampType::Incandescent), Q::None, 1.0, 60000, 1800},
        PresetCase{"KokujiFluorescent", choice(P::Kokuji1830, LampType::Fluorescent), Q::None, 2.0, 60000, 1800},
        PresetCase{"KokujiLed", choice(P::Kokuji1830, LampType::Led), Q::None, 2.0, 60000, 1800},
        refused("KokujiWithoutLamp", choice(P::Kokuji1830), Q::LampMissing),
        PresetCase{"Custom", choice(P::Custom, {}, {}, 3.0), Q::None, 3.0, 60000, {}},
        refused("CustomWithoutValue", choice(P::Custom), Q::CustomMissing),
        refused("CustomNegative", choice(P::Custom, {}, {}, -1.0), Q::CustomInvalid),
        refused("CustomInfinite", choice(P::Custom, {}, {}, HUGE_VAL), Q::CustomInvalid),
        refused("LampForAnEscapeRoute", choice(P::En1838EscapeRoute, LampType::Led), Q::ValueNotUsed),
        refused("NormalForJapan", choice(P::Kokuji1830, LampType::Led, 300.0), Q::ValueNotUsed),
        refused("CustomValueForOpenArea", choice(P::En1838OpenArea, {}, {}, 2.0), Q::ValueNotUsed)),
    [](const testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

// Each preset and lamp key must read back to the same value. Keys are exact: a shortened "en1838"
// and an upper-case "LED" are both refused.
TEST(EmergencyPresetKeys, NameEveryPresetAndLampBothWays) {
  for (const EmergencyPreset p : kEmergencyPresets) {
    EXPECT_EQ(emergencyPresetFromKey(emergencyPresetKey(p)), p);
    // A preset of a published requirement names its source.
    EXPECT_EQ(presetSourceText(p) >= 0, p != EmergencyPreset::Custom);
  }
  for (const LampType l : kLampTypes) EXPECT_EQ(lampTypeFromKey(lampTypeKey(l)), l);
  EXPECT_FALSE(emergencyPresetFromKey("en1838"));
  EXPECT_FALSE(lampTypeFromKey("LED"));
}

struct DurationCase {
  const char* text;
  std::optional<int64_t> seconds;
};

// A duration is whole hours, minutes or seconds, or h:mm:ss, from 1 s up to 86,400 s. Zero,
// minutes or seconds of 60, fractions, combined units, signs, leading spaces and a count too large
// to hold are refused.
TEST(TestDurations, AreHoursMinutesOrClockTimesUpToADay) {
  const DurationCase cases[] = {
      {"1h", 3600},      {"3h", 10800},      {"30m", 1800},      {"90s", 90},         {"0:00:20", 20},
      {"1:30:00", 5400}, {"24:00:00", 86400}, {"24h", 86400},     {"24:00:01", {}},   {"25h", {}},
      {"0h", {}},        {"0:00:00", {}},    {"0:60:00", {}},    {"0:00:60", {}},     {"1:2", {}},
      {"", {}},          {"h", {}},          {"1x", {}},         {"-1h", {}},         {"1.5h", {}},
      {"1h30m", {}},     {" 1h", {}},        {"99999999999h", {}}};
  for (const DurationCase& c : cases) EXPECT_EQ(parseTestDuration(c.text), c.seconds) << c.text;
  // Durations are printed as h:mm:ss with the hours unpadded.
  EXPECT_EQ(testDurationText(3600), "1:00:00");
  EXPECT_EQ(testDurationText(5400), "1:30:00");
  EXPECT_EQ(testDurationText(20), "0:00:20");
}

}  // namespace
}  // namespace lmv::test
