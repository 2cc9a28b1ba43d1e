// lumetrevisor-cli record: connects to the meter, records with the program's
// record timing until the stop condition (or an interrupt, which acts as the
// Stop button), writes the record file and optionally the CSV export, and
// returns the meter to local operation.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/charset.h"
#include "base/file_io.h"
#include "app/monitor_control.h"
#include "ui/monitor_controls.h"
#include "cli_options.h"
#include "command.h"
#include "command_files.h"
#include "files/record_file.h"
#include "files/record_file_io.h"
#include "files/journal_lock.h"
#include "files/record_journal.h"
#include "meter_session_cli.h"
#include "program_settings.h"
#include "record/record_clock.h"
#include "record/recording.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// Upper bound of --count, checked by parseNumber in runRecord; it is 2^20 samples, and it fits in
// the int32_t dataCount that applyRecordOptions stores it in.
constexpr int kMaxDataCount = 1048576;
// Upper bound of --fast in tenths of a second; applyRecordOptions stores tenths - 1 as
// fastIntervalIndex, so 1..100 becomes index 0..99.
constexpr int kMaxFastTenths = 100;

// The parsed record options; an empty string or an empty optional means the option was not given.
// runRecord requires exactly one of count and time, and allows at most one of interval and
// fastTenths, before applyRecordOptions reads them.
struct RecordOptions {
  std::string out;
  std::string csv;
  std::optional<long long> count;
  std::optional<std::string> time;
  std::optional<std::string> interval;
  std::optional<long long> fastTenths;
  std::string settingsFile;
  std::string recover;
  CsvEncoding encoding = CsvEncoding::Locale;
};

// The rest of the main window, for the recording: the live settings and the
// connected meter.
class CliRecordEnvironment final : public RecordEnvironment {
 public:
  // Holds references only: the settings and the session are locals of runRecord declared before
  // the environment, so they outlive it.
  CliRecordEnvironment(const AppSettings& settings, MeterSession& session) : settings_(settings), session_(session) {}
  RecordSettings recordSettings() const override { return recordSettingsOf(settings_); }
  RecordHeader recordHeader() const override { return recordHeaderOf(settings_); }
  // A nonzero status-invalid value from the session's block becomes true; the connected flag below
  // is converted the same way.
  bool statusInvalid() const override { return session_.block.statusInvalid() != 0; }
  bool meterConnected() const override { return session_.meterConnected != 0; }
  MeterIdentity connectedMeter() const override { return session_.identity(); }
  // No capture runs in the command line, so this always reports none.
  bool captureRunning() const override { return false; }
  std::string languageText(int entry) const override { return languageTable().text(entry); }
  // The command line has no menus, so the recording's menu-state updates are dropped.
  void memoryMenuState(int) override {}
  void fileMenuState(int, int) override {}

 private:
  const AppSettings& settings_;
  MeterSession& session_;
};

// One line per sample as the record list shows it: number, time, value and
// unit, OVER.
class SamplePrinter final : public RecordPageObserver {
 public:
  // Keeps references to the recording's list model and store; runRecord registers it as the
  // model's observer, so each appended row prints at once.
  SamplePrinter(const RecordPageModel& model, const RecordStore& store) : model_(model), store_(store) {}
  void rowsReset() override {}
  // Only appended rows print; resets, removals and selection changes print nothing.
  void rowAppended(int row) override {
    const RecordRow& r = model_.rows()[static_cast<size_t>(row)];
    // The number printed is the store's record count when the row arrives, not the row index.
    std::string line = std::to_string(store_.state.recordCount) + "\t" + r.timeText + "\t" + r.valueText;
    // The OVER field is added only when the row has one, so a line has three or four tab-separated
    // fields.
    if (!r.overText.empty()) line += "\t" + r.overText;
    // Converted from UTF-8 to the locale's character set; endl flushes each line so a pipe sees
    // every sample as it is taken.
    std::cout << utf8ToLocale(line) << std::endl;
  }
  void rowRemoved(int) override {}
  void selectionChanged(int) override {}

 private:
  const RecordPageModel& model_;
  const RecordStore& store_;
};

