/*
 * Writes a logbook's samples for chosen meters and a time span as CSV, together with the days that
 * split an export into daily files. makeLogbookCsv merges one Cursor per meter by time into rows:
 * each row's time is the earliest head among the cursors and the notes. A meter column is filled
 * only where that meter has a sample at exactly that time. Output goes to the sink in pieces of
 * about one mebibyte. writeLogbookCsv sends those pieces into a temporary file beside the target
 * and renames it over the target only when every write and the fsync succeeded.
 */
#include "logbook/logbook_csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/file_io.h"
#include "base/utc_time.h"
#include "logbook/logbook_notes.h"
#include "logbook/logbook_texts.h"
#include "logbook/note_texts.h"
#include "monitor/range_table.h"
#include "monitor/shown_value.h"

namespace lmv {
namespace {

// One meter's samples in time order from a time on.
class Cursor {
 public:
  // Skips samples before from in the first block; load leaves no head once a sample is past to or
  // the blocks run out.
  Cursor(const LogSeries& series, int64_t from, int64_t to) : series_(series), to_(to) {
    const auto [a, b] = series.blocksMeeting(from, to);
    block_ = a;
    end_ = b;
    load();
    while (ok_ && current_ && current_->utcMilliseconds < from) advance();
  }
  const LogSample* head() const { return current_ ? &*current_ : nullptr; }
  bool ok() const { return ok_; }
  void advance() {
    ++index_;
    load();
  }

 private:
  // An unreadable block clears ok_, and the caller must check ok() as well as head(). Because
  // samples are in time order, a sample past to_ ends the cursor: it returns with no head and does
  // not move on.
  void load() {
    current_.reset();
    while (block_ < end_) {
      if (!samples_) {
        samples_ = series_.blockSamples(block_);
        if (!samples_) {
          ok_ = false;
          return;
        }
        index_ = 0;
      }
      if (index_ < samples_->size()) {
        if ((*samples_)[index_].utcMilliseconds <= to_) current_ = (*samples_)[index_];
        return;
      }
      samples_.reset();
      ++block_;
    }
  }

  const LogSeries& series_;
  int64_t to_;
  size_t block_ = 0, end_ = 0, index_ = 0;
  std::shared_ptr<const std::vector<LogSample>> samples_;
  std::optional<LogSample> current_;
  bool ok_ = true;
};

// Fields holding the separator, a quote, CR or LF are put in quotes with inner quotes doubled: a"b
// becomes "a""b". Other fields stay as they are.
std::string quoted(const std::string& field, const CsvSymbols& symbols) {
  if (field.find(symbols.separator) == std::string::npos && field.find('"') == std::string::npos &&
      field.find('\n') == std::string::npos && field.find('\r') == std::string::npos)
    return field;
  std::string out = "\"";
  for (const char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string valueText(const LogSample& s, const CsvSymbols& symbols) {
  const LuxReading r = s.reading();
  switch (r.kind) {
    case ReadingKind::Over: return "OVER";
    case ReadingKind::NoValue: return "----";
    case ReadingKind::NoSensor: return "n.c.";
    case ReadingKind::Valid: break;
  }
  // As many decimals as the meter shows; foot-candles converted with
  // 1 fc = 10.764 lx have up to three more, of which trailing zeros go.
  const int decimals = rangeDecimals[static_cast<size_t>(rangeTableIndex(s.rangeIndex, s.unitCode))];
  char buffer[64];
  // Example: a range with 1 decimal shown in foot-candles prints with 4, so 123.4500 becomes
  // 123.45 after the zeros are trimmed. The clamp keeps the precision between 0 and 8.
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals + (s.unitCode == UnitFootCandle ? 3 : 0), 0, 8),
                r.lux);
  std::string text = buffer;
  if (s.unitCode == UnitFootCandle && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // Only the first dot is replaced, and a whole-number text has no dot, so it stays unchanged.
  if (symbols.decimal != ".") {
    const size_t dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, symbols.decimal);
  }
  return text;
}

// The notes' column: a row is made at each note's start (if no sample is
// there), and a note is on the row of its start and, over a span, on every
// row within it. Several notes in one cell are one per line; a note on one
// meter starts with the meter's name in brackets.
class NoteColumn {
 public:
  NoteColumn(const Logbook& book, const LogbookCsvRequest& r) {
    std::vector<int64_t> ids;
    for (const size_t m : r.meters) ids.push_back(book.series(m).meter().id);
    // The bracketed prefix is added for a note's meter whenever any meter of the logbook has its
    // id, not just an exported meter.
    for (const LogEvent* e : notesMeeting(book, r.fromMilliseconds, r.toMilliseconds, ids)) {
      std::string text = e->text;
      for (size_t m = 0; m < book.meterCount(); ++m)
        if (e->meterId == book.series(m).meter().id) text = "[" + book.series(m).meter().name + "] " + text;
      // A span begun before the export is on its rows, without a row of its start.
      if (e->atMilliseconds < r.fromMilliseconds) {
        // A note without an end gets its start as its end, so it appears only on the row at its
        // start.
        active_.push_back({e->atMilliseconds, e->untilMilliseconds.value_or(e->atMilliseconds), std::move(text)});
      } else {
        coming_.push_back({e->atMilliseconds, e->untilMilliseconds.value_or(e->atMilliseconds), std::move(text)});
      }
    }
  }
  // Whether the export has notes at all.
  bool any() const { return !coming_.empty() || !active_.empty(); }
  // The next note's start, if a row has to be made for it.
  std::optional<int64_t> nextStart() const {
    // Reads coming_ in the order notesMeeting returned the notes, from the first one not yet moved
    // into active_.
    return next_ < coming_.size() ? std::optional(coming_[next_].at) : std::nullopt;
  }
  // The cell of the row at t (rows come in time order).
  std::string cell(int64_t t) {
    while (next_ < coming_.size() && coming_[next_].at <= t) active_.push_back(coming_[next_++]);
    // A note stays active through a row at exactly its end time.
    std::erase_if(active_, [&](const Note& n) { return n.until < t; });
    std::string out;
    for (const Note& n : active_) out += (out.empty() ? "" : "\n") + n.text;
    return out;
  }

