/*
 * Holds the logbook's texts as two parallel constant arrays, one per language, indexed by the
 * LogbookText enum, and hands them out through one shared TextTable built on first use.
 * logbookText fills "%1" through withValue, and logbookEventWord maps a stored event kind to its
 * entry by a linear search.
 */
#include "logbook/logbook_texts.h"

#include "logbook/logbook_records.h"

namespace lmv {
namespace {

// The entries follow the LogbookText enum's order exactly. An entry inserted or moved here without
// the same change in the enum and in kEnglish shifts every later text, and the static_assert below
// catches only a wrong count, not a wrong order.
constexpr std::string_view kJapanese[] = {
    "照度ログ報告書",
    "ログブック",
    "照度計",
    "照度計「%1」",
    "名前",
    "機種",
    "シリアル番号",
    "ファームウェア",
    "最初の測定",
    "最後の測定",
    "測定数",
    "集計期間の開始",
    "集計期間の終了",
    "記録された出来事",
    "日時",
    "種類",
    "内容",
    "全照度計",
    "ほか %1 件",
    "照度の推移",
    "日付",
    "時刻",
    "UTC",
    "%1 [lx]",
    "記録開始",
    "記録終了",
    "照度計を検出",
    "照度計の応答なし",
    "照度計が復帰",
    "測定の空白",
    "PC の時計の巻き戻り",
    "使用できない照度計",
    "警報",
    "メモ",
    "照度ログ — %1",
    "ログブックを開く(&O)...",
    "「%1」を表示",
    "選択範囲",
    "全期間",
    "ログブックが開かれていません",
    "CSV ファイルを書き出しています...",
};

constexpr std::string_view kEnglish[] = {
    "Illuminance log report",
    "Logbook",
    "Meters",
    "Meter \"%1\"",
    "Name",
    "Model",
    "Serial number",
    "Firmware",
    "First sample",
    "Last sample",
    "Samples",
    "Span start",
    "Span end",
    "Events",
    "Time",
    "Kind",
    "Details",
    "all meters",
    "and %1 more",
    "Illuminance over time",
    "Date",
    "Time",
    "UTC",
    "%1 [lx]",
    "log started",
    "log stopped",
    "meter found",
    "meter lost",
    "meter back",
    "gap in the samples",
    "PC clock set back",
    "meter refused",
    "alarm",
    "note",
    "Illuminance log — %1",
    "&Open Logbook...",
    "Show \"%1\"",
    "Selection",
    "Whole log",
    "No logbook is open",
    "Writing the CSV file...",
};

static_assert(std::size(kJapanese) == LogbookTextCount && std::size(kEnglish) == LogbookTextCount);

}  // namespace

const TextTable& logbookTexts() {
  // A function-local static is built once, on the first call, with thread-safe initialisation, and
  // every later caller shares it.
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string logbookText(int entry, int language, std::string_view value) {
  return withValue(logbookTexts().text(entry, language), value);
}

std::string logbookEventWord(std::string_view kind, int language) {
  const std::pair<std::string_view, int> words[] = {
      {log_event::kStart, LogbookTextEventStart}, {log_event::kStop, LogbookTextEventStop},
      {log_event::kFound, LogbookTextEventFound}, {log_event::kLost, LogbookTextEventLost},
      {log_event::kBack, LogbookTextEventBack},   {log_event::kGap, LogbookTextEventGap},
      {log_event::kClock, LogbookTextEventClock}, {log_event::kRefused, LogbookTextEventRefused},
      {log_event::kAlarm, LogbookTextEventAlarm}, {log_event::kNote, LogbookTextEventNote},
  };
  // Ten kinds are matched by exact comparison. An unknown kind comes back unchanged: "resumed"
  // returns "resumed" in either language.
  for (const auto& [word, entry] : words)
    if (word == kind) return std::string(logbookTexts().text(entry, language));
  return std::string(kind);
}

}  // namespace lmv