// The record settings after the options, checked as the settings dialog
// checks them; false (after the message) when they cannot be used.
bool applyRecordOptions(const Command& command, const RecordOptions& o, AppSettings& s) {
  const LanguageTable& texts = languageTable();
  // Here count and time cannot both be absent, because runRecord has already checked them, so
  // *o.time is only read when --time was given. totalMode 0 stops on a sample count and 1 on a
  // record time.
  if (o.count) {
    s.totalMode = 0;
    // The count was range-checked to 1..kMaxDataCount, so the cast keeps its value.
    s.dataCount = static_cast<int32_t>(*o.count);
  } else if (!parseHms(*o.time, s.recordHours, s.recordMinutes, s.recordSeconds)) {
    usageError(command, "option '--time' takes H:M:S, each 0..99");
    return false;
  } else {
    s.totalMode = 1;
  }
  // With neither --interval nor --fast, the interval mode and values from the settings file stay
  // as they are.
  if (o.interval) {
    if (!parseHms(*o.interval, s.intervalHours, s.intervalMinutes, s.intervalSeconds)) {
      usageError(command, "option '--interval' takes H:M:S, each 0..99");
      return false;
    }
    s.intervalMode = 0;
  } else if (o.fastTenths) {
    s.intervalMode = 1;
    // For example, --fast 5 (500 ms) gives index 4.
    s.fastIntervalIndex = static_cast<int32_t>(*o.fastTenths - 1);
  }
  // The normal interval must be at least one second. In normal mode a zero interval is refused; in
  // fast mode it is quietly raised, so 0:0:0 becomes 0:0:1.
  const int32_t interval = intervalTotalSeconds(s.intervalHours, s.intervalMinutes, s.intervalSeconds);
  if (interval == 0) {
    if (s.intervalMode == 0) {
      printMessage(texts.text(TextIntervalAtLeastOneSecond));
      return false;
    }
    s.intervalSeconds = 1;
  }
  const int32_t n = intervalTotalSeconds(s.intervalHours, s.intervalMinutes, s.intervalSeconds);
  // A record time shorter than the normal interval is refused in time mode. In count mode it is
  // replaced by the interval: with --count 10, an interval of 0:0:5 and a stored record time of
  // 0:0:2, the record time becomes 0:0:5.
  if (intervalTotalSeconds(s.recordHours, s.recordMinutes, s.recordSeconds) < n) {
    if (s.totalMode == 1) {
      printMessage(texts.text(TextRecordTimeTooShort));
      return false;
    }
    s.recordHours = s.intervalHours;
    s.recordMinutes = s.intervalMinutes;
    s.recordSeconds = s.intervalSeconds;
  }
  return true;
}

// Writes "lumetrevisor-cli NAME: message" to stderr; unlike usageError it sets no exit status, so
// the caller chooses it.
void fileError(const Command& command, const std::string& message) {
  std::cerr << "lumetrevisor-cli " << command.name << ": " << message << "\n";
}

// Another running program (the desktop program, another record) keeps the
// journal of these settings: nothing here may write or remove it.
std::string journalBusyText(const std::string& journalPath) {
  return "another running program keeps the recording journal '" + journalPath +
         "': record when it has ended, or give another settings file with '--settings'";
}

