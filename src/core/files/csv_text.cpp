#include "files/csv_text.h"

#include "base/charset.h"
#include "record/record_info.h"

namespace lmv {

CsvSymbols csvSymbols(int32_t decimalSymbol, int32_t listSeparator) {
  CsvSymbols symbols;
  symbols.decimal = decimalSymbol == 1 ? "," : ".";
  symbols.separator = listSeparator == 1 ? ";" : ",";
  return symbols;
}

std::string csvModelLine(std::string_view modelWord, int32_t modelIndex, std::string_view firmwareVersionText,
                         const CsvSymbols& symbols) {
  std::string line(modelWord);
  line += ":";
  line += symbols.separator;
  line += "TAVEK";
  line += symbols.separator;
  line += modelNameText(modelIndex);
  line += symbols.separator;
  line += "Ver ";
  line += firmwareVersionText;
  return line;
}

std::string csvSerialLine(std::string_view serialNumberText, const CsvSymbols& symbols) {
  std::string line = "S/N:";
  line += symbols.separator;
  line += serialNumberText;
  return line;
}

void appendCsvLine(std::string& out, std::string_view utf8Line) { appendCsvLine(out, utf8Line, CsvEncoding::Locale); }

std::string_view csvEncodingWord(CsvEncoding encoding) {
  switch (encoding) {
    case CsvEncoding::Locale: return "locale";
    case CsvEncoding::Utf8Bom: return "utf-8-bom";
    case CsvEncoding::Cp932: return "cp932";
  }
  return "locale";
}

std::optional<CsvEncoding> csvEncodingFromWord(std::string_view word) {
  for (const CsvEncoding e : kCsvEncodings)
    if (csvEncodingWord(e) == word) return e;
  return std::nullopt;
}

std::string_view csvFileStart(CsvEncoding encoding) {
  return encoding == CsvEncoding::Utf8Bom ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}

bool appendCsvLine(std::string& out, std::string_view utf8Line, CsvEncoding encoding, std::string* unheld) {
  std::optional<std::string> bytes;
  switch (encoding) {
    case CsvEncoding::Locale: bytes = utf8ToLocale(utf8Line); break;  // as always: "?" for what it cannot hold
    case CsvEncoding::Utf8Bom: bytes = utf8ToCharsetExact(utf8Line, "UTF-8", unheld); break;
    case CsvEncoding::Cp932: bytes = utf8ToCharsetExact(utf8Line, "CP932", unheld); break;
  }
  if (!bytes) return false;
  out += *bytes;
  out += "\r\n";
  return true;
}

}  // namespace lmv
