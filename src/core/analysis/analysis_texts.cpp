/*
 * Keeps the report's texts in two parallel arrays, one per language, each indexed by the
 * AnalysisText entry numbers, and wraps them in one TextTable that is built on first use.
 * analysisText picks an entry in the caller's language and hands it to withValue to put the value
 * in for "%1". responsivityText maps a class to the entry that names it.
 */
#include "analysis/analysis_texts.h"

namespace lmv {
namespace {

// The order must be exactly the AnalysisText enum's: an entry's position is its number, and
// kEnglish holds the same text at the same position. Adding or removing one here without changing
// the enum shifts every text after it.
constexpr std::string_view kJapanese[] = {
    "照度記録報告書",
    "記録の情報",
    "記録ファイル",
    "会社名",
    "タイトル",
    "測定者",
    "日付",
    "温度/湿度",
    "メモ",
    "照度計",
    "シリアル番号",
    "記録間隔",
    "記録数",
    "最初の記録",
    "最後の記録",
    "集計期間の開始",
    "集計期間の終了",
    "統計",
    "項目",
    "値",
    "時刻",
    "データ数",
    "有効データ数",
    "レンジオーバー",
    "センサー未接続",
    "平均照度",
    "中央値",
    "標準偏差",
    "最小照度",
    "最大照度",
    "5 パーセンタイル値",
    "95 パーセンタイル値",
    "%1 lx を超えた時間の割合",
    "%1 lx 未満の時間の割合",
    "露光量",
    "露光量 H",
    "集計時間",
    "年間露光量（推定）",
    "CIE 157 による評価（%1）",
    "低感受性",
    "中感受性",
    "高感受性",
    "制限照度",
    "制限照度を超えた時間",
    "年間露光量の上限",
    "年間上限に対する露光量の割合",
    "年間上限に対する推定年間露光量の割合",
    "推定年間露光量は上限以内です。",
    "推定年間露光量は上限を超えます。",
    "集計時間がないため評価できません。",
    "照度の推移",
    "照度 (lx)",
    "時刻",
    "集計期間に有効な測定値がありません。",
    "制限照度 %1",
    "%1 ページ",
    "Lumetrevisor %1 で作成",
};

// Same positions as kJapanese. "%1" marks where analysisText puts the value.
constexpr std::string_view kEnglish[] = {
    "Recording Report",
    "Record",
    "Record file",
    "Company",
    "Title",
    "Operator",
    "Date",
    "Temp/Humid",
    "Memo",
    "Meter",
    "Serial number",
    "Recording interval",
    "Records",
    "First record",
    "Last record",
    "Span start",
    "Span end",
    "Statistics",
    "Quantity",
    "Value",
    "Time",
    "Samples",
    "Valid readings",
    "Over range",
    "No sensor",
    "Mean illuminance",
    "Median",
    "Standard deviation",
    "Minimum illuminance",
    "Maximum illuminance",
    "5th percentile",
    "95th percentile",
    "Time above %1 lx",
    "Time below %1 lx",
    "Light exposure",
    "Exposure H",
    "Hours covered",
    "Projected annual exposure",
    "CIE 157 judgement: %1",
    "low responsivity",
    "medium responsivity",
    "high responsivity",
    "Limiting illuminance",
    "Time above the limiting illuminance",
    "Limiting annual exposure",
    "Share of the annual limit used",
    "Projected annual exposure / annual limit",
    "The projected annual exposure is within the limit.",
    "The projected annual exposure exceeds the limit.",
    "No time is covered: nothing to judge.",
    "Illuminance over time",
    "Illuminance (lx)",
    "Time",
    "No valid reading in the span.",
    "limit %1",
    "Page %1",
    "Made with Lumetrevisor %1",
};

// These checks stop a build in which an array's length and the enum's count differ.
static_assert(std::size(kJapanese) == AnalysisTextCount);
static_assert(std::size(kEnglish) == AnalysisTextCount);

}  // namespace

// A function-local static is built on the first call and shared by every later call. C++11 makes
// that first construction thread-safe.
const TextTable& analysisTexts() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

// Entries without "%1" are called with the default empty value.
std::string analysisText(int entry, int language, std::string_view value) {
  return withValue(analysisTexts().text(entry, language), value);
}

// Only High and Medium have their own case. Irresponsive, and any other value, gets the low
// class's entry.
int responsivityText(Responsivity responsivity) {
  switch (responsivity) {
    case Responsivity::High: return AnalysisTextClassHigh;
    case Responsivity::Medium: return AnalysisTextClassMedium;
    default: return AnalysisTextClassLow;
  }
}

}  // namespace lmv
