// lumetrevisor-cli report: the PDF report of a record file, or of a span of
// it: record information, statistics, exposure and the graph.
#include <iostream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "cli_options.h"
#include "command.h"
#include "command_files.h"
#include "files/file_messages.h"
#include "files/record_file.h"
#include "files/record_file_io.h"
#include "logbook_commands.h"
#include "meter_session_cli.h"
#include "offscreen_gui.h"
#include "program_settings.h"
#include "render/fonts.h"
#include "render/recording_report.h"
#include "span_options.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// Name, summary and help text; run is set to runReport when the command is registered.
const Command kReportCommand{
    "report",
    "PDF report of a record file (.lxrd): statistics, exposure and graph",
    "Usage: lumetrevisor-cli report FILE.lxrd --pdf OUT.pdf [--lang en|ja]\n"
    "                              [--from TIME] [--to TIME] [--threshold LUX]...\n"
    "                              [--class low|medium|high] [--lit LUX] [--settings FILE]\n"
    "       lumetrevisor-cli report LOGBOOK.lxlg --pdf OUT.pdf [--meter NAME]... [the options above]\n"
    "\n"
    "Writes the report of the record file's samples as PDF (A4): the record\n"
    "information (header items, meter, interval, first and last records, the\n"
    "span), the statistics of the span as 'stats' gives them, its light\n"
    "exposure (marked \"≥\" where over-range samples make it a lower bound),\n"
    "the table of each calendar day's hours, light and exposure as\n"
    "'stats --daily' gives it with a bar chart of the daily exposure, and a\n"
    "graph of the span's samples against time with each threshold drawn\n"
    "across. The file is replaced only once the new one is whole.\n"
    "\n"
    "  --pdf FILE              the report to write\n"
    "  --lang WORD             en or ja (default: the program's language)\n"
    "  --from TIME, --to TIME  only the samples between the two times, each\n"
    "                          YYYY/MM/DD,HH:MM:SS as in the CSV, or +H:M:S\n"
    "                          after the first sample\n"
    "                          (--from must not lie after --to)\n"
    "  --threshold LUX         a threshold of 0 lx or more (repeatable, each\n"
    "                          value once): the share of time above and at or\n"
    "                          below it, and a line on the graph\n"
    "  --class WORD            judge the exposure for a CIE 157 responsivity:\n"
    "                          low, medium or high (with the days of the annual\n"
    "                          limit left, and its daily share on the chart)\n"
    "  --lit LUX               the daily table's hours lit are above LUX\n"
    "                          (default 0)\n"
    "  --settings FILE         the settings file to start from\n"
    "  --meter NAME            of a logbook, the meter of that name or serial\n"
    "                          number (repeatable; default: every meter)\n"
    "\n"
    "The report of a logbook names its meters, gives each meter's statistics\n"
    "and exposure side by side, each meter's table per day with its bar chart,\n"
    "draws every meter on one time axis and lists the events of the span.\n"
    "\n"
    "Exit status: 0 done, 1 the record file could not be read or the report\n"
    "not written (the reason is printed), 2 usage error, 3 a record file with\n"
    "no samples, or no sample in the span.\n",
    {}};

