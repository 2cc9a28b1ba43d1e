/*
 * Handles the escape-lighting part of creating a survey and of reporting one. takeEscapeOption is
 * called for each argument and collects the escape options into EscapeOptions. prepareEscapeSurvey
 * then checks that the options fit together and writes the escape facts, any route grid and the
 * requirement into SurveyFacts. When --normal-from-survey is given, the requirement is left unset
 * there and takeNormalFromWorkbook sets it once the workbook is open, from that area's normal
 * illuminance. The remaining functions format escape results, presets and route summaries as text
 * lines.
 */
#include "survey_escape.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/charset.h"
#include "command.h"
#include "emergency/emergency_texts.h"
#include "emergency/escape_legs.h"
#include "emergency/escape_survey.h"
#include "survey/workbook_checks.h"
#include "meter_session_cli.h"
#include "survey_options.h"

namespace lmv::cli {

const char kEscapeNewUsage[] =
    "\n"
    "Escape (emergency) lighting, measured on the floor with the normal\n"
    "lighting off:\n"
    "  --kind WORD           escape-route (at most 2 m wide), open-area or\n"
    "                        high-risk; --requirement then takes\n"
    "                        en1838-escape-route, en1838-open-area,\n"
    "                        en1838-high-risk or kokuji1830 (see 'survey\n"
    "                        presets'), --em LUX judges every point\n"
    "  --spacing M           escape-route: points on the centre line at most\n"
    "                        M metres apart, at the cells' centres; or\n"
    "  --luminaires X1,X2,.. escape-route: the luminaires' places along the\n"
    "                        route (metres): a point under each and one midway\n"
    "                        between neighbours\n"
    "  --band                escape-route: points also on both edges of the\n"
    "                        central band (half the route's width)\n"
    "  --route NAME          escape-route: the route this straight leg is part\n"
    "                        of; 'survey report --all' sums the legs up\n"
    "  --normal-lux LUX      high-risk: the normal maintained illuminance; or\n"
    "  --normal-from-survey  high-risk: E_avg of the area's latest complete\n"
    "                        lighting survey in the workbook\n"
    "  --lamp WORD           incandescent, fluorescent or led (kokuji1830\n"
    "                        needs it: 2 lx for fluorescent and LED lamps)\n"
    "  --duration D          the rated duration: 1h, 3h, 30m or H:M:S\n"
    "  --end-of-duration     measured at the end of the rated duration\n"
    "An open area keeps the border of 0.5 m unless --border is given; a\n"
    "high-risk area's grid covers the task area (border 0) unless it is.\n";

namespace {

// Splits text at commas, and every field must be a whole, finite number with nothing else in it.
// Empty text, an empty field (as in "1,,2" or "3,") and a field with spaces fail the whole list.
// For example, "0,4.5,9" gives {0, 4.5, 9}. The order and sign of the places are not checked here.
std::optional<std::vector<double>> placesOf(const std::string& text) {
  std::vector<double> out;
  size_t from = 0;
  // Using <= lets the last field, which has no comma after it, be read. After that field, from
  // becomes size + 1 and the loop ends.
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    double x = 0.0;
    const char* begin = text.data() + from;
    const char* end = text.data() + comma;
    const auto [at, ec] = std::from_chars(begin, end, x);
    if (begin == end || ec != std::errc() || at != end || !std::isfinite(x)) return std::nullopt;
    out.push_back(x);
    from = comma + 1;
  }
  return out;
}

std::string kindWord(SurveyKind kind) { return std::string(surveyKindKey(kind)); }

std::string lineOf(const char* key, const std::optional<double>& lux) {
  // A missing value prints the key with nothing after "=".
  return std::string(key) + "=" + (lux ? luxText(*lux) : std::string()) + "\n";
}

// The survey's requirement from the preset (or --em) and what it takes.
std::string setRequirement(const EscapeOptions& o, const NewSurveyRequest& r, SurveyFacts& facts,
                           std::optional<double> normal) {
  // --em takes precedence over --requirement. The function returns an error text, or an empty
  // string on success. It needs o.kind to be set, and it sets facts.requirement only when
  // everything checks out.
  EmergencyChoice choice;
  if (r.em) {
    choice.preset = EmergencyPreset::Custom;
    choice.customLux = r.em;
  } else if (!r.presetKey.empty()) {
    const auto preset = emergencyPresetFromKey(r.presetKey);
    // "custom" is refused as a preset key, because a custom value comes only from --em.
    if (!preset || *preset == EmergencyPreset::Custom)
      return "with --kind, --requirement takes en1838-escape-route, en1838-open-area, en1838-high-risk or "
             "kokuji1830, not '" + r.presetKey + "'";
    choice.preset = *preset;
  } else {
    return {};  // results without a verdict
  }
  if (!presetFitsKind(choice.preset, *o.kind))
    return "the requirement '" + std::string(emergencyPresetKey(choice.preset)) + "' does not judge a survey of kind " +
           kindWord(*o.kind);
  // The lamp type matters only for kokuji1830, and the normal illuminance only for the high-risk
  // preset, so other presets get neither.
  if (choice.preset == EmergencyPreset::Kokuji1830) choice.lamp = o.lamp;
  if (choice.preset == EmergencyPreset::En1838HighRisk) choice.normalLux = normal;
  const RequirementCheck check = emergencyRequirement(choice);
  if (!check.requirement) return emergencyText(requirementProblemText(check.problem), kLanguageEnglish);
  facts.requirement = escapeSurveyRequirement(*check.requirement, *o.kind);
  return {};
}

}  // namespace

