// lumetrevisor-cli emergency against the simulated meter driven through a
// scripted mains failure: the test follows the drop and the emergency
// light's start, ends with the rated duration or an interrupt with its file
// written and its verdict on what was seen, gives the meter back however it
// ends, and judges its own file again the same way.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <filesystem>

#include "cli_process.h"
#include "pdf_text.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv::test {
namespace {

using Strings = std::vector<std::string>;

// Returns the last command the simulated meter received, or an empty string when it got none. The
// tests compare it with ":SYST:GTL" to check that the command gave the meter back to local
// operation as its final step.
std::string lastCommand(SimulatedMeter& meter) {
  const Strings log = meter.simulator().commandLog();
  return log.empty() ? std::string() : log.back();
}

// Reads lines until one holds text; false when the output ended first.
bool readUntil(CliProcess& cli, const std::string& text, Strings& seen) {
  // Every line read, the matching one included, is appended to seen, so later checks cover the
  // whole output. Reading stops at the first match and leaves the remaining lines for the caller.
  while (auto line = cli.readLine()) {
    seen.push_back(*line);
    if (line->find(text) != std::string::npos) return true;
  }
  return false;
}

// Takes seen by value, appends every remaining line until the output ends, and returns the whole
// list. Callers assign the result back to their own list.
Strings rest(CliProcess& cli, Strings seen) {
  while (auto line = cli.readLine()) seen.push_back(*line);
  return seen;
}

// exitCode keeps -1 when the process gives no exit code.
struct Finished {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A command that needs no meter, to its end.
Finished runToEnd(const Strings& args) {
  // Reads standard output to its end, one line at a time with the newline put back, and only then
  // waits for the exit. Standard error is taken after the process has ended.
  CliProcess cli(args);
  Finished r;
  while (auto line = cli.readLine()) r.out += *line + "\n";
  r.exitCode = cli.wait().value_or(-1);
  r.err = cli.errorText();
  return r;
}

// The normal lighting goes out a moment from now; the emergency light
// starts half a second later and is at 1.5 lx a second after that.
void cutTheSupply(SimulatedMeter& meter) {
  // The failure is timed from the simulator's own clock, not the wall clock. With now = 12.0, the
  // drop is scheduled at 12.3 s of simulated time, and the emergency light follows as described
  // above.
  const double now = meter.simulator().elapsedSeconds();
  // Replaces the illuminance source of the meter that is already running, so the drop happens
  // during the command rather than before it starts.
  meter.simulator().withMeter([now](sim::MeterModel& m) { m.config().source = sim::IlluminanceSource::failure(now + 0.3, 0.5, 1.0); });
}

// Builds the arguments every emergency test here shares, with the record written to test.lxrd in
// the test's folder. "--lang en" keeps the messages in the English the tests search for. The
// duration is passed through as given, e.g. "0:00:05" or "1h".
Strings testArgs(SimulatedMeter& meter, const TempDir& dir, const char* duration) {
  return {"emergency", "test",     "--port", meter.path(),          "--requirement", "en1838-escape-route",
          "--duration", duration,  "--out",  dir.file("test.lxrd"), "--lang",        "en"};
}

// The times depend on when the samples fell; the core's tests hold them
// exactly.
const std::regex kPassLine(R"(t50=\d+\.\d\d t100=\d+\.\d\d e_min=1\.\d\d below_at=none e_end=1\.50 verdict=pass)");

TEST(EmergencyTestCommand, FollowsAScriptedDropToAPassAndJudgesItsFileAlike) {
  SimulatedMeter meter;
  TempDir dir;
  Strings args = testArgs(meter, dir, "0:00:05");
  args.insert(args.end(), {"--site", "Stair B 🚪", "--operator", "A. Inspector", "--pdf", dir.file("test.pdf"),
                           "--client", "ACME Facilities", "--calibrated", "2026-03-01", "--certificate", "K-0042",
                           "--accuracy-class", "B"});
  CliProcess cli(args);
  Strings out;
  // The supply is cut only once the command reports it is watching 500 lx. A drop before that line
  // could land before the command is watching for it.
  ASSERT_TRUE(readUntil(cli, "Waiting for the drop of the normal lighting: 500.00 lx", out)) << cli.errorText();
  cutTheSupply(meter);
  out = rest(cli, out);
  EXPECT_EQ(cli.wait(), 0) << cli.errorText();
  EXPECT_EQ(lastCommand(meter), ":SYST:GTL");
  // Six lines at least, because the checks below index the last line and the one before it.
  ASSERT_GE(out.size(), 6u);
  for (const char* event : {"Drop of the normal lighting (t0) at ", "50 % of the requirement reached (t50) ",
                            "Requirement reached (t100) ", "The rated duration is over.", "Wrote "}) {
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(event, 0) == 0; }))
        << event;
  }
  // The final line is the machine-readable verdict; the line before it gives t0 as a timestamp and
  // the 500 lx seen before the drop.
  EXPECT_TRUE(std::regex_match(out.back(), kPassLine)) << out.back();
  EXPECT_TRUE(std::regex_match(out[out.size() - 2], std::regex(R"(t0=\d{4}/\d\d/\d\d,\d\d:\d\d:\d\d\.\d{3} level_before=500\.00)")))
      << out[out.size() - 2];

  // Judging the written file with the same requirement and duration must print the identical
  // verdict line, so the record alone reproduces what was seen live.
  const Finished judged = runToEnd({"emergency", "judge", dir.file("test.lxrd"), "--requirement", "en1838-escape-route",
                          "--duration", "0:00:05", "--lang", "en"});
  EXPECT_EQ(judged.exitCode, 0) << judged.err;
  EXPECT_NE(judged.out.find(out.back() + "\n"), std::string::npos) << judged.out;

  const std::string report = pdfText(dir.file("test.pdf"));
  // "LX5810 / 10000123" is the model and serial the simulated meter reports. The site is checked
  // without its emoji.
  for (const char* text : {"Emergency Lighting: Mains-Failure Test", "Stair B", "A. Inspector", "LX5810 / 10000123",
                           "EN 1838:2013 / ISO 30061", "Verdict: Pass", "Requirement reached (t100)",
                           "ACME Facilities", "2026-03-01", "K-0042", "Verified by"})
    EXPECT_NE(report.find(text), std::string::npos) << text;
}

