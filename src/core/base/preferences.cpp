/*
 * Keeps key-value settings in a map and mirrors them to a text file. The constructor fills the map
 * with parse. Each changing setValue writes the whole map again through format and
 * writeFileAtomically, so each write replaces the file with the full set of values.
 */
#include "base/preferences.h"

#include "base/file_io.h"

namespace lmv {

Preferences::Preferences(std::string path) : path_(std::move(path)) {
  const FileReadResult read = readFileBytes(path_);
  // On failure the map stays empty but the path is kept, so the first setValue creates the file.
  if (read.status != FileReadResult::Status::Ok) return;
  values_ = parse(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
}

std::string Preferences::value(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

bool Preferences::setValue(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  // An unchanged value skips the write and reports success.
  if (it != values_.end() && it->second == value) return true;
  // The map is updated before the write, so it holds the value even when the write fails.
  values_[std::string(key)] = std::string(value);
  const std::string text = format(values_);
  return writeFileAtomically(path_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}).ok;
}

std::string Preferences::format(const std::map<std::string, std::string, std::less<>>& values) {
  std::string text;
  for (const auto& [key, value] : values) {
    // Keys are the program's own words; one that could not be read back is
    // not written.
    if (key.empty() || key.find_first_of("=\n\r\\") != std::string::npos) continue;
    text += key;
    text += '=';
    for (const char c : value) {
      if (c == '\\') {
        text += "\\\\";
      } else if (c == '\n') {
        text += "\\n";
      } else if (c == '\r') {
        text += "\\r";
      } else {
        text += c;
      }
    }
    text += '\n';
  }
  return text;
}

std::map<std::string, std::string, std::less<>> Preferences::parse(std::string_view text) {
  std::map<std::string, std::string, std::less<>> values;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t eq = line.find('=');
    // Skipped: lines without '=' and lines whose key would be empty.
    if (eq == 0 || eq == std::string_view::npos) continue;
    std::string value;
    bool broken = false;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      if (line[i] != '\\') {
        value += line[i];
        continue;
      }
      // A backslash at the end of the line reads as '\0', which falls to the unknown-escape case.
      const char next = i + 1 < line.size() ? line[++i] : '\0';
      if (next == '\\') {
        value += '\\';
      } else if (next == 'n') {
        value += '\n';
      } else if (next == 'r') {
        value += '\r';
      } else {
        broken = true;
        break;
      }
    }
    // An unknown escape or a trailing backslash drops the whole line; a repeated key keeps its
    // last readable value.
    if (!broken) values[std::string(line.substr(0, eq))] = std::move(value);
  }
  return values;
}

std::string preferencesFilePath(const std::string& dataDirectory) {
  // With no data directory the name is relative to the current directory.
  return dataDirectory.empty() ? std::string("lumetrevisor.conf") : dataDirectory + "/lumetrevisor.conf";
}

}  // namespace lmv
