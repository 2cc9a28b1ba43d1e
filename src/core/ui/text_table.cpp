/*
 * Keeps the language code in an atomic int so tables read it from any thread without a lock, looks
 * entries up in two borrowed arrays, and fills numbered "%" placeholders. Codes are normalised
 * when set, not when read.
 */
#include "ui/text_table.h"

#include <algorithm>

namespace lmv {

int normalizeLanguageCode(int code) {
  // Example: 5 or -1 become 0, Japanese; 1 stays English.
  return code < 0 || code >= kLanguageCount ? kLanguageJapanese : code;
}

void LanguageSetting::set(int languageCode) {
  code_.store(normalizeLanguageCode(languageCode), std::memory_order_release);
}

int LanguageSetting::get() const { return code_.load(std::memory_order_acquire); }

LanguageSetting& programLanguage() {
  static LanguageSetting setting;
  return setting;
}

TextTable::TextTable(std::span<const std::string_view> japanese, std::span<const std::string_view> english,
                     const LanguageSetting& language)
    : japanese_(japanese),
      english_(english),
      size_(static_cast<int>(std::min(japanese.size(), english.size()))),
      language_(language) {}

std::string_view TextTable::text(int entry, int languageCode) const {
  if (entry < 0 || entry >= size()) return {};
  switch (languageCode) {
    case kLanguageJapanese:
      return japanese_[entry];
    case kLanguageEnglish:
      return english_[entry];
    default:
      // Also reached before the first set, while get() still returns -1.
      return {};
  }
}

std::string withValue(std::string_view pattern, std::string_view value) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "%" not followed by "1", including one at the end, is copied, so "%1%1" with "x" gives
    // "xx".
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '1') {
      out += value;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string withValues(std::string_view pattern, std::span<const std::string_view> values) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      // Example: "%2 of %1" with {"3", "10"} gives "10 of 3"; "%0" is copied literally.
      const size_t n = size_t(pattern[i + 1] - '1');
      if (n < values.size()) out += values[n];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string withValues(std::string_view pattern, const std::vector<std::string>& values) {
  const std::vector<std::string_view> views(values.begin(), values.end());
  return withValues(pattern, std::span<const std::string_view>(views));
}

}  // namespace lmv
