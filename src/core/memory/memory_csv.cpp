/*
 * Builds the text lines of the memory-download CSV file. One function gives the header block:
 * title, rule, heading, model and serial lines, today's date, a blank line and the column titles.
 * The other gives one line per stored reading. Both join their fields with the separator taken
 * from the CSV symbols.
 */
#include "memory/memory_csv.h"

#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"
#include "ui/language_table.h"

namespace lmv {

std::vector<std::string> memoryCsvHeaderLines(const MeterIdentity& meter, const CalendarTime& today,
                                              const CsvSymbols& symbols, const LanguageTable& texts) {
  const std::string& s = symbols.separator;
  std::vector<std::string> lines;
  lines.emplace_back(kCsvTitleLine);
  lines.emplace_back(kCsvRuleLine);
  lines.push_back(texts.text(TextMemoryData));
  lines.push_back(csvModelLine(texts.text(TextModel), meter.modelIndex, meter.firmwareVersionText, symbols));
  lines.push_back(csvSerialLine(meter.serialNumberText, symbols));
  // Month and day are written without zero padding, so month 3 appears as "3", not "03".
  lines.push_back(csvJoin({texts.text(TextDate) + ":", std::to_string(today.year) + "/" + std::to_string(today.month) +
                                                          "/" + std::to_string(today.day)},
                          s));
  // An empty line separates the meter and date block from the table of readings.
  lines.emplace_back();
  lines.push_back(csvJoin({"No", texts.text(TextCsvRange), texts.text(TextCsvMeasuredValue), texts.text(TextCsvUnit),
                           texts.text(TextCsvOver)},
                          s));
  return lines;
}

std::string memoryCsvReadingLine(int slotNumber, const MemoryReading& reading, bool footCandle,
                                 const CsvSymbols& symbols) {
  const std::string& s = symbols.separator;
  const int32_t unit = footCandle ? UnitFootCandle : UnitLux;
  // The stored value is read as a code for the chosen unit, so the same record gives different
  // codes in lux and in foot-candles.
  const int32_t v = memoryValueCode(reading, footCandle);
  // The unit column comes from the range table entry for this range and unit. The last column
  // reads OVER only when the code equals CodeOver, and is empty otherwise.
  return csvJoin({std::to_string(slotNumber), rangeLabel(reading.rangeIndex, unit),
                  formatStoredValue(v, reading.rangeIndex, unit, symbols.decimal),
                  rangeUnit[rangeTableIndex(reading.rangeIndex, unit)], v == CodeOver ? "OVER" : ""},
                 s);
}

}  // namespace lmv
