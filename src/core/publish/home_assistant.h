#pragma once
// The MQTT messages of a log: readings and alarm states under a prefix of
// the user's, and Home Assistant's discovery configurations, so that Home
// Assistant shows each meter as a device (an illuminance sensor) with a
// problem binary sensor per alarm without being configured.
//
//   PREFIX/status                          online | offline (retained; the will)
//   PREFIX/SERIAL/state                    {"lux": 412.5, "over": false, "time": "..."}
//   PREFIX/SERIAL/alarm/ID                 {"active": "ON", "state": "latched", ...} (retained)
//   homeassistant/sensor/lumetrevisor_SERIAL/illuminance/config          (retained)
//   homeassistant/binary_sensor/lumetrevisor_SERIAL/ID/config            (retained)
#include <optional>
#include <string>
#include <string_view>

#include "logbook/logbook_logger.h"

namespace lmv {

struct MqttMessage {
  std::string topic;
  std::string payload;
  bool retain = false;
  bool operator==(const MqttMessage&) const = default;
};

struct PublishedMeter {
  std::string serial;
  std::string model;
  std::string firmware;
  std::string name;
};

inline constexpr std::string_view kDiscoveryPrefix = "homeassistant";

// Lower-case letters, digits and '_' only, as Home Assistant's object ids
// and topic levels take them ("Gallery 3 ☀" -> "gallery_3__").
std::string mqttObjectId(std::string_view text);
// A JSON string literal of the text.
std::string jsonString(std::string_view text);
// A prefix can stand in topics: not empty, no wildcard, no NUL, no leading
// or trailing '/'.
bool validMqttPrefix(std::string_view prefix);

MqttMessage statusMessage(std::string_view prefix, bool online);
MqttMessage sensorConfig(std::string_view prefix, const PublishedMeter& meter);
MqttMessage alarmConfig(std::string_view prefix, const PublishedMeter& meter, std::string_view alarmId,
                        const AlarmSpec& alarm);
// Nothing for a sample without a value.
std::optional<MqttMessage> readingMessage(std::string_view prefix, const PublishedMeter& meter, const LogSample& s);
MqttMessage alarmStateMessage(std::string_view prefix, const PublishedMeter& meter, std::string_view alarmId,
                              const AlarmSpec& alarm, AlarmState state, const std::optional<AlarmChange>& change);

}  // namespace lmv
