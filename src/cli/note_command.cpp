// lumetrevisor-cli note: the user's notes in a logbook, added, listed,
// edited and removed, also while a log writes the logbook.
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/charset.h"
#include "base/utc_time.h"
#include "cli_options.h"
#include "command.h"
#include "command_files.h"
#include "logbook/logbook.h"
#include "logbook/logbook_notes.h"
#include "logbook/note_texts.h"
#include "meter_session_cli.h"
#include "span_options.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// The command's name, one-line summary and help text; its run function is left empty here and set
// by kRegistration below.
const Command kNoteCommand{
    "note",
    "add, list, edit or delete the notes of a logbook (also while it is logged)",
    "Usage: lumetrevisor-cli note LOGBOOK.lxlg TEXT [--meter NAME] [--at TIME] [--until TIME] [--lang en|ja]\n"
    "       lumetrevisor-cli note LOGBOOK.lxlg --list\n"
    "       lumetrevisor-cli note LOGBOOK.lxlg --edit ID TEXT\n"
    "       lumetrevisor-cli note LOGBOOK.lxlg --remove ID\n"
    "\n"
    "Keeps a note in the logbook: a text at a time (--at, default now) or\n"
    "over a span (--at to --until), on one meter (--meter: its name or serial\n"
    "number) or on every meter. The logbook may be written by a running\n"
    "'log' meanwhile: the note is added beside it, and the log goes on.\n"
    "TEXT '-' reads the text from standard input.\n"
    "\n"
    "  --at TIME        YYYY/MM/DD,HH:MM:SS local time (a blank for the comma),\n"
    "                   an ISO 8601 UTC time (2026-03-01T09:30:00Z) or now\n"
    "  --until TIME     the end of the note's span, as --at\n"
    "  --meter NAME     the meter the note is about (default: every meter)\n"
    "  --list           prints every note: a header line, then per note its id,\n"
    "                   time, end, meter (empty: every meter) and text,\n"
    "                   tab-separated (\\t, \\n, \\r and \\\\ in the text)\n"
    "  --edit ID TEXT   gives the note ID a new text\n"
    "  --remove ID      deletes the note ID (other events are never deleted)\n"
    "  --lang en|ja     language of the messages\n"
    "  --help           show this help\n"
    "\n"
    "Exit status: 0 done, 1 the logbook was refused (not a logbook, newer,\n"
    "damaged, read-only) or could not be written, or there is no note ID,\n"
    "2 usage error (also an empty or unreadable text, or no such meter).\n",
    {}};

enum class Action { Add, List, Edit, Remove };

// The parsed command line; at and until stay as text until runNote converts them after the file
// checks. An empty meter means the note concerns every meter.
struct NoteOptions {
  std::string logbook;
  Action action = Action::Add;
  std::optional<std::string> text;
  std::optional<int64_t> id;
  std::string meter;
  std::optional<std::string> at;
  std::optional<std::string> until;
  int language = kLanguageEnglish;
};

// A time as --at takes it; empty when the text is none.
std::optional<int64_t> noteTime(const std::string& text) {
  // The forms are tried in order: "now", an ISO 8601 UTC time, then a local YYYY/MM/DD,HH:MM:SS
  // time; a text that is empty or starts with '+' is refused before parseTimeBound, as is a bound
  // that is not absolute.
  if (text == "now") return utcMillisecondsNow();
  if (auto iso = parseUtcIsoText(text)) return iso;
  if (text.empty() || text[0] == '+') return std::nullopt;
  const auto bound = parseTimeBound(text);
  if (!bound || !bound->absolute) return std::nullopt;
  const auto fields = oleDateFields(*bound->absolute);
  return fields ? utcMillisecondsOfLocal(*fields) : std::nullopt;
}

