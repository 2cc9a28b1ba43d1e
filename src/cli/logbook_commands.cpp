/*
 * Runs the logbook stats, report and export commands of the command-line tool. Each command parses
 * its arguments into LogbookArgs with parse, using a mask that says which options it takes. It
 * then registers the files it reads and writes with CommandFiles and checks them, picks a
 * language, and calls open to load the logbook and resolve meters and the time span. Stats builds
 * one Field list per meter and prints key=value lines, a tab-separated table or JSON. Report
 * checks that some sample lies in the span and writes a PDF, and export lists every CSV path and
 * span before writing any of them.
 */
#include "logbook_commands.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>

#include "base/charset.h"
#include "base/settings.h"
#include "base/utc_time.h"
#include "cli_options.h"
#include "command_files.h"
#include "daily_lines.h"
#include "files/record_file_io.h"
#include "logbook/logbook.h"
#include "logbook/logbook_csv.h"
#include "logbook/logbook_statistics.h"
#include "meter_session_cli.h"
#include "offscreen_gui.h"
#include "program_settings.h"
#include "render/logbook_report.h"
#include "span_options.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// Options gathered by parse for any of the three commands. The optional fields let later code tell
// "not given" apart from a value, so language, decimal and separator can fall back to the settings
// file.
struct LogbookArgs {
  std::string path;
  std::vector<std::string> meterNames;
  SpanOptions span;
  bool json = false;
  std::string settingsFile;
  std::string pdf;
  std::optional<int> language;
  std::string csv;
  bool daily = false;
  bool overwrite = false;
  std::optional<int32_t> decimal;
  std::optional<int32_t> separator;
  CsvEncoding encoding = CsvEncoding::Locale;
};

// Bit flags naming the calling command, combined with | so one option can be offered to several
// commands at once.
enum Accepts { kStats = 1, kReport = 2, kExport = 4 };

