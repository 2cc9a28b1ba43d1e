// lumetrevisor-cli survey of the daylight factor: a survey captured from two
// simulated meters at once (the outdoor one changing slowly, then one that
// steps by 30 % every 15 s), its doubtful points measured again, E_out
// typed where no outdoor meter is, and the options refused that do not go
// together.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv::test {
namespace {

using Strings = std::vector<std::string>;

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

CliResult run(const Strings& args) {
  CliProcess cli(args);
  CliResult r;
  while (auto line = cli.readLine()) r.out += *line + "\n";
  r.exitCode = cli.wait().value_or(-1);
  r.err = cli.errorText();
  return r;
}

std::string valueOf(const std::string& report, const std::string& key) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "(missing)";
}

std::string lineStarting(CliProcess& cli, const std::string& prefix) {
  while (auto line = cli.readLine())
    if (line->rfind(prefix, 0) == 0) return *line;
  return "(none)";
}

sim::MeterConfig meter(const char* source, const char* serial) {
  sim::MeterConfig config;
  std::string error;
  config.source = *sim::IlluminanceSource::parse(source, &error);
  config.serialNumber = serial;
  return config;
}

class DaylightSurvey : public testing::Test {
 protected:
  std::string workbook() const { return dir_.file("school.lxsv"); }
  std::string report() {
    const CliResult r = run({"survey", "report", workbook(), "--area", "Classroom 3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
  // Captures the points listed from the indoor meter with E_out from the
  // outdoor one, each once the outdoor meter was read for 10 s, and gives
  // each point's line as judged again 10 s after it.
  Strings capture(SimulatedMeter& indoor, SimulatedMeter& outdoor, const Strings& points, bool doubtful = false) {
    Strings args{"survey", "capture", workbook(), "--area", "Classroom 3", "--port", indoor.path(), "--outdoor-port",
                 outdoor.path()};
    if (doubtful) args.push_back("--doubtful");
    CliProcess cli(args, CliProcess::WithInput{});
    EXPECT_EQ(lineStarting(cli, "outdoor meter read").rfind("outdoor meter read for 10 s\tE_out ", 0), 0u)
        << cli.errorText();
    for (const std::string& point : points) {
      cli.input("\n");
      const std::string captured = lineStarting(cli, "captured ");
      EXPECT_EQ(captured.rfind("captured " + point + "\tE_in ", 0), 0u) << captured << cli.errorText();
    }
    cli.input("q\n");
    Strings judged;
    for (size_t i = 0; i < points.size(); ++i) judged.push_back(lineStarting(cli, "point " + points[i] + "\tE_out"));
    EXPECT_EQ(cli.wait(), 0) << cli.errorText();
    return judged;
  }
  TempDir dir_;
};

TEST_F(DaylightSurvey, TwoMetersAtOnceASlowSkyThenAStepThenMeasuredAgain) {
  const CliResult made = run({"survey", "new", workbook(), "--area", "Classroom 3", "--length", "6", "--width", "4",
                        "--rule", "free", "--points", "2x2", "--kind", "daylight", "--outdoor", "roof", "--overcast",
                        "--orientation", "S", "--glazing", "double, clear"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  SimulatedMeter indoor(meter("500", "11110001"));
  {
    // 20,000 lx rising by 0.5 % in an hour: steady. DF = 500 / ~20,000.
    SimulatedMeter slowSky(meter("ramp:20000:20100:3600", "22220002"));
    for (const std::string& line : capture(indoor, slowSky, {"1", "2"}))
      EXPECT_NE(line.find("DF 2.50 %\tnot doubtful"), std::string::npos) << line;
  }
  std::string r = report();
  EXPECT_EQ(valueOf(r, "measured"), "2");
  EXPECT_EQ(valueOf(r, "df_avg"), "2.50");
  EXPECT_EQ(valueOf(r, "doubtful"), "0");
  EXPECT_EQ(valueOf(r, "verdict"), "incomplete");
  {
    // The same outdoor meter under clouds: 20,000 and 26,000 lx in turn,
    // 15 s each, so that every moment lies within 10 s of a step.
    SimulatedMeter cloudySky(meter("steps:20000,26000:15", "22220002"));
    for (const std::string& line : capture(indoor, cloudySky, {"3", "4"}))
      EXPECT_NE(line.find("doubtful: E_out changing"), std::string::npos) << line;
  }
  r = report();
  EXPECT_EQ(valueOf(r, "measured"), "4");
  EXPECT_EQ(valueOf(r, "doubtful"), "2");
  EXPECT_EQ(valueOf(r, "outdoor"), "meter");
  {
    // The doubtful points again, under the steady sky.
    SimulatedMeter slowSky(meter("ramp:20000:20100:3600", "22220002"));
    capture(indoor, slowSky, {"3", "4"}, true);
  }
  r = report();
  EXPECT_EQ(valueOf(r, "doubtful"), "0");
  EXPECT_EQ(valueOf(r, "df_avg"), "2.50");
  EXPECT_EQ(valueOf(r, "df_min"), "2.50");
  EXPECT_EQ(valueOf(r, "df_uniformity"), "1.000");
  EXPECT_EQ(valueOf(r, "share_at_target"), "100.00");
  EXPECT_EQ(valueOf(r, "verdict"), "pass");
}

TEST_F(DaylightSurvey, WithoutAnOutdoorMeterEOutIsTyped) {
  const CliResult made = run({"survey", "new", workbook(), "--area", "Classroom 3", "--length", "6", "--width", "4",
                        "--rule", "free", "--points", "2x1", "--kind", "daylight", "--df-judge", "lg10"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  SimulatedMeter indoor(meter("300", "11110001"));
  CliProcess cli({"survey", "capture", workbook(), "--area", "Classroom 3", "--port", indoor.path()},
                 CliProcess::WithInput{});
  cli.input("\n");  // no E_out yet
  EXPECT_EQ(lineStarting(cli, "type E_out"), "type E_out in lux for this point (no outdoor meter)");
  cli.input("10000\n");
  EXPECT_EQ(lineStarting(cli, "captured "), "captured 1\tE_in 300.00 lx\tE_out 10000.00 lx\tDF 3.00 %\tdf_avg 3.00 %");
  cli.input("800\n");  // a dull sky
  EXPECT_EQ(lineStarting(cli, "captured "),
            "captured 2\tE_in 300.00 lx\tE_out 800.00 lx\tDF 37.50 %\tdf_avg 20.25 %\tdoubtful: dull sky");
  ASSERT_EQ(cli.wait(), 0) << cli.errorText();
  const std::string r = report();
  EXPECT_EQ(valueOf(r, "outdoor"), "typed");
  EXPECT_EQ(valueOf(r, "doubtful"), "1");
  EXPECT_EQ(valueOf(r, "verdict"), "well daylit");
}

TEST_F(DaylightSurvey, RefusesOptionsThatDoNotGoTogether) {
  const Strings base{"survey", "new", workbook(), "--area", "A", "--length", "6", "--width", "4"};
  struct Case {
    const char* what;
    Strings extra;
    const char* says;
  } cases[] = {
      {"an outdoor meter of a lighting survey", {"--outdoor", "roof"}, "go with --kind daylight"},
      {"an illuminance requirement", {"--kind", "daylight", "--em", "300"}, "takes no --requirement or --em"},
      {"a target of 0 %", {"--kind", "daylight", "--df-target", "0"}, "'--df-target' takes a percentage"},
      {"a share of 120 %", {"--kind", "daylight", "--df-share", "120"}, "share of the area must be a percentage"},
      {"a target with the LG10 bands", {"--kind", "daylight", "--df-judge", "lg10", "--df-target", "3"},
       "go with --df-judge share"},
  };
  for (const Case& c : cases) {
    Strings args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult r = run(args);
    EXPECT_NE(r.exitCode, 0) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
  }
  ASSERT_EQ(run({"survey", "new", workbook(), "--area", "A", "--length", "6", "--width", "4", "--kind", "daylight",
                 "--outdoor", "roof"})
                .exitCode,
            0);
  SimulatedMeter indoor(meter("300", "11110001"));
  const CliResult noOutdoorPort = run({"survey", "capture", workbook(), "--area", "A", "--port", indoor.path()});
  EXPECT_EQ(noOutdoorPort.exitCode, 2);
  EXPECT_NE(noOutdoorPort.err.find("give its port with --outdoor-port"), std::string::npos) << noOutdoorPort.err;
  const CliResult samePort = run({"survey", "capture", workbook(), "--area", "A", "--port", indoor.path(),
                            "--outdoor-port", indoor.path()});
  EXPECT_NE(samePort.err.find("are the same meter"), std::string::npos) << samePort.err;
}

}  // namespace
}  // namespace lmv::test
