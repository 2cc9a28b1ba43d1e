/*
 * Checks, adds, edits, removes and lists the user's notes, which are kept as rows of the event
 * table whose kind is "note", in a file opened beside the log's writer. Every text passes
 * checkNoteText before any write. add runs in one immediate transaction, while edit and remove are
 * single statements that match on the note kind. notesMeeting filters an already loaded Logbook,
 * not the file.
 */
#include "logbook/logbook_notes.h"

#include <sqlite3.h>

#include <algorithm>

#include "base/utc_time.h"
#include "logbook/logbook.h"
#include "logbook/note_texts.h"
#include "logbook/sql_statement.h"

namespace lmv {
namespace {

// A refusal of the user's input: the problem and its message values, with no LogbookError.
NoteError refusal(NoteProblem problem, std::vector<std::string> values = {}) { return {problem, std::move(values), {}}; }

// A failure of the file itself; message() then takes its text from the LogbookError.
NoteError ofLogbook(LogbookError error) { return {NoteProblem::Logbook, {}, std::move(error)}; }

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) without NUL.
bool wellFormedUtf8(std::string_view text) {
  // The lead byte gives the sequence's length, the smallest code point it may carry and the first
  // payload bits, and each continuation byte adds six bits. For C3 A9 the lead gives length 2, low
  // 0x80 and code 0x03, then A9 adds 0x29 to make 0xE9, which is accepted. C0 80 decodes to 0,
  // below 0x80, so that overlong form is refused.
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t low = 0;
    uint32_t code = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2, low = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, low = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, low = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string noteKind() { return std::string(log_event::kNote); }

}  // namespace

std::string NoteError::message(int language) const {
  switch (problem) {
    // A Logbook problem that carries no LogbookError gives an empty message.
    case NoteProblem::Logbook: return logbook ? logbook->message(language) : std::string();
    case NoteProblem::EmptyText: return noteText(NoteTextEmpty, language, values);
    case NoteProblem::TextTooLong: return noteText(NoteTextTooLong, language, values);
    case NoteProblem::TextNotUtf8: return noteText(NoteTextNotUtf8, language, values);
    case NoteProblem::EndBeforeStart: return noteText(NoteTextEndBeforeStart, language, values);
    case NoteProblem::NoSuchNote: return noteText(NoteTextNoSuchNote, language, values);
    case NoteProblem::NoSuchMeter: return noteText(NoteTextNoSuchMeter, language, values);
  }
  return {};
}

std::optional<NoteError> checkNoteText(std::string_view text) {
  // Emptiness, counting spaces, tabs and line breaks as empty, is checked first, then size, then
  // encoding. A text of 70000 bytes is refused with the values "70000" and "65536".
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return refusal(NoteProblem::EmptyText);
  if (text.size() > kLongestNoteBytes)
    return refusal(NoteProblem::TextTooLong, {std::to_string(text.size()), std::to_string(kLongestNoteBytes)});
  if (!wellFormedUtf8(text)) return refusal(NoteProblem::TextNotUtf8);
  return std::nullopt;
}

std::variant<std::unique_ptr<LogbookNotes>, NoteError> LogbookNotes::open(const std::string& path) {
  auto file = LogbookFile::openBesideWriter(path);
  if (!file) return ofLogbook(file.error());
  return std::unique_ptr<LogbookNotes>(new LogbookNotes(std::move(file.value())));
}

NoteError LogbookNotes::failed() const { return ofLogbook(file_->writeFailed()); }

std::optional<NoteError> LogbookNotes::meters(std::vector<LogMeter>& out) const {
  out.clear();
  SqlStatement s(file_->db(), "SELECT id, model, serial, firmware, name, added_ms FROM meter ORDER BY id");
  int rc;
  while ((rc = s.step()) == SQLITE_ROW)
    out.push_back({s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5)});
  // The loop stops on anything but a row; only SQLITE_DONE means every meter was read.
  if (rc != SQLITE_DONE) return ofLogbook(file_->damaged(sqlite3_errmsg(file_->db())));
  return std::nullopt;
}

std::variant<int64_t, NoteError> LogbookNotes::findMeter(const std::string& nameOrSerial) const {
  std::vector<LogMeter> all;
  if (auto failedRead = meters(all)) return *failedRead;
  // Every name is tried before any serial number, so a meter named like another meter's serial
  // wins. The unary plus turns both lambdas into plain function pointers so they share one
  // initializer-list type.
  for (const auto& matches : {+[](const LogMeter& m, const std::string& n) { return m.name == n; },
                              +[](const LogMeter& m, const std::string& n) { return m.serial == n; }})
    for (const LogMeter& m : all)
      if (matches(m, nameOrSerial)) return m.id;
  std::string names;
  for (const LogMeter& m : all) names += (names.empty() ? "" : ", ") + m.name;
  return refusal(NoteProblem::NoSuchMeter, {nameOrSerial, path(), names});
}