// Walks the arguments in one pass. Each is tried first as a span option, then against the named
// options the mask allows, then as a flag, and last as the single logbook path. Anything left is a
// usage error, and the function returns ExitOk or usageError's status.
int parse(const Command& command, const std::vector<std::string>& args, int accepts, LogbookArgs& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value, error;
    // Export skips the general span parser, so --threshold and --class fall through to "unexpected
    // argument" there.
    OptionMatch m = accepts & kExport ? OptionMatch::No : takeSpanOption(args, i, o.span, error);
    if (accepts & kExport) {
      // The CSV takes a span, not thresholds or a class.
      if (args[i].starts_with("--from") || args[i].starts_with("--to")) m = takeSpanOption(args, i, o.span, error);
    }
    if (m == OptionMatch::MissingValue) return usageError(command, error);
    if (m == OptionMatch::Yes) continue;
    // Returns No without looking at the argument when the command is not in who. So --pdf given to
    // stats falls through to the final error branch.
    const auto option = [&](const char* name, int who) {
      if (!(accepts & who)) return OptionMatch::No;
      return matchOption(args, i, name, value);
    };
    if ((m = option("--meter", kStats | kReport | kExport)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--meter' needs a meter's name");
      o.meterNames.push_back(value);
    } else if ((m = option("--settings", kStats | kReport | kExport)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--settings' needs a path");
      o.settingsFile = value;
    } else if ((m = option("--pdf", kReport)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--pdf' takes a value");
      o.pdf = value;
    } else if ((m = option("--csv", kExport)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--csv' needs a path");
      o.csv = value;
    } else if ((m = option("--lang", kReport | kExport)) != OptionMatch::No) {
      // Index 0 is ja and 1 is en. A missing value and an unknown word share one message because
      // both are checked after the match.
      const auto word = wordIndex(value, {"ja", "en"});
      if (m == OptionMatch::MissingValue || !word) return usageError(command, "option '--lang' takes en or ja");
      o.language = *word == 0 ? kLanguageJapanese : kLanguageEnglish;
    } else if ((m = option("--decimal", kExport)) != OptionMatch::No) {
      const auto word = wordIndex(value, {"period", "comma"});
      if (m == OptionMatch::MissingValue || !word) return usageError(command, "option '--decimal' takes period or comma");
      // Stored as its index in the list (period 0, comma 1) and later handed to csvSymbols in
      // place of the settings' decimal symbol.
      o.decimal = *word;
    } else if ((m = option("--separator", kExport)) != OptionMatch::No) {
      const auto word = wordIndex(value, {"comma", "semicolon"});
      if (m == OptionMatch::MissingValue || !word)
        return usageError(command, "option '--separator' takes comma or semicolon");
      o.separator = *word;
    } else if ((accepts & kExport) && (m = takeEncodingOption(args, i, o.encoding)) != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--encoding' takes locale, utf-8-bom or cp932");
    } else if ((accepts & kStats) && args[i] == "--json") {
      o.json = true;
    } else if (((accepts & kExport) || accepts == kStats) && args[i] == "--daily") {
      o.daily = true;
    } else if ((accepts & kExport) && args[i] == "--overwrite") {
      o.overwrite = true;
    } else if (!args[i].empty() && args[i][0] != '-' && o.path.empty()) {
      o.path = args[i];
    } else {
      return usageError(command, "unexpected argument '" + args[i] + "'");
    }
  }
  if (o.path.empty()) return usageError(command, "no logbook given");
  // Stats only: daily tables use the span and --lit, while the summary uses thresholds and class,
  // so mixing them is refused.
  if (accepts == kStats) {
    if (o.daily && (!o.span.thresholds.empty() || o.span.responsivity))
      return usageError(command, "--daily takes --from, --to and --lit, not --threshold or --class");
    if (!o.daily && o.span.litAbove) return usageError(command, "--lit goes with --daily");
  }
  return ExitOk;
}

// The logbook read, and the meters asked for (all of them by default).
struct Opened {
  // The opened logbook, owned here and used by every later step of the command.
  std::unique_ptr<Logbook> book;
  // Series indexes into book, in --meter order, or every meter in file order.
  std::vector<size_t> meters;
  // Inclusive UTC millisecond bounds. The extreme defaults let an unbounded side admit every
  // sample.
  int64_t from = INT64_MIN, to = INT64_MAX;
};

// Opens the logbook and maps each --meter name to its series index. An unknown name prints every
// name the book holds and returns ExitUsage. It then converts --from and --to into inclusive
// bounds in out.from and out.to.
int open(const Command& command, const LogbookArgs& o, int language, Opened& out) {
  auto book = Logbook::open(o.path);
  if (!book) {
    printMessage(book.error().message(language));
    return ExitFileError;
  }
  out.book = std::move(book.value());
  for (const std::string& name : o.meterNames) {
    const auto m = out.book->findMeter(name);
    if (!m) {
      std::string names;
      for (size_t k = 0; k < out.book->meterCount(); ++k)
        names += (k ? ", " : "") + out.book->series(k).meter().name;
      printMessage(LogbookError{LogbookProblem::NoSuchMeter, {name, o.path, names}}.message(language));
      return ExitUsage;
    }
    out.meters.push_back(*m);
  }
  if (o.meterNames.empty())
    for (size_t k = 0; k < out.book->meterCount(); ++k) out.meters.push_back(k);
  // The span's ends: local times as the CSV writes them (to the second, so
  // a bound takes in its whole second), or a time after the first sample.
  const int64_t first = out.book->firstMilliseconds().value_or(0);
  // A relative bound counts seconds after the first sample: offset 3600 with first 1,000,000 gives
  // 4,600,000. An absolute one is split into local date fields and converted to UTC, and it gives
  // nullopt when that local time does not exist.
  const auto bound = [&](const TimeBound& b) -> std::optional<int64_t> {
    if (b.offsetSeconds) return first + *b.offsetSeconds * 1000;
    const auto f = oleDateFields(*b.absolute);
    return f ? utcMillisecondsOfLocal(*f) : std::nullopt;
  };
  if (o.span.from) {
    const auto t = bound(*o.span.from);
    if (!t) return usageError(command, "option '--from' names a time the local clock never shows");
    out.from = *t;
  }
  if (o.span.to) {
    const auto t = bound(*o.span.to);
    if (!t) return usageError(command, "option '--to' names a time the local clock never shows");
    // Adds 999 so the bound covers its whole second: --to at 12:00:00 then takes in samples up to
    // 12:00:00.999.
    out.to = *t + 999;
  }
  // Checked after both bounds are converted. Equal bounds are allowed and select a single second.
  if (out.from > out.to) return usageError(command, "--from lies after --to");
  return ExitOk;
}

// Formats with printf's %.*f, so value 3.14159 with 2 decimals gives "3.14".
std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string thresholdKey(double lux) {
  char buf[400];
  const auto end = std::to_chars(buf, buf + sizeof buf, lux, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// One value of the output: a number with its decimals, a text, or nothing.
struct Field {
  // An empty text prints as null in JSON and as nothing after '=' in plain output. A number field
  // is written to JSON bare instead of quoted.
  std::string key;
  std::optional<std::string> text;
  bool number = false;
};

// Builds one meter's output fields in a fixed order, which is also the row order of the
// side-by-side table. Missing statistics (no median, no minimum) become empty fields rather than
// being dropped.
std::vector<Field> fieldsOf(const LogMeter& meter, const LogSpanStatistics& st) {
  const LogSummary& s = st.summary;
  std::vector<Field> f;
  const auto text = [&](std::string key, std::optional<std::string> v) { f.push_back({std::move(key), v, false}); };
  const auto num = [&](std::string key, std::optional<double> v, int decimals) {
    f.push_back({std::move(key), v ? std::optional(fixed(*v, decimals)) : std::nullopt, true});
  };
  const auto count = [&](std::string key, uint64_t v) { f.push_back({std::move(key), std::to_string(v), true}); };
  const auto time = [&](std::string key, const std::optional<LogExtreme>& v) {
    text(std::move(key), v ? std::optional(localTimeText(v->utcMilliseconds)) : std::nullopt);
  };
  text("meter", meter.name);
  text("serial", meter.serial);
  count("samples", s.samples);
  count("valid", s.valid);
  count("over", s.over);
  count("no_value", s.noValue);
  count("no_sensor", s.noSensor);
  num("mean", s.mean(), 2);
  num("median", st.ranks ? std::optional(st.ranks->median) : std::nullopt, 2);
  num("std", s.standardDeviation(), 2);
  num("min", s.minimum ? std::optional(s.minimum->lux) : std::nullopt, 2);
  time("min_time", s.minimum);
  num("max", s.maximum ? std::optional(s.maximum->lux) : std::nullopt, 2);
  time("max_time", s.maximum);
  num("p5", st.ranks ? std::optional(st.ranks->percentile5) : std::nullopt, 2);
  num("p95", st.ranks ? std::optional(st.ranks->percentile95) : std::nullopt, 2);
  num("exposure_lxh", s.luxHours, 2);
  // Marked as a number so JSON writes a bare true or false rather than a quoted string.
  f.push_back({"exposure_lower_bound", std::string(s.exposure().lowerBound ? "true" : "false"), true});
  num("hours", s.hours, 3);
  num("annual_lxh", st.projectedAnnualLuxHours, 2);
  text("first_time", s.firstMilliseconds ? std::optional(localTimeText(*s.firstMilliseconds)) : std::nullopt);
  text("last_time", s.lastMilliseconds ? std::optional(localTimeText(*s.lastMilliseconds)) : std::nullopt);
  // Two keys per threshold: 50 lx gives above_50 and at_or_below_50, each a share to three
  // decimals.
  for (const ThresholdTime& t : st.thresholds) {
    num("above_" + thresholdKey(t.lux), t.shareAbove, 3);
    num("at_or_below_" + thresholdKey(t.lux), t.shareAtOrBelow, 3);
  }
  // Class, limit and remaining-days fields appear only when the statistics carry a judgement.
  if (st.judgement) {
    const ExposureJudgement& j = *st.judgement;
    text("class", std::string(responsivityKey(j.responsivity)));
    num("limit_lux", j.limits.limitingLux, 2);
    num("hours_above_limit", j.hoursAboveLimit, 3);
    num("annual_limit_lxh", j.limits.annualLuxHours, 2);
    num("annual_limit_used", j.annualLimitShareUsed, 3);
    num("projected_annual_limit_share", j.projectedAnnualLimitShare, 3);
    num("days_of_limit_left", j.daysOfLimitLeft, 1);
  }
  return f;
}

// Writes the fields in order as one JSON object. An empty text becomes null, number fields go bare
// and text fields are quoted through jsonText.
std::string jsonObject(const std::vector<Field>& fields) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    out += (i ? ", " : "") + jsonText(f.key) + ": ";
    out += !f.text ? "null" : f.number ? *f.text : jsonText(*f.text);
  }
  return out + "}";
}

// --lang wins. Otherwise the settings file is loaded just to read its language.
int languageOf(const LogbookArgs& o) {
  if (o.language) return *o.language;
  return normalizeLanguageCode(loadProgramSettings(o.settingsFile).language);
}

// Each meter's table per day: a line meter=NAME, then its days as a record
// file's; with --json one object per meter with its days.
int printLogbookDaily(const LogbookArgs& o, const Opened& book, int language) {
  // Every meter's table is built before any is printed, so a damaged block stops the command with
  // nothing written to standard output.
  std::vector<std::string> tables;
  for (const size_t m : book.meters) {
    // Without --lit the threshold for lit time is 0.0.
    const auto days = logDailyExposure(book.book->series(m), book.from, book.to, o.span.litAbove.value_or(0.0));
    if (!days) {
      printMessage(LogbookError{LogbookProblem::Damaged, {o.path, "a block cannot be read"}}.message(language));
      return ExitFileError;
    }
    const LogMeter& meter = book.book->series(m).meter();
    if (o.json) {
      tables.push_back("{\"meter\": " + jsonText(meter.name) + ", \"serial\": " + jsonText(meter.serial) +
                       ", \"days\": " + dailyTable(*days, true) + "}");
    } else {
      // Only the meter line is converted to the locale encoding here; the table text is appended
      // as dailyTable returns it.
      tables.push_back(utf8ToLocale("meter=" + meter.name) + "\n" + dailyTable(*days, false));
    }
  }
  // A single meter prints its object alone, while several are wrapped with the logbook path, the
  // same shapes stats uses.
  if (o.json && tables.size() == 1) {
    std::cout << tables[0] << "\n";
  } else if (o.json) {
    std::cout << "{\"logbook\": " << jsonText(o.path) << ", \"meters\": [";
    for (size_t k = 0; k < tables.size(); ++k) std::cout << (k ? ",\n" : "\n") << tables[k];
    std::cout << "\n]}\n";
  } else {
    for (const std::string& t : tables) std::cout << t;
  }
  std::cout.flush();
  // The stream state is tested after the flush so a failed write returns ExitFileError.
  return std::cout ? ExitOk : ExitFileError;
}

}  // namespace

// True when any non-option argument is a file isLogbookFile accepts.
bool namesLogbook(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (!a.empty() && a[0] != '-' && isLogbookFile(a)) return true;
  return false;
}

// Files are registered and checked before languageOf loads the settings and before open reads the
// logbook.
int runLogbookStats(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  LogbookArgs o;
  if (int status = parse(command, args, kStats, o); status != ExitOk) return status;
  files.reads("the logbook", o.path);
  files.reads("the settings file", programSettingsPath(o.settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;
  const int language = languageOf(o);
  Opened book;
  if (int status = open(command, o, language, book); status != ExitOk) return status;
  if (o.daily) return printLogbookDaily(o, book, language);
  std::vector<std::vector<Field>> perMeter;
  for (const size_t m : book.meters) {
    // Statistics over the inclusive span, with the thresholds and class passed through. An empty
    // result means a block could not be read.
    const auto st = logSpanStatistics(book.book->series(m), book.from, book.to, o.span.thresholds, o.span.responsivity);
    if (!st) {
      printMessage(LogbookError{LogbookProblem::Damaged, {o.path, "a block cannot be read"}}.message(language));
      return ExitFileError;
    }
    perMeter.push_back(fieldsOf(book.book->series(m).meter(), *st));
  }
  if (o.json) {
    // One meter gives a bare object, and several give a wrapper with the logbook path.
    if (perMeter.size() == 1) {
      std::cout << jsonObject(perMeter[0]) << "\n";
    } else {
      std::cout << "{\"logbook\": " << jsonText(o.path) << ", \"meters\": [";
      for (size_t k = 0; k < perMeter.size(); ++k) std::cout << (k ? ", " : "") << jsonObject(perMeter[k]);
      std::cout << "]}\n";
    }
  } else if (perMeter.size() == 1) {
    // One meter prints key=value lines, with an empty field shown as nothing after '='.
    for (const Field& f : perMeter[0]) std::cout << utf8ToLocale(f.key + "=" + f.text.value_or("")) << "\n";
  } else if (!perMeter.empty()) {
    // Side by side: the key, then each meter's value, tab-separated.
    for (size_t i = 0; i < perMeter[0].size(); ++i) {
      std::string line = perMeter[0][i].key;
      // Each meter's list is indexed by the position of the first meter's key.
      for (const auto& fields : perMeter) line += "\t" + fields[i].text.value_or("");
      std::cout << utf8ToLocale(line) << "\n";
    }
  }
  std::cout.flush();
  return std::cout ? ExitOk : ExitFileError;
}

// Parses with the report and stats masks so thresholds, class and --lit are accepted, and so
// --json is matched and can be refused by name below.
int runLogbookReport(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  LogbookArgs o;
  if (int status = parse(command, args, kReport | kStats, o); status != ExitOk) return status;
  if (o.json) return usageError(command, "unexpected argument '--json'");
  if (o.pdf.empty()) return usageError(command, "no --pdf file given");
  files.writes("--pdf", o.pdf);
  files.reads("the logbook", o.path);
  files.reads("the settings file", programSettingsPath(o.settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;
  const int language = languageOf(o);
  Opened book;
  if (int status = open(command, o, language, book); status != ExitOk) return status;
  // An empty logbook is refused before the span is scanned for samples.
  if (book.book->meterCount() == 0 || !book.book->firstMilliseconds()) {
    printMessage("the logbook holds no samples");
    return ExitFailed;
  }
  // Scans only the blocks blocksMeeting gives for the span and stops at the first sample inside
  // it. A block that cannot be read ends that meter's scan rather than failing the command.
  bool anySample = false;
  for (const size_t m : book.meters) {
    const auto [a, b] = book.book->series(m).blocksMeeting(book.from, book.to);
    for (size_t k = a; k < b && !anySample; ++k) {
      const auto samples = book.book->series(m).blockSamples(k);
      if (!samples) break;
      // Blocks can reach past the span, so each sample is tested against the inclusive bounds.
      for (const LogSample& s : *samples) anySample = anySample || (s.utcMilliseconds >= book.from && s.utcMilliseconds <= book.to);
    }
  }
  if (!anySample) {
    printMessage("no sample lies between --from and --to");
    return ExitFailed;
  }
  // Constructed before the report is written and alive until return, so it spans the render call.
  OffscreenGui gui;
  const render::LogbookReportRequest request{*book.book,           fileNameOf(o.path),  book.meters, book.from,
                                             book.to,              o.span.thresholds,   o.span.responsivity,
                                             language,
                                             o.span.litAbove.value_or(0.0)};
  // writeLogbookReport returns an error text on failure and nothing on success.
  if (const auto error = render::writeLogbookReport(o.pdf, request)) {
    printMessage(*error);
    return ExitFileError;
  }
  return ExitOk;
}

int runLogbookExport(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  LogbookArgs o;
  if (int status = parse(command, args, kExport, o); status != ExitOk) return status;
  if (o.csv.empty()) return usageError(command, "option '--csv' is required");
  // The day files are named after the logbook's days: checked again below
  // once they are known, and before any is written.
  if (!o.daily) files.writes("--csv", o.csv);
  files.reads("the logbook", o.path);
  files.reads("the settings file", programSettingsPath(o.settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;
  // Loaded once and used both for the language and for the CSV symbols.
  const AppSettings settings = loadProgramSettings(o.settingsFile);
  const int language = o.language.value_or(normalizeLanguageCode(settings.language));
  Opened book;
  if (int status = open(command, o, language, book); status != ExitOk) return status;
  LogbookCsvRequest request;
  request.logbookName = fileNameOf(o.path);
  request.meters = book.meters;
  // A --decimal or --separator given on the command line overrides the settings value.
  request.symbols = csvSymbols(o.decimal.value_or(settings.decimalSymbol), o.separator.value_or(settings.listSeparator));
  request.encoding = o.encoding;
  request.language = language;
  // Every file this run writes, known before the first is written.
  std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> outputs;
  if (o.daily) {
    // One file per logbook day, clipped to the span, where end is exclusive. A day [0, 86,400,000)
    // with from 3,600,000 and to 50,000,000 is written as [3,600,000, 50,000,000].
    for (const auto& [start, end] : logbookDays(*book.book, book.meters, book.from, book.to))
      outputs.push_back({dailyCsvPath(o.csv, start), {std::max(start, book.from), std::min(end - 1, book.to)}});
  } else {
    outputs.push_back({o.csv, {book.from, book.to}});
  }
  if (o.daily) {
    // Day paths are registered only now that they are known, and checked before any is written.
    for (const auto& f : outputs) files.writes("--csv", f.first);
    if (int status = files.check(command); status != ExitOk) return status;
  }
  // Every path is checked before the first write, so a kept file stops the run with nothing
  // written. lstat counts a symbolic link as existing.
  if (!o.overwrite) {
    for (const auto& f : outputs) {
      struct stat existing {};
      if (::lstat(f.first.c_str(), &existing) == 0) {
        std::cerr << "lumetrevisor-cli " << command.name << ": " << f.first << " is kept; give --overwrite to replace it\n";
        return ExitFileError;
      }
    }
  }
  uint64_t rows = 0;
  // Files are written in order and their rows summed. A failure returns at once, leaving the
  // earlier files in place.
  for (const auto& [path, span] : outputs) {
    request.fromMilliseconds = span.first;
    request.toMilliseconds = span.second;
    const LogbookCsvResult written = writeLogbookCsv(*book.book, request, path);
    if (!written.ok) {
      printMessage(written.error);
      return ExitFileError;
    }
    rows += written.rows;
  }
  // Reports the row total and the meter and file counts, each in singular or plural.
  std::cout << "Wrote " << rows << " rows of " << book.meters.size() << (book.meters.size() == 1 ? " meter" : " meters")
            << " to " << outputs.size() << (outputs.size() == 1 ? " file" : " files") << "\n";
  return ExitOk;
}

}  // namespace lmv::cli
