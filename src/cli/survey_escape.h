#pragma once
// The escape-lighting options of 'survey new' (the kind, the route's
// points, the lamp, the rated duration, the normal illuminance of a
// high-risk area), the emergency presets 'survey presets' lists and the
// escape-lighting lines of 'survey report'.
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "emergency/emergency_requirement.h"
#include "survey/survey_outcome.h"

namespace lmv::cli {

struct EscapeOptions {
  std::optional<SurveyKind> kind;
  std::optional<double> spacing;
  std::vector<double> luminaires;
  bool band = false;
  std::optional<double> normalLux;
  bool normalFromSurvey = false;
  std::optional<LampType> lamp;
  std::optional<int64_t> duration;
  bool endOfDuration = false;
  std::string route;
  bool given = false;  // any of them
};

extern const char kEscapeNewUsage[];

// One escape option at args[i]: Yes when taken, MissingValue with error set
// for a bad or missing value, No when args[i] is none of them.
OptionMatch takeEscapeOption(const std::vector<std::string>& args, size_t& i, EscapeOptions& options,
                             std::string& error);

// What 'survey new' was given besides the escape options.
struct NewSurveyRequest {
  std::string presetKey;
  bool modified = false;
  std::optional<double> em;
  bool customExtras = false;  // --u0 or --judge
  bool borderGiven = false;
};

// Checks the escape options against each other and the rest, and puts the
// survey's escape facts, its route's grid and (unless it comes from a
// lamps-on survey) its requirement into facts. A usage error's text, or
// empty.
std::string prepareEscapeSurvey(const EscapeOptions& options, const NewSurveyRequest& request, SurveyFacts& facts);

// The normal illuminance of a high-risk area from the area's latest
// complete lamps-on survey in the workbook, and the requirement computed
// from it; an exit status other than ExitOk after saying why not.
int takeNormalFromWorkbook(const SurveyWorkbook& workbook, const EscapeOptions& options,
                           const NewSurveyRequest& request, SurveyFacts& facts);

// The emergency presets, as 'survey presets' lists the others.
std::string escapePresetLines(int language);

// The escape facts and line-by-line results of a survey as key=value
// lines; empty for a plain survey.
std::string escapeResultLines(const SurveyOutcome& outcome);

// One "route=NAME legs=N length=... verdict=..." line per route of several
// legs among the outcomes.
std::string routeSummaryLines(const std::vector<SurveyOutcome>& outcomes);

}  // namespace lmv::cli
