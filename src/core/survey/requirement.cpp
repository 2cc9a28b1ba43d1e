/*
 * Holds a constant table of published requirement presets and builds the Requirement a survey is
 * judged by, either from one of them or from values the user types. requirementPresets hands out
 * the whole table in its order, findRequirementPreset finds one by key, requirementFromPreset
 * copies a preset's values into an owning Requirement, and customRequirement checks the user's
 * numbers before building one under kCustomRequirementKey. The table and the literals its string
 * views point at have static storage, so the span and the pointers handed out stay valid for the
 * program's whole run.
 */
#include "survey/requirement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lmv {
namespace {

using std::nullopt;
// Short names so that each row of the preset table stays readable.
constexpr Judging kAverage = Judging::AverageAndUniformity;
constexpr Judging kEveryPoint = Judging::EveryPointMinimum;

// Each source text is shared by several presets and comes as an English and Japanese pair, filling
// source and sourceJapanese in that order.
constexpr std::string_view kEnOffices = "EN 12464-1:2021 table for offices";
constexpr std::string_view kEnOfficesJa = "EN 12464-1:2021 事務所の表";
constexpr std::string_view kEnTraffic = "EN 12464-1:2021 traffic zones";
constexpr std::string_view kEnTrafficJa = "EN 12464-1:2021 通路・交通区域";
constexpr std::string_view kOfficeOrdinance = "Japanese ordinance, in force since 2022-12-01";
constexpr std::string_view kOfficeOrdinanceJa = "事務所衛生基準規則（2022年12月1日施行）";
constexpr std::string_view kSafetyOrdinance = "Japanese ordinance (unchanged)";
constexpr std::string_view kSafetyOrdinanceJa = "労働安全衛生規則（改正なし）";

// Values as the public summaries give them; a requirement not in this table
// is the user's to type as custom values.
const std::array kPresets = {
    RequirementPreset{"en12464-2021-office-writing",
                      "EN 12464-1:2021 Offices — writing, typing, reading, data processing",
                      "EN 12464-1:2021 事務所 — 筆記、タイピング、読書、データ処理", kAverage, 500, 1000, 0.60, nullopt,
                      nullopt, nullopt, kEnOffices, kEnOfficesJa},
    RequirementPreset{"en12464-2021-office-filing", "EN 12464-1:2021 Offices — filing, copying",
                      "EN 12464-1:2021 事務所 — ファイリング、コピー", kAverage, 300, 500, 0.40, nullopt, nullopt,
                      nullopt, kEnOffices, kEnOfficesJa},
    RequirementPreset{"en12464-2021-conference", "EN 12464-1:2021 Conference and meeting rooms",
                      "EN 12464-1:2021 会議室・打合せ室", kAverage, 500, 1000, 0.60, nullopt, nullopt, nullopt,
                      kEnOffices, kEnOfficesJa},
    RequirementPreset{"en12464-2021-corridors", "EN 12464-1:2021 Corridors and circulation areas (floor)",
                      "EN 12464-1:2021 廊下・通路（床面）", kAverage, 100, 150, 0.40, nullopt, nullopt, nullopt,
                      kEnTraffic, kEnTrafficJa},
    RequirementPreset{"en12464-2021-stairs", "EN 12464-1:2021 Stairs, escalators, travelators",
                      "EN 12464-1:2021 階段・エスカレーター・動く歩道", kAverage, 100, 150, 0.40, nullopt, nullopt,
                      nullopt, kEnTraffic, kEnTrafficJa},
    RequirementPreset{"jp-office-ordinance-10-general",
                      "Office Health Standards Ordinance, Article 10 — general office work",
                      "事務所衛生基準規則 第10条 一般的な事務作業", kEveryPoint, 300, nullopt, nullopt, nullopt,
                      nullopt, nullopt, kOfficeOrdinance, kOfficeOrdinanceJa},
    RequirementPreset{"jp-office-ordinance-10-incidental",
                      "Office Health Standards Ordinance, Article 10 — incidental office work",
                      "事務所衛生基準規則 第10条 付随的な事務作業", kEveryPoint, 150, nullopt, nullopt, nullopt,
                      nullopt, nullopt, kOfficeOrdinance, kOfficeOrdinanceJa},
    RequirementPreset{"jp-safety-ordinance-604-precise",
                      "Industrial Safety and Health Ordinance, Article 604 — precise work",
                      "労働安全衛生規則 第604条 精密な作業", kEveryPoint, 300, nullopt, nullopt, nullopt, nullopt,
                      nullopt, kSafetyOrdinance, kSafetyOrdinanceJa},
    RequirementPreset{"jp-safety-ordinance-604-ordinary",
                      "Industrial Safety and Health Ordinance, Article 604 — ordinary work",
                      "労働安全衛生規則 第604条 普通の作業", kEveryPoint, 150, nullopt, nullopt, nullopt, nullopt,
                      nullopt, kSafetyOrdinance, kSafetyOrdinanceJa},
    RequirementPreset{"jp-safety-ordinance-604-rough",
                      "Industrial Safety and Health Ordinance, Article 604 — rough work",
                      "労働安全衛生規則 第604条 粗な作業", kEveryPoint, 70, nullopt, nullopt, nullopt, nullopt, nullopt,
                      kSafetyOrdinance, kSafetyOrdinanceJa},
    RequirementPreset{"jp-school-classroom", "School Environmental Health Standards — classroom",
                      "学校環境衛生基準 教室", Judging::SchoolMinimumAndRatio, 300, nullopt, nullopt, 20, 500, 10,
                      "Japanese school environment standard, 9 points", "学校環境衛生基準（9 点法）"},
    RequirementPreset{"jis-z9110-2010-design-drafting", "JIS Z 9110:2010 task: design, drafting",
                      "JIS Z 9110:2010 作業: 設計、製図", kAverage, 750, nullopt, 0.7, nullopt, nullopt, nullopt,
                      "JIS Z 9110:2010", "JIS Z 9110:2010"},
};

}  // namespace

