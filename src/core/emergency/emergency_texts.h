#pragma once
// The texts of emergency-lighting checks in Japanese and English: the
// requirement presets and their sources, the messages of the command line,
// the window's captions, the curve's labels and the test report, looked up
// by entry number in the program's language or one of the caller's choice
// (a report may be made in the other). "%1" stands for a value:
// emergencyText(entry, language, value).
#include <string>
#include <string_view>

#include "emergency/emergency_requirement.h"
#include "emergency/mains_failure.h"
#include "ui/text_table.h"

namespace lmv {

enum EmergencyText : int {
  EmergencyTextPresetEscapeRoute,
  EmergencyTextPresetOpenArea,
  EmergencyTextPresetHighRisk,
  EmergencyTextPresetKokuji1830,
  EmergencyTextPresetCustom,
  EmergencyTextSourceEn1838,
  EmergencyTextSourceKokuji1830,
  EmergencyTextLampIncandescent,
  EmergencyTextLampFluorescent,
  EmergencyTextLampLed,
  EmergencyTextLampMissing,
  EmergencyTextNormalMissing,
  EmergencyTextNormalInvalid,
  EmergencyTextCustomMissing,
  EmergencyTextCustomInvalid,
  EmergencyTextValueNotUsed,
  EmergencyTextDurationMissing,
  EmergencyTextDurationInvalid,
  EmergencyTextReportTitle,
  EmergencyTextTestSection,
  EmergencyTextSite,
  EmergencyTextOperator,
  EmergencyTextDateTime,
  EmergencyTextMeter,
  EmergencyTextRecordFile,
  EmergencyTextSamples,
  EmergencyTextRequirementSection,
  EmergencyTextRequirement,
  EmergencyTextSource,
  EmergencyTextLampType,
  EmergencyTextNormalLux,
  EmergencyTextRequiredLux,
  EmergencyTextHalfWithin,
  EmergencyTextFullWithin,
  EmergencyTextRatedDuration,
  EmergencyTextResultsSection,
  EmergencyTextItem,
  EmergencyTextLimit,
  EmergencyTextMeasured,
  EmergencyTextResult,
  EmergencyTextRowDrop,
  EmergencyTextRowHalf,
  EmergencyTextRowFull,
  EmergencyTextRowMinimum,
  EmergencyTextRowBelow,
  EmergencyTextRowEnd,
  EmergencyTextRowRecorded,
  EmergencyTextAfterT0,
  EmergencyTextRowLevelBefore,
  EmergencyTextNever,
  EmergencyTextNotReached,
  EmergencyTextNotYet,
  EmergencyTextVerdict,
  EmergencyTextPass,
  EmergencyTextFail,
  EmergencyTextIncomplete,
  EmergencyTextRuleMet,
  EmergencyTextRuleMissed,
  EmergencyTextRuleOpen,
  EmergencyTextHoldRule,
  EmergencyTextWhyNoDrop,
  EmergencyTextWhyHalfLate,
  EmergencyTextWhyFullLate,
  EmergencyTextWhyFellBelow,
  EmergencyTextWhyNotReached,
  EmergencyTextWhyNotEnded,
  EmergencyTextWhyUnseen,
  EmergencyTextWhyCoarse,
  EmergencyTextRecording,
  EmergencyTextWaiting,
  EmergencyTextDropSeen,
  EmergencyTextLevelBefore,
  EmergencyTextHalfSeen,
  EmergencyTextFullSeen,
  EmergencyTextBelowSeen,
  EmergencyTextProgress,
  EmergencyTextMinimum,
  EmergencyTextToGo,
  EmergencyTextDurationOver,
  EmergencyTextStoppedEarly,
  EmergencyTextRecordingFull,
  EmergencyTextCheckpointFailed,
  EmergencyTextMenu,
  EmergencyTextWindowTitle,
  EmergencyTextSetupGroup,
  EmergencyTextRequirementField,
  EmergencyTextLampField,
  EmergencyTextNormalField,
  EmergencyTextCustomField,
  EmergencyTextDurationField,
  EmergencyTextSiteField,
  EmergencyTextOperatorField,
  EmergencyTextFileField,
  EmergencyTextBrowse,
  EmergencyTextStart,
  EmergencyTextStop,
  EmergencyTextReport,
  EmergencyTextViewField,
  EmergencyTextViewResponse,
  EmergencyTextViewWhole,
  EmergencyTextStatusGroup,
  EmergencyTextState,
  EmergencyTextLive,
  EmergencyTextDropField,
  EmergencyTextHalfField,
  EmergencyTextFullField,
  EmergencyTextRemainingField,
  EmergencyTextMinimumField,
  EmergencyTextVerdictField,
  EmergencyTextStateNoMeter,
  EmergencyTextStateReady,
  EmergencyTextStateWaiting,
  EmergencyTextStateRunning,
  EmergencyTextStateFinished,
  EmergencyTextStateStopped,
  EmergencyTextAskStop,
  EmergencyTextAskReplace,
  EmergencyTextNoFile,
  EmergencyTextSaved,
  EmergencyTextLuxAxis,
  EmergencyTextTimeAxis,
  EmergencyTextTimeAxisBefore,
  EmergencyTextTimeAxisClock,
  EmergencyTextRequiredLine,
  EmergencyTextHalfLine,
  EmergencyTextEndLine,
  EmergencyTextCurveResponse,
  EmergencyTextCurveWhole,
  EmergencyTextNoSamples,
  EmergencyTextPage,
  EmergencyTextMadeBy,
  // The report's facts the window asks for beside the test's own.
  EmergencyTextFactsGroup,
  EmergencyTextClientField,
  EmergencyTextCalibratedField,
  EmergencyTextCertificateField,
  EmergencyTextAccuracyField,
  EmergencyTextCount
};

const TextTable& emergencyTexts();

// Entry in the language (kLanguageJapanese or kLanguageEnglish), "%1"
// replaced by value.
std::string emergencyText(int entry, int language, std::string_view value = {});

// The entries that name a preset, its source, a lamp type, a problem of a
// choice, a verdict and a rule's state.
int presetText(EmergencyPreset preset);
int presetSourceText(EmergencyPreset preset);  // -1 for a custom requirement
int lampTypeText(LampType lamp);
int requirementProblemText(RequirementProblem problem);  // -1 for none
int verdictText(TestVerdict verdict);
int ruleStateText(RuleState state);

}  // namespace lmv