std::optional<int64_t> noteId(const std::string& text) {
  // At most 18 digits keeps every id below the largest int64_t, so stoll cannot overflow; "0042"
  // gives 42, while "-1", "" and "4a" are refused.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

// The text as --list prints it: one line, its tabs and line ends escaped.
std::string listed(const std::string& text) {
  // The backslash is escaped too, so the escapes can be undone: a text with a real tab becomes
  // a\tb, and a text holding backslash-t becomes a\\tb.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Options may stand anywhere; plain words are the logbook and then the text. After "--" every word
// is plain, so a text that begins with "--" can be given. The last of --list, --edit and --remove
// wins.
int parse(const Command& command, const std::vector<std::string>& args, NoteOptions& o) {
  std::vector<std::string> plain;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    OptionMatch m;
    if ((m = matchOption(args, i, "--meter", value)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--meter' needs a meter's name");
      o.meter = value;
    } else if ((m = matchOption(args, i, "--at", value)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--at' needs a time");
      o.at = value;
    } else if ((m = matchOption(args, i, "--until", value)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--until' needs a time");
      o.until = value;
    } else if ((m = matchOption(args, i, "--edit", value)) != OptionMatch::No) {
      o.id = noteId(value);
      if (m == OptionMatch::MissingValue || !o.id) return usageError(command, "option '--edit' needs a note's id");
      o.action = Action::Edit;
    } else if ((m = matchOption(args, i, "--remove", value)) != OptionMatch::No) {
      o.id = noteId(value);
      if (m == OptionMatch::MissingValue || !o.id) return usageError(command, "option '--remove' needs a note's id");
      o.action = Action::Remove;
    } else if ((m = matchOption(args, i, "--lang", value)) != OptionMatch::No) {
      const auto word = wordIndex(value, {"ja", "en"});
      if (m == OptionMatch::MissingValue || !word) return usageError(command, "option '--lang' takes en or ja");
      // wordIndex is 0 for "ja", so anything else it accepts means English.
      o.language = *word == 0 ? kLanguageJapanese : kLanguageEnglish;
    } else if (args[i] == "--list") {
      o.action = Action::List;
    } else if (args[i] == "--") {
      plain.insert(plain.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
      return usageError(command, "unexpected argument '" + args[i] + "'");
    } else {
      plain.push_back(args[i]);
    }
  }
  // Plain words beyond the logbook and the text are refused, and a text must be given exactly when
  // the action takes one.
  if (plain.empty()) return usageError(command, "no logbook given");
  o.logbook = plain[0];
  if (plain.size() > 2) return usageError(command, "unexpected argument '" + plain[2] + "'");
  if (plain.size() == 2) o.text = plain[1];
  const bool takesText = o.action == Action::Add || o.action == Action::Edit;
  if (takesText && !o.text) return usageError(command, "no text given");
  if (!takesText && o.text) return usageError(command, "unexpected argument '" + *o.text + "'");
  // --at, --until and --meter only describe a new note, so any other action refuses them.
  if (o.action != Action::Add && (o.at || o.until || !o.meter.empty()))
    return usageError(command, "--at, --until and --meter are for a new note");
  return ExitOk;
}

// Prints the error in the chosen language and picks the exit status: a refused logbook or a
// missing note is a file error (1), any other problem, such as an unknown meter, is a usage error
// (2).
int refused(const NoteError& error, int language) {
  printMessage(error.message(language));
  switch (error.problem) {
    case NoteProblem::Logbook: return ExitFileError;
    case NoteProblem::NoSuchNote: return ExitFileError;
    default: return ExitUsage;
  }
}

int runNote(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  NoteOptions o;
  if (const int rc = parse(command, args, o); rc != ExitOk) return rc;
  // Listing only reads the logbook, every other action writes it, so files.check can refuse a
  // read-only logbook for a change and still allow it to be listed.
  if (o.action == Action::List) {
    files.reads("the logbook", o.logbook);
  } else {
    files.writes("the logbook", o.logbook);
  }
  if (const int rc = files.check(command); rc != ExitOk) return rc;

  std::optional<int64_t> at, until;
  if (o.action == Action::Add) {
    // Without --at the note is timed at the moment this line runs.
    at = noteTime(o.at.value_or("now"));
    if (!at) return usageError(command, "option '--at' takes YYYY/MM/DD,HH:MM:SS, an ISO 8601 UTC time or now");
    if (o.until) {
      until = noteTime(*o.until);
      if (!until) return usageError(command, "option '--until' takes YYYY/MM/DD,HH:MM:SS, an ISO 8601 UTC time or now");
    }
  }
  // A text of "-" is replaced by all of standard input, read to its end; the times are converted
  // first, so a bad time is refused before the command waits on input.
  if (o.text && *o.text == "-") o.text = std::string(std::istreambuf_iterator<char>(std::cin), {});

  const int language = o.language;
  if (o.action == Action::List) {
    // A reader: a read-only logbook is listed too.
    auto book = Logbook::open(o.logbook);
    if (!book) {
      printMessage(book.error().message(language));
      return ExitFileError;
    }
    const Logbook& b = *book.value();
    std::string out = "id\tat\tuntil\tmeter\ttext\n";
    for (const LogEvent& e : b.events()) {
      if (!isNote(e)) continue;
      std::string meter;
      for (size_t m = 0; m < b.meterCount(); ++m)
        if (e.meterId == b.series(m).meter().id) meter = b.series(m).meter().name;
      // The until column is empty for a note at a single time.
      out += std::to_string(e.id) + "\t" + localTimeText(e.atMilliseconds) + "\t" +
             (e.untilMilliseconds ? localTimeText(*e.untilMilliseconds) : "") + "\t" + listed(meter) + "\t" +
             listed(e.text) + "\n";
    }
    // The whole listing is built first and written once, so the exit status tells whether any of
    // it failed to reach standard output.
    std::cout << utf8ToLocale(out) << std::flush;
    return std::cout ? ExitOk : ExitFileError;
  }
  auto opened = LogbookNotes::open(o.logbook);
  // opened holds either a NoteError or the open notes, so the get below follows the get_if check.
  if (auto* error = std::get_if<NoteError>(&opened)) return refused(*error, language);
  LogbookNotes& notes = *std::get<std::unique_ptr<LogbookNotes>>(opened);
  switch (o.action) {
    // List is handled and returned above; this case only completes the switch.
    case Action::List:
      break;
    case Action::Add: {
      NoteDraft draft;
      draft.atMilliseconds = *at;
      draft.untilMilliseconds = until;
      draft.text = *o.text;
      if (!o.meter.empty()) {
        // The meter is looked up by name or serial number; an unknown one is refused through
        // refused() like any other note error.
        const auto meter = notes.findMeter(o.meter);
        if (auto* error = std::get_if<NoteError>(&meter)) return refused(*error, language);
        draft.meterId = std::get<int64_t>(meter);
      }
      const auto added = notes.add(draft);
      if (auto* error = std::get_if<NoteError>(&added)) return refused(*error, language);
      // The message carries the new note's id, which --edit and --remove take.
      std::cout << utf8ToLocale(noteText(NoteTextAdded, language,
                                         {std::to_string(std::get<int64_t>(added)), o.logbook}))
                << std::endl;
      return ExitOk;
    }
    case Action::Edit:
      if (auto error = notes.edit(*o.id, *o.text)) return refused(*error, language);
      std::cout << utf8ToLocale(noteText(NoteTextEdited, language, {std::to_string(*o.id)})) << std::endl;
      return ExitOk;
    case Action::Remove:
      if (auto error = notes.remove(*o.id)) return refused(*error, language);
      std::cout << utf8ToLocale(noteText(NoteTextRemoved, language, {std::to_string(*o.id)})) << std::endl;
      return ExitOk;
  }
  return ExitOk;
}

// Runs during static initialisation: it copies kNoteCommand, gives the copy a run function that
// calls runNote, and registers it.
const CommandRegistration kRegistration{[] {
  Command command = kNoteCommand;
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) {
    return runNote(kNoteCommand, args, files);
  };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
