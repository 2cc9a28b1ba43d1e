/*
 * Holds the survey window's and report's wording in two parallel tables, Japanese and English, and
 * hands texts out by entry number and language through one shared TextTable. surveyText and
 * surveyTextWith fill %1-style placeholders with the given values. presetValuesText builds a
 * requirement's values into one line. The remaining functions map enum values (accuracy classes,
 * grid rules, point states, outcomes and judged quantities) to entry numbers or short fixed texts.
 * Entry numbers are positions in both tables, so a new text must be added at the same index in
 * each.
 */
#include "survey/survey_texts.h"

#include <string_view>

#include "survey/escape_route.h"

namespace lmv {
namespace {

// Entry i here and entry i in kEnglish are the same text in two languages, and the order must
// follow the SurveyText entry constants used below. Entries holding %1 or %2 are patterns filled
// by surveyText or surveyTextWith.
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
    "%1 / %2 ページ",
    "Lumetrevisor %1 で作成",
    "EN 12464-1:2021",
    "EN 12464-1:2011",
    "DIN 5035-6",
    "任意の格子",
    "室指数法",
    "学校環境衛生基準（9 点法）",
    "未測定の点が %1 点あるため、まだ判定していません（測定、省略または障害物の指定が必要です）。",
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
    "点灯状態",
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
    "測定未完了",
    "%1 点を省略または障害物として除外しました。判定は測定した残りの %2 点によるものです。",
    "依頼者・案件",
    "所在地",
    "校正日",
    "校正証明書番号",
    "精度等級",
    "%1（DIN 5032-7、総合誤差 %2 % 以内）",
    "確認",
    "氏名",
    "署名",
    "日付",
    "%1（続き）",
    "この測定場所の履歴",
    "変化",
    "格子が異なります（%1）。同じ測定点での比較ではありません。",
    "配置基準",
    "寸法",
    "測定点",
    "依頼者・案件",
    "所在地",
    "校正日 (YYYY-MM-DD)",
    "校正証明書番号",
    "精度等級",
    "記入なし",
    "修正値を使う",
    "最低照度と最大／最小照度比で判定",
    "中央帯の最低照度",
    "中心線上の最低照度、中央帯（経路幅の半分）の最低照度と中心線上の最大／最小照度比",
};

// The final entry is written as two adjacent literals. They join into one string, so the table
// still has one element for it.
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
    "Page %1 of %2",
    "Made with Lumetrevisor %1",
    "EN 12464-1:2021",
    "EN 12464-1:2011",
    "DIN 5035-6",
    "free grid",
    "room index",
    "Japanese school standard, 9 points",
    "No verdict yet: %1 points are still open (to be measured, skipped or marked obstructed).",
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
    "INCOMPLETE",
    "%1 points were skipped or obstructed: the verdict covers the other %2 points measured.",
    "Client / project",
    "Site address",
    "Calibration date",
    "Calibration certificate No.",
    "Accuracy class",
    "%1 (DIN 5032-7, total error up to %2 %)",
    "Verified by",
    "Name",
    "Signature",
    "Date",
    "%1 (continued)",
    "History of the area",
    "Change",
    "The grids differ (%1): the surveys were not measured at the same points.",
    "rule",
    "size",
    "points",
    "Client / project",
    "Site address",
    "Calibration date (YYYY-MM-DD)",
    "Calibration certificate No.",
    "Accuracy class",
    "not stated",
    "Use the modified value",
    "Judge the lowest point and max/min",
    "E_min of the central band",
    "the centre line's lowest point, the central band's (half the route's width) lowest point and the centre "
    "line's E_max/E_min",
};

// Both sizes are checked against SurveyTextCount at compile time. A text added to only one table
// stops the build instead of shifting every later entry out of step.
static_assert(std::size(kJapanese) == SurveyTextCount);
static_assert(std::size(kEnglish) == SurveyTextCount);

}  // namespace

// Built on the first call and kept for the program's life; the language guarantees a
// function-local static is initialised once, even with concurrent first calls.
const TextTable& surveyTexts() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string surveyText(int entry, int language, std::string_view value) {
  // The entry's pattern is looked up for the language, then its single placeholder is filled by
  // withValue.
  return withValue(surveyTexts().text(entry, language), value);
}

std::string surveyTextWith(int entry, int language, std::initializer_list<std::string_view> values) {
  // The values go to withValues in the order given; accuracyClassChoices passes the class name
  // first and its percentage second.
  const std::string_view pattern = surveyTexts().text(entry, language);
  return withValues(pattern, {values.begin(), values.size()});
}

