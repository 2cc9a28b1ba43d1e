#pragma once
// What a screen reader calls the edit fields whose captions are not beside
// them in one piece: the number fields of the record settings ("h", "m" and
// "s" after each of them) and the temperature and humidity fields. In both
// languages, beside the language table; the texts follow its language.
#include <string_view>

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

// The name in the language of the code (kLanguageJapanese or
// kLanguageEnglish; any other code gives English).
std::string_view fieldName(FieldName field, int languageCode);

}  // namespace lmv