// Returns No when args[i] is not an escape option, so the caller can try other options. Returns
// Yes when the option was taken, and marks o.given for any taken option. Any bad or missing value
// returns MissingValue with error filled in. A repeated option overwrites the earlier value.
OptionMatch takeEscapeOption(const std::vector<std::string>& args, size_t& i, EscapeOptions& o, std::string& error) {
  std::string value;
  const auto take = [&](const char* name) { return matchOption(args, i, name, value); };
  const auto bad = [&](const std::string& text) {
    error = text;
    return OptionMatch::MissingValue;
  };
  OptionMatch m = OptionMatch::No;
  // These three flags take no value. A single conditional expression picks which of them to set.
  if (args[i] == "--band" || args[i] == "--end-of-duration" || args[i] == "--normal-from-survey") {
    (args[i] == "--band" ? o.band : args[i] == "--end-of-duration" ? o.endOfDuration : o.normalFromSurvey) = true;
  } else if ((m = take("--kind")) != OptionMatch::No) {
    const auto kind = surveyKindFromKey(value);
    // The plain illuminance kind is refused here, so only escape kinds reach o.kind.
    if (m != OptionMatch::Yes || !kind || *kind == SurveyKind::Illuminance)
      return bad("option '--kind' takes escape-route, open-area, high-risk or daylight");
    o.kind = kind;
  } else if ((m = take("--spacing")) != OptionMatch::No) {
    const auto metres = m == OptionMatch::Yes ? parseMetres(value, false) : std::nullopt;
    if (!metres) return bad("option '--spacing' takes a positive number of metres, not '" + value + "'");
    o.spacing = metres;
  } else if ((m = take("--luminaires")) != OptionMatch::No) {
    const auto places = m == OptionMatch::Yes ? placesOf(value) : std::nullopt;
    if (!places) return bad("option '--luminaires' takes the places in metres separated by commas, not '" + value + "'");
    o.luminaires = *places;
  } else if ((m = take("--normal-lux")) != OptionMatch::No) {
    // The lux value is read with the same positive-number parser as metres.
    const auto lux = m == OptionMatch::Yes ? parseMetres(value, false) : std::nullopt;
    if (!lux) return bad("option '--normal-lux' takes a positive number of lux, not '" + value + "'");
    o.normalLux = lux;
  } else if ((m = take("--lamp")) != OptionMatch::No) {
    const auto lamp = m == OptionMatch::Yes ? lampTypeFromKey(value) : std::nullopt;
    if (!lamp) return bad("option '--lamp' takes incandescent, fluorescent or led");
    o.lamp = lamp;
  } else if ((m = take("--duration")) != OptionMatch::No) {
    const auto seconds = m == OptionMatch::Yes ? parseTestDuration(value) : std::nullopt;
    if (!seconds) return bad("option '--duration' takes 1h, 3h, 30m or H:M:S up to 24 hours, not '" + value + "'");
    o.duration = seconds;
  } else if ((m = take("--route")) != OptionMatch::No) {
    if (m != OptionMatch::Yes) return bad("option '--route' takes a value");
    o.route = value;
  } else {
    return OptionMatch::No;
  }
  o.given = true;
  return OptionMatch::Yes;
}

