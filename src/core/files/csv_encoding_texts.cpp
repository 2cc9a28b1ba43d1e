/*
 * Returns the caption and names of the CSV character-set choice. Japanese is used only for
 * kLanguageJapanese and English for every other language value.
 */
#include "files/csv_encoding_texts.h"

#include "ui/text_table.h"

namespace lmv {

std::string csvEncodingCaption(int language) {
  return language == kLanguageJapanese ? "文字コード：" : "Character set:";
}

std::string csvEncodingName(CsvEncoding encoding, int language) {
  const bool ja = language == kLanguageJapanese;
  switch (encoding) {
    case CsvEncoding::Locale: return ja ? "システムの文字コード（UTF-8）" : "The system's (UTF-8)";
    case CsvEncoding::Utf8Bom: return ja ? "UTF-8（BOM 付き、Excel 向け）" : "UTF-8 with BOM (for Excel)";
    case CsvEncoding::Cp932: return ja ? "Shift_JIS（CP932）" : "Shift_JIS (CP932)";
  }
  // An encoding outside the three cases gives an empty name.
  return {};
}

}  // namespace lmv