// --recover: the journal of a recording that did not end normally becomes
// the record file (and its CSV export); the journal goes once the file is
// written.
int recoverRecording(const Command& command, const RecordOptions& o, std::optional<int> language) {
  // The settings file is loaded first, so a --lang given to --recover replaces its language for
  // the messages that follow.
  AppSettings settings = loadProgramSettings(o.settingsFile);
  if (language) FillLanguageTable(*language);
  const std::string journalPath = programJournalPath(o.settingsFile);
  // The lock is taken before the journal is read and is held to the end of the function, across
  // the read, the writes and the unlink.
  const JournalLock lock(journalPath);
  if (!lock.held()) {
    fileError(command, journalBusyText(journalPath));
    return ExitFileError;
  }
  // Three refusals follow, in order: no journal, a read error, and a file that is not a recording
  // journal. Each returns before anything is written, so the journal stays untouched.
  JournalFileRecovery found = readJournalFile(journalPath);
  if (!found.found) {
    fileError(command, "no recording journal is waiting in '" + journalPath + "'");
    return ExitFileError;
  }
  if (!found.error.empty()) {
    fileError(command, found.error);
    return ExitFileError;
  }
  if (found.recovery.outcome != JournalOutcome::Recovered) {
    fileError(command, "'" + journalPath + "' is not a recording journal; it is left as it is");
    return ExitFileError;
  }
  // Both outputs are checked before either is written; an empty --csv is skipped.
  for (const std::string& file : {o.recover, o.csv}) {
    if (file.empty()) continue;
    if (const std::string refusal = fileWriteRefusal(file); !refusal.empty()) {
      fileError(command, "cannot write '" + file + "': " + refusal);
      return ExitFileError;
    }
  }

  ConsoleUiHost ui;
  RecordStore store;
  GraphState graph;
  // The identity and the message are taken before the contents are moved into the store and graph
  // below; after the move they can no longer be read from found.
  const MeterIdentity meter = found.recovery.contents.identity;
  const std::string message = journalRecoveredMessage(found.recovery, languageTable().language());
  applyRecoveredRecords(std::move(found.recovery.contents), {settings, store, graph});
  const RecordFileTargets live{settings, store, graph};
  // On failure the journal is not unlinked, so the records can still be recovered again.
  if (!writeRecordFile(o.recover, live, meter, ui, languageTable())) return ExitFileError;
  std::cout << utf8ToLocale(message) << std::endl;
  std::cout << "Wrote " << store.records.size() << " records to " << o.recover << std::endl;
  int status = ExitOk;
  // A failed CSV export sets exit 1 but does not keep the journal, because the record file already
  // holds the records.
  if (!o.csv.empty()) {
    if (exportRecordCsv(o.csv, store, settings, meter, ui, languageTable(), o.encoding)) {
      std::cout << "Wrote " << o.csv << std::endl;
    } else {
      status = ExitFileError;
    }
  }
  // A journal that cannot be removed is only reported; the exit status stays as it was.
  if (::unlink(journalPath.c_str()) != 0) fileError(command, "cannot remove '" + journalPath + "'");
  return status;
}

