#pragma once
// What the several-meter parts tell the user about each meter, in Japanese
// and English. "%1", "%2", ... stand for the values in the order given, so
// that a language may name them in its own order.
#include <string>
#include <string_view>
#include <vector>

#include "meters/meter_channel.h"
#include "ui/text_table.h"

namespace lmv {

enum MeterText : int {
  MeterTextConnected,   // name, model, serial, device
  MeterTextNotFound,    // name, device
  MeterTextLost,        // name, serial
  MeterTextBack,        // name, device
  MeterTextRefused,     // name, firmware, minimum firmware
  MeterTextWrongMeter,  // name, device, serial found, serial wanted
  MeterTextCount
};

const TextTable& meterTexts();

// The message of a channel's event about the meter of that name; empty for
// an event the user needs no word of.
std::string meterEventMessage(const ChannelEvent& event, const std::string& name, const std::string& wantedSerial,
                              int language);

}  // namespace lmv
