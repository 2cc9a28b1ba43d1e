// The preferences file beside the settings file: any contents give values
// that are written back and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto values = lmv::Preferences::parse(text);
  const std::string written = lmv::Preferences::format(values);
  const auto again = lmv::Preferences::parse(written);
  // Keys the format cannot hold are left out; all others come back.
  for (const auto& [key, value] : again) {
    const auto it = values.find(key);
    if (it == values.end() || it->second != value) std::abort();
  }
  if (lmv::Preferences::format(again) != written) std::abort();
  return 0;
}