std::string presetValuesText(const RequirementPreset& p, int language) {
  // Any language other than kLanguageJapanese gets the English wording.
  const bool ja = language == kLanguageJapanese;
  const auto lux = [](double v) { return surveyNumberText(v) + " lx"; };
  const auto ratio = [](double v) { return surveyNumberText(v); };
  // The words of each language around the values.
  const char* atLeast = ja ? " ≥ " : " >= ";
  const char* atMost = ja ? " ≤ " : " <= ";
  const char* and_ = ja ? "、" : ", ";
  // A value beside another: "（修正値 1000 lx）", " (500 lx desirable)".
  const auto aside = [&](const char* en, const char* jp, const std::string& v) {
    // Japanese puts the label before the value inside full-width parentheses. English puts the
    // value first and the label after, leaving out the label when en is empty. For example,
    // English "desirable" with a 500 lx value gives " (500 lx desirable)".
    if (ja) return std::string("（") + jp + " " + v + "）";
    return std::string(" (") + v + (*en ? std::string(" ") + en : "") + ")";
  };
  std::string text;
  switch (p.judging) {
    case Judging::AverageAndUniformity:
      text = std::string(ja ? "平均照度" : "E_avg") + atLeast + lux(p.illuminance);
      if (p.modifiedIlluminance) {
        const std::string v = lux(*p.modifiedIlluminance);
        // The English modified value does not go through aside, so its label comes before the
        // value: " (modified 1000 lx)".
        text += ja ? aside("", "修正値", v) : " (modified " + v + ")";
      }
      // Uniformity is appended only when the requirement sets one; otherwise the line ends after
      // the illuminance term.
      if (p.uniformity) text += and_ + std::string(ja ? "均斉度 U0" : "U0") + atLeast + ratio(*p.uniformity);
      break;
    case Judging::EveryPointMinimum:
      // Only the illuminance is written for this mode, even if the requirement has other fields
      // set.
      text = std::string(ja ? "全測定点" : "every point") + atLeast + lux(p.illuminance);
      break;
    case Judging::SchoolMinimumAndRatio:
      text = std::string(ja ? "最低照度" : "E_min") + atLeast + lux(p.illuminance);
      // Each desirable aside follows right after the term it qualifies: the desirable illuminance
      // after E_min, and the desirable ratio after E_max/E_min.
      if (p.desirableIlluminance) text += aside("desirable", "望ましい値", lux(*p.desirableIlluminance));
      if (p.maxToMin)
        text += and_ + std::string(ja ? "最大／最小照度比" : "E_max/E_min") + atMost + ratio(*p.maxToMin);
      if (p.desirableMaxToMin) text += aside("desirable", "望ましい値", ratio(*p.desirableMaxToMin));
      break;
    case Judging::EscapeRoute:
      // The central band's level is not stored; it is derived as the illuminance times
      // kCentralBandShare.
      text = std::string(ja ? "中心線上" : "centre line") + atLeast + lux(p.illuminance) + and_ +
             (ja ? "中央帯" : "central band") + atLeast + lux(p.illuminance * kCentralBandShare);
      if (p.maxToMin)
        text += and_ + std::string(ja ? "中心線上の最大／最小照度比" : "E_max/E_min on the centre line") + atMost +
                ratio(*p.maxToMin);
      break;
  }
  return text;
}

const std::string& requirementSource(const Requirement& r, int language) {
  // Falls back to the general source when Japanese is asked for but no Japanese source is set. The
  // result refers into r, so it is valid only while r lives.
  return language == kLanguageJapanese && !r.sourceJapanese.empty() ? r.sourceJapanese : r.source;
}

std::string_view accuracyClassName(AccuracyClass accuracy) {
  switch (accuracy) {
    case AccuracyClass::L: return "L";
    case AccuracyClass::A: return "A";
    case AccuracyClass::B: return "B";
    case AccuracyClass::C: return "C";
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer; it is
  // treated as class C.
  return "C";
}

int accuracyClassPercent(AccuracyClass accuracy) {
  switch (accuracy) {
    case AccuracyClass::L: return 3;
    case AccuracyClass::A: return 5;
    case AccuracyClass::B: return 10;
    case AccuracyClass::C: return 20;
  }
  // An out-of-range class gets 20, the same as class C, so name and percentage stay consistent.
  return 20;
}

std::vector<std::string> accuracyClassChoices(int language) {
  // The list has five entries: the not-stated choice at index 0, then classes L, A, B and C at
  // indices 1 to 4.
  std::vector<std::string> out{surveyText(SurveyTextNotStated, language)};
  for (const AccuracyClass c : {AccuracyClass::L, AccuracyClass::A, AccuracyClass::B, AccuracyClass::C})
    out.push_back(surveyTextWith(SurveyTextAccuracyValue, language,
                                 {accuracyClassName(c), std::to_string(accuracyClassPercent(c))}));
  return out;
}

int gridRuleText(GridRule rule) {
  // Returns an entry number, not text; callers pass it to surveyText with a language.
  switch (rule) {
    case GridRule::En12464_2021: return SurveyTextRuleEn2021;
    case GridRule::En12464_2011: return SurveyTextRuleEn2011;
    case GridRule::Din5035_6: return SurveyTextRuleDin;
    case GridRule::Free: return SurveyTextRuleFree;
    case GridRule::RoomIndex: return SurveyTextRuleRoomIndex;
    case GridRule::JapaneseSchool: return SurveyTextRuleSchool;
  }
  // An out-of-range rule falls back to the free-grid label.
  return SurveyTextRuleFree;
}

int pointStateText(PointState state) {
  switch (state) {
    case PointState::Open: return SurveyTextStateOpen;
    case PointState::Measured: return SurveyTextStateMeasured;
    case PointState::Skipped: return SurveyTextStateSkipped;
    case PointState::Obstructed: return SurveyTextStateObstructed;
  }
  // An out-of-range state is labelled open.
  return SurveyTextStateOpen;
}

int outcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass: return SurveyTextPass;
    case Outcome::Fail: return SurveyTextFail;
    case Outcome::Incomplete: return SurveyTextIncompleteWord;
    // None shares the not-judged label with any value outside the enumerators.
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
    case JudgedQuantity::BandMinimum: return SurveyTextBandMinimum;
  }
  // An out-of-range quantity is labelled as the average, the first enumerator.
  return SurveyTextAverage;
}

}  // namespace lmv
