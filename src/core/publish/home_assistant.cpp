/*
 * Builds MQTT messages as plain topic, payload and retain values, writing the JSON by hand and
 * passing every text through jsonString. Each meter's topics hang off its serial number made
 * topic-safe by mqttObjectId: its state and alarms sit under the user's prefix, its configurations
 * under the discovery prefix. The configurations all point at the same status topic for
 * availability and carry the same device block, so Home Assistant groups a meter's sensor and
 * alarms into one device. Nothing here connects or sends.
 */
#include "publish/home_assistant.h"

#include <charconv>
#include <cstdio>

#include "alarms/alarm_text.h"
#include "base/utc_time.h"

namespace lmv {
namespace {

// Only the serial number gives the id, so a meter whose name changes keeps its id.
std::string deviceId(const PublishedMeter& meter) { return "lumetrevisor_" + mqttObjectId(meter.serial); }

std::string baseTopic(std::string_view prefix, const PublishedMeter& meter) {
  return std::string(prefix) + "/" + mqttObjectId(meter.serial);
}

std::string number(double v) {
  char text[32];
  // to_chars writes the shortest text that reads back as the same double, so 412.5 becomes
  // "412.5"; 32 bytes hold any double in that form.
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

std::string deviceJson(const PublishedMeter& meter) {
  return "{\"identifiers\": [" + jsonString(deviceId(meter)) + "], \"name\": " + jsonString(meter.name) +
         ", \"manufacturer\": \"TAVEK\", \"model\": " + jsonString(meter.model) +
         ", \"serial_number\": " + jsonString(meter.serial) + ", \"sw_version\": " + jsonString(meter.firmware) + "}";
}

std::string availabilityJson(std::string_view prefix) {
  return "\"availability_topic\": " + jsonString(std::string(prefix) + "/status") +
         ", \"payload_available\": \"online\", \"payload_not_available\": \"offline\"";
}

}  // namespace

std::string mqttObjectId(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Upper-case ASCII is lowered. Any other ASCII byte, and the first byte of each UTF-8
    // character, becomes '_'. Continuation bytes (10xxxxxx) are dropped, so "☀" gives a single
    // '_'. Input that is empty, or made only of continuation bytes, gives "_".
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    else if (static_cast<unsigned char>(c) < 0x80 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) out += '_';
  }
  return out.empty() ? "_" : out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", c);
          out += u;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

bool validMqttPrefix(std::string_view prefix) {
  // The view is built with length 3 so that the NUL byte is among the characters searched for; the
  // literal's own length would stop before it.
  return !prefix.empty() && prefix.find_first_of(std::string_view("+#\0", 3)) == std::string_view::npos &&
         prefix.front() != '/' && prefix.back() != '/';
}

MqttMessage statusMessage(std::string_view prefix, bool online) {
  // Retained, so a client that subscribes later still learns whether the program is online.
  return {std::string(prefix) + "/status", online ? "online" : "offline", true};
}

MqttMessage sensorConfig(std::string_view prefix, const PublishedMeter& meter) {
  const std::string id = deviceId(meter);
  // The state topic serves as both the value and the attributes: value_template picks lux, and
  // over and time show beside it.
  return {std::string(kDiscoveryPrefix) + "/sensor/" + id + "/illuminance/config",
          "{\"name\": \"Illuminance\", \"unique_id\": " + jsonString(id + "_illuminance") +
              ", \"object_id\": " + jsonString(id + "_illuminance") +
              ", \"state_topic\": " + jsonString(baseTopic(prefix, meter) + "/state") +
              ", \"value_template\": \"{{ value_json.lux }}\", \"json_attributes_topic\": " +
              jsonString(baseTopic(prefix, meter) + "/state") +
              ", \"device_class\": \"illuminance\", \"unit_of_measurement\": \"lx\", \"state_class\": \"measurement\", " +
              availabilityJson(prefix) + ", \"device\": " + deviceJson(meter) + "}",
          true};
}

MqttMessage alarmConfig(std::string_view prefix, const PublishedMeter& meter, std::string_view alarmId,
                        const AlarmSpec& alarm) {
  const std::string id = deviceId(meter) + "_alarm_" + std::string(alarmId);
  // Matches the topic alarmStateMessage publishes to. value_template, with payload_on and
  // payload_off, turns that message's active field into the binary sensor's state.
  const std::string topic = baseTopic(prefix, meter) + "/alarm/" + std::string(alarmId);
  return {std::string(kDiscoveryPrefix) + "/binary_sensor/" + deviceId(meter) + "/" + std::string(alarmId) + "/config",
          "{\"name\": " + jsonString(alarm.name) + ", \"unique_id\": " + jsonString(id) +
              ", \"object_id\": " + jsonString(id) + ", \"state_topic\": " + jsonString(topic) +
              ", \"value_template\": \"{{ value_json.active }}\", \"payload_on\": \"ON\", \"payload_off\": \"OFF\", "
              "\"json_attributes_topic\": " +
              jsonString(topic) + ", \"device_class\": \"problem\", " + availabilityJson(prefix) +
              ", \"device\": " + deviceJson(meter) + "}",
          true};
}

std::optional<MqttMessage> readingMessage(std::string_view prefix, const PublishedMeter& meter, const LogSample& s) {
  const LuxReading r = s.reading();
  // Samples of any other kind give no message. Readings are not retained, unlike the status, the
  // configurations and the alarm states.
  if (r.kind != ReadingKind::Valid && r.kind != ReadingKind::Over) return std::nullopt;
  // Over range has no number: Home Assistant shows it as unknown, the
  // attribute says why.
  return MqttMessage{baseTopic(prefix, meter) + "/state",
                     "{\"lux\": " + (r.kind == ReadingKind::Valid ? number(r.lux) : std::string("null")) +
                         ", \"over\": " + (r.kind == ReadingKind::Over ? "true" : "false") +
                         ", \"time\": " + jsonString(utcIsoText(s.utcMilliseconds)) + "}",
                     false};
}

MqttMessage alarmStateMessage(std::string_view prefix, const PublishedMeter& meter, std::string_view alarmId,
                              const AlarmSpec& alarm, AlarmState state, const std::optional<AlarmChange>& change) {
  // Only Normal reports OFF; every other state reports ON.
  std::string payload = "{\"active\": " + std::string(state == AlarmState::Normal ? "\"OFF\"" : "\"ON\"") +
                        ", \"state\": " + jsonString(alarmStateWord(state)) +
                        ", \"condition\": " + jsonString(alarmConditionText(alarm));
  if (change) {
    payload += ", \"change\": " + jsonString(alarmChangeWord(change->kind)) +
               ", \"time\": " + jsonString(utcIsoText(change->utcMilliseconds));
    // An over-range change writes over and no lux. A change with neither leaves both out.
    if (change->over) payload += ", \"over\": true";
    else if (change->lux) payload += ", \"lux\": " + number(*change->lux);
  }
  return {baseTopic(prefix, meter) + "/alarm/" + std::string(alarmId), payload + "}", true};
}

}  // namespace lmv