// Parses the options, then takes one of two paths: --recover goes to recoverRecording, and every
// other run connects, records, writes and releases the meter.
int runRecord(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  RecordOptions o;
  bool languageGiven = false;
  std::vector<std::string> meterArgs;
  // Each argument is tried against the named options, then --encoding; whatever is left, including
  // --port and --lang, is collected for parseMeterOptions. A repeated option keeps its last value.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    bool used = false;
    for (const char* name : {"--out", "--csv", "--count", "--time", "--interval", "--fast", "--settings", "--recover"}) {
      const OptionMatch m = matchOption(args, i, name, value);
      if (m == OptionMatch::No) continue;
      // usageError's result is the exit status returned from here.
      if (m == OptionMatch::MissingValue) return usageError(command, std::string("option '") + name + "' needs a value");
      const std::string n = name;
      long long number = 0;
      if (n == "--out") o.out = value;
      if (n == "--csv") o.csv = value;
      if (n == "--settings") o.settingsFile = value;
      if (n == "--recover") o.recover = value;
      if (n == "--time") o.time = value;
      if (n == "--interval") o.interval = value;
      if (n == "--count") {
        if (!parseNumber(value, 1, kMaxDataCount, number))
          return usageError(command, "option '--count' takes a number of samples, 1.." + std::to_string(kMaxDataCount));
        o.count = number;
      }
      if (n == "--fast") {
        if (!parseNumber(value, 1, kMaxFastTenths, number))
          return usageError(command, "option '--fast' takes tenths of a second, 1.." + std::to_string(kMaxFastTenths));
        o.fastTenths = number;
      }
      used = true;
      break;
    }
    if (used) continue;
    const OptionMatch encoding = takeEncodingOption(args, i, o.encoding);
    if (encoding == OptionMatch::MissingValue)
      return usageError(command, "option '--encoding' takes locale, utf-8-bom or cp932");
    if (encoding == OptionMatch::Yes) continue;
    // A prefix test, so both "--lang ja" and "--lang=ja" count as given. The argument still goes
    // to meterArgs, where its value is parsed.
    languageGiven = languageGiven || args[i].rfind("--lang", 0) == 0;
    meterArgs.push_back(args[i]);
  }
  // Recovery allows only --csv, --settings, --encoding and --lang; recording options and --port
  // are refused.
  if (!o.recover.empty()) {
    if (!o.out.empty() || o.count || o.time || o.interval || o.fastTenths)
      return usageError(command, "option '--recover' takes no recording options");
    MeterOptions languageOnly;
    // parseMeterOptions is used here only for the language; a port found in the result is refused
    // on the next line.
    if (int status = parseMeterOptions(command, meterArgs, false, languageOnly); status != ExitOk) return status;
    if (!languageOnly.port.empty()) return usageError(command, "option '--recover' takes no '--port'");
    // Every path the run will write or read is declared first; files.check then runs once over all
    // of them, and a nonzero status ends the command.
    files.writes("--recover", o.recover);
    files.writes("--csv", o.csv);
    files.writes("the recording journal", programJournalPath(o.settingsFile));
    files.reads("the settings file", programSettingsPath(o.settingsFile));
    if (int status = files.check(command); status != ExitOk) return status;
    // Without --lang, nullopt leaves the settings file's language in use.
    return recoverRecording(command, o, languageGiven ? std::optional<int>(languageOnly.language) : std::nullopt);
  }
  MeterOptions meterOptions;
  if (int status = parseMeterOptions(command, meterArgs, false, meterOptions); status != ExitOk) return status;
  if (o.out.empty()) return usageError(command, "option '--out' is required");
  // The two flags are equal when both options or neither were given, and either case is refused.
  if (o.count.has_value() == o.time.has_value()) return usageError(command, "give one of '--count' and '--time'");
  if (o.interval && o.fastTenths) return usageError(command, "give only one of '--interval' and '--fast'");
  const std::string journalPath = programJournalPath(o.settingsFile);
  files.writes("--out", o.out);
  files.writes("--csv", o.csv);
  files.writes("the recording journal", journalPath);
  files.reads("the settings file", programSettingsPath(o.settingsFile));
  files.reads("--port", meterOptions.port);
  if (int status = files.check(command); status != ExitOk) return status;

  AppSettings settings = loadProgramSettings(o.settingsFile);
  // The settings file's language, read right after loading; it is filled back into the table
  // before recording when --lang was not given.
  const int settingsLanguage = languageTable().language();
  // applyRecordOptions has already printed why the options cannot be used.
  if (!applyRecordOptions(command, o, settings)) return ExitUsage;
  // A new recording would take the journal's place: what it holds is
  // recovered (or removed) first.
  JournalLock journalLock(journalPath);
  // A journal held by another process is neither read nor written.
  if (!journalLock.held()) {
    fileError(command, journalBusyText(journalPath));
    return ExitFileError;
  }
  // Any waiting journal blocks the recording, so its samples cannot be overwritten; the user must
  // run --recover first.
  if (readJournalFile(journalPath).found) {
    printMessage(journalWaitingMessage(languageTable().language()));
    fileError(command, "the journal of a recording that did not end normally is waiting in '" + journalPath +
                           "': recover it with 'lumetrevisor-cli record --recover FILE.lxrd'");
    return ExitFileError;
  }
  // Found out now rather than after the recording.
  for (const std::string& file : {o.out, o.csv}) {
    if (file.empty()) continue;
    if (const std::string refusal = fileWriteRefusal(file); !refusal.empty()) {
      std::cerr << "lumetrevisor-cli " << command.name << ": cannot write '" << file << "': " << refusal << "\n";
      return ExitFileError;
    }
  }
  // A zero result from preparing the port means no meter, exit 3.
  if (prepareMeterPort(command, meterOptions) == 0) return ExitFailed;
  if (!languageGiven) FillLanguageTable(settingsLanguage);
  // From here SIGINT and SIGTERM are seen through stopRequested, so an interrupt ends the
  // recording as Stop does and the files are still written.
  installStopSignals();

  ConsoleUiHost ui;
  MeterSession session;
  CliRecordEnvironment env(settings, session);
  // Shared by the recording and the session's recording hooks below.
  std::atomic<int32_t> recordingFlag{0};
  std::atomic<int32_t> startPending{0};
  std::optional<RecordJournal> journal;  // outlives the recording's use of it
  // The recording is built first because the journal takes a reference to it; setJournal then
  // links them in the other direction.
  Recording recording(ui, session.handOver, systemRecordClock(), env, recordingFlag, startPending);
  // The lock moves into the journal, which holds it for the rest of the run; journalLock is not
  // used after this.
  journal.emplace(std::move(journalLock), settings, recording);
  recording.setJournal(&*journal);
  // A fixed 400x300 area, since no window exists.
  recording.initialise(PixelRect{0, 0, 400, 300});
  // The graph's scale and time span are saved in the record file; its
  // picture is never shown here.
  recording.graph().setUnseen(true);
  // Uses the interval after applyRecordOptions, so --interval or --fast set the graph's time span.
  recording.graph().setGraphIntervalSeconds(intervalTotalSeconds(settings));
  SamplePrinter printer(recording.list().model(), recording.store());
  recording.list().model().setObserver(&printer);
  // The session asks whether a recording runs through recordingFlag and stops it through
  // recording.stop(); both lambdas capture locals of this function by reference.
  session.setRecordingHooks({[&] { return recordingFlag.load() != 0; }, [&] { recording.stop(); }});

  bool commError = false;
  MonitorHooks hooks;
  // A communication failure sets commError and stops the sample timer; the samples taken so far
  // are kept and written below with exit 3.
  hooks.stopRecordingThreads = [&] {
    commError = true;
    recording.stopTimer();
  };
  hooks.connected = [&](const MeterIdentity& meter) { recording.onMeterConnected(meter); };
  hooks.disconnected = [&] { recording.onMeterDisconnected(); };
  MonitorControl control(ui, session, std::move(hooks));
  // release.release() at the end sends the meter back to local operation; the early return after a
  // failed connect returns before it.
  MeterRelease release(ui, control, session);
  control.startUp(false);

  // Connect as the Monitor button does; this always runs to its end.
  if (!connectMonitor(ui, control, session)) return ExitFailed;
  // Start does nothing until the meter has delivered a valid status.
  ui.runUntil([&] { return !session.meterConnected || session.block.statusInvalid() == 0; });

  // An interrupt during the connection means no recording starts, but the files are still written
  // below.
  if (session.meterConnected && !stopRequested()) {
    recording.onStart();
    // Runs the event loop until the stop condition or a stop request ends the recording.
    ui.runUntil([&] { return !recording.isRecording(); });
    if (recording.isRecording()) recording.onStop();  // interrupted: as the Stop button
    ui.runUntil([] { return true; }, false);          // what the stop posted
  }

  // A journal error is reported but changes neither the status nor whether the files are written.
  if (const std::string problem = journal->error(); !problem.empty())
    fileError(command, "the recording journal could not be kept: " + problem);
  // A clean run with no samples still writes an empty record file. A communication failure writes
  // only when samples exist: after 12 samples it writes them and exits 3, and with none it writes
  // nothing.
  int status = commError ? ExitFailed : ExitOk;
  if (recording.store().state.recordCount > 0 || !commError) {
    const RecordFileTargets live{settings, recording.store(), recording.graph().state()};
    if (writeRecordFile(o.out, live, session.identity(), ui, languageTable())) {
      std::cout << "Wrote " << recording.store().records.size() << " records to " << o.out << std::endl;
      // The journal is discarded only once the records are in a file, either --out or the rescue
      // file.
      journal->discard();
    } else {
      status = ExitFileError;
      // The samples cannot be taken again: keep them somewhere, in a file of
      // a fresh name that no one else could have prepared.
      const char* tmp = std::getenv("TMPDIR");
      // TMPDIR is used only when set and non-empty, and /tmp otherwise. If the rescue file also
      // fails, the journal is kept for --recover.
      if (const auto rescue = writeRescueRecordFile(tmp && *tmp ? tmp : "/tmp", live, session.identity())) {
        std::cerr << "lumetrevisor-cli " << command.name << ": the records were written to " << *rescue << "\n";
        journal->discard();
      }
    }
    // The CSV is attempted even when the record file could not be written.
    if (!o.csv.empty()) {
      if (!exportRecordCsv(o.csv, recording.store(), settings, session.identity(), ui, languageTable(),
                           o.encoding)) {
        status = ExitFileError;
      } else {
        std::cout << "Wrote " << o.csv << std::endl;
      }
    }
  }

  // Reached on every path after a successful connect, whether the recording ended normally, by
  // interrupt or by communication failure.
  release.release();  // as Stop Monitor: ":SYST:GTL"
  return status;
}