struct StopCase {
  const char* name;
  int signal;
};

// Names the case in test output by its name rather than by its bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class EmergencyTestStop : public testing::TestWithParam<StopCase> {};

// Stopped before the end of the duration: the file is written, the verdict
// is incomplete, and the meter is given back.
TEST_P(EmergencyTestStop, KeepsTheFileAndSaysIncomplete) {
  SimulatedMeter meter;
  TempDir dir;
  // A one-hour duration makes sure the signal arrives long before the rated duration ends.
  CliProcess cli(testArgs(meter, dir, "1h"));
  Strings out;
  ASSERT_TRUE(readUntil(cli, "Waiting for the drop", out)) << cli.errorText();
  cutTheSupply(meter);
  // Waiting for t100 guarantees that t50, t100 and e_min are already known when the command is
  // stopped.
  ASSERT_TRUE(readUntil(cli, "Requirement reached (t100)", out)) << cli.errorText();
  cli.signal(GetParam().signal);
  out = rest(cli, out);
  // A stop by signal is a normal end here: exit status 0, file written, meter released.
  EXPECT_EQ(cli.wait(), 0) << cli.errorText();
  EXPECT_EQ(lastCommand(meter), ":SYST:GTL");
  ASSERT_FALSE(out.empty());
  // e_end is none because the end of the rated duration was never reached.
  EXPECT_TRUE(std::regex_match(out.back(), std::regex(R"(t50=\d+\.\d\d t100=\d+\.\d\d e_min=1\.\d\d below_at=none e_end=none verdict=incomplete)")))
      << out.back();
  EXPECT_NE(std::find(out.begin(), out.end(), "Stopped before the end of the rated duration."), out.end());

  // Judged without --duration, the file still yields the same incomplete verdict line.
  const Finished judged = runToEnd({"emergency", "judge", dir.file("test.lxrd"), "--requirement", "en1838-escape-route",
                          "--lang", "en"});
  EXPECT_EQ(judged.exitCode, 0) << judged.err;
  EXPECT_NE(judged.out.find(out.back() + "\n"), std::string::npos) << judged.out;
}