// A logbook argument hands the whole argument list to runLogbookReport before any option here is
// parsed.
int runReport(const std::vector<std::string>& args, CommandFiles& files) {
  const Command& command = kReportCommand;
  if (namesLogbook(args)) return runLogbookReport(command, args, files);
  std::string recordFile;
  std::string pdfPath;
  std::string languageWord;
  std::string settingsFile;
  SpanOptions span;
  // The span options (--from, --to, --threshold, --class, --lit) are tried first, then --pdf,
  // --lang and --settings. The first argument not starting with '-' is the record file; any other
  // argument is a usage error.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    std::string error;
    const OptionMatch m = takeSpanOption(args, i, span, error);
    if (m == OptionMatch::MissingValue) return usageError(command, error);
    if (m == OptionMatch::Yes) continue;
    bool taken = false;
    for (const auto& [name, target] : {std::pair{"--pdf", &pdfPath}, std::pair{"--lang", &languageWord},
                                       std::pair{"--settings", &settingsFile}}) {
      const OptionMatch o = matchOption(args, i, name, value);
      if (o == OptionMatch::No) continue;
      // An empty value is refused like a missing one, so the checks below can treat an empty
      // string as "not given".
      if (o == OptionMatch::MissingValue || value.empty())
        return usageError(command, std::string("option '") + name + "' takes a value");
      *target = value;
      taken = true;
      break;
    }
    if (taken) continue;
    if (!args[i].empty() && args[i][0] != '-' && recordFile.empty()) {
      recordFile = args[i];
    } else {
      return usageError(command, "unexpected argument '" + args[i] + "'");
    }
  }
  if (recordFile.empty()) return usageError(command, "no record file given");
  if (pdfPath.empty()) return usageError(command, "no --pdf file given");
  std::optional<int> language;
  if (!languageWord.empty()) {
    // Index 0 is "ja" and 1 is "en", so --lang en gives kLanguageEnglish.
    const auto word = wordIndex(languageWord, {"ja", "en"});
    if (!word) return usageError(command, "option '--lang' takes en or ja");
    language = *word == 0 ? kLanguageJapanese : kLanguageEnglish;
  }
  files.writes("--pdf", pdfPath);
  files.reads("the record file", recordFile);
  files.reads("the settings file", programSettingsPath(settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;

  AppSettings settings = loadProgramSettings(settingsFile);
  // The messages speak the report's language too.
  if (language) FillLanguageTable(*language);
  // Without --lang, the report's language comes from the settings file, and the message table is
  // left as loading the settings file set it.
  if (!language) language = normalizeLanguageCode(settings.language);
  ConsoleUiHost ui;
  RecordStore store;
  GraphState graph;
  // The file's own record settings and header become the ones in use.
  if (!readRecordFile(recordFile, {settings, store, graph}, ui, languageTable())) return ExitFileError;
  // An empty record file ends with exit 3; the message is in the report's language.
  if (store.records.empty()) {
    printMessage(fileProblemMessage(FileProblem::NoSamples, recordFile, {}, *language));
    return ExitFailed;
  }
  std::string error;
  // A span that cannot be formed, such as --from after --to, is a usage error carrying
  // sampleSpan's text.
  const std::optional<SampleSpan> samples = sampleSpan(store.records, span, error);
  if (!samples) return usageError(command, error);
  // Equal first and last positions mean the span holds no sample, which ends with exit 3.
  if (samples->first == samples->last) {
    printMessage("no sample lies between --from and --to");
    return ExitFailed;
  }

  OffscreenGui gui;
  // The record information comes from the file just read, because readRecordFile replaced the
  // settings' record header and record settings. An absent --lit counts as 0 lx.
  render::RecordingReportRequest request{
      {fileNameOf(recordFile), recordHeaderOf(settings), store.fileIdentity, recordSettingsOf(settings)},
      store.records,
      samples->first,
      samples->last,
      span.thresholds,
      span.responsivity,
      *language,
      span.litAbove.value_or(0.0)};
  // A returned error means no report was written. When a font is missing for the language, the
  // error is printed as is with exit 3; any other error becomes a cannot-write message with exit
  // 1.
  if (const auto error = render::writeRecordingReport(pdfPath, request)) {
    if (render::missingFontMessage(request.language)) {
      printMessage(*error);
      return ExitFailed;
    }
    printMessage(fileProblemMessage(FileProblem::CannotWrite, pdfPath, fileErrorReason(*error), *language));
    return ExitFileError;
  }
  return ExitOk;
}

const CommandRegistration kRegistration{[] {
  Command command = kReportCommand;
  command.run = runReport;
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
