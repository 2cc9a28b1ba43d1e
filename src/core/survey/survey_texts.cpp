#include "survey/survey_texts.h"

#include <string_view>

namespace lmv {
namespace {

constexpr std::string_view kJapanese[] = {
    "照度測定報告書",
    "最新の測定結果一覧",
    "ワークブック",
    "測定場所",
    "測定番号",
    "測定日時",
    "測定者",
    "照度計",
    "測定範囲の寸法",
    "壁際の除外幅",
    "作業面の高さ",
    "測定点の配置基準",
    "測定点",
    "%1 点",
    "最大格子間隔 p",
    "実際の格子間隔",
    "p を超えています",
    "室指数 k",
    "ランプ点灯後の経過時間",
    "%1 分",
    "昼光",
    "遮断した",
    "遮断していない",
    "備考",
    "照度基準",
    "基準なし（判定しない）",
    "出典",
    "修正値",
    "判定方法",
    "平均照度と均斉度",
    "全測定点の照度",
    "最低照度と最大／最小照度比",
    "判定",
    "判定（人工照明のみ）",
    "適合",
    "不適合",
    "判定なし",
    "項目",
    "基準値",
    "測定値",
    "結果",
    "望ましい値",
    "測定結果",
    "測定値",
    "人工照明のみ",
    "平均照度 Ē",
    "最小照度 E_min",
    "最大照度 E_max",
    "均斉度 U0 = E_min/Ē",
    "照度比 Ud = E_min/E_max",
    "Ē/E_min",
    "E_max/E_min",
    "測定した点",
    "省略した点",
    "障害物のある点",
    "未測定の点",
    "消灯時の測定がない点",
    "昼光が 20 % を超える点",
    "測定点配置図",
    "赤い点は %1 lx 未満です。",
    "照度分布図（等照度曲線）",
    "照度分布図（人工照明のみ、等照度曲線）",
    "測定した点はまだありません。",
    "測定点一覧",
    "番号",
    "行",
    "列",
    "x (m)",
    "y (m)",
    "状態",
    "表示値",
    "照度 (lx)",
    "消灯時 (lx)",
    "人工照明 (lx)",
    "測定時刻",
    "未測定",
    "測定済み",
    "省略",
    "障害物",
    "%1 ページ",
    "Lumetrevisor %1 で作成",
    "EN 12464-1:2021",
    "EN 12464-1:2011",
    "DIN 5035-6",
    "任意の格子",
    "室指数法",
    "学校環境衛生基準（9 点法）",
    "判定は測定済みの点だけによるものです（未測定 %1 点）。",
    "照度分布測定(&U)...",
    "照度分布測定",
    "ワークブック(&W)...",
    "ワークブックを開くか新しく作成してください。",
    "新しい測定",
    "測定場所の名前",
    "長さ (m)",
    "幅 (m)",
    "壁際の除外幅 (m)",
    "作業面の高さ (m)",
    "長さ方向の点数",
    "幅方向の点数",
    "作業面から照明器具までの高さ (m)",
    "任意の基準値",
    "基準照度 (lx)",
    "基準均斉度 U0",
    "平均照度で判定",
    "全測定点で判定",
    "ランプ点灯後の経過時間 (分)",
    "昼光を遮断した",
    "測定開始(&T)",
    "現在の照度",
    "メイン画面でモニタを開始すると測定値を取り込めます。",
    "選択中の測定点",
    "番号 %1",
    "取り込み(&C)",
    "省略(&S)",
    "障害物(&O)",
    "再測定(&A)",
    "報告書(&R)...",
    "CSV(&V)...",
    "安定したら自動で取り込む(&D)",
    "秒",
    "測定の種類",
    "点灯時",
    "消灯時（昼光分の測定）",
    "すべての測定点を測定しました。",
    "測定点 %1 を取り込みました",
    "測定履歴(&H)",
    "開く(&P)",
    "前回と比較(&M)",
    "配置図",
    "照度分布図",
    "平均照度",
    "最小照度",
    "最大照度",
    "均斉度 U0",
    "この測定場所には以前の測定がありません。",
    "測定 %1 との比較",
    "このワークブックは読み取り専用のため、閲覧のみで開いています（測定値の取り込みと新しい測定はできません）。",
    "このワークブックは他のプログラムが書き込み中のため、閲覧のみで開いています（測定値の取り込みと新しい測定はできません）。",
};

constexpr std::string_view kEnglish[] = {
    "Lighting Survey Report",
    "Latest surveys",
    "Workbook",
    "Area",
    "Survey",
    "Date and time",
    "Operator",
    "Meter",
    "Area size",
    "Border band",
    "Working plane height",
    "Grid rule",
    "Grid",
    "%1 points",
    "Maximum cell size p",
    "Real spacing",
    "exceeds p",
    "Room index k",
    "Lamp warm-up",
    "%1 min",
    "Daylight",
    "excluded",
    "not excluded",
    "Note",
    "Requirement",
    "none (not judged)",
    "Source",
    "modified",
    "Judged by",
    "average illuminance and uniformity",
    "the illuminance at every point",
    "the lowest point and E_max/E_min",
    "Verdict",
    "Verdict on the artificial light",
    "PASS",
    "FAIL",
    "not judged",
    "Quantity",
    "Required",
    "Measured",
    "Result",
    "desirable",
    "Results",
    "As measured",
    "Artificial light",
    "Average illuminance Ē",
    "Minimum illuminance E_min",
    "Maximum illuminance E_max",
    "Uniformity U0 = E_min/Ē",
    "Diversity Ud = E_min/E_max",
    "Ē/E_min",
    "E_max/E_min",
    "Points measured",
    "Points skipped",
    "Points obstructed",
    "Points not measured",
    "Points without a lamps-off reading",
    "Points where daylight exceeds 20 %",
    "Plan of the measuring points",
    "Points in red are below %1 lx.",
    "Illuminance map with isolux lines",
    "Illuminance map of the artificial light, with isolux lines",
    "No point has been measured yet.",
    "Points",
    "No.",
    "Row",
    "Col.",
    "x (m)",
    "y (m)",
    "State",
    "Reading",
    "lx",
    "Lamps off (lx)",
    "Artificial (lx)",
    "Time",
    "open",
    "measured",
    "skipped",
    "obstructed",
    "Page %1",
    "Made with Lumetrevisor %1",
    "EN 12464-1:2021",
    "EN 12464-1:2011",
    "DIN 5035-6",
    "free grid",
    "room index",
    "Japanese school standard, 9 points",
    "The verdict covers the measured points only; not measured yet: %1.",
    "Lighting S&urvey...",
    "Lighting Survey",
    "&Workbook...",
    "Open a workbook or make a new one.",
    "New survey",
    "Area name",
    "Length (m)",
    "Width (m)",
    "Border band (m)",
    "Working plane height (m)",
    "Points along the length",
    "Points across the width",
    "Luminaire height above the plane (m)",
    "Custom values",
    "Required illuminance (lx)",
    "Required uniformity U0",
    "Judge the average",
    "Judge every point",
    "Lamp warm-up (min)",
    "Daylight excluded",
    "S&tart Survey",
    "Live reading",
    "Start the monitor in the main window to take readings.",
    "Selected point",
    "No. %1",
    "&Capture",
    "&Skip",
    "&Obstructed",
    "Measure &Again",
    "&Report...",
    "CS&V...",
    "Capture when stea&dy",
    "s",
    "Pass",
    "Lamps on",
    "Lamps off (daylight pass)",
    "Every point is taken.",
    "Point %1 captured",
    "Survey &history",
    "O&pen",
    "Co&mpare with earlier",
    "Plan",
    "Map",
    "Average illuminance",
    "Minimum illuminance",
    "Maximum illuminance",
    "Uniformity U0",
    "This area has no earlier survey.",
    "Compared with survey %1",
    "This workbook is read-only here: it is open for viewing only (no capturing, no new survey).",
    "Another program writes this workbook: it is open for viewing only (no capturing, no new survey).",
};

static_assert(std::size(kJapanese) == SurveyTextCount);
static_assert(std::size(kEnglish) == SurveyTextCount);

}  // namespace

const TextTable& surveyTexts() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string surveyText(int entry, int language, std::string_view value) {
  return withValue(surveyTexts().text(entry, language), value);
}

int gridRuleText(GridRule rule) {
  switch (rule) {
    case GridRule::En12464_2021: return SurveyTextRuleEn2021;
    case GridRule::En12464_2011: return SurveyTextRuleEn2011;
    case GridRule::Din5035_6: return SurveyTextRuleDin;
    case GridRule::Free: return SurveyTextRuleFree;
    case GridRule::RoomIndex: return SurveyTextRuleRoomIndex;
    case GridRule::JapaneseSchool: return SurveyTextRuleSchool;
  }
  return SurveyTextRuleFree;
}

int pointStateText(PointState state) {
  switch (state) {
    case PointState::Open: return SurveyTextStateOpen;
    case PointState::Measured: return SurveyTextStateMeasured;
    case PointState::Skipped: return SurveyTextStateSkipped;
    case PointState::Obstructed: return SurveyTextStateObstructed;
  }
  return SurveyTextStateOpen;
}

int outcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass: return SurveyTextPass;
    case Outcome::Fail: return SurveyTextFail;
    case Outcome::None: break;
  }
  return SurveyTextNotJudged;
}

int judgedQuantityText(JudgedQuantity quantity) {
  switch (quantity) {
    case JudgedQuantity::Average: return SurveyTextAverage;
    case JudgedQuantity::Minimum: return SurveyTextMinimum;
    case JudgedQuantity::Uniformity: return SurveyTextUniformity;
    case JudgedQuantity::MaximumToMinimum: return SurveyTextMaximumToMinimum;
  }
  return SurveyTextAverage;
}

}  // namespace lmv