// Returns an empty string when the options are consistent, otherwise the text to refuse with. The
// checks run before any facts are written.
std::string prepareEscapeSurvey(const EscapeOptions& o, const NewSurveyRequest& r, SurveyFacts& facts) {
  if (!o.kind) return "--spacing, --luminaires, --band, --route, --normal-lux, --normal-from-survey, --lamp, "
                      "--duration and --end-of-duration go with --kind";
  const bool route = *o.kind == SurveyKind::EscapeRoute;
  const bool highRisk = *o.kind == SurveyKind::HighRisk;
  if (!route && (o.spacing || !o.luminaires.empty() || o.band || !o.route.empty()))
    return "--spacing, --luminaires, --band and --route go with --kind escape-route";
  // Exactly one of the two is allowed. When both or neither are given, has_value() equals !empty()
  // and the route is refused.
  if (route && o.spacing.has_value() == !o.luminaires.empty())
    return "an escape route needs either --spacing or --luminaires";
  if (!highRisk && (o.normalLux || o.normalFromSurvey))
    return "--normal-lux and --normal-from-survey go with --kind high-risk";
  if (o.normalLux && o.normalFromSurvey) return "--normal-lux and --normal-from-survey exclude each other";
  if (r.modified) return "--modified does not apply to escape lighting";
  if (r.customExtras) return "--u0 and --judge do not apply to escape lighting: --em judges every point";
  // A route's points come from its spacing or luminaires, so only the default rule, no free
  // columns and no explicit border are accepted.
  if (route && (facts.grid.rule != GridRule::En12464_2021 || facts.grid.freeColumns != 0 || r.borderGiven))
    return "an escape route lays its own points: --rule, --points and --border do not apply";
  // Only high-risk areas drop the border to 0 by default. Other kinds keep the grid's border as it
  // was set.
  if (highRisk && !r.borderGiven) facts.grid.border = 0.0;

  EscapeFacts e;
  e.kind = *o.kind;
  e.route.spacing = o.spacing;
  e.route.luminaires = o.luminaires;
  e.route.bandLines = o.band;
  e.lamp = o.lamp ? std::string(lampTypeKey(*o.lamp)) : std::string();
  e.ratedDurationSeconds = o.duration;
  e.endOfRatedDuration = o.endOfDuration;
  e.normalLux = o.normalLux;
  e.routeName = o.route;
  facts.escape = e;
  if (route) {
    // A route too wide or points off the route are refused where the
    // survey is checked (survey new's refusal, not a usage error).
    const Checked<MeasuringGrid> grid = routeGrid(facts.grid.length, facts.grid.width, e.route);
    // When routeGrid fails, facts.grid stays as requested, so that the later survey check reports
    // the refusal.
    if (grid) facts.grid = routeGridRequest(facts.grid.length, facts.grid.width, *grid);
  }
  if (o.normalFromSurvey) {
    // Only the high-risk preset given by --requirement is accepted here. --em, or no requirement
    // at all, is refused.
    if (r.presetKey != emergencyPresetKey(EmergencyPreset::En1838HighRisk))
      return "--normal-from-survey goes with --requirement en1838-high-risk";
    return {};  // the requirement follows once the workbook is open
  }
  return setRequirement(o, r, facts, o.normalLux);
}

