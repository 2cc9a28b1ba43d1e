#pragma once
// Surveys of escape lighting judged against the emergency-lighting
// requirements: which preset a kind of survey takes, the survey's
// requirement built from the preset's illuminance, the normal maintained
// illuminance of a high-risk area taken from a lamps-on survey of the same
// area, and the texts that state a survey's escape-lighting facts.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emergency/emergency_requirement.h"
#include "survey/escape_route.h"
#include "survey/survey_workbook.h"

namespace lmv {

// EN 1838 routes and open areas: an escape route, and an open area, may
// also be judged by 告示1830号; a high-risk task area by EN 1838 alone.
// A custom illuminance fits every kind.
bool presetFitsKind(EmergencyPreset preset, SurveyKind kind);

// E_max/E_min at most: EN 1838 routes and open areas 40, high-risk task
// areas 10; none for 告示1830号 and a custom requirement.
std::optional<double> presetMaxToMin(EmergencyPreset preset);

// The requirement a survey of the kind is judged by: the preset's
// illuminance (computed from the lamp type or the normal illuminance as
// the mains-failure test does), its ratio, names and sources in both
// languages. An EN 1838 route is judged line by line, an EN 1838 area by
// its lowest point and E_max/E_min, 告示1830号 and custom values at every
// point.
Requirement escapeSurveyRequirement(const EmergencyRequirement& requirement, SurveyKind kind);

// The normal maintained illuminance (Ē) of the latest complete lamps-on
// lighting survey of the area (not an escape-lighting survey), with that
// survey's id; none when the area has no such survey.
struct NormalIlluminance {
  int64_t surveyId = 0;
  double lux = 0.0;
};
Checked<std::optional<NormalIlluminance>> normalIlluminanceOf(const SurveyWorkbook& workbook, int64_t areaId);

// The preset a survey's requirement came from, by its key; none for a
// requirement of another kind.
std::optional<EmergencyPreset> escapePresetOf(const SurveyFacts& facts);

// The values a preset judges, as 'survey presets' lists them:
// "centre line >= 1 lx, central band >= 0.5 lx, E_max/E_min on the centre
// line <= 40".
std::string escapePresetValuesText(EmergencyPreset preset, int language);

// The escape-lighting facts of a survey as rows of a report or list: the
// kind, the route's points, the lamp type, the rated duration, whether it
// was read at the end of it, the normal illuminance of a high-risk area.
std::vector<std::pair<std::string, std::string>> escapeFactRows(const StoredSurvey& survey, int language);

// "measured at the end of the rated duration" or "not measured at the end
// of the rated duration".
std::string endOfDurationText(bool atEnd, int language);

}  // namespace lmv
