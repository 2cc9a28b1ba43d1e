// The header and record lines of the CSV export.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <limits>
#include <random>

#include "base/settings.h"
#include "files/csv_export.h"
#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"
#include "record/time_text.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

// Builds an OleDate from calendar fields; at(2014, 7, 7, 9, 5, 3) is the base time the tests use.
OleDate at(int y, int mo, int d, int h, int mi, int s) { return oleDateFromFields({y, mo, d, h, mi, s}); }

// Every optional header item is switched off, so the header holds only its fixed lines; the
// fixture starts from these settings.
AppSettings noHeaderItems() {
  AppSettings s;
  s.companyOn = s.titleOn = s.operatorOn = s.dateOn = s.tempHumidOn = s.memoOn = 0;
  return s;
}

class CsvExportLines : public ::testing::Test {
 protected:
  // header.settings points at the fixture's own settings member, so a test that assigns to
  // settings changes what the header reads. The identity's first field picks the model: 0 shows as
  // LX5810 and 1 as LX5811 in the expected lines.
  CsvExportLines() {
    english.fill(kLanguageEnglish);
    japanese.fill(kLanguageJapanese);
    header.identity = {0, "012345678", "1.00"};
    header.settings = &settings;
    header.lastRangeText = "200 lx";
    header.baseTime = at(2014, 7, 7, 9, 5, 3);
    header.recordCount = 1;
  }
  LanguageTable english;
  LanguageTable japanese;
  AppSettings settings = noHeaderItems();
  CsvExportHeader header;
};

TEST_F(CsvExportLines, HeaderWithoutItemsInRealTimeMode) {
  // Without items and with csvSymbols(0, 0) the fields are joined by commas, a 1-second interval
  // shows as "1s", no base time line appears, and the blank line is followed by the buffer count
  // taken from recordCount.
  const std::vector<std::string> expected = {
      "Lumetrevisor for LX5810/LX5811  Ver1.10",
      "---------------------------------------",
      "Record Data",
      "Model:,TAVEK,LX5810,Ver 1.00",
      "S/N:,012345678",
      "Interval:,1s",
      "Function:,LUX",
      "Range:,200 lx",
      "",
      "Buffer:,1",
      "No,Date,Time,Range,Measured Value,Unit,OVER",
  };
  EXPECT_EQ(csvExportHeaderLines(header, csvSymbols(0, 0), english), expected);
}

TEST_F(CsvExportLines, HeaderWithEveryItemInJapaneseRelativeMode) {
  // The default settings show every header item, as the expected lines show. A time display mode
  // of 1 adds the base time line, and an interval of 1 h 0 min 30 s is written "1h 30s", leaving
  // out the zero minutes.
  settings = AppSettings{};
  settings.companyText = "TAVEK社";
  settings.titleText = "照度試験";
  settings.dateText = "2014/07/07";
  settings.operatorText = "山田";
  settings.temperatureText = "23.5";
  settings.humidityText = "40";
  settings.memoText = "memo;with;separators";
  settings.timeDisplayMode = 1;
  settings.intervalHours = 1;
  settings.intervalMinutes = 0;
  settings.intervalSeconds = 30;
  header.identity = {1, "S9", "2.01"};
  const std::vector<std::string> expected = {
      "Lumetrevisor for LX5810/LX5811  Ver1.10",
      "---------------------------------------",
      "レコードデータ",
      "機種:;TAVEK;LX5811;Ver 2.01",
      "S/N:;S9",
      "会社名:;TAVEK社",
      "タイトル:;照度試験",
      "日付:;2014/07/07",
      "測定者:;山田",
      "温度/湿度:;23.5℃/40%rh",
      "インターバル:;1h 30s",
      "ファンクション:;LUX",
      "レンジ:;200 lx",
      "メモ:;\"memo;with;separators\"",  // quoted: it holds the separator
      "基準時刻:;2014/7/7;09:05:03",
      "",
      "バッファ:;1",
      "No;日付;時刻;レンジ;測定値;単位;オーバー",
  };
  // csvSymbols(0, 1) puts semicolons between the fields, so the memo, which holds semicolons, is
  // quoted.
  EXPECT_EQ(csvExportHeaderLines(header, csvSymbols(0, 1), japanese), expected);
}

