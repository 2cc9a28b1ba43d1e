/*
 * Keeps the notes' texts as two constant arrays in NoteText order, one Japanese and one English,
 * and serves them through one TextTable built on the first call. noteText fills "%1" to "%3" from
 * values through withValues.
 */
#include "logbook/note_texts.h"

#include <iterator>

#include "meters/meter_texts.h"

namespace lmv {
namespace {

// Several entries share one word in a language but stay separate entries: NoteTextNotes,
// NoteTextColumn and NoteTextDialogTitle are all "メモ" here. Reordering entries without changing
// the enum shifts every later text, and the static_assert checks only the count.
constexpr std::string_view kJapanese[] = {
    "メモの内容が空です。",
    "メモが長すぎます（%1 バイト、保存できるのは %2 バイトまで）。",
    "メモに UTF-8 の文字として読めない部分（または NUL 文字）があります。",
    "メモの終了 %2 が開始 %1 より前です。",
    "ログブック %2 に番号 %1 のメモはありません。",
    "ログブック %2 に「%1」という名前の照度計はありません（あるのは %3）。",
    "メモ",
    "日時",
    "照度計",
    "内容",
    "メモ",
    "全照度計",
    "メモを追加(&N)...",
    "メモを編集(&E)...",
    "メモを削除(&D)",
    "メモ",
    "終了",
    "選択範囲全体に付ける(&S)",
    "メモ「%1」を削除しますか？",
    "N: カーソル位置（または選択範囲、ログ記録中は現在時刻）にメモを追加。一覧で Enter: 編集、Delete: 削除。",
    "メモ %1 をログブック %2 に追加しました。",
    "メモ %1 を編集しました。",
    "メモ %1 を削除しました。",
    "メモはありません",
    "…（ほか %1 文字はログブックに記録されています）",
    "番号",
};

constexpr std::string_view kEnglish[] = {
    "The note is empty.",
    "The note is too long (%1 bytes; at most %2 are kept).",
    "The note holds bytes that are no UTF-8 characters (or a NUL character).",
    "The note ends at %2, before it starts at %1.",
    "The logbook %2 has no note %1.",
    "The logbook %2 has no meter named '%1' (it has: %3).",
    "Notes",
    "Time",
    "Meter",
    "Note",
    "Note",
    "all meters",
    "Add &Note...",
    "&Edit Note...",
    "&Delete Note",
    "Note",
    "Until",
    "Over the whole &selection",
    "Delete the note \"%1\"?",
    "N: add a note at the cursor (or the selection, or now while the log runs). In the list, Enter edits, Delete "
    "deletes.",
    "Note %1 added to the logbook %2.",
    "Note %1 edited.",
    "Note %1 deleted.",
    "No notes",
    "… (%1 more characters in the logbook)",
    "No.",
};

static_assert(std::size(kJapanese) == NoteTextCount && std::size(kEnglish) == NoteTextCount);

}  // namespace

const TextTable& noteTexts() {
  // Built once, on the first call, and shared by every caller after.
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string noteText(int entry, int language, const std::vector<std::string>& values) {
  return withValues(noteTexts().text(entry, language), values);
}

}  // namespace lmv
