#pragma once
// The texts of the logbook's notes in Japanese and English: the refusals,
// the notes' table of the report, the CSV's column, the window's words and
// the command's answers, looked up by entry number. "%1", "%2" and "%3"
// stand for values.
#include <string>
#include <string_view>
#include <vector>

#include "ui/text_table.h"

namespace lmv {

enum NoteText : int {
  NoteTextEmpty,
  NoteTextTooLong,        // %1 its bytes, %2 the most kept
  NoteTextNotUtf8,
  NoteTextEndBeforeStart,  // %1 start, %2 end
  NoteTextNoSuchNote,     // %1 id, %2 logbook
  NoteTextNoSuchMeter,    // %1 name, %2 logbook, %3 the names
  NoteTextNotes,          // heading of the notes' table, the window's group
  NoteTextTime,
  NoteTextMeter,
  NoteTextText,
  NoteTextColumn,         // the CSV's column
  NoteTextAllMeters,
  NoteTextAdd,            // buttons
  NoteTextEdit,
  NoteTextRemove,
  NoteTextDialogTitle,
  NoteTextUntil,
  NoteTextOverSpan,       // check box: the note covers the span
  NoteTextRemoveQuestion,  // %1 the note's text
  NoteTextKeys,           // the window's key help
  NoteTextAdded,          // %1 id, %2 logbook
  NoteTextEdited,         // %1 id
  NoteTextRemoved,        // %1 id
  NoteTextNone,           // no notes
  NoteTextCut,            // %1 how many more characters
  NoteTextNumber,         // the report's column of the notes' numbers on the graph
  NoteTextCount
};

const TextTable& noteTexts();
std::string noteText(int entry, int language, const std::vector<std::string>& values = {});

}  // namespace lmv
