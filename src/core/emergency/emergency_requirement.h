#pragma once
// What a mains-failure test of emergency (escape) lighting is judged
// against: the illuminance the emergency luminaires must give on the floor,
// how fast they must reach half of it and all of it after the normal
// lighting drops, and for how long the batteries must hold it. The presets
// name their sources; where a source gives no value (the normal maintained
// illuminance of a high-risk area, its duration, a custom requirement) the
// user types it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lmv {

enum class EmergencyPreset {
  En1838EscapeRoute,  // centre line of an escape route up to 2 m wide
  En1838OpenArea,     // open (anti-panic) area
  En1838HighRisk,     // high-risk task area
  Kokuji1830,         // Japan: 建築基準法施行令 第126条の5 with 告示1830号
  Custom,             // the user's own illuminance
};

inline constexpr EmergencyPreset kEmergencyPresets[] = {
    EmergencyPreset::En1838EscapeRoute, EmergencyPreset::En1838OpenArea, EmergencyPreset::En1838HighRisk,
    EmergencyPreset::Kokuji1830, EmergencyPreset::Custom};

// The lamps of the emergency luminaires: Japanese law asks for more light
// from fluorescent and LED lamps, whose output falls at high temperature.
enum class LampType { Incandescent, Fluorescent, Led };

inline constexpr LampType kLampTypes[] = {LampType::Incandescent, LampType::Fluorescent, LampType::Led};

// Stable words for the command line and record files ("en1838-escape-route",
// "incandescent"), and back (empty for an unknown word).
std::string_view emergencyPresetKey(EmergencyPreset preset);
std::optional<EmergencyPreset> emergencyPresetFromKey(std::string_view key);
std::string_view lampTypeKey(LampType lamp);
std::optional<LampType> lampTypeFromKey(std::string_view key);

// What the user chose: the preset and the values it needs.
struct EmergencyChoice {
  EmergencyPreset preset = EmergencyPreset::En1838EscapeRoute;
  std::optional<LampType> lamp;      // Kokuji1830 only, and required there
  std::optional<double> normalLux;   // En1838HighRisk only, and required there
  std::optional<double> customLux;   // Custom only, and required there
};

struct EmergencyRequirement {
  EmergencyChoice choice;
  double requiredLux = 0.0;
  // Half of requiredLux must be reached within the first, all of it within
  // the second, both counted from the drop of the normal lighting.
  int64_t halfResponseLimitMs = 0;
  int64_t fullResponseLimitMs = 0;
  // The rated duration the source names; empty where it names none.
  std::optional<int64_t> defaultDurationSeconds;
};

// Why a choice gives no requirement; each has its text (emergency_texts.h).
enum class RequirementProblem {
  None,
  LampMissing,     // 告示1830号 needs the lamp type
  NormalMissing,   // high-risk needs the normal maintained illuminance
  NormalInvalid,   // not a positive number of lux
  CustomMissing,   // custom needs the illuminance
  CustomInvalid,   // not a positive number of lux
  ValueNotUsed,    // a value the preset does not take (a lamp type for EN 1838, ...)
};

struct RequirementCheck {
  std::optional<EmergencyRequirement> requirement;
  RequirementProblem problem = RequirementProblem::None;
};

RequirementCheck emergencyRequirement(const EmergencyChoice& choice);

// EN 1838: a high-risk task area needs 10 % of the normal maintained
// illuminance and at least 15 lx.
inline constexpr double kHighRiskLeastLux = 15.0;
inline constexpr double kHighRiskShareOfNormal = 0.10;

// The longest rated duration a test follows: a day at the fast interval
// stays well inside a recording's 1048576 samples.
inline constexpr int64_t kLongestTestSeconds = 24 * 3600;

// "1h", "3h", "30m", "90s" or "H:M:S" (minutes and seconds below 60) to
// seconds; empty for anything else, for zero and beyond kLongestTestSeconds.
std::optional<int64_t> parseTestDuration(std::string_view text);
// Seconds as "H:MM:SS": "1:00:00", "0:30:00", "0:00:20".
std::string testDurationText(int64_t seconds);

}  // namespace lmv
