#pragma once
// The options the emergency subcommands share: the requirement and the
// values it takes, the rated duration, the report and its language.
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "emergency/emergency_test.h"
#include "emergency/mains_failure.h"
#include "render/report_facts.h"

namespace lmv::cli {

struct EmergencyOptions {
  TestSetup setup;
  std::string pdf;
  std::string settingsFile;
  int language = 1;  // kLanguageEnglish
  // The report's client and the meter's calibration (--client,
  // --calibrated, --certificate, --accuracy-class).
  render::ReportFacts reportFacts;
  // test
  std::string port;
  std::string out;
  // judge
  std::string recordFile;
};

// Parses args of the subcommand (test: with --port, --out, --site and
// --operator; judge: with the record file). Returns ExitOk or the usage
// error's exit code (already reported). The language not given is the
// program's.
int parseEmergencyOptions(const Command& command, const std::vector<std::string>& args, bool test,
                          EmergencyOptions& out);

// What the outcome says, as the command prints it on standard output: the
// reasons it is not a pass, the drop, and the result line last.
void printOutcome(const MainsFailureResult& result, const MainsFailureRules& rules, int language);

}  // namespace lmv::cli