TEST_F(CsvExportLines, EnglishTemperatureUsesTheCelsiusWord) {
  settings.tempHumidOn = 1;
  settings.temperatureText = "20";
  settings.humidityText = "55";
  const auto lines = csvExportHeaderLines(header, csvSymbols(0, 0), english);
  EXPECT_EQ(lines[5], "Temp/Humid:,20Celsius/55%rh");
}

// decimalSymbol and listSeparator go to csvSymbols: 0 and 0 give a decimal dot between commas, 1
// and 1 a decimal comma between semicolons.
struct RecordLineCase {
  const char* name;
  int32_t value;
  int32_t range;
  int32_t unit;
  int32_t decimalSymbol;
  int32_t listSeparator;
  bool relative;
  double secondsAfterBase;
  const char* expected;
};

class CsvRecordLine : public ::testing::TestWithParam<RecordLineCase> {};

TEST_P(CsvRecordLine, Layout) {
  const RecordLineCase& c = GetParam();
  const OleDate base = at(2014, 7, 7, 9, 5, 3);
  CsvRecordFields record;
  record.value = c.value;
  record.range = c.range;
  record.unit = c.unit;
  // OleDate counts days, so seconds are divided by 86400; 26 hours is 93600 s, or 1.0833 days
  // after the base.
  record.time = OleDate{base.value + c.secondsAfterBase / 86400.0, OleDate::Valid};
  EXPECT_EQ(csvExportRecordLine(1, record, c.relative, base, csvSymbols(c.decimalSymbol, c.listSeparator)),
            c.expected);
}

// Range 2 shows value 1234 as 123.4 under the label 200. A decimal comma between commas is quoted
// as "12,3". Relative mode leaves the date empty and counts hours past 24, giving 26:00:00. Range
// 17 is outside the tables, so its label is "Auto", the raw value 55 is written and the unit is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRecordLine,
    ::testing::Values(
        RecordLineCase{"Example", 1234, 2, 0, 0, 0, false, 0, "1,2014/7/7,09:05:03,200,123.4,lx,"},
        RecordLineCase{"CommaAndSemicolon", 123, 2, 0, 1, 1, false, 0, "1;2014/7/7;09:05:03;200;12,3;lx;"},
        RecordLineCase{"CommaForBoth", 123, 2, 0, 1, 0, false, 0, "1,2014/7/7,09:05:03,200,\"12,3\",lx,"},
        RecordLineCase{"Relative26Hours", 123, 2, 0, 0, 0, true, 26 * 3600.0, "1,,26:00:00,200,12.3,lx,"},
        RecordLineCase{"FootCandle", 12, 1, 1, 0, 0, false, 0, "1,2014/7/7,09:05:03,2,0.012,FC,"},
        RecordLineCase{"NoValue", CodeNoValue, 2, 0, 0, 0, false, 0, "1,2014/7/7,09:05:03,200,---.-,lx,"},
        RecordLineCase{"NoSensor", CodeNotConnected, 2, 0, 0, 0, false, 0, "1,2014/7/7,09:05:03,200,n.c.  ,lx,"},
        RecordLineCase{"Over", CodeOver, 2, 0, 0, 0, false, 0, "1,2014/7/7,09:05:03,200,200.0,lx,OVER"},
        RecordLineCase{"OverNegative", CodeOverNegative, 2, 0, 0, 0, false, 0, "1,2014/7/7,09:05:03,200,-200.0,lx,"},
        RecordLineCase{"RangeOutsideTheTables", 55, 17, 0, 0, 0, false, 0, "1,2014/7/7,09:05:03,Auto,55,,"}),
    [](const auto& info) { return std::string(info.param.name); });

// Year, month and day carry no leading zeros while the time has two digits each; an Invalid time
// writes -1 in every field. The base is left empty because the lines are not relative.
TEST(CsvRecordLineDates, DatesWithoutLeadingZerosAndUnknownDatesAsMinusOne) {
  CsvRecordFields record;
  record.value = 5;
  record.range = 3;
  record.time = at(2021, 1, 2, 3, 4, 5);
  const CsvSymbols symbols = csvSymbols(0, 0);
  EXPECT_EQ(csvExportRecordLine(12, record, false, {}, symbols), "12,2021/1/2,03:04:05,2000,5,lx,");
  record.time = OleDate{41827.0, OleDate::Invalid};
  EXPECT_EQ(csvExportRecordLine(3, record, false, {}, symbols), "3,-1/-1/-1,-1:-1:-1,2000,5,lx,");
}

