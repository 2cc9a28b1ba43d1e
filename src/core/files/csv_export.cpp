#include "files/csv_export.h"

#include <algorithm>
#include <array>
#include <climits>
#include <charconv>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <string_view>

#include "base/settings.h"
#include "files/record_file.h"
#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"
#include "record/record_info.h"
#include "record/time_text.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

CalendarTime fieldsOrUnknown(const OleDate& date) {
  if (auto fields = oleDateFields(date)) return *fields;
  return {-1, -1, -1, -1, -1, -1};
}

std::string dateCell(const CalendarTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d/%d/%d", t.year, t.month, t.day);
  return buf;
}

std::string timeCell(const CalendarTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

std::vector<std::string> csvExportHeaderLines(const CsvExportHeader& header, const CsvSymbols& symbols,
                                              const LanguageTable& texts) {
  static const AppSettings defaults;
  const AppSettings& s = header.settings ? *header.settings : defaults;
  const std::string& sep = symbols.separator;
  const auto item = [&](int entry, const std::string& value) {
    return csvJoin({texts.text(entry) + ":", value}, sep);
  };

  std::vector<std::string> lines;
  lines.emplace_back(kCsvTitleLine);
  lines.emplace_back(kCsvRuleLine);
  lines.push_back(texts.text(TextRecordData));
  lines.push_back(csvModelLine(texts.text(TextModel), header.identity.modelIndex,
                               header.identity.firmwareVersionText, symbols));
  lines.push_back(csvSerialLine(header.identity.serialNumberText, symbols));
  if (s.companyOn != 0) lines.push_back(item(TextCompany, s.companyText));
  if (s.titleOn != 0) lines.push_back(item(TextTitle, s.titleText));
  if (s.dateOn != 0) lines.push_back(item(TextDate, s.dateText));
  if (s.operatorOn != 0) lines.push_back(item(TextOperator, s.operatorText));
  if (s.tempHumidOn != 0) {
    lines.push_back(item(TextTempHumid, s.temperatureText + texts.text(TextCelsius) + "/" + s.humidityText + "%rh"));
  }
  lines.push_back(item(TextInterval, recordIntervalText(recordSettingsOf(s))));
  lines.push_back(item(TextFunction, std::string(kFunctionText)));
  lines.push_back(item(TextRange, header.lastRangeText));
  if (s.memoOn != 0) lines.push_back(item(TextMemo, s.memoText));
  if (s.timeDisplayMode == 1) {
    const CalendarTime base = fieldsOrUnknown(header.baseTime);
    lines.push_back(csvJoin({texts.text(TextBaseTime) + ":", dateCell(base), timeCell(base)}, sep));
  }
  lines.emplace_back();
  lines.push_back(item(TextBuffer, std::to_string(header.recordCount)));
  lines.push_back(csvJoin({"No", texts.text(TextCsvDate), texts.text(TextCsvTime), texts.text(TextCsvRange),
                           texts.text(TextCsvMeasuredValue), texts.text(TextCsvUnit), texts.text(TextCsvOver)},
                          sep));
  return lines;
}

namespace {

// The longest record line: a position of 11 characters, a relative time of
// 12, a value text of at most 24, the labels and unit, quotes, separators
// and CR LF all fit.
constexpr size_t kLineRoom = 160;
// The record lines go out in pieces of this size: a large export is never
// held whole in memory, and each piece is still in the cache when the
// kernel copies it.
constexpr size_t kPieceBytes = 256 * 1024;
// Up to this many lines are written in one piece, without a thread.
constexpr size_t kLinesWithoutThread = 16384;

// "00" to "99".
constexpr std::array<char, 200> kTwoDigits = [] {
  std::array<char, 200> digits{};
  for (int i = 0; i < 100; ++i) {
    digits[size_t(2 * i)] = static_cast<char>('0' + i / 10);
    digits[size_t(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

// The texts of a record line are a few characters long: copied here rather
// than through a call of memcpy.
char* put(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}

char* putNumber(char* out, int64_t v) { return std::to_chars(out, out + 24, v).ptr; }

// printf's "%02d": at least two characters, zero-padded when not negative.
char* putTwoDigits(char* out, int64_t v) {
  if (v >= 0 && v < 100) return put(out, {&kTwoDigits[size_t(2 * v)], 2});
  return putNumber(out, v);
}

// The value code's digits with the range's decimal places: zeros after the
// sign until one digit stands before the symbol.
char* putStoredValue(char* out, const CsvRecordFields& record, std::string_view decimal) {
  if (storedValueKind(record.value) != ValueKind::Normal)
    return put(out, formatStoredValue(record.value, record.range, record.unit, std::string(decimal)));
  const int decimals = rangeDecimals[rangeTableIndex(record.range, record.unit)];
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, record.value).ptr;
  std::string_view text(digits, static_cast<size_t>(end - digits));
  if (!text.empty() && text.front() == '-') {
    *out++ = '-';
    text.remove_prefix(1);
  }
  if (decimals <= 0) return put(out, text);
  const size_t d = static_cast<size_t>(decimals);
  char padded[32];
  size_t n = 0;
  while (n + text.size() < d + 1 && n < d) padded[n++] = '0';
  std::memcpy(padded + n, text.data(), text.size());
  n += text.size();
  out = put(out, std::string_view(padded, n - d));
  out = put(out, decimal);
  return put(out, std::string_view(padded + n - d, d));
}

// Writes record lines one after another into memory the caller provides
// (kLineRoom bytes free for each): no stream, no allocation per line, and
// what consecutive lines share is kept, the digits of the position (which
// goes up by one) and the text of the day (which changes once a day).
// Every piece is ASCII, so a line is the same in every character set.
class RecordLineWriter {
 public:
  RecordLineWriter(const CsvSymbols& symbols, bool relative, const OleDate& baseTime, int64_t firstPosition)
      : separator_(symbols.separator),
        decimal_(symbols.decimal),
        quoteValue_(symbols.decimal == symbols.separator),
        relative_(relative),
        baseTime_(baseTime) {
    positionLength_ = static_cast<size_t>(putNumber(position_, firstPosition) - position_);
  }

  // The line of the record at out, without its line end; the end of it.
  char* write(char* out, const CsvRecordFields& record) {
    out = put(out, {position_, positionLength_});
    nextPosition();
    out = put(out, separator_);
    if (relative_) {
      out = put(out, separator_);
      const int32_t s = relativeTimeSeconds(record.time, baseTime_);
      out = putTwoDigits(out, s / 3600);
      *out++ = ':';
      out = putTwoDigits(out, (s / 60) % 60);
      *out++ = ':';
      out = putTwoDigits(out, s % 60);
    } else if (const std::optional<OleDay> at = oleDateDay(record.time)) {
      if (at->day != day_) setDay(at->day);
      out = put(out, {dayText_, dayLength_});
      out = put(out, separator_);
      out = putTwoDigits(out, at->second / 3600);
      *out++ = ':';
      out = putTwoDigits(out, at->second / 60 % 60);
      *out++ = ':';
      out = putTwoDigits(out, at->second % 60);
    } else {
      out = put(out, "-1/-1/-1");
      out = put(out, separator_);
      out = put(out, "-1:-1:-1");
    }
    out = put(out, separator_);
    out = put(out, rangeLabel(record.range, record.unit));
    out = put(out, separator_);
    if (quoteValue_) {
      // A decimal comma in a comma-separated line: "12,3" is quoted.
      char value[64];
      const std::string_view text(value, static_cast<size_t>(putStoredValue(value, record, decimal_) - value));
      const bool quoted = text.find(separator_) != std::string_view::npos;
      if (quoted) *out++ = '"';
      out = put(out, text);
      if (quoted) *out++ = '"';
    } else {
      out = putStoredValue(out, record, decimal_);
    }
    out = put(out, separator_);
    out = put(out, rangeUnit[rangeTableIndex(record.range, record.unit)]);
    out = put(out, separator_);
    if (record.value == CodeOver) out = put(out, "OVER");
    return out;
  }

 private:
  void nextPosition() {
    if (positionLength_ == 0 || position_[0] == '-') {  // never in an export: positions start at 1
      int64_t v = 0;
      std::from_chars(position_, position_ + positionLength_, v);
      positionLength_ = static_cast<size_t>(putNumber(position_, v + 1) - position_);
      return;
    }
    for (size_t i = positionLength_; i-- > 0;) {
      if (position_[i] != '9') {
        ++position_[i];
        return;
      }
      position_[i] = '0';
    }
    std::memmove(position_ + 1, position_, positionLength_);
    position_[0] = '1';
    ++positionLength_;
  }

  void setDay(int64_t day) {
    int year = 0, month = 0, dayOfMonth = 0;
    civilDate(day, year, month, dayOfMonth);
    char* out = putNumber(dayText_, year);
    *out++ = '/';
    out = putNumber(out, month);
    *out++ = '/';
    out = putNumber(out, dayOfMonth);
    dayLength_ = static_cast<size_t>(out - dayText_);
    day_ = day;
  }

  std::string_view separator_;
  std::string_view decimal_;
  bool quoteValue_;
  bool relative_;
  OleDate baseTime_;
  char position_[32];
  size_t positionLength_ = 0;
  int64_t day_ = INT64_MIN;
  char dayText_[48];
  size_t dayLength_ = 0;
};

// The records' symbols and time display mode, from the header's settings.
struct RecordLineSettings {
  CsvSymbols symbols;
  bool relative = false;
};

RecordLineSettings recordLineSettings(const CsvExportHeader& header) {
  static const AppSettings defaults;
  const AppSettings& s = header.settings ? *header.settings : defaults;
  return {csvSymbols(s.decimalSymbol, s.listSeparator), s.timeDisplayMode != 0};
}

}  // namespace

std::string csvExportRecordLine(int32_t position, const CsvRecordFields& record, bool relative,
                                const OleDate& baseTime, const CsvSymbols& symbols) {
  char line[kLineRoom];
  RecordLineWriter writer(symbols, relative, baseTime, position);
  return std::string(line, writer.write(line, record));
}

std::string csvExportHeaderText(const CsvExportHeader& header, const LanguageTable& texts, CsvCharsetNotes* notes) {
  const CsvSymbols symbols = recordLineSettings(header).symbols;
  std::string out(csvFileStart(header.encoding));
  CsvLineEncoder encoder(header.encoding);
  // Every line is tried, so that a refusal names every character at once.
  for (const std::string& line : csvExportHeaderLines(header, symbols, texts))
    encoder.append(out, line, csvLineLabel(line, symbols.separator));
  if (notes) *notes = encoder.notes();
  if (encoder.notes().unheldCount > 0) return {};
  return out;
}

namespace {

// Pieces of record lines handed to write by a thread of its own, so that the
// next piece is made while the last one is copied to the file (and the disk
// starts on it): two pieces, one filled while the other is written.
class PieceWriter {
 public:
  explicit PieceWriter(const WritePiece& write) : write_(write) {
    for (std::vector<char>& p : pieces_) p.resize(kPieceBytes + kLineRoom);
    thread_ = std::thread([this] { run(); });
  }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;
  ~PieceWriter() { finish(); }

  // The piece to fill next, once the writer is done with it; nullptr after
  // a failed write.
  char* piece() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !full_[filling_] || error_ != 0; });
    return error_ != 0 ? nullptr : pieces_[filling_].data();
  }
  // The piece filled up to end goes to the writer.
  void hand(const char* end) {
    {
      std::lock_guard lock(mutex_);
      used_[filling_] = static_cast<size_t>(end - pieces_[filling_].data());
      full_[filling_] = true;
      filling_ ^= 1;
    }
    changed_.notify_all();
  }
  // Every piece handed is written (or a write failed): 0, or its errno.
  int finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return error_;
  }

 private:
  void run() {
    size_t writing = 0;
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return full_[writing] || done_; });
      if (!full_[writing]) return;  // done, and nothing left
      const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(pieces_[writing].data()), used_[writing]);
      lock.unlock();
      const int err = error_ != 0 ? error_ : write_(bytes);
      lock.lock();
      if (err != 0) error_ = err;
      full_[writing] = false;
      writing ^= 1;
      lock.unlock();
      changed_.notify_all();
    }
  }

  const WritePiece& write_;
  std::array<std::vector<char>, 2> pieces_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<bool, 2> full_{false, false};
  std::array<size_t, 2> used_{0, 0};
  size_t filling_ = 0;
  bool done_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace

int writeCsvRecordLines(const CsvExportHeader& header, const RecordArray& records, CsvRecordSpan span,
                        const WritePiece& write) {
  const RecordLineSettings line = recordLineSettings(header);
  const size_t last = std::min(span.last, records.size());
  const size_t first = std::min(span.first, last);
  RecordLineWriter writer(line.symbols, line.relative, header.baseTime, static_cast<int64_t>(first) + 1);
  // A few thousand lines go out from here, at once.
  if (last - first < kLinesWithoutThread) {
    std::vector<char> piece(kLineRoom * (last - first) + 1);
    char* at = piece.data();
    for (size_t i = first; i < last; ++i) {
      const _RECORD_DATA& r = records[i];
      at = writer.write(at, {r.nValue, r.nRange, r.nUnit, r.dtTime()});
      *at++ = '\r';
      *at++ = '\n';
    }
    return at == piece.data() ? 0 : write({reinterpret_cast<const uint8_t*>(piece.data()), size_t(at - piece.data())});
  }
  PieceWriter pieces(write);
  char* begin = pieces.piece();
  char* at = begin;
  for (size_t i = first; i < last && begin; ++i) {
    const _RECORD_DATA& r = records[i];
    at = writer.write(at, {r.nValue, r.nRange, r.nUnit, r.dtTime()});
    *at++ = '\r';
    *at++ = '\n';
    if (static_cast<size_t>(at - begin) >= kPieceBytes) {
      pieces.hand(at);
      at = begin = pieces.piece();
    }
  }
  if (begin && at != begin) pieces.hand(at);
  return pieces.finish();
}

std::string csvExportText(const CsvExportHeader& header, const RecordArray& records, const LanguageTable& texts,
                          CsvRecordSpan span, CsvCharsetNotes* notes) {
  std::string out = csvExportHeaderText(header, texts, notes);
  if (out.empty()) return out;  // refused: a header has lines
  writeCsvRecordLines(header, records, span, [&](std::span<const uint8_t> piece) {
    out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return 0;
  });
  return out;
}

}  // namespace lmv
