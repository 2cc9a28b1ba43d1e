/*
 * Holds the user-facing sentence for each channel event in two languages and fills in the event's
 * values through the shared text table.
 */
#include "meters/meter_texts.h"

#include "link/idn_reply.h"

namespace lmv {
namespace {

constexpr std::string_view kJapanese[] = {
    "%1: %2（シリアル番号 %3）に %4 で接続しました。",
    "%1: %2 で照度計が応答しません。引き続き探しています。",
    "%1: 照度計が応答しなくなりました。シリアル番号 %2 の照度計を探しています。",
    "%1: 照度計が %2 で再び見つかりました。測定を続けます。",
    "%1: 照度計のファームウェア %2 は古すぎます（%3 以降が必要です）。この照度計は使用しません。",
    "%1: %2 の照度計はシリアル番号 %3 で、%4 ではありません。引き続き探しています。",
};

constexpr std::string_view kEnglish[] = {
    "%1: connected to %2 (serial number %3) on %4.",
    "%1: no meter answers on %2; still looking.",
    "%1: the meter stopped answering; looking for the meter of serial number %2.",
    "%1: the meter is back on %2; measuring goes on.",
    "%1: the meter's firmware %2 is too old (%3 or newer is needed); the meter is not used.",
    "%1: the meter on %2 has serial number %3, not %4; still looking.",
};

// Both tables need one entry per MeterText, in the enum's order, because meterEventMessage picks
// entries by that index.
static_assert(std::size(kJapanese) == MeterTextCount && std::size(kEnglish) == MeterTextCount);

}  // namespace

const TextTable& meterTexts() {
  // Built once, on the first call.
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string meterEventMessage(const ChannelEvent& e, const std::string& name, const std::string& wantedSerial,
                              int language) {
  const auto text = [&](int entry, const std::vector<std::string>& values) {
    return withValues(meterTexts().text(entry, language), values);
  };
  // Only model indices 0 and 1 are looked up in kModelNames; any other index shows as "?".
  const std::string model =
      e.identity.modelIndex == 0 || e.identity.modelIndex == 1 ? kModelNames[e.identity.modelIndex] : "?";
  switch (e.kind) {
    case ChannelEventKind::Connected:
      return text(MeterTextConnected, {name, model, e.identity.serialNumberText, e.device});
    case ChannelEventKind::NotFound:
      return text(MeterTextNotFound, {name, e.device});
    case ChannelEventKind::Lost:
      return text(MeterTextLost, {name, e.identity.serialNumberText});
    case ChannelEventKind::Back:
      return text(MeterTextBack, {name, e.device});
    case ChannelEventKind::Refused:
      // detail carries the meter's firmware version here. For WrongMeter below, it carries the
      // serial number that answered, shown against the one wanted.
      return text(MeterTextRefused, {name, e.detail, kMinimumFirmwareVersion});
    case ChannelEventKind::WrongMeter:
      return text(MeterTextWrongMeter, {name, e.device, e.detail, wantedSerial});
  }
  // Reached only for a kind outside the listed values, which gives an empty message.
  return {};
}

}  // namespace lmv
