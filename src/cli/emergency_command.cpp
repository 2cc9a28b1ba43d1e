// lumetrevisor-cli emergency: the mains-failure test of emergency lighting,
// recorded from the meter (test) or judged from a record file (judge).
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "base/charset.h"
#include "command.h"
#include "emergency/emergency_texts.h"
#include "emergency_options.h"
#include "files/record_file_io.h"
#include "command_files.h"
#include "meter_session_cli.h"
#include "offscreen_gui.h"
#include "program_settings.h"
#include "render/fonts.h"
#include "render/mains_failure_report.h"
#include "ui/language_table.h"

namespace lmv::cli {

// Declared ahead of use so runTest can hand its parsed options on.
int runEmergencyTest(const Command& command, const EmergencyOptions& options, CommandFiles& files);

namespace {

// Appended to both usages, so test and judge describe the same requirement options with the same
// text.
const char kRequirementHelp[] =
    "  --requirement WORD  what the light is judged against:\n"
    "                        en1838-escape-route  EN 1838 escape route, centre line: 1 lx\n"
    "                        en1838-open-area     EN 1838 open (anti-panic) area: 0.5 lx\n"
    "                        en1838-high-risk     EN 1838 high-risk task area: 10 % of the\n"
    "                                             normal maintained illuminance, at least\n"
    "                                             15 lx, all of it within 0.5 s (give\n"
    "                                             --normal-lux and --duration)\n"
    "                        kokuji1830           Japan, Notification No. 1830: 1 lx, 2 lx\n"
    "                                             with fluorescent or LED lamps (give --lamp)\n"
    "                        custom               your own illuminance (give --lux and\n"
    "                                             --duration)\n"
    "                      50 % of it within 5 s and all of it within 60 s of the drop\n"
    "                      of the normal lighting, then held to the end of the duration\n"
    "  --lamp incandescent|fluorescent|led  the emergency luminaires' lamps (kokuji1830)\n"
    "  --normal-lux LUX    the normal maintained illuminance (en1838-high-risk)\n"
    "  --lux LUX           the required illuminance (custom)\n"
    "  --duration 1h|3h|30m|H:M:S  the rated duration from the drop, at most 24 h\n"
    "                      (default: 1 h for EN 1838 routes and open areas, 30 min for\n"
    "                      kokuji1830)\n"
    "  --pdf FILE.pdf      also write the test's report, with the client and the\n"
    "                      meter's calibration of --client TEXT, --calibrated\n"
    "                      YYYY-MM-DD, --certificate TEXT and --accuracy-class\n"
    "                      L|A|B|C (DIN 5032-7)\n"
    "  --lang en|ja        language of the messages and the report (default: the\n"
    "                      program's)\n"
    "  --settings FILE     the settings file whose language is the default\n";

// Begins with std::string(...) because two character arrays cannot be joined with +; each later +
// then appends to a string.
const std::string kTestUsage = std::string(
    "Usage: lumetrevisor-cli emergency test --port DEVICE --out FILE.lxrd\n"
    "         --requirement en1838-escape-route|en1838-open-area|en1838-high-risk|kokuji1830|custom\n"
    "         [--duration 1h|3h|30m|H:M:S] [--lamp incandescent|fluorescent|led]\n"
    "         [--normal-lux LUX] [--lux LUX] [--site TEXT] [--operator TEXT]\n"
    "         [--pdf FILE.pdf] [--lang en|ja] [--settings FILE]\n"
    "\n"
    "Connects to the meter as the Monitor button does and records every reading\n"
    "(at the fastest interval, with the millisecond it was taken) from the\n"
    "moment it starts. Cut the normal supply: the drop of the normal lighting is\n"
    "t0, and the test follows the rated duration from there. It prints the drop,\n"
    "when 50 % (t50) and 100 % (t100) of the requirement are reached, a fall\n"
    "below it, and its progress every 10 s; at the end (or on Ctrl+C, SIGTERM or\n"
    "SIGHUP, with the verdict on what was seen) the meter is given back to local\n"
    "operation (\":SYST:GTL\"), the record file is written and the outcome is\n"
    "printed, the last two lines being\n"
    "  t0=YYYY/MM/DD,hh:mm:ss.sss level_before=LUX\n"
    "  t50=S t100=S e_min=LUX below_at=S e_end=LUX verdict=pass|fail|incomplete\n"
    "(seconds after t0, \"none\" for what did not happen). Pass: every rule met\n"
    "over the whole duration; fail: a rule seen broken; incomplete: neither yet\n"
    "(stopped early, no drop found, readings missing for more than 3 s).\n"
    "While the test runs the record file is rewritten every 10 s, so a killed\n"
    "test loses at most the last seconds; if it cannot be written at the end,\n"
    "the records go to $TMPDIR/lumetrevisor-record-XXXXXX.lxrd (named on stderr).\n"
    "\n"
    "  --port DEVICE       the meter's serial port or a simulated meter's terminal\n"
    "  --out FILE.lxrd     the record file of the test\n"
    "  --site TEXT         where the test is made (the record's title)\n"
    "  --operator TEXT     who makes it\n") +
    kRequirementHelp +
    "\n"
    "Exit status: 0 the test ran (whatever its verdict), 1 a file could not be\n"
    "written, 2 usage error, 3 no meter, or the connection failed during the\n"
    "test (what was recorded is still written and judged).\n";

const std::string kJudgeUsage = std::string(
    "Usage: lumetrevisor-cli emergency judge FILE.lxrd\n"
    "         --requirement en1838-escape-route|en1838-open-area|en1838-high-risk|kokuji1830|custom\n"
    "         [--duration 1h|3h|30m|H:M:S] [--lamp incandescent|fluorescent|led]\n"
    "         [--normal-lux LUX] [--lux LUX] [--pdf FILE.pdf] [--lang en|ja]\n"
    "         [--settings FILE]\n"
    "\n"
    "Judges a recording of a mains-failure test as 'emergency test' does and\n"
    "prints the same outcome. Recordings of 'emergency test' and of the\n"
    "Emergency Lighting Test window keep the millisecond of every reading; the\n"
    "program's ordinary fast recordings keep whole seconds, which are counted\n"
    "against the response times.\n"
    "\n") +
    kRequirementHelp +
    "\n"
    "Exit status: 0 judged, 1 the record file could not be read or the report\n"
    "not written, 2 usage error.\n";

// Built from kTestUsage and kJudgeUsage, which are defined above it in this file and so are
// initialized first.
const std::string kEmergencyUsage =
    "Usage: lumetrevisor-cli emergency test|judge [options]\n"
    "\n"
    "The mains-failure test of emergency (escape) lighting: 'test' records it\n"
    "from the meter and judges it, 'judge' judges a record file of a test. Run\n"
    "'lumetrevisor-cli emergency SUBCOMMAND --help' for one of them.\n"
    "\n" +
    kTestUsage + "\n" + kJudgeUsage;

// Declared here because runJudge and runEmergency use it before its definition.
const Command& emergencyCommand();

// The order is fixed: options, then the files declared and checked, then the language, the record
// file, the verdict, and last the optional report.
int runJudge(const std::vector<std::string>& args, CommandFiles& files) {
  const Command& command = emergencyCommand();
  EmergencyOptions o;
  if (int status = parseEmergencyOptions(command, args, false, o); status != ExitOk) return status;
  files.writes("--pdf", o.pdf);
  files.reads("the record file", o.recordFile);
  // The settings file counts as an input under the path programSettingsPath resolves, so no output
  // may overwrite it.
  files.reads("the settings file", programSettingsPath(o.settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;
  // Filled before loading, because the load problem's message is built from languageTable().
  FillLanguageTable(o.language);
  const RecordFileLoad load = loadRecordFile(o.recordFile);
  if (const auto problem = recordFileLoadProblem(o.recordFile, load, languageTable())) {
    printMessage(*problem);
    return ExitFileError;
  }
  const RecordFileContents& contents = load.decoded.contents;
  const MainsFailureRules rules = testRules(o.setup);
  const MainsFailureResult result = judgeMainsFailure(contents.records, rules);
  printOutcome(result, rules, o.language);
  // Without --pdf the exit status still reports whether standard output could be written: a failed
  // std::cout gives ExitFileError.
  if (o.pdf.empty()) return std::cout ? ExitOk : ExitFileError;

  // A copy of the options' setup, whose site and operator are then taken from the record file,
  // since judge takes no --site or --operator.
  TestSetup setup = o.setup;
  const TestFacts facts =
      testFactsOf(contents.header, contents.identity, fileNameOf(o.recordFile), contents.records);
  setup.site = facts.site;
  setup.operatorName = facts.operatorName;
  // gui is kept in scope while the report is written.
  OffscreenGui gui;
  if (const auto error = render::writeMainsFailureReport(
          o.pdf, {setup, facts, contents.records, result, o.language, o.reportFacts})) {
    printMessage(*error);
    // A missing font gives ExitFailed; any other report error is a file error.
    return render::missingFontMessage(o.language) ? ExitFailed : ExitFileError;
  }
  return ExitOk;
}

// Parses with the test options, which add --port, --out, --site and --operator, then hands over to
// runEmergencyTest.
int runTest(const std::vector<std::string>& args, CommandFiles& files) {
  const Command& command = emergencyCommand();
  EmergencyOptions o;
  if (int status = parseEmergencyOptions(command, args, true, o); status != ExitOk) return status;
  return runEmergencyTest(command, o, files);
}

// Maps each subcommand word to its usage text and its runner; the function-local static is built
// on first use and shared by runEmergency and helpFor.
const std::map<std::string, std::pair<const std::string*, int (*)(const std::vector<std::string>&, CommandFiles&)>>& subcommands() {
  static const std::map<std::string, std::pair<const std::string*, int (*)(const std::vector<std::string>&, CommandFiles&)>> table = {
      {"test", {&kTestUsage, runTest}},
      {"judge", {&kJudgeUsage, runJudge}},
  };
  return table;
}

// The subcommand word is removed before the rest is passed on: "judge a.lxrd --requirement custom"
// gives runJudge "a.lxrd", "--requirement", "custom".
int runEmergency(const std::vector<std::string>& args, CommandFiles& files) {
  if (args.empty()) return usageError(emergencyCommand(), "a subcommand is needed: test or judge");
  const auto it = subcommands().find(args[0]);
  if (it == subcommands().end()) return usageError(emergencyCommand(), "unknown subcommand '" + args[0] + "'");
  return it->second.second(std::vector<std::string>(args.begin() + 1, args.end()), files);
}

const Command& emergencyCommand() {
  // Built once; run and helpFor are set after the Command is made, so it starts with an empty run.
  static const Command command = [] {
    Command c{"emergency", "mains-failure test of emergency lighting: record it, judge it", kEmergencyUsage, {}};
    c.run = runEmergency;
    // Gives the usage of a known subcommand named first, else the usage of the whole command.
    c.helpFor = [](const std::vector<std::string>& args) -> std::string {
      if (!args.empty()) {
        const auto it = subcommands().find(args[0]);
        if (it != subcommands().end()) return *it->second.first;
      }
      return kEmergencyUsage;
    };
    return c;
  }();
  return command;
}

// Registers the command during static initialization; it relies on kEmergencyUsage, defined above
// it in this file, already being built.
const CommandRegistration kRegistration{emergencyCommand()};

}  // namespace
}  // namespace lmv::cli
