#pragma once
// The record store as a CSV file for spreadsheet programs: header lines,
// column headings and one line per record, in the current language, with
// the chosen decimal symbol and list separator, in the chosen character set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/ole_date.h"
#include "files/csv_text.h"
#include "link/meter_identity.h"
#include "record/record_data.h"

namespace lmv {

class LanguageTable;
struct AppSettings;

// What the header lines show, taken at the moment of the export.
struct CsvExportHeader {
  MeterIdentity identity;  // the file's meter when the records are bound to a file
  const AppSettings* settings = nullptr;  // record header, interval, time display mode
  std::string lastRangeText;
  OleDate baseTime;
  int32_t recordCount = 0;
  CsvEncoding encoding = CsvEncoding::Locale;  // the file's character set
};

// Everything before the first record line, the column headings included.
std::vector<std::string> csvExportHeaderLines(const CsvExportHeader& header, const CsvSymbols& symbols,
                                              const LanguageTable& texts);

struct CsvRecordFields {
  int32_t value = 0;
  int32_t range = 0;
  int32_t unit = 0;
  OleDate time;
};

// One record line; position is 1-based. In relative mode the date cell stays
// empty and the time is the time since baseTime, hours not wrapped.
std::string csvExportRecordLine(int32_t position, const CsvRecordFields& record, bool relative,
                                const OleDate& baseTime, const CsvSymbols& symbols);

// A part of the records: [first, last), clamped to the records.
struct CsvRecordSpan {
  size_t first = 0;
  size_t last = SIZE_MAX;
};

// The whole file: every line in header.encoding, ended by CR LF, each field
// quoted as RFC 4180 does when it needs it (csvJoin). Symbols and time
// display mode come from header.settings. Of a span, only its records, each
// with its number in the whole list. Empty when a header text holds a
// character the encoding has no place for. notes (when given) gets what
// the encoding found: those characters, or UTF-8 standing in for ASCII.
std::string csvExportText(const CsvExportHeader& header, const RecordArray& records, const LanguageTable& texts,
                          CsvRecordSpan span = {}, CsvCharsetNotes* notes = nullptr);

// The same in two parts, for a file written while it is made: the start
// of the file up to the first record line (empty when refused, notes as
// above), then the record lines handed to write in pieces (0, or the first
// errno write returned).
std::string csvExportHeaderText(const CsvExportHeader& header, const LanguageTable& texts,
                                CsvCharsetNotes* notes = nullptr);
int writeCsvRecordLines(const CsvExportHeader& header, const RecordArray& records, CsvRecordSpan span,
                        const WritePiece& write);

}  // namespace lmv
