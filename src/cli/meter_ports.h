#pragma once
// The meters a several-meter command takes: "--port DEVICE[=NAME]",
// repeatable (monitor with more than one port, log).
#include <string>
#include <vector>

#include "command.h"
#include "meters/meter_channel.h"

namespace lmv::cli {

// "DEVICE" or "DEVICE=NAME"; the name starts after the first '=' that
// follows the device path's last '/'. Empty error when understood.
MeterSpec parsePortValue(const std::string& value, std::string& error);

// How many "--port" options args holds (either spelling).
size_t countPortOptions(const std::vector<std::string>& args);

// Fills the language table, checks that every device exists (message on
// stderr, false otherwise).
bool checkMeterDevices(const Command& command, const std::vector<MeterSpec>& meters);

}  // namespace lmv::cli
