/*
 * Holds the alarm window's texts as two parallel arrays, Japanese and English, in the order of the
 * AlarmText enum, and serves them through one TextTable made on first use. alarmText puts a value
 * in place of a text's first "%1", and alarmStateText maps an alarm state to its entry. A new text
 * needs an enum value before AlarmTextCount and a string at the same position in both arrays. The
 * static_assert catches a count that differs but not strings out of order.
 */
#include "alarms/alarm_texts.h"

namespace lmv {
namespace {

// Position i is the text for AlarmText value i.
constexpr std::string_view kJapanese[] = {
    "照度警報(&A)...",
    "照度警報",
    "警報の設定（モニタ中の照度計）",
    "警報(&S)",
    "例: above=5,deadband=1,set=2m,latch,repeat=15m,armed=Mon-Sun/18:00-09:00,name=閉館後の点灯",
    "追加(&D)",
    "削除(&R)",
    "設定した警報",
    "発生中の警報",
    "発生中の警報の一覧",
    "確認(&K)",
    "閉じる",
    "警報は設定されていません。",
    "発生中の警報はありません。",
    "照度: %1",
    "照度計をモニタしていません（照度計の喪失として扱います）。",
    "正常",
    "発生中",
    "確認済み（継続中）",
    "保持中（確認待ち）",
    "%1 から",
    "デスクトップ通知を送れません（通知サービスがありません）。警報はこの画面に表示します。",
    "警報音を鳴らせません（サウンドが使えません）。",
    "照度警報: %1",
    "照度 %1 で警報が発生しました。",
    "警報が確認されていません。",
    "照度計の応答がありません。",
    "警報の書式が正しくありません: %1",
    "ロギング中の照度計の警報",
    "ロギング設定ファイル(&L)",
    "選択(&H)...",
    "ロギング設定 (*.conf);;すべてのファイル (*)",
    "照度計: %1",
    "警報(&T)",
    "追加(&O)",
    "変更(&G)",
    "削除(&V)",
    "ロギングの警報",
    "ロギングで発生中の警報",
    "確認(&W)",
    "ロギング設定ファイルが選ばれていません。",
    "ロギングは実行されていません。",
    "ロギング設定: %1",
    "%1 に保存し、実行中のロギングに反映しました。",
    "ファイルに保存しました（実行中のロギングには未反映）: %1",
    "実行中のロギングに確認を送りました。",
    "照度計が複数あります。警報の前に「照度計名:」を書いてください。",
    "モニタ中の照度計(&M)",
    "ロギング中の照度計(&I)",
};

// Same order as kJapanese, entry for entry.
constexpr std::string_view kEnglish[] = {
    "&Alarms...",
    "Alarms",
    "Alarms on the monitored meter",
    "&Alarm",
    "e.g. above=5,deadband=1,set=2m,latch,repeat=15m,armed=Mon-Sun/18:00-09:00,name=lights on after hours",
    "A&dd",
    "&Remove",
    "Alarms defined",
    "Active alarms",
    "List of active alarms",
    "Ac&knowledge",
    "Close",
    "No alarm is defined.",
    "No alarm is active.",
    "Illuminance: %1",
    "The meter is not monitored (counted as the meter lost).",
    "normal",
    "active",
    "acknowledged, still active",
    "latched, waiting to be acknowledged",
    "since %1",
    "Desktop notifications cannot be sent (no notification service); alarms are shown in this window.",
    "Alarm sounds cannot be played (no sound).",
    "Illuminance alarm: %1",
    "The alarm set at %1.",
    "The alarm has not been acknowledged.",
    "The meter does not answer.",
    "The alarm is not written correctly: %1",
    "Alarms of the logging meters",
    "&Log settings file",
    "C&hoose...",
    "Log settings (*.conf);;All files (*)",
    "Meters: %1",
    "Alarm &text",
    "Add t&o log",
    "Chan&ge",
    "Remo&ve",
    "Alarms of the log",
    "Active alarms of the log",
    "Ackno&wledge",
    "No log settings file is chosen.",
    "The log is not running.",
    "Log settings: %1",
    "Written to %1; the running log took the alarms.",
    "Written to the file; the running log did not take it: %1",
    "Acknowledge sent to the running log.",
    "The log has several meters: write METER: before the alarm's condition.",
    "&Monitored meter",
    "Logg&ing meters",
};

// Both tables must have exactly one text per enum value up to AlarmTextCount.
static_assert(std::size(kJapanese) == AlarmTextCount && std::size(kEnglish) == AlarmTextCount);

}  // namespace

const TextTable& alarmTexts() {
  // A function-local static, built on the first call and shared afterwards; its initialisation is
  // thread-safe under C++11 rules.
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

// Only the first "%1" is replaced, and a "%1" inside the value is not expanded again. A text
// without one is returned unchanged and the value is ignored.
std::string alarmText(int entry, std::string_view value) {
  std::string text(alarmTexts().text(entry));
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

int alarmStateText(AlarmState state) {
  switch (state) {
    case AlarmState::Normal: return AlarmTextStateNormal;
    case AlarmState::Active: return AlarmTextStateActive;
    case AlarmState::Acknowledged: return AlarmTextStateAcknowledged;
    case AlarmState::Latched: return AlarmTextStateLatched;
  }
  // Reached only for a state outside the enum.
  return AlarmTextStateNormal;
}

}  // namespace lmv
