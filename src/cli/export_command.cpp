// lumetrevisor-cli export: a record file as CSV, as File > Open followed by
// File > Save as CSV file.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "cli_options.h"
#include "command.h"
#include "command_files.h"
#include "meter_session_cli.h"
#include "files/record_file_io.h"
#include "logbook_commands.h"
#include "program_settings.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// Holds what the command line asked for. Each optional field left unset keeps the value the record
// file brings when it is read; timeDisplayMode is 1 for --relative and 0 for --absolute, and an
// unset language leaves the language table as the program filled it.
struct ExportOptions {
  std::string recordFile;
  std::string csvFile;
  CsvEncoding encoding = CsvEncoding::Locale;
  std::optional<int32_t> decimalSymbol;
  std::optional<int32_t> listSeparator;
  std::optional<int32_t> timeDisplayMode;
  std::optional<int> language;
  std::string settingsFile;
  bool overwrite = false;
};

// An option that takes one of two words. The word's index in words is the value written through
// target, so "--separator semicolon" gives index 1 and sets listSeparator to 1.
struct Choice {
  const char* name;
  std::vector<std::string> words;  // index = the setting's value
  std::optional<int32_t> ExportOptions::*target;
};

// Parses the arguments, declares the files and has them checked, refuses an existing CSV without
// --overwrite, then opens the record file and writes the export with the options applied over the
// file's values.
int runExport(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  // A logbook argument hands the whole argument list to the logbook export, which takes its own
  // options (--meter, --from, --to, --daily).
  if (namesLogbook(args)) return runLogbookExport(command, args, files);
  ExportOptions options;
  std::optional<int32_t> language;
  const Choice choices[] = {
      {"--decimal", {"period", "comma"}, &ExportOptions::decimalSymbol},
      {"--separator", {"comma", "semicolon"}, &ExportOptions::listSeparator},
  };
  // Each argument is tried in a fixed order: the two-word choices, --encoding, --lang, --settings,
  // --csv, the flags, then the record file. The first match takes it and the loop goes on to the
  // next argument.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    bool done = false;
    for (const Choice& c : choices) {
      const OptionMatch m = matchOption(args, i, c.name, value);
      if (m == OptionMatch::No) continue;
      const auto index = wordIndex(value, c.words);
      // The same message serves a missing value and an unknown word, built from the two words,
      // e.g. "option '--decimal' takes period or comma".
      if (m == OptionMatch::MissingValue || !index)
        return usageError(command, std::string("option '") + c.name + "' takes " + c.words[0] + " or " + c.words[1]);
      options.*c.target = *index;
      done = true;
      break;
    }
    if (done) continue;
    // takeEncodingOption sets options.encoding itself on a match; here only its outcome is judged.
    OptionMatch m = takeEncodingOption(args, i, options.encoding);
    if (m == OptionMatch::MissingValue) return usageError(command, "option '--encoding' takes locale, utf-8-bom or cp932");
    if (m == OptionMatch::Yes) continue;
    m = matchOption(args, i, "--lang", value);
    if (m != OptionMatch::No) {
      // The index stands for the language: "ja" gives 0 and "en" gives 1.
      const auto index = wordIndex(value, {"ja", "en"});
      if (m == OptionMatch::MissingValue || !index) return usageError(command, "option '--lang' takes en or ja");
      options.language = *index;
      continue;
    }
    m = matchOption(args, i, "--settings", value);
    if (m == OptionMatch::MissingValue) return usageError(command, "option '--settings' needs a path");
    if (m == OptionMatch::Yes) {
      options.settingsFile = value;
      continue;
    }
    m = matchOption(args, i, "--csv", value);
    if (m == OptionMatch::MissingValue) return usageError(command, "option '--csv' needs a path");
    if (m == OptionMatch::Yes) {
      options.csvFile = value;
    } else if (arg == "--overwrite") {
      options.overwrite = true;
    } else if (arg == "--relative") {
      options.timeDisplayMode = 1;
    } else if (arg == "--absolute") {
      options.timeDisplayMode = 0;
    } else if (!arg.empty() && arg[0] != '-' && options.recordFile.empty()) {
      options.recordFile = arg;
    } else {
      return usageError(command, "unexpected argument '" + arg + "'");
    }
  }
  // Both required values are checked after the loop, so the options may come in any order.
  if (options.recordFile.empty()) return usageError(command, "no record file given");
  if (options.csvFile.empty()) return usageError(command, "option '--csv' is required");
  // The files are declared to CommandFiles before anything is opened; check reports the problem
  // itself and returns its exit status.
  files.writes("--csv", options.csvFile);
  files.reads("the record file", options.recordFile);
  files.reads("the settings file", programSettingsPath(options.settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;
  struct stat existing {};
  // lstat does not follow a symbolic link, so a link at the CSV path counts as an existing file
  // even when it points nowhere.
  if (!options.overwrite && ::lstat(options.csvFile.c_str(), &existing) == 0) {
    std::cerr << "lumetrevisor-cli " << command.name << ": " << options.csvFile
              << " is kept; give --overwrite to replace it\n";
    return ExitFileError;
  }

  // Loaded first so that reading the record file can overwrite its header, symbols and time
  // display mode.
  AppSettings settings = loadProgramSettings(options.settingsFile);
  // Only an explicit --lang refills the table; otherwise the header words stay in the language the
  // program already set.
  if (options.language) FillLanguageTable(*options.language);
  ConsoleUiHost ui;
  RecordStore store;
  GraphState graph;
  // As File > Open: the file's header, symbols and time display mode become
  // the values the export uses; the options then override them.
  if (!readRecordFile(options.recordFile, {settings, store, graph}, ui, languageTable())) return ExitFileError;
  // These overrides come after readRecordFile; applied before it, the file's own values would
  // replace them.
  if (options.decimalSymbol) settings.decimalSymbol = *options.decimalSymbol;
  if (options.listSeparator) settings.listSeparator = *options.listSeparator;
  if (options.timeDisplayMode) settings.timeDisplayMode = *options.timeDisplayMode;
  if (!exportRecordCsv(options.csvFile, store, settings, MeterIdentity{}, ui, languageTable(), options.encoding))
    return ExitFileError;
  // The count comes from the store readRecordFile filled, so it is the number of records the
  // export wrote.
  std::cout << "Wrote " << store.records.size() << " records to " << options.csvFile << "\n";
  return ExitOk;
}

// The command's name, summary and help text; the run function is left empty here and set by
// kRegistration below.
const Command kExportCommand{
    "export",
    "write a record file (.lxrd) as a CSV file",
    "Usage: lumetrevisor-cli export FILE.lxrd --csv OUT.csv [--overwrite] [--decimal period|comma]\n"
    "                              [--separator comma|semicolon] [--relative|--absolute]\n"
    "                              [--encoding locale|utf-8-bom|cp932] [--lang en|ja]\n"
    "                              [--settings FILE]\n"
    "       lumetrevisor-cli export LOGBOOK.lxlg --csv OUT.csv [--meter NAME]... [--from TIME]\n"
    "                              [--to TIME] [--daily] [--overwrite] [--decimal period|comma]\n"
    "                              [--separator comma|semicolon] [--encoding WORD] [--lang en|ja]\n"
    "\n"
    "Opens the record file as File > Open does (its record header, CSV symbols and\n"
    "time display mode become the values in use) and writes the CSV export as\n"
    "File > Save as CSV file does. The options override the file's values:\n"
    "  --overwrite   replace OUT.csv if it exists (otherwise it is kept)\n"
    "  --decimal     decimal symbol, period (.) or comma (,)\n"
    "  --separator   list separator, comma (,) or semicolon (;)\n"
    "  --relative    times relative to the first record, with a Base Time line\n"
    "  --absolute    real-time clock dates and times\n"
    "  --encoding    the CSV's character set: locale (the default), utf-8-bom\n"
    "                (UTF-8 with a byte-order mark) or cp932 (Shift_JIS as Windows\n"
    "                writes it; a header text it cannot hold is refused)\n"
    "  --lang        language of the header words (default: the program's)\n"
    "  --settings    the settings file to start from (default: the program's)\n"
    "\n"
    "The CSV file has CR LF line ends; an\n"
    "existing file is replaced only with --overwrite and only by a complete\n"
    "export, and never when it is the record file or the settings file. A\n"
    "record file that is refused prints the program's message and exits with\n"
    "status 1; an existing OUT.csv without --overwrite exits with status 1 too.\n"
    "\n"
    "Of a logbook, the CSV has one row per time (local date and time to the\n"
    "millisecond, and UTC) with a column per meter in lux, empty where that\n"
    "meter has no sample at that time (OVER over range, ---- no value, n.c. no\n"
    "sensor). --meter NAME takes that meter only (repeatable; default: every\n"
    "meter); --from TIME and --to TIME a span (YYYY/MM/DD,HH:MM:SS or +H:M:S after\n"
    "the first sample); --daily writes one file per local day,\n"
    "OUT-YYYY-MM-DD.csv.\n",
    {}};

// Copies kExportCommand and sets run to a lambda that calls runExport with kExportCommand, so
// usage errors carry the command's name. The lambda is invoked at once during static
// initialization.
const CommandRegistration kRegistration{[] {
  Command command = kExportCommand;
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) {
    return runExport(kExportCommand, args, files);
  };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
