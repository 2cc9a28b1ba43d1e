#pragma once
// What the desktop program keeps between runs beyond the settings file: the
// settings file's layout is shared with other copies of the program and
// stays as it is, so newer choices (the folder of the record file dialogs,
// and later ones) live in a small text file of their own beside it.
//
// The file holds one "key=value" line per value, in UTF-8; a backslash in a
// value is written "\\" and a line break "\n". Lines that are not of that
// form are ignored, so a damaged file costs only its damaged values.
#include <map>
#include <string>
#include <string_view>

namespace lmv {

class Preferences {
 public:
  // Reads the file; a missing or unreadable one gives no values.
  explicit Preferences(std::string path);

  std::string value(std::string_view key, std::string_view fallback = {}) const;
  // Sets the value and writes the file at once (a crash-safe replacement);
  // false when it could not be written (the value is kept for this run).
  bool setValue(std::string_view key, std::string_view value);

  // The text of the file, and the values a text holds.
  static std::string format(const std::map<std::string, std::string, std::less<>>& values);
  static std::map<std::string, std::string, std::less<>> parse(std::string_view text);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, std::string, std::less<>> values_;
};

// The preferences file of a data directory.
std::string preferencesFilePath(const std::string& dataDirectory);

}  // namespace lmv
