#pragma once
// The texts of daylight-factor surveys in Japanese and English: the report's
// facts, judgements, results, table and graph, and the survey window's
// outdoor value. "%1", "%2" stand for values filled in by daylightText.
#include <initializer_list>
#include <string>
#include <string_view>

#include "daylight/daylight_results.h"
#include "ui/text_table.h"

namespace lmv {

enum DaylightText : int {
  DaylightTextTitle,
  DaylightTextKind,
  DaylightTextKindValue,
  DaylightTextOutdoorMeter,
  DaylightTextOutdoorClass,
  DaylightTextOutdoorTyped,
  DaylightTextOrientation,
  DaylightTextRoomSize,
  DaylightTextWindows,
  DaylightTextGlazing,
  DaylightTextSky,
  DaylightTextOvercastConfirmed,
  DaylightTextOvercastNotConfirmed,
  DaylightTextObstructions,
  DaylightTextRoomState,
  DaylightTextDullSky,  // %1 = lux
  DaylightTextJudgement,
  DaylightTextJudgeShare,  // %1 = T, %2 = S
  DaylightTextJudgeLg10,
  DaylightTextOwnValues,
  DaylightTextVerdict,
  DaylightTextPass,
  DaylightTextFail,
  DaylightTextUnderlit,
  DaylightTextAdequate,
  DaylightTextWellDaylit,
  DaylightTextIncomplete,  // %1 = points open
  DaylightTextNoVerdict,
  DaylightTextDoubtfulNote,  // %1 = doubtful points
  DaylightTextResults,
  DaylightTextAverage,
  DaylightTextMinimum,
  DaylightTextUniformity,
  DaylightTextShareAtTarget,  // %1 = the target DF
  DaylightTextDoubtful,
  DaylightTextEIn,
  DaylightTextEOut,
  DaylightTextFactor,
  DaylightTextChanging,
  DaylightTextDull,
  DaylightTextUnwatched,
  DaylightTextTyped,
  DaylightTextGraph,
  DaylightTextGraphTime,
  DaylightTextGraphCapture,
  DaylightTextGraphDoubtful,
  DaylightTextNoOutdoorReadings,
  DaylightTextPlan,
  DaylightTextMap,
  DaylightTextPlanMarked,  // %1 = the target DF
  DaylightTextLiveOutdoor,  // %1 = E_out text
  DaylightTextLiveFactor,   // %1 = DF text
  DaylightTextKindField,
  DaylightTextKindLighting,
  DaylightTextOutdoorPort,
  DaylightTextOutdoorName,
  DaylightTextOvercastCheck,
  DaylightTextTypedOutdoor,
  DaylightTextNoOutdoor,        // the outdoor meter not connected
  DaylightTextOutdoorRefused,   // %1 = why E_out cannot be had
  DaylightTextCount
};

const TextTable& daylightTexts();

// The entry in the language (kLanguageJapanese or kLanguageEnglish), "%1",
// "%2" replaced by the values in order.
std::string daylightText(int entry, int language, std::initializer_list<std::string_view> values = {});

// The entry naming an outcome, and the words of a point's doubts joined.
int daylightOutcomeText(DaylightOutcome outcome);
std::string doubtText(uint32_t doubts, int language);

// A daylight factor as reports and plans write it: "2.50".
std::string factorText(double percent);

}  // namespace lmv
