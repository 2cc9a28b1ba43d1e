#pragma once
// The survey's own texts in Japanese and English: the report's headings,
// labels and words, looked up by entry number in the program's language or
// a language of the caller's choice (a report may be made in the other).
// "%1" stands for a value filled in with surveyText(entry, language, value).
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "survey/survey_grid.h"
#include "survey/survey_results.h"
#include "survey/survey_workbook.h"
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
  SurveyTextIncompleteWord,
  SurveyTextVerdictCovers,
  SurveyTextClient,
  SurveyTextSiteAddress,
  SurveyTextCalibrationDate,
  SurveyTextCertificate,
  SurveyTextAccuracyClass,
  SurveyTextAccuracyValue,
  SurveyTextSignatureTitle,
  SurveyTextSignatureName,
  SurveyTextSignature,
  SurveyTextSignatureDate,
  SurveyTextContinued,
  SurveyTextHistory,
  SurveyTextChange,
  SurveyTextGridsDiffer,
  SurveyTextDiffRule,
  SurveyTextDiffSize,
  SurveyTextDiffPoints,
  SurveyTextClientField,
  SurveyTextSiteAddressField,
  SurveyTextCalibrationDateField,
  SurveyTextCertificateField,
  SurveyTextAccuracyClassField,
  SurveyTextNotStated,
  SurveyTextModifiedCheck,
  SurveyTextJudgeSchool,
  SurveyTextBandMinimum,
  SurveyTextJudgedEscapeRoute,
  SurveyTextCount
};

// The table, on the program's language.
const TextTable& surveyTexts();

// Entry in the language (kLanguageJapanese or kLanguageEnglish), "%1"
// replaced by value.
std::string surveyText(int entry, int language, std::string_view value = {});
// The same with "%1", "%2", ... replaced by the values in order.
std::string surveyTextWith(int entry, int language, std::initializer_list<std::string_view> values);

// The values a preset judges, as a list of presets shows them:
// "E_avg >= 500 lx (modified 1000 lx), U0 >= 0.6", or in Japanese
// "平均照度 ≥ 500 lx（修正値 1000 lx）、均斉度 U0 ≥ 0.6".
std::string presetValuesText(const RequirementPreset& preset, int language);

// A requirement's source in the language.
const std::string& requirementSource(const Requirement& requirement, int language);

// An accuracy class as DIN 5032-7 names it, "L", "A", "B" or "C", and its
// total error in percent: 3, 5, 10, 20.
std::string_view accuracyClassName(AccuracyClass accuracy);
int accuracyClassPercent(AccuracyClass accuracy);
// The entries of a list to choose the accuracy class from: "not stated"
// first, then each class with its total error; entry n > 0 is the class
// AccuracyClass(n - 1).
std::vector<std::string> accuracyClassChoices(int language);

// Words for the enumerations.
int gridRuleText(GridRule rule);
int pointStateText(PointState state);
int outcomeText(Outcome outcome);
int judgedQuantityText(JudgedQuantity quantity);

}  // namespace lmv
