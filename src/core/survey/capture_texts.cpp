/*
 * Keeps the survey window's capture texts in Japanese and English, one array per language in
 * CaptureText order, behind a single TextTable built on first use; captureText fetches an entry's
 * pattern in the chosen language and fills its placeholders from the values in order.
 */
#include "survey/capture_texts.h"

#include <iterator>

namespace lmv {
namespace {

constexpr std::string_view kJapanese[] = {
    "人工照明のみを表示しています（各測定点の点灯時 − 消灯時の照度）",
    "点灯時 %1 lx、消灯時 %2 lx、人工照明 %3 lx",
    "安定時の自動取り込みは、測定値が変わってから再び安定するまで待機します。照度計を次の測定点へ移してください。",
    "オーバー（%1 を超えています）",
};

constexpr std::string_view kEnglish[] = {
    "Showing the artificial light: lamps on − lamps off at each point",
    "lamps on %1 lx, lamps off %2 lx, artificial %3 lx",
    "Steady capture waits for the reading to change and settle again: carry the meter to the next point.",
    "OVER (above %1)",
};

// An array with one text too few or too many would shift every later entry, so the build stops
// instead.
static_assert(std::size(kJapanese) == CaptureTextCount);
static_assert(std::size(kEnglish) == CaptureTextCount);

}  // namespace

const TextTable& captureTexts() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string captureText(int entry, int language, std::initializer_list<std::string_view> values) {
  const std::string_view pattern = captureTexts().text(entry, language);
  return withValues(pattern, {values.begin(), values.size()});
}

}  // namespace lmv
