#pragma once
// The texts of a recording's analysis in Japanese and English: the
// recording report's headings and labels and the graph's captions, looked
// up by entry number in a language of the caller's choice (a report may be
// made in the other). "%1" stands for a value: analysisText(entry, language,
// value).
#include <string>
#include <string_view>

#include "analysis/exposure.h"
#include "ui/text_table.h"

namespace lmv {

enum AnalysisText : int {
  AnalysisTextReportTitle,
  AnalysisTextRecordSection,
  AnalysisTextRecordFile,
  AnalysisTextCompany,
  AnalysisTextTitle,
  AnalysisTextOperator,
  AnalysisTextDate,
  AnalysisTextTempHumid,
  AnalysisTextMemo,
  AnalysisTextMeter,
  AnalysisTextSerialNumber,
  AnalysisTextInterval,
  AnalysisTextRecordCount,
  AnalysisTextFirstRecord,
  AnalysisTextLastRecord,
  AnalysisTextSpanStart,
  AnalysisTextSpanEnd,
  AnalysisTextStatistics,
  AnalysisTextQuantity,
  AnalysisTextValue,
  AnalysisTextTime,
  AnalysisTextSamples,
  AnalysisTextValid,
  AnalysisTextOver,
  AnalysisTextNoSensor,
  AnalysisTextMean,
  AnalysisTextMedian,
  AnalysisTextDeviation,
  AnalysisTextMinimum,
  AnalysisTextMaximum,
  AnalysisTextPercentile5,
  AnalysisTextPercentile95,
  AnalysisTextShareAbove,  // "%1" = threshold in lux
  AnalysisTextShareAtOrBelow,  // "%1" = threshold in lux
  AnalysisTextExposure,
  AnalysisTextLuxHours,
  AnalysisTextHoursCovered,
  AnalysisTextAnnualExposure,
  AnalysisTextJudgement,   // "%1" = the class
  AnalysisTextClassLow,
  AnalysisTextClassMedium,
  AnalysisTextClassHigh,
  AnalysisTextLimitingLux,
  AnalysisTextHoursAboveLimit,
  AnalysisTextAnnualLimit,
  AnalysisTextAnnualLimitUsed,
  AnalysisTextProjectedLimitShare,
  AnalysisTextWithinLimit,
  AnalysisTextExceedsLimit,
  AnalysisTextNotJudged,
  AnalysisTextGraph,
  AnalysisTextLuxAxis,
  AnalysisTextTimeAxis,
  AnalysisTextNoValues,
  AnalysisTextLimitLine,   // "%1" = the illuminance with its unit
  AnalysisTextPage,        // "%1" = page number
  AnalysisTextMadeBy,      // "%1" = program version
  // The analysis window.
  AnalysisTextMenu,
  AnalysisTextWindowTitle,
  AnalysisTextCurrentRecords,
  AnalysisTextOpenFile,
  AnalysisTextShowCurrent,
  AnalysisTextSelection,
  AnalysisTextAllRecords,
  AnalysisTextCursor,
  AnalysisTextClassField,
  AnalysisTextClassIrresponsive,
  AnalysisTextThresholdsField,
  AnalysisTextNewThreshold,
  AnalysisTextAddThreshold,
  AnalysisTextRemoveThreshold,
  AnalysisTextExportCsv,
  AnalysisTextExportPdf,
  AnalysisTextCopyGraph,
  AnalysisTextShowAll,
  AnalysisTextGraphKeys,
  AnalysisTextNameMean,
  AnalysisTextNameMedian,
  AnalysisTextNameDeviation,
  AnalysisTextNameMinimum,
  AnalysisTextNameMaximum,
  AnalysisTextNameExposure,
  AnalysisTextNameVerdict,
  // Honest exposure, the daily table and the window's panel.
  AnalysisTextNoValue,
  AnalysisTextLowerBoundNote,
  AnalysisTextWithinLimitUnsure,
  AnalysisTextDaysLeft,
  AnalysisTextDaysValue,     // "%1" = a number of days
  AnalysisTextOverMark,
  AnalysisTextDaily,
  AnalysisTextDay,
  AnalysisTextHoursRecorded,
  AnalysisTextHoursLit,      // "%1" = the threshold in lux
  AnalysisTextDayMean,
  AnalysisTextDayMaximum,
  AnalysisTextDayExposure,
  AnalysisTextRunningTotal,
  AnalysisTextDailyChart,
  AnalysisTextDailyAxis,
  AnalysisTextDailyLimitLine,  // "%1" = lx·h per day
  AnalysisTextSelectionStart,
  AnalysisTextSelectionEnd,
  AnalysisTextSelectionDuration,
  AnalysisTextThresholdColumn,
  AnalysisTextAboveColumn,
  AnalysisTextAtOrBelowColumn,
  AnalysisTextThresholdRefused,
  AnalysisTextThresholdTwice,  // "%1" = the threshold in lux
  AnalysisTextReportBusy,
  AnalysisTextMessage,
  AnalysisTextCount
};

const TextTable& analysisTexts();

// Entry in the language (kLanguageJapanese or kLanguageEnglish), "%1"
// replaced by value.
std::string analysisText(int entry, int language, std::string_view value = {});

// The name of a responsivity class (low, medium, high).
int responsivityText(Responsivity responsivity);

}  // namespace lmv
