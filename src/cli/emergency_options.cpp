/*
 * Parses the options of 'emergency test' and 'emergency judge' into EmergencyOptions. A first pass
 * over args stores each option's raw text. The language, calibration date, accuracy class,
 * required files, requirement and duration are then checked and turned into values, and the first
 * failure returns usageError at once. printOutcome prints the shortfall texts and the two result
 * lines.
 */
#include "emergency_options.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <tuple>

#include "base/charset.h"
#include "cli_options.h"
#include "emergency/emergency_report.h"
#include "emergency/emergency_texts.h"
#include "program_settings.h"
#include "survey/workbook_checks.h"
#include "ui/text_table.h"

namespace lmv::cli {
namespace {

// The whole text must be one finite number: "12.5" gives 12.5, while "12lx", "+5", "inf" and an
// empty text give nothing.
std::optional<double> luxNumber(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// test adds --port, --out, --site and --operator; judge instead takes exactly one bare argument as
// the record file.
int parseEmergencyOptions(const Command& command, const std::vector<std::string>& args, bool test,
                          EmergencyOptions& out) {
  std::string requirement, lamp, normal, custom, duration, language, accuracy;
  std::vector<std::pair<const char*, std::string*>> options = {
      {"--requirement", &requirement}, {"--lamp", &lamp},    {"--normal-lux", &normal},
      {"--lux", &custom},              {"--duration", &duration}, {"--pdf", &out.pdf},
      {"--lang", &language},           {"--settings", &out.settingsFile},
      {"--client", &out.reportFacts.client}, {"--calibrated", &out.reportFacts.calibrationDate},
      {"--certificate", &out.reportFacts.certificateNumber}, {"--accuracy-class", &accuracy}};
  if (test) {
    options.insert(options.end(), {{"--port", &out.port},
                                   {"--out", &out.out},
                                   {"--site", &out.setup.site},
                                   {"--operator", &out.setup.operatorName}});
  }
  // An option given twice keeps its last value.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    bool taken = false;
    for (const auto& [name, target] : options) {
      const OptionMatch m = matchOption(args, i, name, value);
      if (m == OptionMatch::No) continue;
      if (m == OptionMatch::MissingValue) return usageError(command, std::string("option '") + name + "' needs a value");
      *target = value;
      taken = true;
      break;
    }
    if (taken) continue;
    // Only the first argument not starting with '-' becomes the record file; a second one is
    // reported as unexpected.
    if (!test && out.recordFile.empty() && !args[i].empty() && args[i][0] != '-') {
      out.recordFile = args[i];
      continue;
    }
    return usageError(command, "unexpected argument '" + args[i] + "'");
  }

  // Index 0 is ja and 1 is en; without --lang, the language comes from the settings file, loaded
  // only in that case.
  if (!language.empty()) {
    const auto word = wordIndex(language, {"ja", "en"});
    if (!word) return usageError(command, "option '--lang' takes en or ja");
    out.language = *word == 0 ? kLanguageJapanese : kLanguageEnglish;
  } else {
    out.language = normalizeLanguageCode(loadProgramSettings(out.settingsFile).language);
  }
  // These messages are always in English, whatever language was chosen.
  const auto say = [&](int entry) { return usageError(command, emergencyText(entry, kLanguageEnglish)); };
  if (!out.reportFacts.calibrationDate.empty() && !calendarDate(out.reportFacts.calibrationDate))
    return usageError(command, "option '--calibrated' takes a date as YYYY-MM-DD, not '" +
                                   out.reportFacts.calibrationDate + "'");
  if (!accuracy.empty()) {
    const auto word = wordIndex(accuracy, {"L", "A", "B", "C"});
    if (!word) return usageError(command, "option '--accuracy-class' takes L, A, B or C (DIN 5032-7), not '" +
                                              accuracy + "'");
    out.reportFacts.accuracyClass = static_cast<AccuracyClass>(*word);
  }

  if (test && out.out.empty()) return usageError(command, "option '--out' is required");
  if (!test && out.recordFile.empty()) return usageError(command, "no record file given");
  if (requirement.empty()) return usageError(command, "option '--requirement' is required");
  EmergencyChoice choice;
  const auto preset = emergencyPresetFromKey(requirement);
  if (!preset) {
    std::string keys;
    // The message lists the key of every preset in kEmergencyPresets, separated by commas.
    for (const EmergencyPreset p : kEmergencyPresets) keys += (keys.empty() ? "" : ", ") + std::string(emergencyPresetKey(p));
    return usageError(command, "option '--requirement' takes " + keys);
  }
  choice.preset = *preset;
  if (!lamp.empty()) {
    choice.lamp = lampTypeFromKey(lamp);
    if (!choice.lamp) return usageError(command, "option '--lamp' takes incandescent, fluorescent or led");
  }
  // Each lux text is parsed only when it was given; an empty one leaves its target as it was.
  for (const auto& [text, target, name] : {std::tuple{&normal, &choice.normalLux, "--normal-lux"},
                                           std::tuple{&custom, &choice.customLux, "--lux"}}) {
    if (text->empty()) continue;
    *target = luxNumber(*text);
    if (!*target) return usageError(command, std::string("option '") + name + "' takes a number of lux");
  }
  // emergencyRequirement decides whether the chosen preset, lamp and lux values make a
  // requirement; when they do not, its problem is turned into the message.
  const RequirementCheck check = emergencyRequirement(choice);
  if (!check.requirement) return say(requirementProblemText(check.problem));
  out.setup.requirement = *check.requirement;

  // --duration wins, then the requirement's default; with neither, for example custom without
  // --duration, it is a usage error.
  if (!duration.empty()) {
    const auto seconds = parseTestDuration(duration);
    if (!seconds) return say(EmergencyTextDurationInvalid);
    out.setup.durationSeconds = *seconds;
  } else if (check.requirement->defaultDurationSeconds) {
    out.setup.durationSeconds = *check.requirement->defaultDurationSeconds;
  } else {
    return say(EmergencyTextDurationMissing);
  }
  return ExitOk;
}

// The shortfall texts are converted from UTF-8 to the locale's character set; std::endl flushes
// the two result lines.
void printOutcome(const MainsFailureResult& result, const MainsFailureRules& rules, int language) {
  for (const std::string& why : shortfallTexts(result, rules, language)) std::cout << utf8ToLocale(why) << "\n";
  std::cout << dropLine(result) << "\n" << resultLine(result) << std::endl;
}

}  // namespace lmv::cli
