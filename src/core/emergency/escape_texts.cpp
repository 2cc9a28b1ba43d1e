/*
 * Holds two parallel tables of escape-lighting texts, where each index is an EscapeText entry. A
 * single TextTable is built from them on first use. escapeText looks up an entry's pattern in the
 * chosen language and puts the given values in place of "%1", "%2" and so on, in order.
 */
#include "emergency/escape_texts.h"

namespace lmv {
namespace {

// Entries must stand in exactly the order of the EscapeText enum; the patterns' "%1" and "%2" take
// their values in the order the callers pass them.
constexpr std::string_view kJapanese[] = {
    "測定の種類",
    "照度測定",
    "避難経路",
    "オープンエリア（パニック防止）",
    "高リスク作業エリア",
    "経路の測定点",
    "中心線上に %1 m 以下の間隔で %2 点",
    "照明器具 %1 台の直下とその中間に %2 点",
    "、中央帯（幅 %1 m）の両端にも同数",
    "光源の種類",
    "記入なし",
    "定格時間",
    "測定の時期",
    "定格時間の終了時に測定",
    "定格時間の終了時の測定ではない",
    "常用照明の維持照度",
    "%1 lx（測定 %2 の平均照度）",
    "中心線上 ≥ %1、中央帯 ≥ %2、中心線上の最大／最小照度比 ≤ %3",
    "最低照度 ≥ %1、最大／最小照度比 ≤ %2",
    "最低照度 ≥ %1 と常用照明の維持照度の %2 の大きい方、最大／最小照度比 ≤ %3",
    "全測定点 ≥ %1（蛍光灯・LED では %2）",
    "全測定点 ≥ 指定した照度",
    "中心線",
    "中央帯の端",
    "経路の区間",
    "区間",
    "長さ",
    "測定点",
    "中心線の最低照度",
    "中央帯の最低照度",
    "最大／最小照度比",
    "判定",
    "経路全体",
    "経路図",
    "● 測定点（値は lx）、赤: 基準未満、▽ 照明器具、点線: 中央帯の端",
    "照明器具",
    "中心線上の最大／最小照度比",
    "非常用照明の測定",
    "非常用照明の照度基準",
    "なし（判定しない）",
    "中心線上の測定点の間隔 (m)",
    "照明器具の位置 (m、カンマ区切り)",
    "中央帯の両端も測定する",
    "経路名（複数区間の経路）",
    "定格時間 (1h、3h、30m、H:M:S)",
    "定格時間の終了時に測定",
    "常用照明の維持照度 (lx)",
    "同じ測定場所の最新の照度測定から取る",
    "照明器具の位置は、経路の始点からの距離 (m) をカンマで区切って入力してください（入力値: %1）。",
    "定格時間は 1h、3h、30m または H:M:S の形で、24 時間以内で入力してください（入力値: %1）。",
    "この測定場所には、常用照明の維持照度を取れる完了した照度測定がありません。値を入力してください。",
};

// Line for line the same entries as kJapanese, in the same order, so that one index names the same
// text in both languages.
constexpr std::string_view kEnglish[] = {
    "Kind of survey",
    "Lighting survey",
    "Escape route",
    "Open (anti-panic) area",
    "High-risk task area",
    "Points of the route",
    "%2 points on the centre line, at most %1 m apart",
    "%2 points: under each of %1 luminaires and midway between them",
    ", as many on both edges of the central band (%1 m wide)",
    "Lamp type",
    "not stated",
    "Rated duration",
    "When measured",
    "measured at the end of the rated duration",
    "not measured at the end of the rated duration",
    "Normal maintained illuminance",
    "%1 lx (E_avg of survey %2)",
    "centre line >= %1, central band >= %2, E_max/E_min on the centre line <= %3",
    "E_min >= %1, E_max/E_min <= %2",
    "E_min >= the higher of %1 and %2 of the normal maintained illuminance, E_max/E_min <= %3",
    "every point >= %1 (%2 with fluorescent or LED lamps)",
    "every point >= the illuminance you give",
    "Centre line",
    "Edge of the central band",
    "Legs of the route",
    "Leg",
    "Length",
    "Points",
    "E_min of the centre line",
    "E_min of the central band",
    "E_max/E_min",
    "Verdict",
    "Whole route",
    "Route",
    "● point (values in lx), red: below the requirement, ▽ luminaire, dotted: edges of the central band",
    "Luminaire",
    "E_max/E_min of the centre line",
    "Escape lighting",
    "Escape lighting requirement",
    "none (no verdict)",
    "Spacing on the centre line (m)",
    "Luminaires along the route (m, comma-separated)",
    "Also the edges of the central band",
    "Route (of several legs)",
    "Rated duration (1h, 3h, 30m, H:M:S)",
    "Measured at the end of the rated duration",
    "Normal maintained illuminance (lx)",
    "Take it from the area's latest lighting survey",
    "Give the luminaires' places as metres from the route's start, separated by commas, not %1.",
    "Give the rated duration as 1h, 3h, 30m or H:M:S, at most 24 hours, not %1.",
    "The area has no complete lighting survey to take the normal maintained illuminance from: type it.",
};

// These checks catch an entry added to or dropped from one table or the enum. They check only the
// count, so two swapped entries would still compile.
static_assert(std::size(kJapanese) == EscapeTextCount);
static_assert(std::size(kEnglish) == EscapeTextCount);

}  // namespace

const TextTable& escapeTexts() {
  // A function-local static, built once on first call; C++ makes its initialisation safe across
  // threads.
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

// Values beyond those the pattern names are not used.
std::string escapeText(int entry, int language, std::initializer_list<std::string_view> values) {
  const std::string_view pattern = escapeTexts().text(entry, language);
  return withValues(pattern, {values.begin(), values.size()});
}

}  // namespace lmv
