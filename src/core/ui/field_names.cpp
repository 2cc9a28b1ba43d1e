#include "ui/field_names.h"

#include "ui/language_table.h"

namespace lmv {
namespace {

struct FieldTexts {
  FieldName field;
  std::string_view english;
  std::string_view japanese;
};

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

}  // namespace

std::string_view fieldName(FieldName field, int languageCode) {
  for (const FieldTexts& t : kFieldTexts)
    if (t.field == field) return languageCode == kLanguageJapanese ? t.japanese : t.english;
  return {};
}

}  // namespace lmv