// The span covers the table in its written order, which is the order a list offers the presets in.
std::span<const RequirementPreset> requirementPresets() { return kPresets; }

// A linear search for an exact key match; if two presets shared a key, the first in the table
// would win.
const RequirementPreset* findRequirementPreset(std::string_view key) {
  const auto it = std::find_if(kPresets.begin(), kPresets.end(), [&](const auto& p) { return p.key == key; });
  return it == kPresets.end() ? nullptr : &*it;
}

// For example "en12464-2021-office-writing" with modified true gives illuminance 1000 and modified
// true, while "jp-office-ordinance-10-general", which has no modified value, stays at 300 with
// modified false.
Requirement requirementFromPreset(const RequirementPreset& preset, bool modified) {
  Requirement r;
  r.key = preset.key;
  r.nameEnglish = preset.nameEnglish;
  r.nameJapanese = preset.nameJapanese;
  r.source = preset.source;
  r.sourceJapanese = preset.sourceJapanese;
  // modified is only kept when the preset has a raised value, so the next lines never read an
  // empty optional and never report a modified value that was not used.
  r.modified = modified && preset.modifiedIlluminance.has_value();
  r.judging = preset.judging;
  r.illuminance = r.modified ? *preset.modifiedIlluminance : preset.illuminance;
  r.uniformity = preset.uniformity;
  r.maxToMin = preset.maxToMin;
  r.desirableIlluminance = preset.desirableIlluminance;
  r.desirableMaxToMin = preset.desirableMaxToMin;
  return r;
}

// NaN and infinities fail isfinite, so only a positive finite illuminance passes; a uniformity
// must lie in (0, 1], so 0 is refused and 1.0 accepted, and NaN fails the comparison and is
// refused too.
Checked<Requirement> customRequirement(double illuminance, std::optional<double> uniformity, CustomJudging judging) {
  if (!std::isfinite(illuminance) || illuminance <= 0.0) {
    return SurveyError{SurveyProblem::RequiredIlluminanceInvalid, {surveyNumberText(illuminance)}};
  }
  if (uniformity && !(*uniformity > 0.0 && *uniformity <= 1.0)) {
    return SurveyError{SurveyProblem::RequiredUniformityInvalid, {surveyNumberText(*uniformity)}};
  }
  // A custom requirement leaves source, maxToMin and the desirable values empty, so only the
  // illuminance and an optional U0 are ever judged.
  Requirement r;
  r.key = kCustomRequirementKey;
  r.nameEnglish = "Custom";
  r.nameJapanese = "ユーザー設定";
  // Any choice other than Average is judged point by point.
  r.judging = judging == CustomJudging::Average ? Judging::AverageAndUniformity : Judging::EveryPointMinimum;
  r.illuminance = illuminance;
  r.uniformity = uniformity;
  return r;
}

}  // namespace lmv
