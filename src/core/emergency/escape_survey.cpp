/*
 * Ties emergency-lighting presets to escape-lighting surveys. It decides which survey kinds a
 * preset fits and which E_max/E_min limit it has. It builds the Requirement a survey is judged by,
 * finds the normal illuminance from the area's lamps-on surveys, and writes the texts that state a
 * survey's values and facts. Preset illuminances come from emergencyRequirement, so the values
 * shown follow the same rules as the mains-failure test. Labels come from both the emergency and
 * the escape text tables.
 */
#include "emergency/escape_survey.h"

#include "emergency/emergency_texts.h"
#include "emergency/escape_texts.h"
#include "survey/survey_outcome.h"

namespace lmv {
namespace {

// EN 1838:2013 / ISO 30061: E_max/E_min along an escape route's centre
// line and over an open area at most 40, over a high-risk task area at
// most 10.
constexpr double kRouteMaxToMin = 40.0;
constexpr double kOpenAreaMaxToMin = 40.0;
constexpr double kHighRiskMaxToMin = 10.0;

// Numbers go through surveyNumberText so these texts are formatted like the rest of a survey
// report.
std::string number(double v) { return surveyNumberText(v); }
std::string lux(double v) { return number(v) + " lx"; }

// The illuminance of a preset with the least values it takes.
double presetLux(EmergencyPreset preset, std::optional<LampType> lamp) {
  EmergencyChoice choice;
  choice.preset = preset;
  // Only 告示1830号 takes a lamp type; the other presets are asked with none.
  if (preset == EmergencyPreset::Kokuji1830) choice.lamp = lamp;
  const RequirementCheck check = emergencyRequirement(choice);
  // When the check yields no requirement, the text shows 0 lx.
  return check.requirement ? check.requirement->requiredLux : 0.0;
}

}  // namespace

bool presetFitsKind(EmergencyPreset preset, SurveyKind kind) {
  switch (preset) {
    case EmergencyPreset::En1838EscapeRoute: return kind == SurveyKind::EscapeRoute;
    case EmergencyPreset::En1838OpenArea: return kind == SurveyKind::OpenArea;
    case EmergencyPreset::En1838HighRisk: return kind == SurveyKind::HighRisk;
    case EmergencyPreset::Kokuji1830: return kind == SurveyKind::EscapeRoute || kind == SurveyKind::OpenArea;
    // A custom illuminance fits every kind except a plain lighting survey.
    case EmergencyPreset::Custom: return kind != SurveyKind::Illuminance;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

std::optional<double> presetMaxToMin(EmergencyPreset preset) {
  switch (preset) {
    case EmergencyPreset::En1838EscapeRoute: return kRouteMaxToMin;
    case EmergencyPreset::En1838OpenArea: return kOpenAreaMaxToMin;
    case EmergencyPreset::En1838HighRisk: return kHighRiskMaxToMin;
    case EmergencyPreset::Kokuji1830:
    case EmergencyPreset::Custom: break;
  }
  return std::nullopt;
}

Requirement escapeSurveyRequirement(const EmergencyRequirement& e, SurveyKind kind) {
  const EmergencyPreset preset = e.choice.preset;
  Requirement r;
  // The key is what escapePresetOf later maps back to the preset.
  r.key = emergencyPresetKey(preset);
  r.nameEnglish = emergencyText(presetText(preset), kLanguageEnglish);
  r.nameJapanese = emergencyText(presetText(preset), kLanguageJapanese);
  // presetSourceText returns -1 for a custom requirement, which leaves both source fields empty.
  if (const int source = presetSourceText(preset); source >= 0) {
    r.source = emergencyText(source, kLanguageEnglish);
    r.sourceJapanese = emergencyText(source, kLanguageJapanese);
  }
  // The illuminance is the one already computed into e; it is not worked out again here.
  r.illuminance = e.requiredLux;
  r.maxToMin = presetMaxToMin(preset);
  switch (preset) {
    case EmergencyPreset::En1838EscapeRoute:
      // An EN 1838 route preset on a survey of another kind is judged by its lowest point and
      // ratio, as an area is.
      r.judging = kind == SurveyKind::EscapeRoute ? Judging::EscapeRoute : Judging::SchoolMinimumAndRatio;
      break;
    case EmergencyPreset::En1838OpenArea:
    case EmergencyPreset::En1838HighRisk:
      r.judging = Judging::SchoolMinimumAndRatio;
      break;
    case EmergencyPreset::Kokuji1830:
    case EmergencyPreset::Custom:
      // These presets have no ratio, so every point is held to the illuminance alone.
      r.judging = Judging::EveryPointMinimum;
      break;
  }
  return r;
}

// Goes through every survey of the workbook. Any error while reading the surveys or an outcome
// stops the search and is returned. Among the area's lamps-on surveys with no open point and at
// least one measured point, the highest id wins whatever the order. For example, if survey 4 is
// complete and survey 7 still has open points, survey 4 is used.
Checked<std::optional<NormalIlluminance>> normalIlluminanceOf(const SurveyWorkbook& workbook, int64_t areaId) {
  const Checked<std::vector<StoredSurvey>> surveys = workbook.surveys();
  if (!surveys) return surveys.error();
  std::optional<NormalIlluminance> found;
  for (const StoredSurvey& s : *surveys) {
    // Escape-lighting surveys are skipped, since their readings are not of the normal lighting.
    if (s.facts.areaId != areaId || s.facts.escape) continue;
    const Checked<SurveyOutcome> o = surveyOutcome(workbook, s);
    if (!o) return o.error();
    if (o->results.open > 0 || o->results.measured == 0) continue;
    if (!found || s.id > found->surveyId) found = NormalIlluminance{s.id, o->results.mean};
  }
  return found;
}

std::optional<EmergencyPreset> escapePresetOf(const SurveyFacts& facts) {
  // Both the escape facts and a requirement are needed to name a preset.
  if (!facts.escape || !facts.requirement) return std::nullopt;
  return emergencyPresetFromKey(facts.requirement->key);
}

std::string escapePresetValuesText(EmergencyPreset preset, int language) {
  // Presets without a ratio get an empty string, which only the texts that use it fill in.
  const std::string ratio = presetMaxToMin(preset) ? number(*presetMaxToMin(preset)) : std::string();
  switch (preset) {
    case EmergencyPreset::En1838EscapeRoute: {
      const double centre = presetLux(preset, std::nullopt);
      // The band's value is the centre-line value scaled by kCentralBandShare.
      return escapeText(EscapeTextValuesRoute, language, {lux(centre), lux(centre * kCentralBandShare), ratio});
    }
    case EmergencyPreset::En1838OpenArea:
      return escapeText(EscapeTextValuesArea, language, {lux(presetLux(preset, std::nullopt)), ratio});
    case EmergencyPreset::En1838HighRisk:
      return escapeText(EscapeTextValuesHighRisk, language,
                        {lux(kHighRiskLeastLux), number(kHighRiskShareOfNormal * 100.0) + " %", ratio});
    case EmergencyPreset::Kokuji1830:
      return escapeText(EscapeTextValuesKokuji, language,
                        {lux(presetLux(preset, LampType::Incandescent)), lux(presetLux(preset, LampType::Led))});
    case EmergencyPreset::Custom: break;
  }
  return escapeText(EscapeTextValuesCustom, language);
}

std::string endOfDurationText(bool atEnd, int language) {
  return escapeText(atEnd ? EscapeTextAtEnd : EscapeTextNotAtEnd, language);
}

std::vector<std::pair<std::string, std::string>> escapeFactRows(const StoredSurvey& survey, int language) {
  std::vector<std::pair<std::string, std::string>> rows;
  // A survey without escape facts gets no rows.
  if (!survey.facts.escape) return rows;
  const EscapeFacts& e = *survey.facts.escape;
  const int kindText = e.kind == SurveyKind::EscapeRoute ? EscapeTextKindRoute
                       : e.kind == SurveyKind::OpenArea  ? EscapeTextKindOpenArea
                       : e.kind == SurveyKind::HighRisk  ? EscapeTextKindHighRisk
                                                         : EscapeTextKindIlluminance;
  rows.emplace_back(escapeText(EscapeTextKind, language), escapeText(kindText, language));
  if (e.kind == SurveyKind::EscapeRoute) {
    const std::string columns = std::to_string(survey.columns);
    std::string points =
        e.route.spacing
            ? escapeText(EscapeTextRouteSpacing, language, {number(*e.route.spacing), columns})
            : escapeText(EscapeTextRouteLuminaires, language, {std::to_string(e.route.luminaires.size()), columns});
    // Three rows mean the edges of the central band were measured too. The band width is the grid
    // width scaled by kCentralBandShare.
    if (survey.rows == 3)
      points += escapeText(EscapeTextRouteBand, language, {number(survey.facts.grid.width * kCentralBandShare)});
    rows.emplace_back(escapeText(EscapeTextRoutePoints, language), points);
  }
  std::string lamp = escapeText(EscapeTextNotStated, language);
  // An empty or unknown lamp key keeps the text that says it was not stated.
  if (const auto type = lampTypeFromKey(e.lamp)) lamp = emergencyText(lampTypeText(*type), language);
  rows.emplace_back(escapeText(EscapeTextLamp, language), lamp);
  rows.emplace_back(escapeText(EscapeTextRatedDuration, language),
                    e.ratedDurationSeconds ? testDurationText(*e.ratedDurationSeconds)
                                           : escapeText(EscapeTextNotStated, language));
  rows.emplace_back(escapeText(EscapeTextWhen, language), endOfDurationText(e.endOfRatedDuration, language));
  // With a source survey, the row names that survey's id beside the value.
  if (e.normalLux) {
    rows.emplace_back(escapeText(EscapeTextNormal, language),
                      e.normalFromSurvey ? escapeText(EscapeTextNormalFrom, language,
                                                      {luxText(*e.normalLux), std::to_string(*e.normalFromSurvey)})
                                         : luxText(*e.normalLux) + " lx");
  }
  return rows;
}

}  // namespace lmv
