/*
 * Builds the text pieces shared by the CSV files: the two symbols from their settings, fields
 * quoted only when they must be and joined by the separator, the model and serial lines, and the
 * turning of each joined UTF-8 line into the file's character set with CR LF. CsvLineEncoder picks
 * its target once, from the chosen encoding or, for Locale, from the locale's character set name.
 * Each append then either adds the converted line or notes the characters the set could not hold,
 * and the caller reads those notes when all lines are done. appendCsvLine makes a fresh encoder
 * for each line, so its notes cover that line only.
 */
#include "files/csv_text.h"

#include "base/charset.h"
#include "record/record_info.h"

namespace lmv {

CsvSymbols csvSymbols(int32_t decimalSymbol, int32_t listSeparator) {
  CsvSymbols symbols;
  // Any value other than 1 gives the period and the comma, so csvSymbols(1, 0) gives decimal ","
  // and separator ","; a joined cell such as "1,5" is then quoted because it holds the separator.
  symbols.decimal = decimalSymbol == 1 ? "," : ".";
  symbols.separator = listSeparator == 1 ? ";" : ",";
  return symbols;
}

bool csvFieldNeedsQuotes(std::string_view field, std::string_view separator) {
  // An empty separator is skipped because finding an empty view always matches at 0, which would
  // quote every field.
  if (!separator.empty() && field.find(separator) != std::string_view::npos) return true;
  return field.find_first_of("\"\r\n") != std::string_view::npos;
}

void appendCsvField(std::string& line, std::string_view field, std::string_view separator) {
  if (!csvFieldNeedsQuotes(field, separator)) {
    line += field;
    return;
  }
  line += '"';
  // Each double quote is written twice inside the outer quotes: a"b becomes "a""b".
  for (const char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string csvJoin(std::initializer_list<std::string_view> fields, std::string_view separator) {
  std::string line;
  bool first = true;
  for (const std::string_view field : fields) {
    // The separator goes only between fields: one field gives no separator, and an empty list
    // gives an empty string.
    if (!first) line += separator;
    first = false;
    appendCsvField(line, field, separator);
  }
  return line;
}

std::string csvModelLine(std::string_view modelWord, int32_t modelIndex, std::string_view firmwareVersionText,
                         const CsvSymbols& symbols) {
  // The model word gets its colon here, and every part still goes through the quoting of csvJoin.
  return csvJoin({std::string(modelWord) + ":", "TAVEK", modelNameText(modelIndex),
                  "Ver " + std::string(firmwareVersionText)},
                 symbols.separator);
}

std::string csvSerialLine(std::string_view serialNumberText, const CsvSymbols& symbols) {
  return csvJoin({"S/N:", serialNumberText}, symbols.separator);
}

// The bool from the three-argument overload is dropped, so a line the locale's set cannot hold
// leaves out unchanged without telling the caller.
void appendCsvLine(std::string& out, std::string_view utf8Line) { appendCsvLine(out, utf8Line, CsvEncoding::Locale); }

namespace {

std::string upperCase(std::string text) {
  // Only ASCII letters change; bytes of multibyte characters stay as they are, so "utf-8" matches
  // "UTF-8".
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool isUtf8Charset(const std::string& name) {
  const std::string n = upperCase(name);
  return n == "UTF-8" || n == "UTF8";
}

// What nl_langinfo(CODESET) says in the "C" and "POSIX" locales, and the
// other names of plain ASCII.
bool isAsciiCharset(const std::string& name) {
  const std::string n = upperCase(name);
  return n == "ANSI_X3.4-1968" || n == "ANSI_X3.4-1986" || n == "ASCII" || n == "US-ASCII" || n == "646" ||
         n == "ISO646-US";
}

bool beyondAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

CsvLineEncoder::CsvLineEncoder(CsvEncoding encoding) {
  // UTF-8 is the default name; only Cp932 and a locale set that is neither UTF-8 nor ASCII
  // overwrite it, and Exact converts into that name.
  notes_.charset = "UTF-8";
  switch (encoding) {
    case CsvEncoding::Utf8Bom:
      target_ = Target::Utf8;
      return;
    case CsvEncoding::Cp932:
      target_ = Target::Exact;
      notes_.charset = "CP932";
      return;
    case CsvEncoding::Locale:
      break;
  }
  // The locale's set is read once, at construction, and not again for later lines.
  const std::string locale = localeCharset();
  if (isUtf8Charset(locale)) {
    target_ = Target::Utf8;
  } else if (isAsciiCharset(locale)) {
    // ASCII bytes are the same in UTF-8, so the lines go out as UTF-8 and only a line beyond ASCII
    // is noted.
    target_ = Target::AsciiOrUtf8;
  } else {
    target_ = Target::Exact;
    notes_.charset = locale;
  }
}

bool CsvLineEncoder::append(std::string& out, std::string_view utf8Line, std::string_view field) {
  if (target_ == Target::Exact) {
    // The whole line converts or none of it does.
    const std::optional<std::string> bytes = utf8ToCharsetExact(utf8Line, notes_.charset);
    if (!bytes) {
      for (std::string& c : unheldCharacters(utf8Line, notes_.charset)) {
        UnheldCharacter found{std::move(c), std::string(field)};
        // Notes are kept per pair of character and field, so the same character in two fields is
        // noted twice.
        bool seen = false;
        for (const UnheldCharacter& u : notes_.unheld)
          seen = seen || (u.character == found.character && u.field == found.field);
        if (seen) continue;
        ++notes_.unheldCount;
        // Only the first kUnheldNamedAtMost pairs are kept for the message, while unheldCount
        // keeps counting for the "more" at its end.
        if (notes_.unheld.size() < kUnheldNamedAtMost) notes_.unheld.push_back(std::move(found));
      }
      // Nothing of the line is appended, not even CR LF.
      return false;
    }
    out += *bytes;
  } else {
    if (target_ == Target::AsciiOrUtf8 && beyondAscii(utf8Line)) notes_.utf8InsteadOfAscii = true;
    out += utf8ToCharset(utf8Line, "UTF-8");  // well-formed: a broken sequence becomes U+FFFD
  }
  out += "\r\n";
  return true;
}

std::string csvLineLabel(std::string_view line, std::string_view separator) {
  // When the separator is missing, find gives npos and the whole line is the cell; "S/N:,123" with
  // "," gives "S/N".
  std::string_view cell = line.substr(0, separator.empty() ? line.size() : line.find(separator));
  if (!cell.empty() && cell.back() == ':') cell.remove_suffix(1);
  return std::string(cell);
}

std::string_view csvEncodingWord(CsvEncoding encoding) {
  switch (encoding) {
    case CsvEncoding::Locale: return "locale";
    case CsvEncoding::Utf8Bom: return "utf-8-bom";
    case CsvEncoding::Cp932: return "cp932";
  }
  return "locale";
}

std::optional<CsvEncoding> csvEncodingFromWord(std::string_view word) {
  // Exact, case-sensitive match against the three words: "UTF-8-BOM" gives nothing.
  for (const CsvEncoding e : kCsvEncodings)
    if (csvEncodingWord(e) == word) return e;
  return std::nullopt;
}

std::string_view csvFileStart(CsvEncoding encoding) {
  return encoding == CsvEncoding::Utf8Bom ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}

bool appendCsvLine(std::string& out, std::string_view utf8Line, CsvEncoding encoding, std::string* unheld) {
  // A fresh encoder each call, so only this line's characters are noted.
  CsvLineEncoder encoder(encoding);
  if (encoder.append(out, utf8Line)) return true;
  // Only the first noted character is handed back.
  if (unheld && !encoder.notes().unheld.empty()) *unheld = encoder.notes().unheld.front().character;
  return false;
}

}  // namespace lmv