// The record line as the display formatting and printf give it, field by field.
// A span goes out as its records' lines of the whole export, under the
// same header; a span beyond the records is cut at their end.
TEST_F(CsvExportLines, ASpanHoldsItsRecordsLinesOfTheWholeExport) {
  // Six records at successive seconds, values 100 to 105, all in range 3.
  RecordArray records;
  for (int i = 0; i < 6; ++i) {
    _RECORD_DATA r;
    r.nValue = 100 + i;
    r.nRange = 3;
    r.setDtTime(at(2014, 7, 7, 9, 5, 3 + i));
    records.push_back(r);
  }
  // Splits on CRLF; only text ended by a CRLF is kept, so every line counted must end with one.
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      out.push_back(text.substr(at, end - at));
    return out;
  };
  const std::vector<std::string> whole = lines(csvExportText(header, records, english));
  // The whole export has one line per record after the header, so the difference is the header's
  // length.
  const size_t headerLines = whole.size() - records.size();
  struct Case {
    CsvRecordSpan span;
    size_t first, last;
  };
  // Spans are zero-based and end-exclusive: {2, 4} holds records 2 and 3, {4, 99} is cut to {4,
  // 6}, and {7, 9}, wholly beyond the six records, leaves the header alone.
  for (const Case& c : {Case{{2, 4}, 2, 4}, Case{{0, 1}, 0, 1}, Case{{4, 99}, 4, 6}, Case{{7, 9}, 6, 6}}) {
    const std::vector<std::string> part = lines(csvExportText(header, records, english, c.span));
    std::vector<std::string> expected(whole.begin(), whole.begin() + std::ptrdiff_t(headerLines));
    expected.insert(expected.end(), whole.begin() + std::ptrdiff_t(headerLines + c.first),
                    whole.begin() + std::ptrdiff_t(headerLines + c.last));
    EXPECT_EQ(part, expected) << c.span.first << " to " << c.span.last;
  }
}

// A long export is written in pieces while it is made: every line is still
// the line of its record alone, across position digits that carry
// (9 to 10, 99999 to 100000), days that change and the pieces' edges; a
// write that fails ends it with its error.
TEST_F(CsvExportLines, AnExportInPiecesHoldsEveryRecordsOwnLine) {
  // 120000 records seven seconds apart from 23:59:00, so the day changes after nine records;
  // values run from -1000 to 18999, ranges 1 to 5, every seventh record is in FC units and every
  // thousandth time is Invalid.
  RecordArray records;
  const OleDate start = at(2014, 7, 7, 23, 59, 0);
  for (int i = 0; i < 120000; ++i) {
    _RECORD_DATA r;
    r.nValue = i % 20000 - 1000;
    r.nRange = 1 + i % 5;
    r.nUnit = i % 7 == 0 ? 1 : 0;
    r.setDtTime({start.value + (i * 7) / 86400.0, i % 1000 == 999 ? OleDate::Invalid : OleDate::Valid});
    records.push_back(r);
  }
  // The empty span stands for the whole export, as the expected loop from span.first shows. The
  // span from 99990 crosses positions 99999 to 100000, since a position is its index plus one.
  for (const CsvRecordSpan span : {CsvRecordSpan{}, CsvRecordSpan{99990, 120000}}) {
    std::string text;
    size_t pieces = 0;
    ASSERT_EQ(writeCsvRecordLines(header, records, span,
                                  [&](std::span<const uint8_t> piece) {
                                    ++pieces;
                                    text.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                                    return 0;
                                  }),
              0);
    // The whole export must arrive in more than ten pieces; the late span needs only one.
    EXPECT_GT(pieces, span.first == 0 ? 10u : 0u);
    std::string expected;
    for (size_t i = span.first; i < records.size(); ++i) {
      const _RECORD_DATA& r = records[i];
      // The reference is built line by line, positions counting from one, absolute times and the
      // default symbols.
      expected += csvExportRecordLine(int32_t(i + 1), {r.nValue, r.nRange, r.nUnit, r.dtTime()}, false, {},
                                      csvSymbols(0, 0)) +
                  "\r\n";
    }
    // Sizes are asserted first and the text compared with EXPECT_TRUE, so that a failure does not
    // print two strings of several megabytes.
    ASSERT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
  }
  int calls = 0;
  // The callback returns an errno value; the second piece fails with ENOSPC, which
  // writeCsvRecordLines returns, and the count shows no third call follows.
  EXPECT_EQ(writeCsvRecordLines(header, records, {}, [&](std::span<const uint8_t>) { return ++calls == 2 ? ENOSPC : 0; }),
            ENOSPC);
  EXPECT_EQ(calls, 2) << "nothing more is written after a failure";
}