INSTANTIATE_TEST_SUITE_P(Signals, EmergencyTestStop,
                         testing::Values(StopCase{"Interrupt", SIGINT}, StopCase{"Terminate", SIGTERM},
                                         StopCase{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// 50 % of 15 lx is 7.5 lx, and the scripted 1.5 lx never reaches it. So t50, t100 and e_min stay
// none, and e_end is 1.50.
TEST(EmergencyTestCommand, AFailSeenIsAFail) {
  // A high-risk area of 100 lx normal lighting needs 15 lx within 0.5 s;
  // the scripted emergency light gives 1.5 lx.
  SimulatedMeter meter;
  TempDir dir;
  CliProcess cli({"emergency", "test", "--port", meter.path(), "--requirement", "en1838-high-risk",
                             "--normal-lux", "100", "--duration", "0:00:03", "--out", dir.file("risk.lxrd"), "--lang",
                             "en"});
  Strings out;
  ASSERT_TRUE(readUntil(cli, "Waiting for the drop", out)) << cli.errorText();
  cutTheSupply(meter);
  out = rest(cli, out);
  EXPECT_EQ(cli.wait(), 0) << cli.errorText();
  EXPECT_EQ(lastCommand(meter), ":SYST:GTL");
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(std::regex_match(out.back(), std::regex(R"(t50=none t100=none e_min=none below_at=none e_end=1\.50 verdict=fail)")))
      << out.back();
  EXPECT_NE(std::find(out.begin(), out.end(), "The requirement was not reached within 0.50 s."), out.end());
}

// The meter hangs up before any drop. The command exits with 3 and prints the communication error,
// yet still writes the record with an all-none, incomplete verdict.
TEST(EmergencyTestCommand, AMeterThatVanishesKeepsWhatWasRecorded) {
  SimulatedMeter meter;
  TempDir dir;
  CliProcess cli(testArgs(meter, dir, "1h"));
  Strings out;
  ASSERT_TRUE(readUntil(cli, "Waiting for the drop", out)) << cli.errorText();
  meter.simulator().hangUp();
  out = rest(cli, out);
  // 3 is the exit status for a lost meter, as in the meter command tests.
  EXPECT_EQ(cli.wait(), 3) << cli.errorText();
  EXPECT_NE(cli.errorText().find("Communication Error."), std::string::npos) << cli.errorText();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "t50=none t100=none e_min=none below_at=none e_end=none verdict=incomplete");
  const Finished judged = runToEnd({"emergency", "judge", dir.file("test.lxrd"), "--requirement", "en1838-escape-route",
                          "--lang", "en"});
  EXPECT_EQ(judged.exitCode, 0) << judged.err;
  // The record holds only the steady light before the hang-up, so judging it finds no drop.
  EXPECT_NE(judged.out.find("No drop of the normal lighting was found"), std::string::npos) << judged.out;
}

struct RefusalCase {
  const char* name;
  // Any argument containing ".lxrd" is rewritten to a path in the test's folder.
  Strings args;  // after "emergency"
  int exitCode;
  const char* err;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class EmergencyRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(EmergencyRefusal, SaysWhatIsWrongAndWritesNothing) {
  TempDir dir;
  // Five plain bytes that are not a record, read by the judge cases that must refuse its format.
  writeFileBytes(dir.file("not-a-record.lxrd"), {'h', 'e', 'l', 'l', 'o'});
  Strings args{"emergency"};
  // Maps "out.lxrd", "a.lxrd" and the other record names into the temporary folder, so the check
  // below looks at the exact path the command was given.
  for (const std::string& a : GetParam().args) args.push_back(a.find(".lxrd") != std::string::npos ? dir.file(a) : a);
  const Finished r = runToEnd(args);
  EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
  EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << r.err;
  // No refusal may leave an output record behind, even one that failed halfway.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.lxrd")));
}

// Exit status 2 marks wrong or conflicting arguments. Status 1 marks a record file that cannot be
// read, either because it is not a record or because it is missing.
INSTANTIATE_TEST_SUITE_P(
    Arguments, EmergencyRefusal,
    testing::Values(
        RefusalCase{"NoSubcommand", {}, 2, "a subcommand is needed"},
        RefusalCase{"UnknownSubcommand", {"survey"}, 2, "unknown subcommand 'survey'"},
        RefusalCase{"NoRequirement", {"test", "--port", "/dev/null", "--out", "out.lxrd", "--lang", "en"}, 2,
                    "'--requirement' is required"},
        RefusalCase{"UnknownRequirement", {"test", "--out", "out.lxrd", "--requirement", "en1838", "--lang", "en"}, 2,
                    "takes en1838-escape-route, en1838-open-area"},
        RefusalCase{"JapanWithoutLamp", {"test", "--out", "out.lxrd", "--requirement", "kokuji1830", "--lang", "en"},
                    2, "needs the lamp type"},
        RefusalCase{"LampOfAnEscapeRoute",
                    {"test", "--out", "out.lxrd", "--requirement", "en1838-escape-route", "--lamp", "led", "--lang",
                     "en"},
                    2, "takes no lamp type"},
        RefusalCase{"HighRiskWithoutDuration",
                    {"test", "--out", "out.lxrd", "--requirement", "en1838-high-risk", "--normal-lux", "300", "--lang",
                     "en"},
                    2, "names no rated duration"},
        RefusalCase{"NormalLuxNotANumber",
                    {"test", "--out", "out.lxrd", "--requirement", "en1838-high-risk", "--normal-lux", "bright",
                     "--duration", "1h", "--lang", "en"},
                    2, "'--normal-lux' takes a number of lux"},
        RefusalCase{"DurationBeyondADay",
                    {"test", "--out", "out.lxrd", "--requirement", "en1838-open-area", "--duration", "25h", "--lang",
                     "en"},
                    2, "at most 24 hours"},
        RefusalCase{"ReportOntoTheRecordFile",
                    {"test", "--out", "out.lxrd", "--pdf", "out.lxrd", "--requirement", "en1838-open-area", "--lang",
                     "en"},
                    2, "is the same file as"},
        RefusalCase{"CalibratedNotADate",
                    {"judge", "a.lxrd", "--requirement", "en1838-open-area", "--calibrated", "2026-02-30", "--lang",
                     "en"},
                    2, "YYYY-MM-DD, not '2026-02-30'"},
        RefusalCase{"AccuracyClassUnknown",
                    {"judge", "a.lxrd", "--requirement", "en1838-open-area", "--accuracy-class", "D", "--lang", "en"},
                    2, "L, A, B or C"},
        RefusalCase{"JudgeWithoutFile", {"judge", "--requirement", "en1838-open-area", "--lang", "en"}, 2,
                    "no record file given"},
        RefusalCase{"JudgeReportOntoItsInput",
                    {"judge", "not-a-record.lxrd", "--requirement", "en1838-open-area", "--pdf", "not-a-record.lxrd",
                     "--lang", "en"},
                    2, "is the same file as"},
        RefusalCase{"JudgeAFileThatIsNone",
                    {"judge", "not-a-record.lxrd", "--requirement", "en1838-open-area", "--lang", "en"}, 1,
                    "Incorrect file format."},
        RefusalCase{"JudgeAMissingFile", {"judge", "missing.lxrd", "--requirement", "en1838-open-area", "--lang", "en"},
                    1, "missing.lxrd"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv::test