// Needs prepareEscapeSurvey to have succeeded first, since it writes through facts.escape. It
// prints its own messages and returns an exit status.
int takeNormalFromWorkbook(const SurveyWorkbook& workbook, const EscapeOptions& o, const NewSurveyRequest& r,
                           SurveyFacts& facts) {
  const auto area = findArea(workbook, facts.areaName);
  if (!area) return refused(area.error(), kLanguageEnglish);
  std::optional<NormalIlluminance> normal;
  if (*area) {
    const auto found = normalIlluminanceOf(workbook, (*area)->id);
    if (!found) return refused(found.error(), kLanguageEnglish);
    normal = *found;
  }
  // An area missing from the workbook gets the same message as an area with no complete lighting
  // survey.
  if (!normal) {
    printMessage("the workbook has no complete lighting survey of the area '" + visibleText(facts.areaName) +
                 "' to take the normal illuminance from: give --normal-lux");
    return ExitFailed;
  }
  facts.escape->normalLux = normal->lux;
  // The survey the value came from is recorded next to the lux value.
  facts.escape->normalFromSurvey = normal->surveyId;
  if (const std::string error = setRequirement(o, r, facts, normal->lux); !error.empty()) {
    printMessage(error);
    return ExitFailed;
  }
  return ExitOk;
}

// Prints one tab-separated line per preset, with key, name, values and source, and skips Custom.
// Each line is converted to the locale before its newline is appended.
std::string escapePresetLines(int language) {
  std::string out;
  for (const EmergencyPreset p : kEmergencyPresets) {
    if (p == EmergencyPreset::Custom) continue;
    const int source = presetSourceText(p);
    out += utf8ToLocale(std::string(emergencyPresetKey(p)) + "\t" + emergencyText(presetText(p), language) + "\t" +
                        escapePresetValuesText(p, language) + "\t" + emergencyText(source, language)) +
           "\n";
  }
  return out;
}

std::string escapeResultLines(const SurveyOutcome& o) {
  const auto& e = o.survey.facts.escape;
  // Surveys without escape facts print nothing.
  if (!e) return {};
  std::string out = "kind=" + kindWord(e->kind) + "\nlamp=" + (e->lamp.empty() ? "none" : e->lamp) +
                    "\nrated_duration=" + (e->ratedDurationSeconds ? testDurationText(*e->ratedDurationSeconds) : "none") +
                    "\nend_of_duration=" + (e->endOfRatedDuration ? "yes" : "no") + "\n";
  if (e->normalLux) out += "normal_lux=" + luxText(*e->normalLux) + "\n";
  if (o.survey.facts.requirement) out += "required_lux=" + luxText(o.survey.facts.requirement->illuminance) + "\n";
  if (e->kind == SurveyKind::EscapeRoute) {
    const RouteLeg leg = routeLeg(o);
    out += lineOf("e_min_centre", leg.centreMinimum);
    // The band minimum is printed only for a survey with three rows.
    if (o.survey.rows == 3) out += lineOf("e_min_band", leg.bandMinimum);
    out += "ratio_centre=" + ratioText(leg.centreRatio) + "\n";
    // Only the route name is converted to the locale here. It goes through visibleText first.
    if (!e->routeName.empty()) out += utf8ToLocale("route=" + visibleText(e->routeName)) + "\n";
  } else {
    // Kinds other than escape route print the maximum-to-minimum ratio over all their points.
    out += "ratio=" + ratioText(o.results.maximumToMinimum) + "\n";
  }
  return out;
}

std::string routeSummaryLines(const std::vector<SurveyOutcome>& outcomes) {
  std::string out;
  // Prints one line per route that routeSummaries finds. The length is printed with three
  // decimals, and the centre minimum is left empty when there is none.
  for (const RouteSummary& r : routeSummaries(outcomes)) {
    char length[48];
    std::snprintf(length, sizeof length, "%.3f", r.length);
    out += utf8ToLocale("route=" + visibleText(r.name)) + " legs=" + std::to_string(r.legs.size()) +
           " length=" + length + " points=" + std::to_string(r.points) +
           " e_min_centre=" + (r.centreMinimum ? luxText(*r.centreMinimum) : std::string()) +
           " ratio_centre=" + ratioText(r.centreRatio) + " verdict=" + verdictWord(r.outcome) + "\n";
  }
  return out;
}

}  // namespace lmv::cli
