#pragma once
// Texts that differ between Japanese and English, kept as tables of entries
// numbered from 0: the language table, the field names and whatever else a
// window needs. Every table reads its language from a LanguageSetting; the
// program's tables all read the one programLanguage(), so one switch changes
// them all at once.
//
// Reading is safe from any thread, also while another thread switches: the
// texts themselves are constant, a switch only changes the language.
#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lmv {

inline constexpr int kLanguageJapanese = 0;
inline constexpr int kLanguageEnglish = 1;
inline constexpr int kLanguageCount = 2;  // items of the Language menu

// A code outside 0..kLanguageCount-1 (an old or damaged settings file)
// becomes Japanese, the first item of the Language menu.
int normalizeLanguageCode(int code);

class LanguageSetting {
 public:
  LanguageSetting() = default;  // no language until the first set
  LanguageSetting(const LanguageSetting&) = delete;
  LanguageSetting& operator=(const LanguageSetting&) = delete;

  // Normalised as above.
  void set(int languageCode);
  // The code last set, -1 before the first.
  int get() const;

 private:
  std::atomic<int> code_{-1};
};

// The language of the program's tables.
LanguageSetting& programLanguage();

class TextTable {
 public:
  // Entry n of the table is japanese[n] or english[n]; a table has the
  // entries both languages have.
  TextTable(std::span<const std::string_view> japanese, std::span<const std::string_view> english,
            const LanguageSetting& language = programLanguage());

  int size() const { return size_; }
  // The entry in the setting's language; empty for an entry outside
  // 0..size()-1 or before the setting's first set.
  std::string_view text(int entry) const { return text(entry, language_.get()); }
  // The entry in the given language; empty for a code other than
  // kLanguageJapanese and kLanguageEnglish.
  std::string_view text(int entry, int languageCode) const;
  const LanguageSetting& language() const { return language_; }

 private:
  std::span<const std::string_view> japanese_;
  std::span<const std::string_view> english_;
  int size_;
  const LanguageSetting& language_;
};

// pattern with each "%1" replaced by value: the tables' entries that take
// a value (a count, a number of lux) have it where the language puts it.
std::string withValue(std::string_view pattern, std::string_view value);
// pattern with each "%1" to "%9" replaced by that value (none where values
// has fewer).
std::string withValues(std::string_view pattern, std::span<const std::string_view> values);
std::string withValues(std::string_view pattern, const std::vector<std::string>& values);

}  // namespace lmv
