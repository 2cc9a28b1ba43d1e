// The character sets of the CSV files, byte for byte.
#include <gtest/gtest.h>

#include "files/csv_text.h"
#include "test_files.h"

namespace lmv {
namespace {

// The test runs under C.UTF-8 so that the Locale encoding writes UTF-8. Each case gives a line and
// either the exact bytes it must append, CRLF included, or nothing when CP932 refuses it.
TEST(CsvEncodingTest, EachEncodingWritesItsBytesAndCp932RefusesWhatItCannotHold) {
  test::LocaleScope utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  struct Case {
    CsvEncoding encoding;
    const char* line;
    std::optional<std::string> bytes;  // nothing: refused
  };
  const Case cases[] = {
      {CsvEncoding::Locale, "日付,時刻", std::string("\xE6\x97\xA5\xE4\xBB\x98,\xE6\x99\x82\xE5\x88\xBB\r\n")},
      {CsvEncoding::Utf8Bom, "日付,時刻", std::string("\xE6\x97\xA5\xE4\xBB\x98,\xE6\x99\x82\xE5\x88\xBB\r\n")},
      // Shift_JIS as Windows writes it: 日 93 FA, 付 95 74, 時 8E 9E, 刻 8D 8F.
      {CsvEncoding::Cp932, "日付,時刻", std::string("\x93\xFA\x95\x74,\x8E\x9E\x8D\x8F\r\n")},
      {CsvEncoding::Cp932, "No,lx", std::string("No,lx\r\n")},
      {CsvEncoding::Cp932, "照度 😀", std::nullopt},
  };
  for (const Case& c : cases) {
    // Starting from "kept" shows that appendCsvLine appends rather than replaces, and that a
    // refused line leaves the earlier text as it was while the unheld characters go to the last
    // argument.
    std::string out = "kept";
    std::string unheld;
    const bool ok = appendCsvLine(out, c.line, c.encoding, &unheld);
    EXPECT_EQ(ok, c.bytes.has_value()) << c.line;
    if (c.bytes) {
      EXPECT_EQ(out, "kept" + *c.bytes) << c.line;
    } else {
      EXPECT_EQ(out, "kept") << "nothing of a refused line is written";
      EXPECT_EQ(unheld, "😀");
    }
  }
  EXPECT_EQ(csvFileStart(CsvEncoding::Utf8Bom), "\xEF\xBB\xBF");
  EXPECT_EQ(csvFileStart(CsvEncoding::Cp932), "");
  // Each encoding's word must parse back to the same encoding; "sjis" is not one of the words.
  for (const CsvEncoding e : kCsvEncodings) EXPECT_EQ(csvEncodingFromWord(csvEncodingWord(e)), e);
  EXPECT_FALSE(csvEncodingFromWord("sjis"));
}

}  // namespace
}  // namespace lmv
