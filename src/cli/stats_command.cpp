// lumetrevisor-cli stats: the statistics and the light exposure of a record
// file, or of a span of it, as key=value lines or one JSON object.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/daily_exposure.h"
#include "analysis/report_rows.h"
#include "analysis/span_statistics.h"
#include "base/settings.h"
#include "cli_options.h"
#include "command.h"
#include "command_files.h"
#include "daily_lines.h"
#include "files/record_file.h"
#include "files/record_file_io.h"
#include "logbook_commands.h"
#include "meter_session_cli.h"
#include "program_settings.h"
#include "record/graph.h"
#include "record/time_text.h"
#include "span_options.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// Everything runStats gathers from the arguments: span holds what takeSpanOption parses, and the
// rest belongs to this command alone.
struct StatsOptions {
  std::string recordFile;
  SpanOptions span;
  bool json = false;
  bool daily = false;
  std::string settingsFile;
};

// One output value: a number with its decimals, a text, a yes or no, or
// nothing.
struct Field {
  std::string key;
  std::optional<double> number;
  // Used only when a number is printed and whole is false.
  int decimals = 2;
  std::optional<std::string> text;
  // Makes the number print as an integer, truncated, instead of with decimals; countField sets it.
  bool whole = false;
  std::optional<bool> flag;
};

