// lumetrevisor-cli stats: the statistics and the light exposure of a record
// file, or of a span of it, as key=value lines or one JSON object.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/span_statistics.h"
#include "base/settings.h"
#include "cli_options.h"
#include "command.h"
#include "command_files.h"
#include "files/record_file.h"
#include "files/record_file_io.h"
#include "meter_session_cli.h"
#include "program_settings.h"
#include "record/graph.h"
#include "record/time_text.h"
#include "span_options.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

struct StatsOptions {
  std::string recordFile;
  SpanOptions span;
  bool json = false;
  std::string settingsFile;
};

// One output value: a number with its decimals, a text, or nothing.
struct Field {
  std::string key;
  std::optional<double> number;
  int decimals = 2;
  std::optional<std::string> text;
  bool whole = false;
};

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// The threshold as given, in the shortest decimal that reads back as it:
// thresholds that differ never share a key.
std::string thresholdKey(double lux) {
  char buf[400];
  const auto end = std::to_chars(buf, buf + sizeof buf, lux, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void print(const std::vector<Field>& fields, bool json) {
  if (!json) {
    for (const Field& f : fields) {
      std::cout << f.key << "=";
      if (f.number) std::cout << (f.whole ? std::to_string(static_cast<long long>(*f.number)) : fixed(*f.number, f.decimals));
      if (f.text) std::cout << *f.text;
      std::cout << "\n";
    }
    return;
  }
  std::cout << "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    std::cout << (i ? ", " : "") << jsonText(f.key) << ": ";
    if (f.number) {
      std::cout << (f.whole ? std::to_string(static_cast<long long>(*f.number)) : fixed(*f.number, f.decimals));
    } else if (f.text) {
      std::cout << jsonText(*f.text);
    } else {
      std::cout << "null";
    }
  }
  std::cout << "}\n";
}

int runStats(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  StatsOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    std::string error;
    OptionMatch m = takeSpanOption(args, i, options.span, error);
    if (m == OptionMatch::MissingValue) return usageError(command, error);
    if (m == OptionMatch::Yes) continue;
    m = matchOption(args, i, "--settings", value);
    if (m == OptionMatch::MissingValue) return usageError(command, "option '--settings' needs a path");
    if (m == OptionMatch::Yes) {
      options.settingsFile = value;
    } else if (args[i] == "--json") {
      options.json = true;
    } else if (!args[i].empty() && args[i][0] != '-' && options.recordFile.empty()) {
      options.recordFile = args[i];
    } else {
      return usageError(command, "unexpected argument '" + args[i] + "'");
    }
  }
  if (options.recordFile.empty()) return usageError(command, "no record file given");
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

  const SampleSpan span = sampleSpan(records, options.span);
  const size_t first = span.first;
  const size_t last = span.last;

  const double interval = recordIntervalSeconds(recordSettingsOf(settings));
  const SpanStatistics stats = spanStatistics(records, first, last, interval, options.span.thresholds);
  const SpanSummary& s = stats.summary;
  const auto lux = [](const char* key, std::optional<double> v) { return Field{key, v, 2, std::nullopt, false}; };
  const auto ratio = [](std::string key, std::optional<double> v) {
    return Field{std::move(key), v, 3, std::nullopt, false};
  };
  const auto count = [](const char* key, size_t v) {
    return Field{key, static_cast<double>(v), 0, std::nullopt, true};
  };
  const auto time = [](const char* key, const std::optional<ValueAt>& v) {
    return Field{key, std::nullopt, 0, v ? std::optional<std::string>(absoluteTimeText(v->time)) : std::nullopt,
                 false};
  };
  std::vector<Field> fields = {
      count("samples", s.samples()),
      count("valid", s.counts.valid),
      count("over", s.counts.over),
      count("no_sensor", s.counts.noSensor),
      lux("mean", s.mean),
      lux("median", stats.ranks ? std::optional(stats.ranks->median) : std::nullopt),
      lux("std", s.standardDeviation),
      lux("min", s.minimum ? std::optional(s.minimum->lux) : std::nullopt),
      time("min_time", s.minimum),
      lux("max", s.maximum ? std::optional(s.maximum->lux) : std::nullopt),
      time("max_time", s.maximum),
      lux("p5", stats.ranks ? std::optional(stats.ranks->percentile5) : std::nullopt),
      lux("p95", stats.ranks ? std::optional(stats.ranks->percentile95) : std::nullopt),
      lux("exposure_lxh", s.exposure.luxHours),
      ratio("hours", s.exposure.hoursCovered),
      lux("annual_lxh", stats.projectedAnnualLuxHours),
  };
  for (const ThresholdTime& t : stats.thresholds) {
    fields.push_back(ratio("above_" + thresholdKey(t.lux), t.shareAbove));
    fields.push_back(ratio("below_" + thresholdKey(t.lux), t.shareBelow));
  }
  if (options.span.responsivity) {
    const ExposureJudgement j = judgeSpanExposure(records, first, last, interval, *options.span.responsivity);
    fields.push_back(Field{"class", std::nullopt, 0, std::string(responsivityKey(*options.span.responsivity)), false});
    fields.push_back(lux("limit_lux", j.limits.limitingLux));
    fields.push_back(ratio("hours_above_limit", j.hoursAboveLimit));
    fields.push_back(lux("annual_limit_lxh", j.limits.annualLuxHours));
    fields.push_back(ratio("annual_limit_used", j.annualLimitShareUsed));
    fields.push_back(ratio("projected_annual_limit_share", j.projectedAnnualLimitShare));
  }
  print(fields, options.json);
  std::cout.flush();
  return std::cout ? ExitOk : ExitFileError;
}

const Command kStatsCommand{
    "stats",
    "statistics and light exposure of a record file (.lxrd)",
    "Usage: lumetrevisor-cli stats FILE.lxrd [--from TIME] [--to TIME] [--threshold LUX]...\n"
    "                             [--class low|medium|high] [--json] [--settings FILE]\n"
    "\n"
    "Prints the statistics of the record file's samples as key=value lines (or,\n"
    "with --json, one JSON object with the same keys): samples, valid, over,\n"
    "no_sensor, mean, median, std (of the population), min, min_time, max,\n"
    "max_time, p5, p95 (nearest rank), exposure_lxh (trapezoid rule; a gap of\n"
    "more than three recording intervals adds nothing), hours (the time the\n"
    "exposure covers), annual_lxh (projected to a year), and for each\n"
    "--threshold T the share of the covered time above_T and below_T. Lux with\n"
    "2 decimals; samples of every range and of foot-candles are compared in lux.\n"
    "A value that does not exist (no valid sample) is left empty (null).\n"
    "\n"
    "  --from TIME, --to TIME  only the samples between the two times, each\n"
    "                          YYYY/MM/DD,HH:MM:SS as in the CSV, or +H:M:S\n"
    "                          after the first sample\n"
    "  --threshold LUX         a threshold (repeatable)\n"
    "  --class WORD            judge the exposure for a CIE 157 responsivity:\n"
    "                          low, medium or high (adds class, limit_lux,\n"
    "                          hours_above_limit, annual_limit_lxh,\n"
    "                          annual_limit_used, projected_annual_limit_share)\n"
    "  --json                  one JSON object instead of key=value lines\n"
    "  --settings FILE         the settings file to start from\n"
    "\n"
    "Exit status: 0 done, 1 the record file could not be read (the program's\n"
    "message is printed), 2 usage error.\n",
    {}};

const CommandRegistration kRegistration{[] {
  Command command = kStatsCommand;
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) {
    return runStats(kStatsCommand, args, files);
  };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
