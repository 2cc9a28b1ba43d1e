#pragma once
// Pieces shared by the CSV files the program writes (the record export, the
// meter-memory download, a survey's points): the chosen symbols, the fixed
// first lines, the quoting of a field and the line encoding.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A field as RFC 4180 has it: in double quotes, its own double quotes
// doubled, when it holds the list separator, a double quote, a carriage
// return or a line feed; as it is otherwise, so that a file whose fields
// hold none of them keeps the very bytes it always had.
bool csvFieldNeedsQuotes(std::string_view field, std::string_view separator);
void appendCsvField(std::string& line, std::string_view field, std::string_view separator);
// The fields joined by the separator, each as appendCsvField writes it.
std::string csvJoin(std::initializer_list<std::string_view> fields, std::string_view separator);

// "Model:" S "TAVEK" S model S "Ver " firmware, with the language's word.
std::string csvModelLine(std::string_view modelWord, int32_t modelIndex, std::string_view firmwareVersionText,
                         const CsvSymbols& symbols);
// "S/N:" S serial number.
std::string csvSerialLine(std::string_view serialNumberText, const CsvSymbols& symbols);

// Appends one line (fields already joined) in the locale's character set,
// ended by CR LF, as CsvLineEncoder(CsvEncoding::Locale) does.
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

// A character a file's character set has no place for, and the field it is
// in (the label of its line: "Memo", "メモ").
struct UnheldCharacter {
  std::string character;
  std::string field;
};
// A refusal names this many of them at most.
inline constexpr size_t kUnheldNamedAtMost = 10;

// What putting a CSV file's lines into its character set found.
struct CsvCharsetNotes {
  // The set the file is written in, as iconv names it ("CP932", "UTF-8",
  // "ISO-8859-1").
  std::string charset;
  // Characters it has no place for, each with its field and each pair once,
  // at most kUnheldNamedAtMost; unheldCount counts every pair. A file with
  // any of them is refused: nothing is written.
  std::vector<UnheldCharacter> unheld;
  size_t unheldCount = 0;
  // The locale's set is plain ASCII (the "C" locale) and the text went
  // beyond it: the file was written in UTF-8 instead, which the user is told.
  bool utf8InsteadOfAscii = false;
};

// Turns a CSV file's lines into its character set. UTF-8 with a byte-order
// mark and CP932 are what they say. The locale's set is taken as it is
// when it is UTF-8; when it is plain ASCII, UTF-8 stands in for it (an
// ASCII text is the same bytes in both, and nothing turns into "?"); any
// other set of the locale (ISO-8859-1, EUC-JP, ...) takes exactly what it
// can hold, as CP932 does.
class CsvLineEncoder {
 public:
  explicit CsvLineEncoder(CsvEncoding encoding);
  // Appends the line (UTF-8, fields joined) and CR LF. A line with a
  // character the set has no place for is left out, false is returned and
  // its characters are noted with field.
  bool append(std::string& out, std::string_view utf8Line, std::string_view field = {});
  const CsvCharsetNotes& notes() const { return notes_; }

 private:
  enum class Target { Utf8, AsciiOrUtf8, Exact };
  Target target_ = Target::Utf8;
  CsvCharsetNotes notes_;
};

// The label of a CSV line, which names the field its text belongs to: its
// first cell without the colon ("Memo:,..." gives "Memo").
std::string csvLineLabel(std::string_view line, std::string_view separator);

// Appends one line in the encoding, ended by CR LF. A character the set
// cannot hold is refused: nothing is appended, false is returned and unheld
// (when given) gets the first such character.
bool appendCsvLine(std::string& out, std::string_view utf8Line, CsvEncoding encoding, std::string* unheld = nullptr);

}  // namespace lmv