// Fixed-point rounded by printf to the given decimals, so fixed(3.14159, 2) gives "3.14".
std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// The threshold as given, in the shortest decimal that reads back as it:
// thresholds that differ never share a key.
std::string thresholdKey(double lux) {
  // The shortest fixed form of a large double can run to hundreds of digits (1e300 needs 301), so
  // the buffer is sized for the largest double. Typical thresholds give short keys: 0.5 gives
  // "0.5", and 100 gives "100".
  char buf[400];
  const auto end = std::to_chars(buf, buf + sizeof buf, lux, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

// Quotes a text for JSON by putting a backslash before each quote and backslash, so a"b becomes
// "a\"b".
std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The plain form tries the number first, then the flag, then the text. A field with none of them
// prints nothing after the '='.
std::string plainValue(const Field& f) {
  if (f.number) return f.whole ? std::to_string(static_cast<long long>(*f.number)) : fixed(*f.number, f.decimals);
  if (f.flag) return *f.flag ? "true" : "false";
  return f.text.value_or("");
}

// Text is always quoted, numbers and flags are written bare as in the plain form, and a field with
// none of them is null.
std::string jsonValue(const Field& f) {
  if (f.text) return jsonText(*f.text);
  return f.number || f.flag ? plainValue(f) : "null";
}

// key=value, separated by lines (or, for a day, by blanks), or one JSON
// object.
std::string formatted(const std::vector<Field>& fields, bool json, char separator) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (json) {
      // The first field opens the object, and each later one is preceded by a comma.
      out += (i ? ", " : "{") + jsonText(f.key) + ": " + jsonValue(f);
    } else {
      out += f.key + "=" + plainValue(f) + separator;
    }
  }
  // An empty list still gives "{}"; otherwise the open object is closed.
  if (json) out += fields.empty() ? "{}" : "}";
  // With a blank separator the last pair leaves a trailing blank, which is dropped here. A newline
  // separator is not dropped, so each key=value line keeps its line break.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Lux values get 2 decimals, ratios and hours 3, and counts are whole. An empty optional gives an
// empty value, or null in JSON.
Field luxField(const char* key, std::optional<double> v) { return Field{key, v, 2, std::nullopt, false, {}}; }
Field ratioField(std::string key, std::optional<double> v) { return Field{std::move(key), v, 3, std::nullopt, false, {}}; }
Field countField(const char* key, size_t v) { return Field{key, static_cast<double>(v), 0, std::nullopt, true, {}}; }
Field textField(const char* key, std::optional<std::string> v) { return Field{key, std::nullopt, 0, std::move(v), false, {}}; }
Field flagField(const char* key, bool v) { return Field{key, std::nullopt, 0, std::nullopt, false, v}; }

void printSummary(const StatsOptions& options, std::span<const TimedReading> readings, size_t first, size_t last,
                  double interval) {
  // The statistics of readings [first, last) with the --threshold values, which give one entry
  // each in stats.thresholds.
  const SpanStatistics stats = spanStatistics(readings, first, last, interval, options.span.thresholds);
  const SpanSummary& s = stats.summary;
  // The interval decides whether min_time and max_time are written with tenths of a second.
  const bool tenths = showsTenths(interval);
  // A missing minimum or maximum, with no valid sample, leaves its time empty too.
  const auto time = [tenths](const char* key, const std::optional<ValueAt>& v) {
    return textField(key, v ? std::optional<std::string>(sampleTimeText(v->time, tenths)) : std::nullopt);
  };
  // This order is the output order. median, p5 and p95 are empty when stats.ranks is absent.
  std::vector<Field> fields = {
      countField("samples", s.samples()),
      countField("valid", s.counts.valid),
      countField("over", s.counts.over),
      countField("no_value", s.counts.noValue),
      countField("no_sensor", s.counts.noSensor),
      luxField("mean", s.mean),
      luxField("median", stats.ranks ? std::optional(stats.ranks->median) : std::nullopt),
      luxField("std", s.standardDeviation),
      luxField("min", s.minimum ? std::optional(s.minimum->lux) : std::nullopt),
      time("min_time", s.minimum),
      luxField("max", s.maximum ? std::optional(s.maximum->lux) : std::nullopt),
      time("max_time", s.maximum),
      luxField("p5", stats.ranks ? std::optional(stats.ranks->percentile5) : std::nullopt),
      luxField("p95", stats.ranks ? std::optional(stats.ranks->percentile95) : std::nullopt),
      luxField("exposure_lxh", s.exposure.luxHours),
      flagField("exposure_lower_bound", s.exposure.lowerBound),
      ratioField("hours", s.exposure.hoursCovered),
      luxField("annual_lxh", stats.projectedAnnualLuxHours),
  };
  for (const ThresholdTime& t : stats.thresholds) {
    // Two keys per threshold, named after the lux as given: --threshold 100 gives above_100 and
    // at_or_below_100.
    fields.push_back(ratioField("above_" + thresholdKey(t.lux), t.shareAbove));
    fields.push_back(ratioField("at_or_below_" + thresholdKey(t.lux), t.shareAtOrBelow));
  }
  if (options.span.responsivity) {
    // The exposure is judged against the responsivity's limits only with --class; these fields
    // follow the summary and thresholds.
    const ExposureJudgement j = judgeSpanExposure(readings, first, last, interval, *options.span.responsivity);
    fields.push_back(textField("class", std::string(responsivityKey(*options.span.responsivity))));
    fields.push_back(luxField("limit_lux", j.limits.limitingLux));
    fields.push_back(ratioField("hours_above_limit", j.hoursAboveLimit));
    fields.push_back(luxField("annual_limit_lxh", j.limits.annualLuxHours));
    fields.push_back(ratioField("annual_limit_used", j.annualLimitShareUsed));
    fields.push_back(ratioField("projected_annual_limit_share", j.projectedAnnualLimitShare));
    // Days left are printed with one decimal, unlike the three-decimal ratios above.
    fields.push_back(Field{"days_of_limit_left", j.daysOfLimitLeft, 1, std::nullopt, false, {}});
  }
  // Each key=value line already ends in '\n', so only the JSON object gets its closing newline
  // here.
  std::cout << formatted(fields, options.json, '\n') << (options.json ? "\n" : "");
}

void printDaily(const StatsOptions& options, std::span<const TimedReading> readings, size_t first, size_t last,
                double interval) {
  // Without --lit, a reading counts as lit when above 0 lx.
  const std::vector<DayExposure> days =
      dailyExposure(readings, first, last, interval, options.span.litAbove.value_or(0.0));
  std::cout << dailyTable(days, options.json) << (options.json ? "\n" : "");
}

int runStats(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  // A logbook argument hands the whole command to the logbook variant, which parses the arguments
  // itself.
  if (namesLogbook(args)) return runLogbookStats(command, args, files);
  StatsOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    std::string error;
    // Span options are tried first. takeSpanOption may move i past the option's value, and on
    // MissingValue its error already holds the message.
    OptionMatch m = takeSpanOption(args, i, options.span, error);
    if (m == OptionMatch::MissingValue) return usageError(command, error);
    if (m == OptionMatch::Yes) continue;
    m = matchOption(args, i, "--settings", value);
    if (m == OptionMatch::MissingValue) return usageError(command, "option '--settings' needs a path");
    if (m == OptionMatch::Yes) {
      options.settingsFile = value;
    } else if (args[i] == "--json") {
      options.json = true;
    } else if (args[i] == "--daily") {
      options.daily = true;
    } else if (!args[i].empty() && args[i][0] != '-' && options.recordFile.empty()) {
      options.recordFile = args[i];
    } else {
      return usageError(command, "unexpected argument '" + args[i] + "'");
    }
  }
  if (options.recordFile.empty()) return usageError(command, "no record file given");
  // These combinations are checked only after every argument is read, so option order does not
  // matter.
  if (options.daily && (!options.span.thresholds.empty() || options.span.responsivity))
    return usageError(command, "--daily takes --from, --to and --lit, not --threshold or --class");
  if (!options.daily && options.span.litAbove) return usageError(command, "--lit goes with --daily");
  // Both paths are registered and then checked together; a failure returns check's status before
  // anything is loaded.
  files.reads("the record file", options.recordFile);
  files.reads("the settings file", programSettingsPath(options.settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;

  AppSettings settings = loadProgramSettings(options.settingsFile);
  ConsoleUiHost ui;
  RecordStore store;
  GraphState graph;
  // The file's own record settings (its interval) become the ones in use.
  if (!readRecordFile(options.recordFile, {settings, store, graph}, ui, languageTable())) return ExitFileError;
  const RecordArray& records = store.records;

  std::string error;
  // Only --from lying after --to fails here. A span with no samples still succeeds, with first ==
  // last.
  const std::optional<SampleSpan> span = sampleSpan(records, options.span, error);
  if (!span) return usageError(command, error);
  // The settings were just replaced by the file's own record settings, so this is the recording's
  // interval.
  const double interval = recordIntervalSeconds(recordSettingsOf(settings));
  // Every sample's time, placed from the first: a span's samples get the
  // same times as in the whole recording.
  const std::vector<TimedReading> readings = timedReadings(records, interval);
  if (options.daily) {
    printDaily(options, readings, span->first, span->last, interval);
  } else {
    printSummary(options, readings, span->first, span->last, interval);
  }
  // Flushing first lets a failed write show in the stream state, which turns into ExitFileError.
  std::cout.flush();
  return std::cout ? ExitOk : ExitFileError;
}

// run is left empty here; the registration below supplies it.
const Command kStatsCommand{
    "stats",
    "statistics and light exposure of a record file (.lxrd)",
    "Usage: lumetrevisor-cli stats FILE.lxrd [--from TIME] [--to TIME] [--threshold LUX]...\n"
    "                             [--class low|medium|high] [--json] [--settings FILE]\n"
    "       lumetrevisor-cli stats FILE.lxrd [--from TIME] [--to TIME] [--lit LUX] [--json]\n"
    "                             [--settings FILE] --daily\n"
    "       lumetrevisor-cli stats LOGBOOK.lxlg [--meter NAME]... [the options above]\n"
    "\n"
    "Prints the statistics of the record file's samples as key=value lines (or,\n"
    "with --json, one JSON object with the same keys): samples, valid, over,\n"
    "no_value (shown \"----\"), no_sensor (the four counts add up to samples),\n"
    "mean, median, std (of the population), min, min_time, max, max_time, p5,\n"
    "p95 (nearest rank; of the valid readings), exposure_lxh (trapezoid rule; a\n"
    "gap of more than three recording intervals adds nothing), hours (the time\n"
    "the exposure covers), annual_lxh (projected to a year), and for each\n"
    "--threshold T the shares of the covered time above_T (E > T) and\n"
    "at_or_below_T (E <= T), which add up to 1. Lux with 2 decimals; samples of\n"
    "every range and of foot-candles are compared in lux. A value that does not\n"
    "exist (no valid sample) is left empty (null).\n"
    "\n"
    "Samples at a fast interval (below a second) share their whole-second stamp;\n"
    "each is placed inside its second at the interval, and times show tenths.\n"
    "An over-range sample counts for the exposure and the time above thresholds\n"
    "at its range's full scale: exposure_lower_bound=true then says that\n"
    "exposure_lxh, annual_lxh and every above_T are lower bounds.\n"
    "\n"
    "With --daily, one line per calendar day (local time) of blank-separated\n"
    "key=value pairs (with --json, a JSON array of objects): date, hours\n"
    "(recorded), lit_hours (above --lit LUX, default 0), mean, max,\n"
    "exposure_lxh, total_lxh (the running total), lower_bound and\n"
    "total_lower_bound (over-range samples that day, or up to it). A day\n"
    "without samples between two with samples is listed with hours=0.000.\n"
    "\n"
    "  --from TIME, --to TIME  only the samples between the two times, each\n"
    "                          YYYY/MM/DD,HH:MM:SS as in the CSV, or +H:M:S\n"
    "                          after the first sample\n"
    "                          (--from must not lie after --to)\n"
    "  --threshold LUX         a threshold of 0 lx or more (repeatable, each\n"
    "                          value once)\n"
    "  --class WORD            judge the exposure for a CIE 157 responsivity:\n"
    "                          low, medium or high (adds class, limit_lux,\n"
    "                          hours_above_limit, annual_limit_lxh,\n"
    "                          annual_limit_used, projected_annual_limit_share,\n"
    "                          days_of_limit_left at the recording's rate)\n"
    "  --daily                 the table per calendar day instead\n"
    "  --lit LUX               with --daily: hours lit are above LUX (default 0)\n"
    "  --json                  one JSON object instead of key=value lines\n"
    "  --meter NAME            of a logbook, the meter of that name or serial\n"
    "                          number (repeatable; default: every meter)\n"
    "  --settings FILE         the settings file to start from\n"
    "\n"
    "Of a logbook, each meter's statistics start with meter= and serial= and\n"
    "add first_time and last_time; times are local with milliseconds. Several\n"
    "meters are printed side by side: each line a key, then each meter's\n"
    "value, tab-separated (with --json: {\"meters\": [one object per meter]}).\n"
    "With --daily, each meter's days follow a line meter=NAME (with --json:\n"
    "{\"meter\": NAME, \"serial\": ..., \"days\": [...]}, several meters in\n"
    "{\"meters\": [...]}).\n"
    "\n"
    "Exit status: 0 done, 1 the record file could not be read (the program's\n"
    "message is printed), 2 usage error.\n",
    {}};

// The lambda is called at once while kRegistration is initialised, and its result is the command
// handed to the registration.
const CommandRegistration kRegistration{[] {
  Command command = kStatsCommand;
  // The run captures nothing and passes the static kStatsCommand, so usage messages use this
  // command's text.
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) {
    return runStats(kStatsCommand, args, files);
  };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