std::variant<int64_t, NoteError> LogbookNotes::add(const NoteDraft& note) {
  if (auto bad = checkNoteText(note.text)) return *bad;
  // An end equal to the start is allowed; only an earlier end is refused, with both times given as
  // local text.
  if (note.untilMilliseconds && *note.untilMilliseconds < note.atMilliseconds)
    return refusal(NoteProblem::EndBeforeStart,
                   {localTimeText(note.atMilliseconds, ' '), localTimeText(*note.untilMilliseconds, ' ')});
  sqlite3* db = file_->db();
  // The write lock is taken at once: a busy log is waited for here, never
  // in the middle of the change.
  if (!sqlExec(db, "BEGIN IMMEDIATE")) return failed();
  // The check runs while the write lock is held, so the meter table cannot change before the
  // insert. A missing id is rolled back and reported with the id in the name's place and an empty
  // list of names.
  if (note.meterId) {
    SqlStatement s(db, "SELECT 1 FROM meter WHERE id = ?");
    s.bind(1, *note.meterId);
    const int rc = s.step();
    if (rc != SQLITE_ROW) {
      if (rc != SQLITE_DONE) return failed();
      sqlExec(db, "ROLLBACK");
      return refusal(NoteProblem::NoSuchMeter, {std::to_string(*note.meterId), path(), ""});
    }
  }
  SqlStatement s(db, "INSERT INTO event(meter_id, kind, at_ms, until_ms, text, value) VALUES (?, ?, ?, ?, ?, NULL)");
  s.bind(1, note.meterId).bind(2, noteKind()).bind(3, note.atMilliseconds).bind(4, note.untilMilliseconds);
  s.bind(5, note.text);
  if (!s.run()) return failed();
  // Read before COMMIT and on this connection, so it is the id of this note's row.
  const int64_t id = sqlite3_last_insert_rowid(db);
  if (!sqlExec(db, "COMMIT")) return failed();
  return id;
}

std::optional<NoteError> LogbookNotes::edit(int64_t id, std::string_view text) {
  if (auto bad = checkNoteText(text)) return *bad;
  sqlite3* db = file_->db();
  // The kind condition confines edit to notes: the id of one of the log's own events matches no
  // row.
  SqlStatement s(db, "UPDATE event SET text = ? WHERE id = ? AND kind = ?");
  s.bind(1, text).bind(2, id).bind(3, noteKind());
  if (!s.run()) return failed();
  // No changed row means the id is missing or belongs to an event that is not a note; both are
  // NoSuchNote.
  if (sqlite3_changes(db) == 0) return refusal(NoteProblem::NoSuchNote, {std::to_string(id), path()});
  return std::nullopt;
}

std::optional<NoteError> LogbookNotes::remove(int64_t id) {
  sqlite3* db = file_->db();
  SqlStatement s(db, "DELETE FROM event WHERE id = ? AND kind = ?");
  s.bind(1, id).bind(2, noteKind());
  if (!s.run()) return failed();
  if (sqlite3_changes(db) == 0) return refusal(NoteProblem::NoSuchNote, {std::to_string(id), path()});
  return std::nullopt;
}

std::optional<NoteError> LogbookNotes::list(std::vector<LogEvent>& out) const {
  out.clear();
  sqlite3* db = file_->db();
  // Ordered by time, and by id among notes at the same time, so the order is stable.
  SqlStatement s(db, "SELECT id, meter_id, at_ms, until_ms, text FROM event WHERE kind = ? ORDER BY at_ms, id");
  s.bind(1, noteKind());
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    LogEvent e;
    e.id = s.integer(0);
    e.kind = noteKind();
    // A NULL meter_id is a note on every meter; a NULL until_ms is a note at a single time.
    if (!s.isNull(1)) e.meterId = s.integer(1);
    e.atMilliseconds = s.integer(2);
    if (!s.isNull(3)) e.untilMilliseconds = s.integer(3);
    e.text = s.text(4);
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) return ofLogbook(file_->damaged(sqlite3_errmsg(db)));
  return std::nullopt;
}

bool isNote(const LogEvent& event) { return event.kind == log_event::kNote; }

std::vector<const LogEvent*> notesMeeting(const Logbook& book, int64_t from, int64_t to,
                                          const std::vector<int64_t>& meterIds) {
  std::vector<const LogEvent*> out;
  for (const LogEvent& e : book.events()) {
    if (!isNote(e)) continue;
    // A note at one time is a span of zero length. A note from 100 to 200 meets [150, 300] because
    // its end, 200, is not before 150 and its start, 100, is not after 300; both bounds are
    // inclusive.
    const int64_t end = e.untilMilliseconds.value_or(e.atMilliseconds);
    if (end < from || e.atMilliseconds > to) continue;
    // A note on every meter always passes; a note on one meter passes only when its id is listed,
    // so an empty list keeps just the notes on every meter.
    if (e.meterId && std::find(meterIds.begin(), meterIds.end(), *e.meterId) == meterIds.end()) continue;
    out.push_back(&e);
  }
  return out;
}

}  // namespace lmv
