/*
 * Maps the program's enumerations to the words a workbook stores and back, through one fixed table
 * per enumeration, and builds the survey select list for a workbook's layout. Lookups are linear
 * scans over the tables. An enumerator with no entry gives an empty key, and an unknown word gives
 * no value, which the workbook readers record as a fault.
 */
#include "survey/workbook_schema.h"

#include <array>
#include <utility>

namespace lmv {
namespace {

// Stored words stay as they are once written: a workbook outlives versions.
constexpr std::array<std::pair<GridRule, std::string_view>, 6> kRuleKeys = {{
    {GridRule::En12464_2021, "EN 12464-1:2021"},
    {GridRule::En12464_2011, "EN 12464-1:2011"},
    {GridRule::Din5035_6, "DIN 5035-6"},
    {GridRule::Free, "free"},
    {GridRule::RoomIndex, "room index"},
    {GridRule::JapaneseSchool, "Japanese school"},
}};

constexpr std::array<std::pair<Judging, std::string_view>, 4> kJudgingKeys = {{
    {Judging::AverageAndUniformity, "average and uniformity"},
    {Judging::EveryPointMinimum, "every point"},
    {Judging::SchoolMinimumAndRatio, "minimum and max/min"},
    {Judging::EscapeRoute, "escape route"},
}};

constexpr std::array<std::pair<AccuracyClass, std::string_view>, 4> kAccuracyKeys = {{
    {AccuracyClass::L, "L"},
    {AccuracyClass::A, "A"},
    {AccuracyClass::B, "B"},
    {AccuracyClass::C, "C"},
}};

// These two words must match the CHECK on daylight_survey.judging in kDaylightTables.
constexpr std::array<std::pair<DaylightJudging, std::string_view>, 2> kDaylightJudgingKeys = {{
    {DaylightJudging::Lg10Bands, "LG10 bands"},
    {DaylightJudging::AreaShare, "area share"},
}};

// Returns an empty view when the value has no entry in the table.
template <class E, size_t N>
std::string_view keyOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [e, key] : table)
    if (e == value) return key;
  return {};
}

// The match is exact and case-sensitive; "Free" finds nothing.
template <class E, size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view key) {
  for (const auto& [e, k] : table)
    if (k == key) return e;
  return std::nullopt;
}

}  // namespace

std::string_view gridRuleKey(GridRule rule) { return keyOf(kRuleKeys, rule); }
std::optional<GridRule> gridRuleFromKey(std::string_view key) { return valueOf(kRuleKeys, key); }
std::string_view judgingKey(Judging judging) { return keyOf(kJudgingKeys, judging); }
std::optional<Judging> judgingFromKey(std::string_view key) { return valueOf(kJudgingKeys, key); }
std::string_view accuracyClassKey(AccuracyClass accuracy) { return keyOf(kAccuracyKeys, accuracy); }
std::optional<AccuracyClass> accuracyClassFromKey(std::string_view key) { return valueOf(kAccuracyKeys, key); }

std::string_view daylightJudgingKey(DaylightJudging judging) { return keyOf(kDaylightJudgingKeys, judging); }
std::optional<DaylightJudging> daylightJudgingFromKey(std::string_view key) {
  return valueOf(kDaylightJudgingKeys, key);
}

// Layout 1 lacks the seven added columns, so constants stand in for them. The list then has
// kSurveyColumnCount columns at the same positions in every layout.
std::string surveyColumns(int version) {
  return std::string(kSurveyColumnsVersion1) + ", " +
         (version >= 2 ? kSurveyColumnsAdded : kSurveyColumnsAddedVersion1);
}

}  // namespace lmv
