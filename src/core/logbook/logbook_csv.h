#pragma once
// A logbook's samples as CSV: one row per time (local date and time to the
// millisecond, and the UTC time) with a column per meter, in lux, empty
// where that meter has no sample at that time; "OVER" for over range,
// "----" for no value, "n.c." for no sensor, as the meter shows them. Rows
// are merged by time, never by count. The file is written as it is made
// (a year is gigabytes) into a temporary file beside it, flushed and
// renamed over the target only when whole.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/csv_text.h"
#include "logbook/logbook.h"

namespace lmv {

struct LogbookCsvRequest {
  std::string logbookName;    // as the first lines name it
  std::vector<size_t> meters;  // in column order
  int64_t fromMilliseconds = INT64_MIN;
  int64_t toMilliseconds = INT64_MAX;
  CsvSymbols symbols;
  CsvEncoding encoding = CsvEncoding::Locale;
  int language = 1;
};

struct LogbookCsvResult {
  bool ok = false;
  uint64_t rows = 0;
  std::string error;  // what failed, when !ok
};

// The CSV text in pieces, handed to sink as they are made (sink returns
// false to stop).
LogbookCsvResult makeLogbookCsv(const Logbook& book, const LogbookCsvRequest& request,
                                const std::function<bool(std::string_view)>& sink);

// Writes it to path as described above.
LogbookCsvResult writeLogbookCsv(const Logbook& book, const LogbookCsvRequest& request, const std::string& path);

// The local days, [start, end) in UTC milliseconds, that hold a sample of
// the meters within [from, to], in order.
std::vector<std::pair<int64_t, int64_t>> logbookDays(const Logbook& book, const std::vector<size_t>& meters,
                                                     int64_t fromMilliseconds, int64_t toMilliseconds);

// "OUT.csv" for the day starting at dayStart: "OUT-2026-03-14.csv".
std::string dailyCsvPath(const std::string& path, int64_t dayStart);

}  // namespace lmv
