/*
 * Turns a logged sample into one InfluxDB line: the measurement illuminance, the meter's serial
 * and name as tags, and one field.
 */
#include "publish/influx_line.h"

#include <charconv>
#include <cmath>

namespace lmv {

std::string influxTagValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ',' || c == '=' || c == ' ' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      // A newline, return or tab would end or split the line, so each becomes an escaped space.
      out += "\\ ";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> influxLine(std::string_view serial, std::string_view name, const LogSample& sample) {
  const LuxReading r = sample.reading();
  std::string field;
  if (r.kind == ReadingKind::Valid) {
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, r.lux).ptr;
    field = "lux=" + std::string(number, end);
  } else if (r.kind == ReadingKind::Over && !std::isnan(r.lux)) {
    field = "over=true";
  } else {
    return std::nullopt;
  }
  std::string line = "illuminance";
  // An empty serial or name leaves its tag out.
  if (!serial.empty()) line += ",meter=" + influxTagValue(serial);
  if (!name.empty()) line += ",name=" + influxTagValue(name);
  // Milliseconds become nanoseconds by six appended zeros: 1500 becomes 1500000000.
  return line + " " + field + " " + std::to_string(sample.utcMilliseconds) + "000000";
}

}  // namespace lmv
