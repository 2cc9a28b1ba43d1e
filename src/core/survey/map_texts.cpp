/*
 * Holds the plan and map texts in Japanese and English, one entry per MapText value, and hands
 * them out through one shared TextTable. mapText picks an entry in a language and fills in its
 * value.
 */
#include "survey/map_texts.h"

namespace lmv {
namespace {

// Entries follow the MapText order, since the table is indexed by entry number.
constexpr std::string_view kJapanese[] = {
    "測定値（%1）",
    "未測定（測定点番号）",
    "未測定",
    "省略",
    "障害物",
    "%1 未満",
    "選択中の測定点",
    "測定点",
    "値なし（測定点の外側）",
    "等照度曲線",
    "分割図 %1",
    "拡大・縮小: Ctrl+ホイール、+ と −。0 で全体を表示。",
    "この大きさでは測定値を省略しています（+ で拡大）",
    "消灯時の測定なし",
    "人工照明（点灯時 − 消灯時、%1）",
    "疑わしい測定点（屋外照度）",
    "昼光率の等値線",
    "その測定線の基準未満",
};

constexpr std::string_view kEnglish[] = {
    "measured (value in %1)",
    "not measured yet (point number)",
    "not measured yet",
    "skipped",
    "obstructed",
    "below %1",
    "selected point",
    "measured point",
    "no value (outside the measured points)",
    "isolux line",
    "part %1",
    "Zoom: Ctrl+wheel, + and −; 0 shows the whole area.",
    "values left out at this size (+ zooms in)",
    "no lamps-off reading",
    "artificial light, lamps on − off (value in %1)",
    "doubtful point (outdoor value)",
    "line of equal daylight factor",
    "below the limit of its line",
};

// A table of the wrong length fails to compile instead of shifting every text after the gap.
static_assert(std::size(kJapanese) == MapTextCount);
static_assert(std::size(kEnglish) == MapTextCount);

}  // namespace

const TextTable& mapTexts() {
  // A function-local static: built once on first use, and its initialisation is thread-safe since
  // C++11.
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string mapText(int entry, int language, std::string_view value) {
  return withValue(mapTexts().text(entry, language), value);
}

}  // namespace lmv
