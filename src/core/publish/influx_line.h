#pragma once
// InfluxDB line protocol of a logged sample, as Telegraf or a direct write
// takes it:
//
//   illuminance,meter=SERIAL,name=NAME lux=412.5 1767265200000000000
//
// Tag values escape commas, equals signs, spaces and backslashes with a
// backslash; characters that cannot stand in a line (line breaks, tabs) are
// written as escaped spaces. Over range is written as over=true without a
// lux value (the light was at least the range's full scale, not a number
// to average); samples without a value and a negative over range (no
// light, the zero far off) are not written.
#include <optional>
#include <string>
#include <string_view>

#include "logbook/log_sample.h"

namespace lmv {

std::string influxTagValue(std::string_view text);
std::optional<std::string> influxLine(std::string_view serial, std::string_view name, const LogSample& sample);

}  // namespace lmv