// A second build of the record line from relativeTimeText, oleDateFields, snprintf, rangeLabel,
// formatStoredValue and rangeUnit, against which csvExportRecordLine is checked.
std::string printedRecordLine(int32_t position, const CsvRecordFields& r, bool relative, const OleDate& base,
                              const CsvSymbols& symbols) {
  const std::string& sep = symbols.separator;
  std::string line = std::to_string(position) + sep;
  // In relative mode the date field stays empty: two separators in a row.
  if (relative) {
    line += sep + relativeTimeText(r.time, base);
  } else {
    // A time oleDateFields cannot give keeps -1 in every field; %02d prints -1 as "-1", so the
    // line reads -1/-1/-1 and -1:-1:-1.
    CalendarTime t{-1, -1, -1, -1, -1, -1};
    if (auto f = oleDateFields(r.time)) t = *f;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d/%d/%d%s%02d:%02d:%02d", t.year, t.month, t.day, sep.c_str(), t.hour, t.minute,
                  t.second);
    line += buf;
  }
  line += sep + std::string(rangeLabel(r.range, r.unit)) + sep;
  // A value that holds the separator (a decimal comma between commas) is
  // quoted, as RFC 4180 has it.
  const std::string value = formatStoredValue(r.value, r.range, r.unit, symbols.decimal);
  line += (value.find(sep) != std::string::npos ? "\"" + value + "\"" : value) + sep;
  // Only CodeOver fills the last field; CodeOverNegative leaves it empty.
  line += std::string(rangeUnit[rangeTableIndex(r.range, r.unit)]) + sep;
  if (r.value == CodeOver) line += "OVER";
  return line;
}

TEST(CsvRecordLineFormatting, SameTextAsTheDisplayFormattingForEveryRangeUnitAndSymbol) {
  // A fixed seed gives the same 20000 cases on every run; the first 21 are the special values, the
  // rest random values from -200000 to 200000.
  std::mt19937 rng(5810);
  const OleDate base = at(2014, 7, 7, 9, 5, 3);
  const std::vector<int32_t> special{0, 1, 9, 10, 99, 100, 999, 1000, -1, -9, -10, -999, -1000, 19999, -19999,
                                     CodeOver, CodeOverNegative, CodeNoValue, CodeNotConnected,
                                     std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  for (int i = 0; i < 20000; ++i) {
    CsvRecordFields r;
    r.value = i < static_cast<int>(special.size()) ? special[static_cast<size_t>(i)]
                                                   : static_cast<int32_t>(rng() % 400001) - 200000;
    r.range = static_cast<int32_t>(rng() % 8) - 1;  // -1 and 6 as from a damaged file
    r.unit = static_cast<int32_t>(rng() % 3);
    // Times fall from 100000 s before the base to 699999 s after it, so relative times can be
    // negative or many days long; about one in 50 is Invalid.
    const double seconds = static_cast<double>(static_cast<int64_t>(rng() % 800000) - 100000);
    r.time = OleDate{base.value + seconds / 86400.0, rng() % 50 == 0 ? OleDate::Invalid : OleDate::Valid};
    const CsvSymbols symbols = csvSymbols(static_cast<int32_t>(rng() % 2), static_cast<int32_t>(rng() % 2));
    const bool relative = rng() % 2 == 0;
    ASSERT_EQ(csvExportRecordLine(i + 1, r, relative, base, symbols), printedRecordLine(i + 1, r, relative, base, symbols))
        << "value " << r.value << " range " << r.range << " unit " << r.unit;
  }
}

}  // namespace
}  // namespace lmv

namespace lmv {
namespace {

// Each line goes out in the locale's character set; where that is plain
// ASCII (the "C" locale), in UTF-8, so that nothing becomes "?".
TEST(CsvLineEncoding, LocaleCharacterSetAndCrLf) {
  // setlocale changes the whole process, so the locale in force is saved here and set back at the
  // end for the tests that follow.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::string out;
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  appendCsvLine(out, "No,日付");
  EXPECT_EQ(out, "No,日付\r\n");
  out.clear();
  // In the "C" locale the line keeps its UTF-8 bytes; nothing becomes "?".
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  appendCsvLine(out, "No,日付");
  EXPECT_EQ(out, "No,日付\r\n");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace lmv
