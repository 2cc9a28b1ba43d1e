/*
 * Holds the daylight-factor survey texts in Japanese and English and the helpers that pick them.
 * Both arrays follow the DaylightText entries in order, and one TextTable built on first use
 * serves every lookup. daylightText fills a pattern's placeholders; daylightOutcomeText, doubtText
 * and factorText turn outcomes, doubt bits and factors into the entries or strings that reports
 * and plans show.
 */
#include "survey/daylight_texts.h"

#include <cstdio>
#include <iterator>

#include "daylight/daylight_point.h"

namespace lmv {
namespace {

// Position in each array is the entry number, so a new text must be added at the same place in
// both arrays and in the enum.
constexpr std::string_view kJapanese[] = {
    "昼光率",
    "測定の種類",
    "昼光率（DF = 100 × E_in / E_out）",
    "屋外照度計",
    "屋外照度計の精度等級",
    "屋外照度 E_out は手入力（屋外照度計なし）",
    "窓の方位",
    "室の寸法（長さ × 幅 × 天井高）",
    "窓の寸法",
    "ガラス",
    "天空の状態",
    "全天曇天を測定者が確認",
    "全天曇天は未確認（昼光率は全天曇天のときだけ有効です）",
    "周囲の障害物・日除け",
    "室の状態",
    "屋外照度 %1 lx 未満は疑わしい測定点",
    "判定基準",
    "面積の %2 % 以上で DF ≥ %1 %",
    "CIBSE LG10 の区分（平均昼光率 2 % 未満: 昼光不足、2〜5 %: 適切、5 % 超: 十分な昼光）",
    "（測定者の設定値）",
    "判定",
    "合格",
    "不合格",
    "昼光不足",
    "適切",
    "十分な昼光",
    "未完了（未測定 %1 点）",
    "判定なし（測定点なし）",
    "疑わしい測定点が %1 点あります（前後 10 秒で屋外照度が 5 % を超えて変化、屋外照度が低い、または前後 10 秒の屋外照度がない）。"
    "再測定してください。",
    "測定結果",
    "平均昼光率 DF_avg",
    "最小昼光率 DF_min",
    "均斉度 DF_min / DF_avg",
    "DF ≥ %1 % の面積の割合",
    "疑わしい測定点",
    "E_in (lx)",
    "E_out (lx)",
    "DF (%)",
    "屋外照度の変動",
    "屋外照度が低い",
    "前後 10 秒の屋外照度なし",
    "手入力",
    "測定中の屋外照度 E_out（縦線: 測定時刻）",
    "時刻",
    "測定",
    "疑わしい測定",
    "屋外照度の記録なし（手入力）",
    "測定点の昼光率 (%)",
    "昼光率の分布図 (%)、1・2・5 % の等値線",
    "目標昼光率 %1 % 未満の測定点を赤で示します。",
    "屋外 %1",
    "昼光率 %1",
    "測定項目",
    "照度",
    "屋外照度計のポート",
    "屋外照度計の名前",
    "全天曇天を確認した",
    "屋外照度を手入力 (lx)",
    "屋外照度計が接続されていません",
    "屋外照度がないため測定しませんでした: %1",
};

constexpr std::string_view kEnglish[] = {
    "Daylight factor",
    "Kind of survey",
    "daylight factor (DF = 100 × E_in / E_out)",
    "Outdoor meter",
    "Outdoor meter's class",
    "E_out typed by the surveyor (no outdoor meter)",
    "Orientation of the windows",
    "Room (length × width × height)",
    "Windows",
    "Glazing",
    "Sky",
    "overcast sky confirmed by the surveyor",
    "overcast sky not confirmed (the daylight factor holds under an overcast sky only)",
    "Obstructions and shading",
    "State of the room",
    "doubtful below an E_out of %1 lx",
    "Judged by",
    "DF ≥ %1 % over at least %2 % of the area",
    "CIBSE LG10 bands of the average DF (below 2 % underlit, 2 to 5 % adequate, above 5 % well daylit)",
    "(the surveyor's values)",
    "Verdict",
    "pass",
    "fail",
    "underlit",
    "adequate",
    "well daylit",
    "incomplete: %1 points not measured yet",
    "no verdict (no point measured)",
    "%1 points are doubtful (E_out changed by more than 5 % within 10 s, was too low, or was not read for 10 s "
    "around the reading): measure them again.",
    "Results",
    "Average daylight factor DF_avg",
    "Minimum daylight factor DF_min",
    "Uniformity DF_min / DF_avg",
    "Share of the area at DF ≥ %1 %",
    "Doubtful points",
    "E_in (lx)",
    "E_out (lx)",
    "DF (%)",
    "E_out changing",
    "dull sky",
    "E_out not read ±10 s",
    "typed",
    "Outdoor illuminance E_out during the survey (lines: captures)",
    "time",
    "capture",
    "doubtful capture",
    "no outdoor readings (E_out typed)",
    "Plan: daylight factor per point (%)",
    "Daylight factor map (%), lines at 1, 2 and 5 %",
    "Points below the target DF of %1 % are marked red.",
    "outdoor %1",
    "DF %1",
    "Kind of survey",
    "Illuminance",
    "Outdoor meter's port",
    "Outdoor meter's name",
    "Overcast sky confirmed",
    "E_out typed (lx)",
    "The outdoor meter is not connected",
    "Not captured, no E_out: %1",
};

// The build fails if either language is one text short or over, instead of shifting every later
// entry.
static_assert(std::size(kJapanese) == DaylightTextCount);
static_assert(std::size(kEnglish) == DaylightTextCount);

}  // namespace

const TextTable& daylightTexts() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

// Looks up the pattern for the entry and language, then replaces "%1", "%2", ... with the values
// in the order given.
std::string daylightText(int entry, int language, std::initializer_list<std::string_view> values) {
  const std::string_view pattern = daylightTexts().text(entry, language);
  return withValues(pattern, {values.begin(), values.size()});
}

// Outcomes with no entry of their own, None among them, fall through to the no-verdict text.
int daylightOutcomeText(DaylightOutcome outcome) {
  switch (outcome) {
    case DaylightOutcome::Pass: return DaylightTextPass;
    case DaylightOutcome::Fail: return DaylightTextFail;
    case DaylightOutcome::Underlit: return DaylightTextUnderlit;
    case DaylightOutcome::Adequate: return DaylightTextAdequate;
    case DaylightOutcome::WellDaylit: return DaylightTextWellDaylit;
    case DaylightOutcome::Incomplete: return DaylightTextIncomplete;
    case DaylightOutcome::None: break;
  }
  return DaylightTextNoVerdict;
}

// The known doubt bits are checked in a fixed order and their words joined; other bits are ignored
// and no bit gives an empty string. For example, Changing plus Unwatched in English gives "E_out
// changing, E_out not read ±10 s", while Japanese joins the words with the ideographic comma.
std::string doubtText(uint32_t doubts, int language) {
  std::string out;
  const std::pair<uint32_t, int> words[] = {{kDoubtOutdoorChanging, DaylightTextChanging},
                                            {kDoubtOutdoorLow, DaylightTextDull},
                                            {kDoubtOutdoorUnwatched, DaylightTextUnwatched}};
  for (const auto& [bit, entry] : words)
    if (doubts & bit) out += (out.empty() ? "" : language == kLanguageJapanese ? "、" : ", ") + daylightText(entry, language);
  return out;
}

// Always two decimals: 2.5 gives "2.50", 12.345 gives "12.35" or "12.34" depending on how the
// double rounds.
std::string factorText(double percent) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", percent);
  return buf;
}

}  // namespace lmv
