/*
 * Gives each FieldName a display text in Japanese and English: the entries below are spread by
 * field into two static arrays at compile time, and those arrays back one TextTable that follows
 * programLanguage(), while fieldName picks the language on each call.
 */
#include "ui/field_names.h"

#include <array>
#include <iterator>

namespace lmv {
namespace {

struct FieldTexts {
  FieldName field;
  std::string_view english;
  std::string_view japanese;
};

// Order here is free, since column() places each entry by its field; the size check counts entries
// only, so a field listed twice would leave another slot empty.
constexpr FieldTexts kFieldTexts[] = {
    {FieldName::IntervalHours, "Interval hours", "インターバル（時間）"},
    {FieldName::IntervalMinutes, "Interval minutes", "インターバル（分）"},
    {FieldName::IntervalSeconds, "Interval seconds", "インターバル（秒）"},
    {FieldName::BufferSize, "Buffer size", "バッファサイズ"},
    {FieldName::RecordHours, "Record time hours", "レコード時間（時間）"},
    {FieldName::RecordMinutes, "Record time minutes", "レコード時間（分）"},
    {FieldName::RecordSeconds, "Record time seconds", "レコード時間（秒）"},
    {FieldName::Temperature, "Temperature", "温度"},
    {FieldName::Humidity, "Humidity", "湿度"},
    {FieldName::DateText, "Date text", "日付テキスト"},
};

static_assert(std::size(kFieldTexts) == kFieldNameCount, "one entry per field");

// One language's column, entry n for FieldName n.
template <std::string_view FieldTexts::*language>
constexpr std::array<std::string_view, kFieldNameCount> column() {
  std::array<std::string_view, kFieldNameCount> texts{};
  // Example: Humidity is enumerator 8, so kEnglish[8] becomes "Humidity".
  for (const FieldTexts& t : kFieldTexts) texts[static_cast<int>(t.field)] = t.*language;
  return texts;
}

constexpr auto kJapanese = column<&FieldTexts::japanese>();
constexpr auto kEnglish = column<&FieldTexts::english>();

}  // namespace

const TextTable& fieldNames() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

std::string_view fieldName(FieldName field, int languageCode) {
  // Any code but kLanguageJapanese, including -1, reads the English column.
  return fieldNames().text(static_cast<int>(field), languageCode == kLanguageJapanese ? kLanguageJapanese
                                                                                      : kLanguageEnglish);
}

}  // namespace lmv
