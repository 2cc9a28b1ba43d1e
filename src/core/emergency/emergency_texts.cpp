/*
 * Holds the emergency test's texts in Japanese and English, and maps presets, lamp types,
 * requirement problems, verdicts and rule states to their entry numbers. The two arrays are
 * parallel: an entry number indexes the same place in both, and the table built from them answers
 * lookups by entry and language. emergencyText looks up an entry and hands it, with an optional
 * value, to withValue, so an entry with a %1 mark can carry a time, path or number. Code outside
 * this file reaches the texts only through entry numbers, since the arrays are private to it.
 */
#include "emergency/emergency_texts.h"

namespace lmv {
namespace {

// Japanese texts, one per entry, in entry-number order. Some texts repeat the wording of another
// entry but stay separate entries, so each can be worded apart in either language. For example,
// not reached and not yet share one Japanese text but differ in English.
constexpr std::string_view kJapanese[] = {
    "EN 1838 避難経路（中心線）",
    "EN 1838 オープンエリア（パニック防止）",
    "EN 1838 高リスク作業エリア",
    "建築基準法 告示第1830号（非常用の照明装置）",
    "任意の基準",
    "EN 1838:2013 / ISO 30061",
    "建築基準法施行令 第126条の5、昭和45年建設省告示第1830号",
    "白熱灯・ハロゲン",
    "蛍光灯",
    "LED",
    "告示第1830号では光源の種類（白熱灯、蛍光灯、LED）を指定してください。",
    "高リスク作業エリアでは、常用照明の維持照度 (lx) を指定してください。",
    "常用照明の維持照度は正の数 (lx) で指定してください。",
    "任意の基準では、基準照度 (lx) を指定してください。",
    "基準照度は正の数 (lx) で指定してください。",
    "選択した基準では、その基準が必要としない光源の種類・常用照明の照度・基準照度は指定できません。",
    "この基準には定格時間の定めがありません。定格時間を指定してください（1h、3h、30m または H:M:S）。",
    "定格時間は 1h、3h、30m または H:M:S の形で、24 時間以内で指定してください。",
    "非常用照明 停電試験報告書",
    "試験の概要",
    "測定場所",
    "測定者",
    "日時",
    "照度計",
    "記録ファイル",
    "データ数",
    "基準",
    "基準",
    "出典",
    "光源の種類",
    "常用照明の維持照度",
    "基準照度",
    "基準照度の 50 % に達するまで",
    "基準照度の 100 % に達するまで",
    "定格時間",
    "試験結果",
    "項目",
    "基準値",
    "測定値",
    "結果",
    "常用照明の消灯 (t0)",
    "基準照度の 50 % に到達 (t50)",
    "基準照度に到達 (t100)",
    "t100 から終了までの最小照度 (E_min)",
    "基準照度を下回った時点",
    "定格時間終了時の照度 (E_end)",
    "t0 からの記録時間",
    "t0 の %1 後",
    "消灯前の照度",
    "なし",
    "未到達",
    "未到達",
    "判定",
    "適合",
    "不適合",
    "未完了",
    "適合",
    "不適合",
    "未確定",
    "終了まで基準照度以上",
    "常用照明の消灯が見つかりません。照度が直前の値の半分を下回ったところがありません。",
    "%1 以内に基準照度の 50 % に達しませんでした。",
    "%1 以内に基準照度に達しませんでした。",
    "t0 の %1 後に照度が基準照度を下回りました。",
    "定格時間内に基準照度に達しませんでした。",
    "記録が定格時間の終了前に終わっています。",
    "t0 後 %1 の間は測定値がなく、その間の照度は不明です。",
    "記録の時刻が秒単位のため、制限値に近い応答時間は判定できません。",
    "%1 に最速の間隔で記録しています。常用電源を遮断してください。Ctrl+C で試験を終了します。",
    "常用照明の消灯を待っています: %1",
    "常用照明の消灯 (t0): %1",
    "消灯前 %1",
    "基準照度の 50 % に到達しました (t50): t0 の %1 後",
    "基準照度に到達しました (t100): t0 の %1 後",
    "基準照度を下回りました: t0 の %1 後",
    "t0 + %1",
    "最小",
    "残り %1",
    "定格時間が終了しました。",
    "定格時間の終了前に停止しました。",
    "これ以上記録できません。",
    "記録ファイルを書き込めません: %1",
    "非常用照明試験(&G)...",
    "非常用照明試験",
    "試験の設定",
    "基準(&Q)",
    "光源の種類(&L)",
    "常用照明の照度 lx(&N)",
    "基準照度 lx(&I)",
    "定格時間(&D)",
    "測定場所(&T)",
    "測定者(&O)",
    "記録ファイル(&F)",
    "参照(&B)...",
    "開始(&S)",
    "停止(&P)",
    "PDF 報告書(&R)...",
    "表示(&V)",
    "応答（最初の 70 秒）",
    "定格時間全体",
    "試験の状況",
    "状態",
    "現在の照度",
    "消灯 (t0)",
    "t50",
    "t100",
    "残り時間",
    "t100 以降の最小照度",
    "判定",
    "照度計がモニター中ではありません。メイン画面でモニターを開始してください。",
    "準備完了: Enter で試験を開始します。",
    "記録中: 常用電源を遮断してください。",
    "非常用点灯中: 定格時間を計測しています。",
    "終了: 定格時間が終了しました。",
    "定格時間の終了前に停止しました。",
    "試験を停止しますか？ 記録したデータは記録ファイルに残ります。",
    "%1 は既に存在します。置き換えますか？",
    "試験を記録するファイルを指定してください。",
    "%1 に保存しました",
    "照度 (lx、対数目盛)",
    "t0 からの時間 (s)",
    "時間 (s)",
    "t0 からの時間 (時:分:秒)",
    "基準 %1",
    "50 %",
    "定格時間終了",
    "消灯直後の応答",
    "定格時間中の照度",
    "データがありません",
    "%1 ページ",
    "Lumetrevisor %1 で作成",
    "報告書の記載事項",
    "依頼者・案件(&C)",
    "測定器の校正日 (YYYY-MM-DD)(&E)",
    "校正証明書番号(&A)",
    "精度等級(&U)",
};

// English texts in the same order as the Japanese. A text placed one slot off would show under the
// wrong label in English only, and nothing here would catch it.
constexpr std::string_view kEnglish[] = {
    "EN 1838 escape route (centre line)",
    "EN 1838 open (anti-panic) area",
    "EN 1838 high-risk task area",
    "Japan: Notification No. 1830 (emergency lighting)",
    "Custom requirement",
    "EN 1838:2013 / ISO 30061",
    "Building Standards Act Order Art. 126-5, MOC Notification No. 1830 (1970)",
    "Incandescent or halogen",
    "Fluorescent",
    "LED",
    "Notification No. 1830 needs the lamp type: incandescent, fluorescent or LED.",
    "A high-risk task area needs the normal maintained illuminance in lux.",
    "The normal maintained illuminance must be a positive number of lux.",
    "A custom requirement needs the required illuminance in lux.",
    "The required illuminance must be a positive number of lux.",
    "The chosen requirement takes no lamp type, normal illuminance or required illuminance other than its own.",
    "This requirement names no rated duration: give it (1h, 3h, 30m or H:M:S).",
    "The rated duration must be given as 1h, 3h, 30m or H:M:S, at most 24 hours.",
    "Emergency Lighting: Mains-Failure Test",
    "Test",
    "Site",
    "Operator",
    "Date and time",
    "Meter",
    "Record file",
    "Samples",
    "Requirement",
    "Requirement",
    "Source",
    "Lamp type",
    "Normal maintained illuminance",
    "Required illuminance",
    "50 % of the required illuminance within",
    "100 % of the required illuminance within",
    "Rated duration",
    "Results",
    "Item",
    "Limit",
    "Measured",
    "Result",
    "Drop of the normal lighting (t0)",
    "50 % of the requirement reached (t50)",
    "Requirement reached (t100)",
    "Minimum from t100 to the end (E_min)",
    "First below the requirement",
    "Illuminance at the end of the duration (E_end)",
    "Recorded after t0",
    "%1 after t0",
    "Illuminance before the drop",
    "never",
    "not reached",
    "not yet",
    "Verdict",
    "Pass",
    "Fail",
    "Incomplete",
    "Met",
    "Missed",
    "Not known yet",
    "At or above the requirement to the end",
    "No drop of the normal lighting was found: the illuminance never fell below half of the level before it.",
    "50 % of the requirement was not reached within %1.",
    "The requirement was not reached within %1.",
    "The illuminance fell below the requirement %1 after t0.",
    "The requirement was not reached within the rated duration.",
    "The recording ends before the rated duration is over.",
    "No reading %1 after t0: what the light did then is unknown.",
    "The recording's times are whole seconds: a response time this close to its limit cannot be decided.",
    "Recording at the fastest interval into %1. Cut the normal supply now; Ctrl+C ends the test.",
    "Waiting for the drop of the normal lighting: %1",
    "Drop of the normal lighting (t0) at %1",
    "from %1",
    "50 % of the requirement reached (t50) %1 after t0",
    "Requirement reached (t100) %1 after t0",
    "Below the requirement %1 after t0",
    "t0 + %1",
    "minimum",
    "%1 to go",
    "The rated duration is over.",
    "Stopped before the end of the rated duration.",
    "The recording holds no more samples.",
    "The record file could not be written: %1",
    "Emer&gency Lighting Test...",
    "Emergency Lighting Test",
    "Test setup",
    "Re&quirement",
    "&Lamp type",
    "&Normal illuminance (lx)",
    "Required &illuminance (lx)",
    "Rated &duration",
    "Si&te",
    "&Operator",
    "Record &file",
    "&Browse...",
    "&Start",
    "Sto&p",
    "PDF &Report...",
    "&View",
    "Response (first 70 s)",
    "Whole duration",
    "Test progress",
    "State",
    "Illuminance",
    "Drop (t0)",
    "t50",
    "t100",
    "Remaining",
    "Minimum since t100",
    "Verdict",
    "The meter is not monitoring: start the monitor in the main window.",
    "Ready: Enter starts the test.",
    "Recording: cut the normal supply.",
    "Emergency operation: following the rated duration.",
    "Finished: the rated duration is over.",
    "Stopped before the end of the rated duration.",
    "Stop the test? What was recorded is kept in the record file.",
    "%1 exists. Replace it?",
    "Give the record file the test is written to.",
    "Written to %1",
    "Illuminance (lx, logarithmic)",
    "Time after t0 (s)",
    "Time (s)",
    "Time after t0 (h:mm:ss)",
    "required %1",
    "50 %",
    "end of duration",
    "Response after the drop",
    "Illuminance over the rated duration",
    "No samples yet",
    "Page %1",
    "Made by Lumetrevisor %1",
    "For the report",
    "&Client / project",
    "Meter calibrat&ed (YYYY-MM-DD)",
    "Calibr&ation certificate No.",
    "Acc&uracy class",
};

// Checks only that both arrays have one text per entry number. It cannot catch two texts in
// swapped places, so an entry added to the numbering must go at the same place in both arrays.
static_assert(std::size(kJapanese) == EmergencyTextCount && std::size(kEnglish) == EmergencyTextCount);

}  // namespace

// Built on first use and kept for the program's life. C++ runs the first initialization of a
// function-local static only once, even with several threads.
const TextTable& emergencyTexts() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

// The report's t helper passes an empty view when it has no value to fill in.
std::string emergencyText(int entry, int language, std::string_view value) {
  return withValue(emergencyTexts().text(entry, language), value);
}

// Gives each preset's display name. The final return is reached only for a value outside the
// enumerators.
int presetText(EmergencyPreset preset) {
  switch (preset) {
    case EmergencyPreset::En1838EscapeRoute: return EmergencyTextPresetEscapeRoute;
    case EmergencyPreset::En1838OpenArea: return EmergencyTextPresetOpenArea;
    case EmergencyPreset::En1838HighRisk: return EmergencyTextPresetHighRisk;
    case EmergencyPreset::Kokuji1830: return EmergencyTextPresetKokuji1830;
    case EmergencyPreset::Custom: return EmergencyTextPresetCustom;
  }
  return EmergencyTextPresetCustom;
}

// The three EN 1838 presets share one source text. Custom has no source and gives -1, which
// requirementRows tests before any lookup.
int presetSourceText(EmergencyPreset preset) {
  switch (preset) {
    case EmergencyPreset::En1838EscapeRoute:
    case EmergencyPreset::En1838OpenArea:
    case EmergencyPreset::En1838HighRisk: return EmergencyTextSourceEn1838;
    case EmergencyPreset::Kokuji1830: return EmergencyTextSourceKokuji1830;
    case EmergencyPreset::Custom: return -1;
  }
  return -1;
}

// Gives the lamp type names. In a requirement that emergencyRequirement accepted, only the Kokuji
// preset carries a lamp type, so only that preset shows this row.
int lampTypeText(LampType lamp) {
  switch (lamp) {
    case LampType::Incandescent: return EmergencyTextLampIncandescent;
    case LampType::Fluorescent: return EmergencyTextLampFluorescent;
    case LampType::Led: return EmergencyTextLampLed;
  }
  return EmergencyTextLampLed;
}

// None gives -1 because a requirement without a problem has no text to show. Each other problem
// has its own sentence asking for the missing or invalid value.
int requirementProblemText(RequirementProblem problem) {
  switch (problem) {
    case RequirementProblem::None: return -1;
    case RequirementProblem::LampMissing: return EmergencyTextLampMissing;
    case RequirementProblem::NormalMissing: return EmergencyTextNormalMissing;
    case RequirementProblem::NormalInvalid: return EmergencyTextNormalInvalid;
    case RequirementProblem::CustomMissing: return EmergencyTextCustomMissing;
    case RequirementProblem::CustomInvalid: return EmergencyTextCustomInvalid;
    case RequirementProblem::ValueNotUsed: return EmergencyTextValueNotUsed;
  }
  return -1;
}

// Gives verdict words in the reader's language, unlike testVerdictWord, which gives fixed English
// words for key=value lines.
int verdictText(TestVerdict verdict) {
  switch (verdict) {
    case TestVerdict::Pass: return EmergencyTextPass;
    case TestVerdict::Fail: return EmergencyTextFail;
    case TestVerdict::Incomplete: return EmergencyTextIncomplete;
  }
  return EmergencyTextIncomplete;
}

// Gives the per-rule state in the result table: met, missed, or not known yet while the outcome is
// still open.
int ruleStateText(RuleState state) {
  switch (state) {
    case RuleState::Met: return EmergencyTextRuleMet;
    case RuleState::Missed: return EmergencyTextRuleMissed;
    case RuleState::Open: return EmergencyTextRuleOpen;
  }
  return EmergencyTextRuleOpen;
}

}  // namespace lmv
