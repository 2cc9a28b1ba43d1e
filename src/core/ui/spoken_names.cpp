/*
 * Translates a control's English spoken name into Japanese by a linear search of the pair table;
 * any language but Japanese, and any name the table lacks, gets the English text back unchanged.
 */
#include "ui/spoken_names.h"

#include <utility>

#include "ui/text_table.h"

namespace lmv {
namespace {

// Keys compare exactly and case-sensitively; two English names may share one Japanese name, as
// "S/N" and "Serial number" do.
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"Folder name", "フォルダー名"},
    {"Browse", "参照"},
    {"File name", "ファイル名"},
    {"Status", "状態"},
    {"Readings read", "読み込んだデータ"},
    {"Count", "件数"},
    {"Readings waiting", "書き込み待ちのデータ"},
    {"Remain", "残り"},
    {"Remaining time", "残り時間"},
    {"Elapsed", "経過"},
    {"Elapsed time", "経過時間"},
    {"Cancel", "キャンセル"},
    {"Records", "レコード一覧"},
    {"Page", "ページ"},
    {"Page number", "ページ番号"},
    {"Settings pages", "設定ページ"},
    {"Zero adjustment", "ゼロアジャスト"},
    {"Progress", "進行状況"},
    {"Indicators", "表示灯"},
    {"Indicator strip", "表示灯の列"},
    {"Start time", "開始時刻"},
    {"Stop time", "停止時刻"},
    {"Pages", "ページ"},
    {"Measured value", "測定値"},
    {"Unit", "単位"},
    {"Range label", "レンジ表示"},
    {"Status line", "ステータス表示"},
    {"Connection diagram", "接続図"},
    {"Hidden", "非表示"},
    {"S/N", "シリアル番号"},
    {"Model", "機種"},
    {"Version", "バージョン"},
    {"Port", "ポート"},
    {"Serial number", "シリアル番号"},
    {"Clock", "時刻"},
    {"Record information", "レコード情報"},
    {"Record list", "レコード一覧表"},
    {"Graph", "グラフ"},
    {"AD", "AD"},
    {"AD value", "AD 値"},
    {"USB check", "USB 確認"},
};

}  // namespace

std::string_view spokenName(std::string_view english, int language) {
  // The view returned here or at the end is the caller's own, so it lasts only as long as the
  // caller's string; matches point into the static table.
  if (language != kLanguageJapanese) return english;
  for (const auto& [en, ja] : kNames)
    if (en == english) return ja;
  return english;
}

}  // namespace lmv
