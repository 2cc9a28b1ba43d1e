// lumetrevisor-cli survey of the daylight factor: a survey captured from two
// simulated meters at once (the outdoor one changing slowly, then one that
// steps by 30 % every 15 s), its doubtful points measured again, E_out
// typed where no outdoor meter is, the points CSV with E_out and DF, and the
// options refused that do not go together.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "cli_process.h"
#include "cli_run.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv::test {
namespace {

using Strings = std::vector<std::string>;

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

// The rows of a CSV file without quoted fields, split at sep.
std::vector<Strings> csvRows(const std::string& text, char sep) {
  std::vector<Strings> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Strings fields(1);
    for (const char c : line) {
      if (c == sep)
        fields.emplace_back();
      else
        fields.back().push_back(c);
    }
    rows.push_back(fields);
  }
  return rows;
}

class DaylightSurvey : public testing::Test {
 protected:
  std::string workbook() const { return dir_.file("school.lxsv"); }
  // The points CSV of the survey, with the symbols of settings.
  std::string pointsCsv(const AppSettings& settings = {}) {
    EXPECT_EQ(writeSettings(dir_.file("csv.ini"), settings).outcome, SettingsWriteOutcome::Written);
    const CliResult r = runToEnd({"survey", "report", workbook(), "--area", "Classroom 3", "--csv", dir_.file("points.csv"),
                             "--settings", dir_.file("csv.ini")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return wholeFile(dir_.file("points.csv"));
  }
  std::string report() {
    const CliResult r = runToEnd({"survey", "report", workbook(), "--area", "Classroom 3"});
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
  const CliResult made = runToEnd({"survey", "new", workbook(), "--area", "Classroom 3", "--length", "6", "--width", "4",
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
  EXPECT_EQ(reportValue(r, "measured"), "2");
  EXPECT_EQ(reportValue(r, "df_avg"), "2.50");
  EXPECT_EQ(reportValue(r, "doubtful"), "0");
  EXPECT_EQ(reportValue(r, "verdict"), "incomplete");
  {
    // The same outdoor meter under clouds: 20,000 and 26,000 lx in turn,
    // 15 s each, so that every moment lies within 10 s of a step.
    SimulatedMeter cloudySky(meter("steps:20000,26000:15", "22220002"));
    for (const std::string& line : capture(indoor, cloudySky, {"3", "4"}))
      EXPECT_NE(line.find("doubtful: E_out changing"), std::string::npos) << line;
  }
  r = report();
  EXPECT_EQ(reportValue(r, "measured"), "4");
  EXPECT_EQ(reportValue(r, "doubtful"), "2");
  EXPECT_EQ(reportValue(r, "outdoor"), "meter");
  // The CSV says which points are doubtful and why, E_out read by the meter.
  const std::vector<Strings> rows = csvRows(pointsCsv(), ',');
  ASSERT_EQ(rows.size(), 5u);
  for (size_t point = 1; point <= 4; ++point) {
    ASSERT_EQ(rows[point].size(), 19u) << point;
    EXPECT_EQ(rows[point][17], point <= 2 ? "" : "E_out changing") << point;
    EXPECT_EQ(rows[point][18], "meter") << point;
  }
  {
    // The doubtful points again, under the steady sky.
    SimulatedMeter slowSky(meter("ramp:20000:20100:3600", "22220002"));
    capture(indoor, slowSky, {"3", "4"}, true);
  }
  r = report();
  EXPECT_EQ(reportValue(r, "doubtful"), "0");
  EXPECT_EQ(reportValue(r, "df_avg"), "2.50");
  EXPECT_EQ(reportValue(r, "df_min"), "2.50");
  EXPECT_EQ(reportValue(r, "df_uniformity"), "1.000");
  EXPECT_EQ(reportValue(r, "share_at_target"), "100.00");
  EXPECT_EQ(reportValue(r, "verdict"), "pass");
}

TEST_F(DaylightSurvey, WithoutAnOutdoorMeterEOutIsTyped) {
  const CliResult made = runToEnd({"survey", "new", workbook(), "--area", "Classroom 3", "--length", "6", "--width", "4",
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
  EXPECT_EQ(reportValue(r, "outdoor"), "typed");
  EXPECT_EQ(reportValue(r, "doubtful"), "1");
  EXPECT_EQ(reportValue(r, "verdict"), "well daylit");
  // The points CSV goes on with E_out, DF, the doubts and E_out's source,
  // in the decimal comma and semicolons of the settings.
  AppSettings commas;
  commas.decimalSymbol = 1;
  commas.listSeparator = 1;
  const std::string csv = pointsCsv(commas);
  EXPECT_EQ(csv.find('"'), std::string::npos) << csv;
  const std::vector<Strings> rows = csvRows(csv, ';');
  ASSERT_EQ(rows.size(), 3u) << csv;
  const Strings header(rows[0].begin() + 14, rows[0].end());
  EXPECT_EQ(header, (Strings{"Artificial lx", "E_out lx", "DF %", "Doubtful", "E_out source"}));
  const struct {
    size_t row;
    Strings tail;  // lx, then E_out lx to E_out source
  } expected[] = {{1, {"300,00", "10000,00", "3,00", "", "typed"}},
                  {2, {"300,00", "800,00", "37,50", "dull sky", "typed"}}};
  for (const auto& e : expected) {
    ASSERT_EQ(rows[e.row].size(), 19u) << csv;
    const Strings tail{rows[e.row][8], rows[e.row][15], rows[e.row][16], rows[e.row][17], rows[e.row][18]};
    EXPECT_EQ(tail, e.tail) << e.row;
  }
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
    const CliResult r = runToEnd(args);
    EXPECT_NE(r.exitCode, 0) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
  }
  ASSERT_EQ(runToEnd({"survey", "new", workbook(), "--area", "A", "--length", "6", "--width", "4", "--kind", "daylight",
                 "--outdoor", "roof"})
                .exitCode,
            0);
  SimulatedMeter indoor(meter("300", "11110001"));
  const CliResult noOutdoorPort = runToEnd({"survey", "capture", workbook(), "--area", "A", "--port", indoor.path()});
  EXPECT_EQ(noOutdoorPort.exitCode, 2);
  EXPECT_NE(noOutdoorPort.err.find("give its port with --outdoor-port"), std::string::npos) << noOutdoorPort.err;
  const CliResult samePort = runToEnd({"survey", "capture", workbook(), "--area", "A", "--port", indoor.path(),
                            "--outdoor-port", indoor.path()});
  EXPECT_NE(samePort.err.find("are the same meter"), std::string::npos) << samePort.err;
}

}  // namespace
}  // namespace lmv::test