// Name, one-line summary and help text; run is left empty here and set when the command is
// registered.
const Command kRecordCommand{
    "record",
    "record from the meter into a record file (and a CSV file)",
    "Usage: lumetrevisor-cli record --port DEVICE --out FILE.lxrd (--count N | --time H:M:S)\n"
    "                              [--interval H:M:S | --fast TENTHS] [--csv FILE.csv]\n"
    "                              [--encoding locale|utf-8-bom|cp932] [--lang en|ja]\n"
    "                              [--settings FILE]\n"
    "       lumetrevisor-cli record --recover FILE.lxrd [--csv FILE.csv] [--settings FILE]\n"
    "\n"
    "Connects to the meter as the Monitor button does, records as the Start\n"
    "button does until the stop condition, writes the record file (and the CSV\n"
    "export), and returns the meter to local operation (\":SYST:GTL\"). Each\n"
    "sample prints one line, tab-separated: number, time, value and unit, OVER.\n"
    "Ctrl+C (SIGINT or SIGTERM) stops the recording as the Stop button does; the\n"
    "files are still written.\n"
    "\n"
    "The record header, CSV symbols, time display mode and the interval come from\n"
    "the program's settings file; the options override them:\n"
    "  --count N          stop after N samples (1..1048576)\n"
    "  --time H:M:S       stop after this record time (each part 0..99)\n"
    "  --interval H:M:S   normal interval, at least one second\n"
    "  --fast TENTHS      fast interval of TENTHS x 100 ms (1..100)\n"
    "  --out FILE.lxrd    the record file to write\n"
    "  --csv FILE.csv     also write the CSV export\n"
    "  --encoding WORD    the CSV's character set: locale (the default), utf-8-bom\n"
    "                     or cp932 (Shift_JIS; a header text it cannot hold is refused)\n"
    "  --port DEVICE      the meter's serial port or a simulated meter's terminal\n"
    "  --settings FILE    the settings file to start from (default: the program's)\n"
    "  --lang en|ja       language of the messages and CSV words (default: the program's)\n"
    "\n"
    "A file that cannot be written is reported before the recording starts; if\n"
    "FILE.lxrd still cannot be written at the end, the records go to a new file\n"
    "$TMPDIR/lumetrevisor-record-XXXXXX.lxrd (named on stderr). --out, --csv and\n"
    "the settings file must be different files.\n"
    "\n"
    "Every sample also goes to a journal beside the settings file\n"
    "(LX5810record.journal), flushed to disk at least once a second; it is removed\n"
    "once the record file is written. A journal left by a recording that did not\n"
    "end normally (killed, crashed, power cut) is told of at the next start, which\n"
    "records nothing until it is recovered:\n"
    "  --recover FILE.lxrd  write the journal's records (every whole record, also\n"
    "                       of a damaged journal) to FILE.lxrd and remove it\n"
    "While another program (the desktop program, another record) runs with the\n"
    "same journal, record and --recover leave it alone and exit 1.\n"
    "\n"
    "Exit status: 0 recorded and written, 1 a file could not be written, 2 usage\n"
    "error, 3 no meter, or the connection failed during the recording (what was\n"
    "recorded is still written).\n",
    {}};

// Built during static initialisation by an immediately invoked lambda, which copies the descriptor
// and binds run to runRecord with that descriptor.
const CommandRegistration kRegistration{[] {
  Command command = kRecordCommand;
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) {
    return runRecord(kRecordCommand, args, files);
  };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
