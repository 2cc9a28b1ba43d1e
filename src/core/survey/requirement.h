#pragma once
// What a survey is judged against: the presets of published requirements
// (each with its source) and the user's own values.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "survey/survey_error.h"

namespace lmv {

enum class Judging {
  AverageAndUniformity,   // Ē ≥ Ēm and U0 ≥ U0,req (EN/ISO style)
  EveryPointMinimum,      // every point ≥ the value, that is E_min ≥ it (Japanese ordinances)
  SchoolMinimumAndRatio,  // E_min ≥ the value and E_max/E_min ≤ the ratio (Japanese schools)
  // An escape route: E_min of the centre line ≥ the value, of the central
  // band ≥ half of it, E_max/E_min of the centre line ≤ the ratio
  // (survey/escape_route.h).
  EscapeRoute,
};

struct RequirementPreset {
  std::string_view key;  // stable name kept with a survey; never shown
  std::string_view nameEnglish;
  std::string_view nameJapanese;
  Judging judging;
  double illuminance;                          // Ēm or the lowest point's illuminance, lx
  std::optional<double> modifiedIlluminance;   // the raised Ēm where the context needs it
  std::optional<double> uniformity;            // U0 at least
  std::optional<double> maxToMin;              // E_max/E_min at most
  std::optional<double> desirableIlluminance;  // shown beside the verdict, never decides it
  std::optional<double> desirableMaxToMin;     // likewise
  std::string_view source;
  std::string_view sourceJapanese;
};

// Every preset, in the order a list offers them. Custom values are not a
// preset: see customRequirement.
std::span<const RequirementPreset> requirementPresets();

// The preset of a key, or nullptr.
const RequirementPreset* findRequirementPreset(std::string_view key);

inline constexpr std::string_view kCustomRequirementKey = "custom";

// The values a survey is judged by, whether from a preset or the user.
struct Requirement {
  std::string key;  // the preset's key, or kCustomRequirementKey
  std::string nameEnglish;
  std::string nameJapanese;
  std::string source;     // empty for custom values
  std::string sourceJapanese;
  bool modified = false;  // the preset's modified Ēm is used
  Judging judging = Judging::AverageAndUniformity;
  double illuminance = 0.0;
  std::optional<double> uniformity;  // judged whenever present
  std::optional<double> maxToMin;    // judged whenever present
  std::optional<double> desirableIlluminance;
  std::optional<double> desirableMaxToMin;
};

// A preset's values; modified picks its modified Ēm where it has one and is
// ignored otherwise.
Requirement requirementFromPreset(const RequirementPreset& preset, bool modified = false);

enum class CustomJudging { Average, Minimum };

// The user's own requirement: an illuminance judged against Ē or against
// every point, and optionally U0 judged as well.
Checked<Requirement> customRequirement(double illuminance, std::optional<double> uniformity, CustomJudging judging);

}  // namespace lmv
