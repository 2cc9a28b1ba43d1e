#pragma once
// The user's notes in a logbook: a text at a time, or over a span, on one
// meter or on every meter ("blinds closed", "lamp 3 replaced"). A note is an
// event of the kind "note"; it is added, edited and removed beside the log
// that may be writing the logbook at that moment, each change one short
// transaction of its own, so that the log neither stops nor loses a sample.
// Only notes are ever changed or removed: the events the log keeps are
// left as they are.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "logbook/logbook_error.h"
#include "logbook/logbook_file.h"
#include "logbook/logbook_records.h"

namespace lmv {

class Logbook;

// The longest note kept, in bytes of UTF-8.
inline constexpr size_t kLongestNoteBytes = 65536;

enum class NoteProblem {
  Logbook,         // the logbook refused it or could not be written: see NoteError::logbook
  EmptyText,       // no values
  TextTooLong,     // values: its bytes, the most kept
  TextNotUtf8,     // no values (also a NUL character)
  EndBeforeStart,  // values: the start, the end (local times)
  NoSuchNote,      // values: the id, the logbook's path
  NoSuchMeter,     // values: the name, the logbook's path, the names there are
};

struct NoteError {
  NoteProblem problem = NoteProblem::Logbook;
  std::vector<std::string> values;
  std::optional<LogbookError> logbook;

  std::string message(int language) const;
};

// A note as it is to be kept.
struct NoteDraft {
  std::optional<int64_t> meterId;  // empty: every meter
  int64_t atMilliseconds = 0;
  std::optional<int64_t> untilMilliseconds;
  std::string text;
};

// Why the text cannot be a note's, if it cannot.
std::optional<NoteError> checkNoteText(std::string_view text);

class LogbookNotes {
 public:
  static std::variant<std::unique_ptr<LogbookNotes>, NoteError> open(const std::string& path);

  const std::string& path() const { return file_->path(); }
  // The logbook's meters, as it lists them now.
  std::optional<NoteError> meters(std::vector<LogMeter>& out) const;
  // The meter of that name or serial number; NoSuchMeter otherwise.
  std::variant<int64_t, NoteError> findMeter(const std::string& nameOrSerial) const;

  // Keeps the note; its id.
  std::variant<int64_t, NoteError> add(const NoteDraft& note);
  // A new text for the note of that id.
  std::optional<NoteError> edit(int64_t id, std::string_view text);
  std::optional<NoteError> remove(int64_t id);
  // Every note, in time order.
  std::optional<NoteError> list(std::vector<LogEvent>& out) const;

 private:
  explicit LogbookNotes(std::unique_ptr<LogbookFile> file) : file_(std::move(file)) {}
  NoteError failed() const;

  std::unique_ptr<LogbookFile> file_;
};

// Whether the event is a note.
bool isNote(const LogEvent& event);
// The notes of the book that meet [from, to] (a note over a span meets it
// when the spans overlap), of the meters of the given ids or of every
// meter, in time order.
std::vector<const LogEvent*> notesMeeting(const Logbook& book, int64_t fromMilliseconds, int64_t toMilliseconds,
                                          const std::vector<int64_t>& meterIds);

}  // namespace lmv
