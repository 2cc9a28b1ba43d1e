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
#include "meter_session_cli.h"
#include "offscreen_gui.h"
#include "program_settings.h"
#include "render/recording_report.h"
#include "span_options.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

const Command kReportCommand{
    "report",
    "PDF report of a record file (.lxrd): statistics, exposure and graph",
    "Usage: lumetrevisor-cli report FILE.lxrd --pdf OUT.pdf [--lang en|ja]\n"
    "                              [--from TIME] [--to TIME] [--threshold LUX]...\n"
    "                              [--class low|medium|high] [--settings FILE]\n"
    "\n"
    "Writes the report of the record file's samples as PDF (A4): the record\n"
    "information (header items, meter, interval, first and last records, the\n"
    "span), the statistics of the span as 'stats' gives them, its light\n"
    "exposure, and a graph of the span's samples against time with each\n"
    "threshold drawn across. The file is replaced only once the new one is\n"
    "whole.\n"
    "\n"
    "  --pdf FILE              the report to write\n"
    "  --lang WORD             en or ja (default: the program's language)\n"
    "  --from TIME, --to TIME  only the samples between the two times, each\n"
    "                          YYYY/MM/DD,HH:MM:SS as in the CSV, or +H:M:S\n"
    "                          after the first sample\n"
    "  --threshold LUX         a threshold (repeatable): the share of time\n"
    "                          above and below it, and a line on the graph\n"
    "  --class WORD            judge the exposure for a CIE 157 responsivity:\n"
    "                          low, medium or high\n"
    "  --settings FILE         the settings file to start from\n"
    "\n"
    "Exit status: 0 done, 1 the record file could not be read or the report\n"
    "not written (the reason is printed), 2 usage error, 3 a record file with\n"
    "no samples.\n",
    {}};

int runReport(const std::vector<std::string>& args, CommandFiles& files) {
  const Command& command = kReportCommand;
  std::string recordFile;
  std::string pdfPath;
  std::string languageWord;
  std::string settingsFile;
  SpanOptions span;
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
  if (!language) language = normalizeLanguageCode(settings.language);
  ConsoleUiHost ui;
  RecordStore store;
  GraphState graph;
  // The file's own record settings and header become the ones in use.
  if (!readRecordFile(recordFile, {settings, store, graph}, ui, languageTable())) return ExitFileError;
  if (store.records.empty()) {
    printMessage(fileProblemMessage(FileProblem::NoSamples, recordFile, {}, *language));
    return ExitFailed;
  }
  const SampleSpan samples = sampleSpan(store.records, span);

  OffscreenGui gui;
  render::RecordingReportRequest request{
      {fileNameOf(recordFile), recordHeaderOf(settings), store.fileIdentity, recordSettingsOf(settings)},
      store.records,
      samples.first,
      samples.last,
      span.thresholds,
      span.responsivity,
      *language};
  if (const auto error = render::writeRecordingReport(pdfPath, request)) {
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
