#pragma once
// The survey's own texts in Japanese and English: the report's headings,
// labels and words, looked up by entry number in the program's language or
// a language of the caller's choice (a report may be made in the other).
// "%1" stands for a value filled in with surveyText(entry, language, value).
#include <string>
#include <string_view>

#include "survey/survey_grid.h"
#include "survey/survey_results.h"
#include "ui/text_table.h"

namespace lmv {

enum SurveyText : int {
  SurveyTextReportTitle,
  SurveyTextSummaryTitle,
  SurveyTextWorkbook,
  SurveyTextArea,
  SurveyTextSurvey,
  SurveyTextDateTime,
  SurveyTextOperator,
  SurveyTextMeter,
  SurveyTextAreaSize,
  SurveyTextBorder,
  SurveyTextPlaneHeight,
  SurveyTextGridRule,
  SurveyTextGrid,
  SurveyTextPointCount,     // "%1" = "n_x × n_y = n"
  SurveyTextCellSize,
  SurveyTextSpacing,
  SurveyTextSpacingExceeds,
  SurveyTextRoomIndex,
  SurveyTextWarmUp,
  SurveyTextMinutes,        // "%1" = minutes
  SurveyTextDaylight,
  SurveyTextDaylightExcluded,
  SurveyTextDaylightNotExcluded,
  SurveyTextNote,
  SurveyTextRequirement,
  SurveyTextNoRequirement,
  SurveyTextSource,
  SurveyTextModified,
  SurveyTextJudging,
  SurveyTextJudgedAverage,
  SurveyTextJudgedEveryPoint,
  SurveyTextJudgedSchool,
  SurveyTextVerdict,
  SurveyTextVerdictArtificial,
  SurveyTextPass,
  SurveyTextFail,
  SurveyTextNotJudged,
  SurveyTextQuantity,
  SurveyTextRequired,
  SurveyTextMeasuredValue,
  SurveyTextResult,
  SurveyTextDesirable,
  SurveyTextResults,
  SurveyTextAsMeasured,
  SurveyTextArtificialLight,
  SurveyTextAverage,
  SurveyTextMinimum,
  SurveyTextMaximum,
  SurveyTextUniformity,
  SurveyTextDiversity,
  SurveyTextMeanToMinimum,
  SurveyTextMaximumToMinimum,
  SurveyTextPointsMeasured,
  SurveyTextPointsSkipped,
  SurveyTextPointsObstructed,
  SurveyTextPointsOpen,
  SurveyTextPointsWithoutLampsOff,
  SurveyTextPointsDaylightHigh,
  SurveyTextPlan,
  SurveyTextPlanMarked,     // "%1" = lux
  SurveyTextMap,
  SurveyTextMapArtificial,
  SurveyTextNoValues,
  SurveyTextPointTable,
  SurveyTextNumber,
  SurveyTextRow,
  SurveyTextColumn,
  SurveyTextX,
  SurveyTextY,
  SurveyTextState,
  SurveyTextReading,
  SurveyTextLux,
  SurveyTextLampsOffLux,
  SurveyTextArtificialLux,
  SurveyTextTime,
  SurveyTextStateOpen,
  SurveyTextStateMeasured,
  SurveyTextStateSkipped,
  SurveyTextStateObstructed,
  SurveyTextPage,           // "%1" = page number
  SurveyTextMadeBy,         // "%1" = program version
  SurveyTextRuleEn2021,
  SurveyTextRuleEn2011,
  SurveyTextRuleDin,
  SurveyTextRuleFree,
  SurveyTextRuleRoomIndex,
  SurveyTextRuleSchool,
  SurveyTextIncomplete,      // "%1" = points not measured
  SurveyTextMenuSurvey,
  SurveyTextWindowTitle,
  SurveyTextWorkbookButton,
  SurveyTextNoWorkbook,
  SurveyTextNewSurvey,
  SurveyTextAreaName,
  SurveyTextLengthField,
  SurveyTextWidthField,
  SurveyTextBorderField,
  SurveyTextPlaneHeightField,
  SurveyTextColumnsField,
  SurveyTextRowsField,
  SurveyTextLuminaireHeightField,
  SurveyTextCustomRequirement,
  SurveyTextRequiredIlluminanceField,
  SurveyTextRequiredUniformityField,
  SurveyTextJudgeAverage,
  SurveyTextJudgeMinimum,
  SurveyTextWarmUpField,
  SurveyTextDaylightExcludedCheck,
  SurveyTextStartSurvey,
  SurveyTextLiveReading,
  SurveyTextMonitorStopped,
  SurveyTextSelectedPoint,
  SurveyTextPointPlace,
  SurveyTextCapture,
  SurveyTextSkip,
  SurveyTextObstruct,
  SurveyTextMeasureAgain,
  SurveyTextReport,
  SurveyTextCsvButton,
  SurveyTextSteadyCapture,
  SurveyTextSteadySeconds,
  SurveyTextPassLabel,
  SurveyTextPassLampsOn,
  SurveyTextPassLampsOff,
  SurveyTextAllTaken,
  SurveyTextCapturedAnnouncement,
  SurveyTextSurveyList,
  SurveyTextOpenSurvey,
  SurveyTextCompare,
  SurveyTextPlanTab,
  SurveyTextMapTab,
  SurveyTextNameAverage,
  SurveyTextNameMinimum,
  SurveyTextNameMaximum,
  SurveyTextNameUniformity,
  SurveyTextNoEarlier,
  SurveyTextComparedWith,
  SurveyTextViewingReadOnly,
  SurveyTextViewingInUse,
  SurveyTextCount
};

// The table, on the program's language.
const TextTable& surveyTexts();

// Entry in the language (kLanguageJapanese or kLanguageEnglish), "%1"
// replaced by value.
std::string surveyText(int entry, int language, std::string_view value = {});

// Words for the enumerations.
int gridRuleText(GridRule rule);
int pointStateText(PointState state);
int outcomeText(Outcome outcome);
int judgedQuantityText(JudgedQuantity quantity);

}  // namespace lmv
