#pragma once
// What a screen reader calls the edit fields whose captions are not beside
// them in one piece: the number fields of the record settings ("h", "m" and
// "s" after each of them) and the temperature and humidity fields. A
// TextTable beside the language table, switching with it.
#include <string_view>

#include "ui/text_table.h"

namespace lmv {

enum class FieldName {
  IntervalHours,
  IntervalMinutes,
  IntervalSeconds,
  BufferSize,
  RecordHours,
  RecordMinutes,
  RecordSeconds,
  Temperature,
  Humidity,
  DateText,
};
inline constexpr int kFieldNameCount = static_cast<int>(FieldName::DateText) + 1;

// The table, entry n for FieldName n, in programLanguage().
const TextTable& fieldNames();

// The name in the language of the code (kLanguageJapanese or
// kLanguageEnglish; any other code gives English).
std::string_view fieldName(FieldName field, int languageCode);

}  // namespace lmv
