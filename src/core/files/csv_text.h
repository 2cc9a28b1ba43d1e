#pragma once
// Pieces shared by the two CSV files the program writes (the record export
// and the meter-memory download): the chosen symbols, the fixed first lines
// and the line encoding.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lmv {

// First two lines of every CSV file (39 hyphens under the title).
inline constexpr std::string_view kCsvTitleLine = "Lumetrevisor for LX5810/LX5811  Ver1.10";
inline constexpr std::string_view kCsvRuleLine = "---------------------------------------";

struct CsvSymbols {
  std::string decimal = ".";   // D
  std::string separator = ",";  // S
};

// decimalSymbol 1 is the comma, listSeparator 1 the semicolon; any other
// value is the period or the comma.
CsvSymbols csvSymbols(int32_t decimalSymbol, int32_t listSeparator);

// "Model:" S "TAVEK" S model S "Ver " firmware, with the language's word.
std::string csvModelLine(std::string_view modelWord, int32_t modelIndex, std::string_view firmwareVersionText,
                         const CsvSymbols& symbols);
// "S/N:" S serial number.
std::string csvSerialLine(std::string_view serialNumberText, const CsvSymbols& symbols);

// Appends one line converted to the locale's character set, ended by CR LF.
// Nothing is quoted or escaped.
void appendCsvLine(std::string& out, std::string_view utf8Line);

// The character sets a CSV file can be written in: the locale's (as every
// CSV always was), UTF-8 with a byte-order mark, or Shift_JIS as Windows
// has it (CP932), so that a spreadsheet on another system reads the
// Japanese words right.
enum class CsvEncoding { Locale, Utf8Bom, Cp932 };
inline constexpr CsvEncoding kCsvEncodings[] = {CsvEncoding::Locale, CsvEncoding::Utf8Bom, CsvEncoding::Cp932};

// "locale", "utf-8-bom", "cp932" (the command line's words), and back.
std::string_view csvEncodingWord(CsvEncoding encoding);
std::optional<CsvEncoding> csvEncodingFromWord(std::string_view word);

// What a file in the encoding starts with: the byte-order mark for UTF-8,
// nothing else.
std::string_view csvFileStart(CsvEncoding encoding);

// Appends one line in the encoding, ended by CR LF. A character CP932
// cannot hold is refused: nothing is appended, false is returned and unheld
// (when given) gets the character. (The locale's set writes such a
// character as "?", as it always did.)
bool appendCsvLine(std::string& out, std::string_view utf8Line, CsvEncoding encoding, std::string* unheld = nullptr);

}  // namespace lmv
