/*
 * Turns a LogbookError into a sentence. The problem picks a template from the English or Japanese
 * table, and withValues fills its %1, %2 and %3 places from the error's values, in the order that
 * each problem's enum comment gives them.
 */
#include "logbook/logbook_error.h"

#include <array>
#include <string_view>

#include "meters/meter_texts.h"
#include "ui/text_table.h"

namespace lmv {
namespace {

// Indexed by LogbookProblem: the entries follow the enum's order, so a new problem needs its text
// at the same place in both tables.
constexpr std::array<std::string_view, 9> kEnglish = {
    "The logbook %1 cannot be opened: %2",
    "The logbook %1 is read-only (the file or its folder cannot be written); it was left unchanged.",
    "The logbook %1 is being written by another log; it was left unchanged.",
    "%1 is not a logbook; it was left unchanged.",
    "The logbook %1 was written by a newer version of this program (layout %2; this one reads up to %3); it "
    "was left unchanged.",
    "The logbook %1 is damaged (%2); it was left unchanged.",
    "The logbook %1 could not be written (%2); the samples of the last second were not kept.",
    "Another meter of the logbook %2 is already named '%1'.",
    "The logbook %2 has no meter named '%1' (it has: %3).",
};
// The build fails when the table and the enum differ in length, with NoSuchMeter as the last
// problem.
static_assert(kEnglish.size() == static_cast<size_t>(LogbookProblem::NoSuchMeter) + 1);

constexpr std::array<std::string_view, 9> kJapanese = {
    "ログブック %1 を開けません: %2",
    "ログブック %1 は読み取り専用です（ファイルまたはフォルダーに書き込めません）。変更していません。",
    "ログブック %1 は別の記録が書き込み中です。変更していません。",
    "%1 はログブックではありません。変更していません。",
    "ログブック %1 はこのプログラムより新しい版で作成されています（形式 %2、このプログラムが読めるのは %3 まで）。変更していません。",
    "ログブック %1 は破損しています（%2）。変更していません。",
    "ログブック %1 に書き込めませんでした（%2）。直前 1 秒の測定値は保存されていません。",
    "ログブック %2 には、すでに「%1」という名前の照度計があります。",
    "ログブック %2 に「%1」という名前の照度計はありません（あるのは %3）。",
};
static_assert(kJapanese.size() == kEnglish.size());

}  // namespace

std::string LogbookError::message() const { return message(kLanguageEnglish); }

// Any language other than kLanguageJapanese gets the English text.
std::string LogbookError::message(int language) const {
  return withValues((language == kLanguageJapanese ? kJapanese : kEnglish)[static_cast<size_t>(problem)], values);
}

}  // namespace lmv
