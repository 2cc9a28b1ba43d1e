/*
 * Wraps a TextTable over the detail arrays so entries are read by number as std::string and "%s"
 * patterns get filled; the language comes from a shared LanguageSetting or, for a default-built
 * table, its own.
 */
#include "ui/language_table.h"

#include <span>

namespace lmv {

namespace detail {
std::span<const std::string_view, kLanguageTableSize> japaneseTexts();
std::span<const std::string_view, kLanguageTableSize> englishTexts();
}  // namespace detail

// Passing own_ works because it is declared first, so it is constructed before texts_ keeps the
// reference.
LanguageTable::LanguageTable() : LanguageTable(own_) {}

LanguageTable::LanguageTable(LanguageSetting& language)
    : language_(language), texts_(detail::japaneseTexts(), detail::englishTexts(), language) {}

void LanguageTable::fill(int languageCode) { language_.set(languageCode); }

int LanguageTable::language() const { return language_.get(); }

std::string LanguageTable::text(int entry) const { return std::string(texts_.text(entry)); }

std::string LanguageTable::format(int entry, std::string_view argument) const {
  const std::string_view pattern = texts_.text(entry);
  std::string out;
  out.reserve(pattern.size() + argument.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Each "%s" takes the argument; any other "%" is copied, so "%d%s" with "x" gives "%dx".
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      out += argument;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

LanguageTable& languageTable() {
  static LanguageTable table(programLanguage());
  return table;
}

// Sets programLanguage() directly, the same setting languageTable() reads.
void FillLanguageTable(int languageCode) { programLanguage().set(languageCode); }

}  // namespace lmv