 private:
  struct Note {
    int64_t at;
    int64_t until;
    std::string text;
  };
  std::vector<Note> coming_;
  size_t next_ = 0;
  std::vector<Note> active_;
};

std::string modelAndSerial(const LogMeter& m, const CsvSymbols& symbols) {
  return quoted(m.model, symbols) + symbols.separator + quoted(m.serial, symbols);
}

}  // namespace

// The header lines go through appendCsvLine, which converts them to the chosen character set; the
// first character that set cannot hold stops the export with an error. appendCsvLine ends each
// line, so a row it wrote is not given a second CRLF at 970.
LogbookCsvResult makeLogbookCsv(const Logbook& book, const LogbookCsvRequest& r,
                                const std::function<bool(std::string_view)>& sink) {
  LogbookCsvResult result;
  const CsvSymbols& sym = r.symbols;
  const std::string& sep = sym.separator;
  std::string out(csvFileStart(r.encoding));
  std::vector<std::string> header = {std::string(kCsvTitleLine), std::string(kCsvRuleLine),
                                     logbookText(LogbookTextLogbook, r.language) + sep + quoted(r.logbookName, sym)};
  for (const size_t m : r.meters) {
    const LogMeter& meter = book.series(m).meter();
    header.push_back(logbookText(LogbookTextMeters, r.language) + sep + quoted(meter.name, sym) + sep +
                     modelAndSerial(meter, sym));
  }
  std::string heading = logbookText(LogbookTextDate, r.language) + sep + logbookText(LogbookTextTime, r.language) +
                        sep + logbookText(LogbookTextUtc, r.language);
  for (const size_t m : r.meters)
    heading += sep + quoted(logbookText(LogbookTextLuxColumn, r.language, book.series(m).meter().name), sym);
  NoteColumn notes(book, r);
  const bool noteColumn = notes.any();
  if (noteColumn) heading += sep + quoted(noteText(NoteTextColumn, r.language), sym);
  header.push_back(heading);
  std::string unheld;
  for (const std::string& line : header) {
    if (!appendCsvLine(out, line, r.encoding, &unheld)) {
      result.error = "the character '" + unheld + "' cannot be written in this character set";
      return result;
    }
  }
  std::vector<Cursor> cursors;
  cursors.reserve(r.meters.size());
  for (const size_t m : r.meters) cursors.emplace_back(book.series(m), r.fromMilliseconds, r.toMilliseconds);
  // The rows are ASCII: the same bytes in every character set.
  for (;;) {
    std::optional<int64_t> t;
    for (const Cursor& c : cursors) {
      if (!c.ok()) {
        result.error = "a block of the logbook cannot be read";
        return result;
      }
      if (c.head() && (!t || c.head()->utcMilliseconds < *t)) t = c.head()->utcMilliseconds;
    }
    // A note that starts earlier than every sample still waiting makes a row of its own, holding
    // only times and the note.
    if (const auto note = notes.nextStart(); note && (!t || *note < *t)) t = note;
    if (!t) break;
    const size_t rowStart = out.size();
    // Only the separator's first character reaches localTimeText, or a comma when the separator is
    // empty.
    out += localTimeText(*t, sep.empty() ? ',' : sep[0]);
    out += sep;
    out += utcIsoText(*t);
    for (Cursor& c : cursors) {
      out += sep;
      if (c.head() && c.head()->utcMilliseconds == *t) {
        out += valueText(*c.head(), sym);
        c.advance();
      }
    }
    bool ended = false;
    if (noteColumn) {
      const std::string cell = notes.cell(*t);
      out += sep;
      if (!cell.empty()) {
        // The one field that is not ASCII: the row goes into the file's
        // character set, or the export is refused as for the header.
        const std::string line = out.substr(rowStart) + quoted(cell, sym);
        // The ASCII part of the row is cut off and written again, with the cell, through the
        // character-set conversion.
        out.resize(rowStart);
        if (!appendCsvLine(out, line, r.encoding, &unheld)) {
          result.error = "the character '" + unheld + "' cannot be written in this character set";
          return result;
        }
        ended = true;
      }
    }
    if (!ended) out += "\r\n";
    ++result.rows;
    // Hands over what has built up once it exceeds 1 MiB; the rest goes to the sink after the
    // loop.
    if (out.size() > (1u << 20)) {
      if (!sink(out)) {
        result.error = "the file could not be written";
        return result;
      }
      out.clear();
    }
  }
  if (!out.empty() && !sink(out)) {
    result.error = "the file could not be written";
    return result;
  }
  result.ok = true;
  return result;
}

LogbookCsvResult writeLogbookCsv(const Logbook& book, const LogbookCsvRequest& request, const std::string& path) {
  LogbookCsvResult result;
  if (const std::string refusal = fileWriteRefusal(path); !refusal.empty()) {
    result.error = path + ": " + refusal;
    return result;
  }
  const std::filesystem::path target = std::filesystem::absolute(path);
  // The temporary file is a hidden file in the target's own directory, so the rename stays on one
  // file system and replaces the target in one step.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    result.error = path + ": " + std::strerror(errno);
    return result;
  }
  ::fchmod(fd, 0644);
  int failure = 0;
  result = makeLogbookCsv(book, request, [&](std::string_view piece) {
    failure = writeAll(fd, std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
    return failure == 0;
  });
  // The data is flushed to the disk before the rename, so the target is either the old file or the
  // whole new one.
  if (result.ok && ::fsync(fd) != 0) failure = errno;
  ::close(fd);
  if (result.ok && failure == 0 && ::rename(pattern.c_str(), target.c_str()) != 0) failure = errno;
  if (!result.ok || failure != 0) {
    ::unlink(pattern.c_str());
    result.ok = false;
    // An errno from a write, fsync or rename replaces the export's own message; a refusal from
    // makeLogbookCsv keeps its message.
    if (failure != 0) result.error = path + ": " + std::strerror(failure);
  }
  return result;
}

std::vector<std::pair<int64_t, int64_t>> logbookDays(const Logbook& book, const std::vector<size_t>& meters,
                                                     int64_t from, int64_t to) {
  std::vector<std::pair<int64_t, int64_t>> days;
  std::optional<int64_t> first, last;
  for (const size_t m : meters) {
    const LogSummary s = book.series(m).summary(from, to);
    if (!s.firstMilliseconds) continue;
    first = first ? std::min(*first, *s.firstMilliseconds) : *s.firstMilliseconds;
    last = last ? std::max(*last, *s.lastMilliseconds) : *s.lastMilliseconds;
  }
  if (!first) return days;
  // Walks local days from the midnight at or before the first sample. Each day runs to the next
  // local midnight, found by adding one to the day field, which also covers 23- and 25-hour days.
  // The walk stops if a time cannot be converted or fails to advance.
  auto start = localMidnightAtOrBefore(*first);
  while (start && *start <= *last) {
    auto fields = localFieldsOf(*start);
    if (!fields) break;
    // The next local midnight: 23 to 25 hours on.
    fields->day += 1;
    const auto next = utcMillisecondsOfLocal(*fields);
    if (!next || *next <= *start) break;
    bool any = false;
    // A day is kept only when some meter has a sample in the part of it inside [from, to].
    for (const size_t m : meters) any = any || book.series(m).summary(std::max(*start, from), std::min(*next - 1, to)).samples > 0;
    if (any) days.emplace_back(*start, *next);
    start = next;
  }
  return days;
}

std::string dailyCsvPath(const std::string& path, int64_t dayStart) {
  const auto f = localFieldsOf(dayStart);
  char date[16] = "unknown";
  // An unknown local date leaves "unknown" in the name.
  if (f) std::snprintf(date, sizeof date, "%04d-%02d-%02d", f->year, f->month, f->day);
  const std::filesystem::path p(path);
  const std::string stem = p.stem().string();
  const std::string extension = p.extension().string();
  // The stem gets a dash and the date before the extension, and ".csv" when there is none:
  // out/light becomes out/light-YYYY-MM-DD.csv.
  return (p.parent_path() / (stem + "-" + date + (extension.empty() ? ".csv" : extension))).string();
}

}  // namespace lmv
