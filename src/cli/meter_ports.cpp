/*
 * Parses "--port DEVICE[=NAME]" values, counts --port options in either spelling, and checks that
 * each device path exists before any port is opened.
 */
#include "meter_ports.h"

#include <unistd.h>

#include <iostream>

#include "meters/meter_set.h"

namespace lmv::cli {

MeterSpec parsePortValue(const std::string& value, std::string& error) {
  error.clear();
  MeterSpec spec;
  const size_t slash = value.rfind('/');
  // '=' is searched only after the last '/': "/dev/tty=A" gives device "/dev/tty" and name "A",
  // while "a=b/c" is a device with no name.
  const size_t eq = value.find('=', slash == std::string::npos ? 0 : slash);
  spec.device = value.substr(0, eq);
  if (eq != std::string::npos) {
    spec.name = value.substr(eq + 1);
    if (!validMeterName(spec.name))
      error = "the meter name '" + spec.name + "' cannot be used: 1 to 64 bytes without tabs or line ends";
  }
  // Set last, so an empty device replaces any name error.
  if (spec.device.empty()) error = "option '--port' needs a device path";
  return spec;
}

size_t countPortOptions(const std::vector<std::string>& args) {
  size_t n = 0;
  // The bool adds 0 or 1.
  for (const std::string& a : args) n += a == "--port" || a.rfind("--port=", 0) == 0;
  return n;
}

bool checkMeterDevices(const Command& command, const std::vector<MeterSpec>& meters) {
  for (const MeterSpec& m : meters) {
    if (::access(m.device.c_str(), F_OK) != 0) {
      std::cerr << "lumetrevisor-cli " << command.name << ": " << m.device << ": no such device\n";
      return false;
    }
  }
  return true;
}

}  // namespace lmv::cli
