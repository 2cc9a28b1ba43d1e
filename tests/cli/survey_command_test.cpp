// lumetrevisor-cli survey: the grid as the reference's worked values give it,
// refused sizes, a survey made, captured from the simulated meter with keys
// on standard input (capture, skip, obstructed, back) and reported, and no
// point shown as captured lost when the command is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "pdf_text.h"
#include "sim_fixture.h"
#include "survey/survey_workbook.h"
#include "test_files.h"

namespace lmv::test {
namespace {

using Strings = std::vector<std::string>;

// Result of one finished run: exitCode stays -1 when wait() gives no status, out collects standard
// output line by line, err holds the process's whole standard error.
struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the command to its end (standard input empty); the folder argument
// is where relative paths would go: every path given here is absolute.
CliRun runCli(const Strings& args, const std::string&) {
  CliProcess cli(args);
  CliRun run;
  while (auto line = cli.readLine()) run.out += *line + "\n";
  run.exitCode = cli.wait().value_or(-1);
  run.err = cli.errorText();
  return run;
}

// Read in binary, so the CSV's "\r\n" line endings reach the comparisons unchanged.
std::string wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits on '\n' only: a '\r' stays at a line's end, and a final newline adds no empty line, so
// "a\nb\n" gives two lines.
Strings linesOf(const std::string& text) {
  Strings out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// One worked grid: options follow "survey grid", header is the exact first output line, and first
// and last are the exact tab-separated lines of the first and last point.
struct GridCase {
  const char* name;
  Strings options;
  const char* header;
  const char* first;  // row, column, x, y of the first point
  const char* last;
};

// Gives each parameterised case a temporary folder of its own.
class SurveyGrid : public testing::TestWithParam<GridCase> {
 protected:
  TempDir dir_;
};

TEST_P(SurveyGrid, PrintsTheHeaderAndEveryPointRowByRow) {
  Strings args{"survey", "grid"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const CliRun run = runCli(args, dir_.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Strings lines = linesOf(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), GetParam().header);
  EXPECT_EQ(lines[1], GetParam().first);
  EXPECT_EQ(lines.back(), GetParam().last);
  // The count is taken after the header's last '=': "points=48" gives 48, and the output must hold
  // exactly that many point lines after the one header line.
  const std::string points = std::string(GetParam().header).substr(std::string(GetParam().header).rfind('=') + 1);
  EXPECT_EQ(lines.size() - 1, std::stoul(points));
}

// In room_4x3_2021, 8 columns over 4 m are 0.5 m apart and start half a cell in, so x runs from
// 0.250 to 3.750, and 6 rows over 3 m put y at 0.250 to 2.750. In school, the 1 m border leaves 7
// × 5 m: three cells of 2.333 m put the first x at 1 + 1.167 = 2.167. In free_with_border, with no
// --border given, five points span x 1.000 to 5.000 on a 6 m length. Each case's name becomes its
// test name.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, SurveyGrid,
    testing::Values(
        GridCase{"room_4x3_2021", {"--length", "4", "--width", "3", "--border", "0"},
                 "d=4.000 p=0.527 nx=8 ny=6 points=48", "1\t1\t0.250\t0.250", "6\t8\t3.750\t2.750"},
        GridCase{"room_4x3_din", {"--length", "4", "--width", "3", "--border", "0", "--rule", "din"},
                 "d=4.000 p=0.527 nx=9 ny=7 points=63", "1\t1\t0.222\t0.214", "7\t9\t3.778\t2.786"},
        GridCase{"room_5x4_2011", {"--length", "5", "--width", "4", "--border=0", "--rule=en2011"},
                 "d=5.000 p=0.616 nx=9 ny=7 points=63", "1\t1\t0.278\t0.286", "7\t9\t4.722\t3.714"},
        GridCase{"desk_ratio_2", {"--length", "1.6", "--width", "0.8", "--border", "0"},
                 "d=0.800 p=0.171 nx=9 ny=5 points=45", "1\t1\t0.089\t0.080", "5\t9\t1.511\t0.720"},
        GridCase{"free_with_border", {"--length", "6", "--width", "4", "--rule", "free", "--points", "5x3"},
                 "d=5.000 p=0.616 nx=5 ny=3 points=15", "1\t1\t1.000\t1.000", "3\t5\t5.000\t3.000"},
        GridCase{"school", {"--length", "9", "--width", "7", "--rule", "school", "--border", "1"},
                 "d=7.000 p=0.779 nx=3 ny=3 points=9", "1\t1\t2.167\t1.833", "3\t3\t6.833\t5.167"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case gives the exit code and a text that standard error must contain. A 0.5 m border on a 1
// m room and a 101 × 100 grid, above the 10000 its error names, give 3; every other refusal here
// gives 2.
TEST(SurveyGridRefusal, BadSizesAreRefusedWithTheirValueNamed) {
  TempDir dir;
  const struct {
    Strings options;
    int exitCode;
    const char* named;
  } cases[] = {
      {{"--length", "0", "--width", "3"}, 2, "--length"},
      {{"--length", "-4", "--width", "3"}, 2, "--length"},
      {{"--length", "nan", "--width", "3"}, 2, "'nan'"},
      {{"--length", "4"}, 2, "--width"},
      {{"--length", "1", "--width", "1", "--border", "0.5"}, 3, "0.5"},
      {{"--length", "40", "--width", "30", "--rule", "free", "--points", "101x100"}, 3, "10000"},
      {{"--length", "4", "--width", "3", "--rule", "diagonal"}, 2, "en2021"},
      {{"--length", "4", "--width", "3", "--rule", "free", "--points", "5by3"}, 2, "NXxNY"},
  };
  // Each case starts a fresh process, so one refusal cannot leave state behind for the next.
  for (const auto& c : cases) {
    Strings args{"survey", "grid"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = runCli(args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.named << ": " << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST(SurveyPresets, ListEveryPresetWithItsValuesAndSource) {
  TempDir dir;
  const CliRun run = runCli({"survey", "presets"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("en12464-2021-office-writing\tEN 12464-1:2021 Offices"), std::string::npos);
  EXPECT_NE(run.out.find("E_avg >= 500 lx (modified 1000 lx), U0 >= 0.6\tEN 12464-1:2021"), std::string::npos);
  EXPECT_NE(run.out.find("every point >= 300 lx"), std::string::npos);
  // The output must hold exactly sixteen lines, one preset per line.
  EXPECT_EQ(linesOf(run.out).size(), 16u);  // and the 4 emergency presets
}

// The first value of a query on the workbook, by SQLite alone.
std::string queryOne(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // "(none)" comes back when the file cannot be opened read-only, when the statement fails or
  // yields no row, and when the first column is NULL, so a failed query shows up as a mismatch in
  // the expectation.
  std::string out = "(none)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
        sqlite3_column_text(s, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // sqlite3_finalize and sqlite3_close accept null handles, and close also releases a handle
    // that sqlite3_open_v2 returned along with an error.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// A meter whose reading steps 400, 500, 600, 700 lx a second apart.
sim::MeterConfig steppingMeter() {
  sim::MeterConfig config;
  std::string error;
  // parse puts its reason into error, and the result is dereferenced at once, so the spec must
  // parse.
  config.source = *sim::IlluminanceSource::parse("steps:400,500,600,700:1", &error);
  return config;
}

// Each test gets a fresh folder whose site.lxsv holds survey 1: area Office, 4 × 3 m, a free 3 × 2
// grid. Its six points are numbered row by row, so point 4 is row 2, column 1, at x 1.000, y
// 2.000.
class SurveyCapture : public testing::Test {
 protected:
  void SetUp() override {
    const CliRun made = runCli({"survey", "new", workbook(), "--area", "Office", "--length", "4", "--width", "3",
                                "--rule", "free", "--points", "3x2", "--em", "450", "--u0", "0.7"},
                               dir_.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_EQ(made.out, "survey=1 points=6\n");
  }
  std::string workbook() const { return dir_.file("site.lxsv"); }
  std::string report() {
    const CliRun run = runCli({"survey", "report", workbook(), "--area", "Office"}, dir_.path());
    // EXPECT rather than ASSERT, so the caller still gets the output to compare after a failed
    // run.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
  // Enter at the current point: the "captured" line (a capture asked for
  // before the meter's first reading waits for it).
  static std::string captureAt(CliProcess& cli) {
    cli.input("\n");
    return lineStarting(cli, "captured ");
  }
  // The next line that starts with prefix, skipping the others.
  static std::string lineStarting(CliProcess& cli, const std::string& prefix) {
    // rfind(prefix, 0) matches only at the start of a line; at the end of the output "(none)"
    // comes back, so a line that never appears fails the comparison instead of waiting.
    while (auto line = cli.readLine())
      if (line->rfind(prefix, 0) == 0) return *line;
    return "(none)";
  }
  TempDir dir_;
};

TEST_F(SurveyCapture, KeysWalkThePointsAndTheReportGivesTheResults) {
  SimulatedMeter meter(steppingMeter());
  CliProcess cli({"survey", "capture", workbook(), "--area", "Office", "--port", meter.path()},
                 CliProcess::WithInput{});
  EXPECT_EQ(lineStarting(cli, "point "), "point 1\trow 1\tcolumn 1\tx 1.000\ty 1.000");
  // The keys: s skips the point shown, Enter captures it, b goes back to the point before, o marks
  // it obstructed, and q ends the run.
  cli.input("s\n");
  EXPECT_EQ(lineStarting(cli, "point 1 "), "point 1 skipped");
  ASSERT_EQ(captureAt(cli).rfind("captured 2\t", 0), 0u) << cli.errorText();
  // Back to point 2: measured again, and now marked obstructed.
  cli.input("b\n");
  EXPECT_EQ(lineStarting(cli, "point 2\t"), "point 2\trow 1\tcolumn 2\tx 2.000\ty 1.000");
  // Opened again, as the window's Measure Again opens it: the next capture
  // counts, the earlier reading stays.
  EXPECT_EQ(queryOne(workbook(), "SELECT state || '/' || (SELECT count(*) FROM reading WHERE point_number = 2) "
                                 "FROM point WHERE number = 2"),
            "open/1");
  cli.input("o\n");
  EXPECT_EQ(lineStarting(cli, "point 2 "), "point 2 obstructed");
  // Points 3 to 6 count: the report's results are over their readings as
  // the capture showed them ("captured N<TAB>500 lx<TAB>e_avg ...").
  std::vector<double> values;
  // For a line such as "captured 3\t500 lx\t...", the text between the first tab and the next
  // space, here 500, is the value the report's statistics must reproduce.
  for (int point = 3; point <= 6; ++point) {
    const std::string line = captureAt(cli);
    ASSERT_EQ(line.rfind("captured " + std::to_string(point) + "\t", 0), 0u) << line << cli.errorText();
    const size_t tab = line.find('\t');
    values.push_back(std::stod(line.substr(tab + 1, line.find(' ', tab) - tab - 1)));
  }
  EXPECT_EQ(lineStarting(cli, "every point"), "every point is taken");
  ASSERT_EQ(cli.wait(), 0) << cli.errorText();

  const std::string r = report();
  EXPECT_EQ(reportValue(r, "points"), "6");
  EXPECT_EQ(reportValue(r, "measured"), "4");
  EXPECT_EQ(reportValue(r, "skipped"), "1");
  EXPECT_EQ(reportValue(r, "obstructed"), "1");
  // Mean and minimum over points 3 to 6 only, printed to two decimals as the report prints them;
  // skipped point 1 and obstructed point 2 add nothing.
  char mean[32], minimum[32];
  std::snprintf(mean, sizeof mean, "%.2f", (values[0] + values[1] + values[2] + values[3]) / 4);
  std::snprintf(minimum, sizeof minimum, "%.2f", *std::min_element(values.begin(), values.end()));
  EXPECT_EQ(reportValue(r, "e_avg"), mean);
  EXPECT_EQ(reportValue(r, "e_min"), minimum);
  EXPECT_NE(reportValue(r, "verdict"), "none");
  // The survey was made without a meter: its first capture kept the one
  // that gave the readings.
  EXPECT_EQ(queryOne(workbook(), "SELECT meter_model || '/' || meter_serial || '/' || meter_firmware FROM survey"),
            "LX5810/10000123/1.00");
  // The meter was given back.
  const Strings log = meter.simulator().commandLog();
  ASSERT_FALSE(log.empty());
  // The last command the simulated meter received must be ":SYST:GTL".
  EXPECT_EQ(log.back(), ":SYST:GTL");

  // A later run has nothing left to take.
  const CliRun again = runCli({"survey", "capture", workbook(), "--area", "Office", "--port", meter.path()},
                              dir_.path());
  EXPECT_EQ(again.exitCode, 0) << again.err;
  // The second run needs no input: with every point taken it prints one line and exits 0.
  EXPECT_EQ(again.out, "no point is left to take\n");
}

TEST_F(SurveyCapture, AKillLosesNoPointShownAsCapturedAndALaterRunGoesOn) {
  SimulatedMeter meter(steppingMeter());
  {
    CliProcess cli({"survey", "capture", workbook(), "--area", "Office", "--port", meter.path()},
                   CliProcess::WithInput{});
    // Each point has been shown as captured before SIGKILL, which leaves the process no chance to
    // finish anything, so all three readings must already be in the workbook.
    for (int point = 1; point <= 3; ++point)
      ASSERT_EQ(captureAt(cli).rfind("captured " + std::to_string(point) + "\t", 0), 0u) << cli.errorText();
    cli.signal(SIGKILL);
    cli.wait();
  }
  EXPECT_EQ(reportValue(report(), "measured"), "3");
  CliProcess cli({"survey", "capture", workbook(), "--area", "Office", "--port", meter.path()},
                 CliProcess::WithInput{});
  // The new run starts at the first open point, 4, not at point 1.
  EXPECT_EQ(lineStarting(cli, "point "), "point 4\trow 2\tcolumn 1\tx 1.000\ty 2.000");
  // q ends the run with exit 0 without capturing anything.
  cli.input("q\n");
  EXPECT_EQ(cli.wait(), 0);
}

TEST_F(SurveyCapture, EachCaptureTakesAReadingOfItsOwnAndEndedInputKeepsTheLastAskedFor) {
  // Every reading of this meter differs from the one before.
  sim::MeterConfig config;
  std::string error;
  config.source = *sim::IlluminanceSource::parse("steps:401,402,403,404,405,406,407,408,409,410,411,412", &error);
  SimulatedMeter meter(config);
  CliProcess cli({"survey", "capture", workbook(), "--area", "Office", "--port", meter.path()},
                 CliProcess::WithInput{});
  // Two Enters at once and then the end of the input: two points, each with
  // a reading handed over after its Enter, none shared.
  cli.input("\n\n");
  // Closing input means the command sees both Enters and then end of input; it must still finish
  // both captures and exit 0.
  cli.closeInput();
  ASSERT_EQ(lineStarting(cli, "captured 1\t").rfind("captured 1\t", 0), 0u) << cli.errorText();
  ASSERT_EQ(lineStarting(cli, "captured 2\t").rfind("captured 2\t", 0), 0u) << cli.errorText();
  ASSERT_EQ(cli.wait(), 0) << cli.errorText();
  auto opened = SurveyWorkbook::open(workbook(), WorkbookAccess::Read);
  ASSERT_TRUE(opened.ok());
  // Point 3 must stay open, since only two Enters were sent.
  const std::vector<StoredPoint> points = opened.value()->points(1).value();
  ASSERT_TRUE(points[0].latestLampsOn && points[1].latestLampsOn);
  // Different shown texts prove that the two captures did not reuse one reading.
  EXPECT_NE(points[0].latestLampsOn->shownText, points[1].latestLampsOn->shownText);
  EXPECT_EQ(points[2].state, PointState::Open);
}

TEST_F(SurveyCapture, ReportsAsPdfInEitherLanguage) {
  const std::string one = dir_.file("one.pdf"), all = dir_.file("all.pdf");
  // A report to a PDF writes nothing to standard output; with no reading taken, the PDF says so.
  const CliRun en = runCli({"survey", "report", workbook(), "--pdf", one, "--lang", "en"}, dir_.path());
  ASSERT_EQ(en.exitCode, 0) << en.err;
  EXPECT_EQ(en.out, "");
  const std::string text = pdfText(one);
  for (const char* words : {"Lighting Survey Report", "Area: Office", "3 × 2 = 6 points", "No point has been measured yet."})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
  const CliRun ja = runCli({"survey", "report", workbook(), "--all", "--pdf", all, "--lang", "ja"}, dir_.path());
  ASSERT_EQ(ja.exitCode, 0) << ja.err;
  EXPECT_NE(pdfText(all).find("最新の測定結果"), std::string::npos);

  // A survey or area the workbook does not have is refused input.
  const CliRun noSurvey = runCli({"survey", "report", workbook(), "--survey", "99"}, dir_.path());
  EXPECT_EQ(noSurvey.exitCode, 3);
  EXPECT_NE(noSurvey.err.find("no survey 99"), std::string::npos) << noSurvey.err;
  EXPECT_EQ(runCli({"survey", "report", workbook(), "--area", "Attic"}, dir_.path()).exitCode, 3);
  const CliRun badLanguage = runCli({"survey", "report", workbook(), "--pdf", one, "--lang", "fr"}, dir_.path());
  EXPECT_EQ(badLanguage.exitCode, 2);
  const CliRun nowhere = runCli({"survey", "report", workbook(), "--pdf", dir_.file("no/such/dir.pdf")}, dir_.path());
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_NE(nowhere.err.find("no/such"), std::string::npos) << nowhere.err;
}

// The lamps-off pass's results on the command line: the artificial light,
// and a warning for each point the daylight or a mixed-up reading spoils.
TEST_F(SurveyCapture, LampsOffPrintsTheArtificialLightAndWarnsOfDoubtfulPoints) {
  // Before any lamps-off reading exists, the request is refused with exit 3.
  const CliRun none = runCli({"survey", "report", workbook(), "--area", "Office", "--lamps-off"}, dir_.path());
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_NE(none.err.find("no lamps-off reading"), std::string::npos) << none.err;
  {
    // The writer lives only inside this block, so the workbook is closed before the command reads
    // it.
    auto book = std::move(SurveyWorkbook::open(workbook(), WorkbookAccess::Write).value());
    // Lamps on, lamps off per point: 3 has more light off than on, 4 has
    // 30 % daylight, 6 has no lamps-off reading.
    const int readings[6][2] = {{500, 50}, {600, 60}, {500, 520}, {600, 180}, {550, 55}, {520, -1}};
    for (int n = 1; n <= 6; ++n) {
      for (int pass = 0; pass < 2; ++pass) {
        const int lux = readings[n - 1][pass];
        if (lux < 0) continue;
        // Pass 0 is lamps on and 1 lamps off; each point's time is one second after the point
        // before; capture gives a false value on success.
        Capture c{pass ? SurveyPass::LampsOff : SurveyPass::LampsOn, MeterReading{lux, 3, UnitLux},
                  std::to_string(lux), SurveyTime{std::chrono::seconds(1796803200 + n)}, std::nullopt};
        ASSERT_FALSE(book->capture(1, n, c)) << n;
      }
    }
  }
  const CliRun run = runCli({"survey", "report", workbook(), "--area", "Office", "--lamps-off"}, dir_.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Artificial light: 450, 540, 0, 420, 495 over the five with both readings.
  const std::pair<const char*, const char*> expected[] = {
      {"light", "artificial"}, {"measured", "5"},        {"without_lamps_off", "1"}, {"lamps_off_above_on", "1"},
      {"daylight_high", "2"},  {"e_avg", "381.00"},      {"e_min", "0.00"},          {"e_max", "540.00"},
      {"verdict", "incomplete"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(reportValue(run.out, key), value) << key << "\n" << run.out;
  const Strings warnings = linesOf(run.err);
  ASSERT_EQ(warnings.size(), 2u) << run.err;
  EXPECT_EQ(warnings[0],
            "warning: point 3: the lamps-off reading is above the lamps-on one (lamps off 520.00 lx, lamps on "
            "500.00 lx); its artificial light is taken as 0 lx");
  EXPECT_EQ(warnings[1], "warning: point 4: daylight is 30 % of the light, more than 20 % (lamps off 180.00 lx, "
                         "lamps on 600.00 lx)");
  // The lamps-on results stay as they were; the points CSV gives both.
  EXPECT_EQ(reportValue(report(), "e_min"), "500.00");
  const CliRun csv = runCli({"survey", "report", workbook(), "--csv", dir_.file("points.csv"), "--settings",
                             dir_.file("none.ini")},
                            dir_.path());
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const std::string text = wholeFile(dir_.file("points.csv"));
  // The CSV carries point 1's lamps-on 500 lx and point 3's lamps-off 520 lx side by side.
  EXPECT_NE(text.find(",measured,500,lx,500.00,"), std::string::npos) << text;
  EXPECT_NE(text.find(",520,lx,520.00,"), std::string::npos) << text;
  const CliRun both = runCli({"survey", "report", workbook(), "--lamps-off", "--pdf", dir_.file("r.pdf")}, dir_.path());
  // --lamps-off together with --pdf is refused as a usage error, exit 2.
  EXPECT_EQ(both.exitCode, 2) << both.err;
}

TEST_F(SurveyCapture, ListAndCsvShowTheSurvey) {
  const CliRun list = runCli({"survey", "list", workbook()}, dir_.path());
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const Strings lines = linesOf(list.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 9), "Office\t1\t");
  EXPECT_EQ(reportValue(report(), "verdict"), "incomplete");
  // Nothing measured yet against a requirement: incomplete, no verdict.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 13), "\t\t\tincomplete");
  const CliRun csv = runCli(
      {"survey", "report", workbook(), "--csv", dir_.file("points.csv"), "--settings", dir_.file("none.ini")},
      dir_.path());
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const std::string text = wholeFile(dir_.file("points.csv"));
  // The header row ends at the first CRLF.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "No,Row,Column,X (m),Y (m),State,Reading,Unit,lx,Time,Lamps-off reading,Lamps-off unit,Lamps-off lx,"
            "Lamps-off time,Artificial lx");
  // Point 6 is row 2, column 3, at 3.000, 2.000; with nothing measured, the nine reading columns
  // after State are empty.
  EXPECT_NE(text.find("\r\n6,2,3,3.000,2.000,open,,,,,,,,,\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace lmv::test

namespace lmv::test {
namespace {

// SQL run on the workbook by SQLite alone, as another program would.
void changeBehindTheProgram(const std::string& path, const std::string& sql) {
  // An ASSERT here returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// An archived survey or a colleague's file: listed and reported; capturing
// and a new survey say that they need write access.
TEST_F(SurveyCapture, AReadOnlyWorkbookIsListedAndReportedAndCaptureSaysWhyNot) {
  // Mode 0444 leaves no write permission for anyone, the owner included.
  ASSERT_EQ(::chmod(workbook().c_str(), 0444), 0);
  const std::string before = wholeFile(workbook());
  const CliRun list = runCli({"survey", "list", workbook()}, dir_.path());
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out.substr(0, 9), "Office\t1\t");
  EXPECT_EQ(reportValue(report(), "points"), "6");
  const CliRun pdf = runCli({"survey", "report", workbook(), "--pdf", dir_.file("r.pdf"), "--lang", "en"}, dir_.path());
  EXPECT_EQ(pdf.exitCode, 0) << pdf.err;
  // With /dev/null as the port, the error expected is still the read-only one.
  const Strings capture{"survey", "capture", workbook(), "--area", "Office", "--port", "/dev/null"};
  const Strings add{"survey", "new", workbook(), "--area", "Hall", "--length", "9", "--width", "9"};
  for (const Strings& args : {capture, add}) {
    const CliRun refused = runCli(args, dir_.path());
    EXPECT_EQ(refused.exitCode, 3) << args[1];
    EXPECT_NE(refused.err.find("is read-only"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("need write access"), std::string::npos) << refused.err;
  }
  const CliRun japanese = runCli({"survey", "capture", workbook(), "--area", "Office", "--lang", "ja"}, dir_.path());
  EXPECT_NE(japanese.err.find("読み取り専用"), std::string::npos) << japanese.err;
  // Byte-for-byte equality, and a single directory entry starting with "site.lxsv", show that
  // neither the readers nor the refused writers changed the file or left a SQLite -journal, -wal
  // or -shm file beside it.
  EXPECT_EQ(wholeFile(workbook()), before);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.starts_with("site.lxsv"); }),
            1);
}

// While a capture writes the workbook, reports read it; a second capture
// is refused at once.
TEST_F(SurveyCapture, ReportsReadWhileACaptureWritesAndASecondCaptureIsRefused) {
  SimulatedMeter meter(steppingMeter());
  CliProcess cli({"survey", "capture", workbook(), "--area", "Office", "--port", meter.path()},
                 CliProcess::WithInput{});
  // This capture keeps the workbook open for writing while the checks below run.
  ASSERT_EQ(captureAt(cli).rfind("captured 1\t", 0), 0u) << cli.errorText();
  EXPECT_EQ(reportValue(report(), "measured"), "1");
  const CliRun pdf = runCli({"survey", "report", workbook(), "--pdf", dir_.file("r.pdf"), "--lang", "en"}, dir_.path());
  EXPECT_EQ(pdf.exitCode, 0) << pdf.err;
  // The second capture gets no input and is expected to end with exit 3 rather than wait for the
  // first.
  const CliRun second = runCli({"survey", "capture", workbook(), "--area", "Office", "--port", meter.path()},
                               dir_.path());
  EXPECT_EQ(second.exitCode, 3);
  EXPECT_NE(second.err.find("in use by another program"), std::string::npos) << second.err;
  // The first capture carries on unharmed after the refusal.
  ASSERT_EQ(captureAt(cli).rfind("captured 2\t", 0), 0u) << cli.errorText();
  cli.input("q\n");
  EXPECT_EQ(cli.wait(), 0);
  EXPECT_EQ(reportValue(report(), "measured"), "2");
}

// Values no capture gives, put in by another program: refused with the
// value named, never drawn (a 100000 × 100000 grid took all memory; 1e16
// and 1e16 + 2 lx made the isolux levels loop for ever).
TEST_F(SurveyCapture, AWorkbookHoldingValuesItNeverWritesIsRefusedNotDrawn) {
  const std::string readings =
      "INSERT INTO reading(survey_id, point_number, pass, value_code, range_index, unit_code, shown_text, lux, "
      "taken_at) VALUES (1, 1, 'lamps_on', 480, 3, 0, '480', 1e16, '2026-12-13T08:00:00.000Z'), "
      "(1, 2, 'lamps_on', 480, 3, 0, '480', 1e16 + 2, '2026-12-13T08:00:01.000Z');"
      "UPDATE point SET state = 'measured' WHERE number IN (1, 2);";
  const struct {
    const char* what;
    std::string sql;
    const char* named;
  } cases[] = {
      {"grid", "UPDATE survey SET columns = 100000, rows = 100000", "(survey 1: columns = 100000)"},
      {"lux", readings, "(reading 1: lux = 1e+16)"},
  };
  // kept is the untouched workbook; restoring it before each case keeps the grid change out of the
  // lux case.
  const std::string kept = dir_.file("kept.lxsv");
  std::filesystem::copy_file(workbook(), kept);
  for (const auto& c : cases) {
    std::filesystem::copy_file(kept, workbook(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(changeBehindTheProgram(workbook(), c.sql));
    for (const Strings& args : {Strings{"survey", "report", workbook(), "--pdf", dir_.file("r.pdf")},
                                Strings{"survey", "report", workbook(), "--all", "--pdf", dir_.file("r.pdf")},
                                Strings{"survey", "list", workbook()}}) {
      CliProcess cli(args);
      // At most 60 s: a command that loops or exhausts memory shows up as no status instead of
      // hanging the test.
      const auto status = cli.wait(std::chrono::seconds(60));
      ASSERT_TRUE(status) << c.what << ": still running";
      EXPECT_EQ(*status, 3) << c.what << " " << args[1];
      EXPECT_NE(cli.errorText().find("holds a value this program never writes " + std::string(c.named)),
                std::string::npos)
          << cli.errorText();
    }
    // None of the refused reports may leave r.pdf behind, not even in part.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("r.pdf")));
  }
}

}  // namespace
}  // namespace lmv::test

namespace lmv::test {
namespace {

// A new survey's input refused with its reason, before anything is made.
TEST(SurveyNew, RefusesInputWithItsReasonAndMakesNothing) {
  TempDir dir;
  // Every case adds its options to the same base of 4 × 3 m with a 0.5 m border. For --border 1.48
  // the 3 m width keeps 3 − 2 × 1.48 = 0.04 m. Area names with a leading space, control characters
  // or emoji are quoted, escaped or named by code point.
  const struct {
    Strings options;
    int exitCode;
    const char* named;
  } cases[] = {
      {{"--area", "Office", "--points", "3x2"}, 2, "--points"},
      {{"--area", "Office", "--requirement", "jp-office-ordinance-10-general", "--modified"}, 2,
       "'jp-office-ordinance-10-general' has no modified value"},
      {{"--area", "Office", "--height", "150"}, 3, "not 150"},
      {{"--area", "Office", "--rule", "index", "--luminaire-height", "150"}, 3, "not 150"},
      {{"--area", "Office", "--border", "1.48"}, 3, "a strip of 0.04 m"},
      {{"--area", " Office"}, 3, "\" Office\""},
      {{"--area", "Office\t1"}, 3, "\"Office\\t1\""},
      {{"--area", "Office\n1"}, 3, "\"Office\\n1\""},
      {{"--area", "Office \xF0\x9F\x99\x82"}, 3, "(U+1F642)"},
      {{"--area", "Office", "--note", "lamps \xF0\x9F\x94\xA6 checked"}, 3, "(U+1F526)"},
      {{"--area", "Office", "--calibrated", "2026-02-30"}, 3, "not 2026-02-30"},
      {{"--area", "Office", "--accuracy-class", "D"}, 2, "L, A, B or C"},
  };
  for (const auto& c : cases) {
    Strings args{"survey", "new", dir.file("site.lxsv"), "--length", "4", "--width", "3", "--border", "0.5"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = runCli(args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.named << ": " << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    // The folder must stay empty, so no workbook file is created before the input passes its
    // checks.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.named;
  }
}

// Surveys of an area over the years: each states its facts, the area takes
// the dimensions surveyed last, two surveys are set side by side (and said
// to differ in their grids), a survey of another area is refused, and the
// report gives the area's history.
TEST(SurveyNew, StatesItsFactsAndTheAreasHistoryIsCompared) {
  TempDir dir;
  const std::string book = dir.file("site.lxsv");
  // Every survey made here has no border and the free rule; a failure is an EXPECT, so the later
  // steps still run.
  const auto survey = [&](Strings options) {
    Strings args{"survey", "new", book, "--border", "0", "--rule", "free"};
    args.insert(args.end(), options.begin(), options.end());
    const CliRun run = runCli(args, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
  };
  survey({"--area", "Office", "--length", "4", "--width", "3", "--points", "3x2", "--em", "400", "--client",
          "ACME", "--site", "1-2-3 Marunouchi", "--calibrated", "2026-03-01", "--certificate", "K-0042",
          "--accuracy-class", "B"});
  survey({"--area", "Office", "--length", "5", "--width", "3", "--points", "4x2", "--em", "400"});
  survey({"--area", "Hall", "--length", "9", "--width", "9", "--points", "3x3"});
  EXPECT_EQ(queryOne(book, "SELECT client || '|' || site_address || '|' || calibration_date || '|' || "
                           "certificate_number || '|' || accuracy_class FROM survey WHERE id = 1"),
            "ACME|1-2-3 Marunouchi|2026-03-01|K-0042|B");
  // The area's dimensions are those of survey 2, made last, not survey 1's 4 × 3.
  EXPECT_EQ(queryOne(book, "SELECT length_m || ' x ' || width_m FROM area WHERE name = 'Office'"), "5.0 x 3.0");

  // Seven lines: a header, one line per quantity with empty cells where nothing is measured, and a
  // final note naming the differences, here 4 × 3 against 5 × 3 m and 3 × 2 against 4 × 2 points.
  const CliRun compared = runCli({"survey", "compare", book, "--area", "Office"}, dir.path());
  ASSERT_EQ(compared.exitCode, 0) << compared.err;
  const Strings lines = linesOf(compared.out);
  ASSERT_EQ(lines.size(), 7u) << compared.out;
  EXPECT_EQ(lines[0], "quantity\tsurvey 1\tsurvey 2\tchange");
  EXPECT_EQ(lines[1].substr(0, 5), "date\t");
  EXPECT_EQ(lines[2], "e_avg\t\t\t");
  EXPECT_EQ(lines[5], "verdict\tincomplete\tincomplete\t");
  EXPECT_EQ(lines[6], "grids differ: size, points");
  // Survey 3 belongs to Hall, so both compare and report for Office refuse it with exit 3.
  const CliRun hall = runCli({"survey", "compare", book, "--area", "Office", "--survey", "3"}, dir.path());
  EXPECT_EQ(hall.exitCode, 3);
  EXPECT_NE(hall.err.find("survey 3 is of the area 'Hall', not of 'Office'"), std::string::npos) << hall.err;
  const CliRun reported = runCli({"survey", "report", book, "--area", "Office", "--survey", "3"}, dir.path());
  EXPECT_EQ(reported.exitCode, 3);
  EXPECT_NE(reported.err.find("survey 3 is of the area 'Hall', not of 'Office'"), std::string::npos) << reported.err;

  const std::string pdf = dir.file("office.pdf");
  // --history adds the area's earlier surveys to survey 1's PDF, along with the facts given when
  // the survey was made.
  const CliRun history =
      runCli({"survey", "report", book, "--area", "Office", "--survey", "1", "--pdf", pdf, "--history", "--lang", "en"},
             dir.path());
  ASSERT_EQ(history.exitCode, 0) << history.err;
  const std::string text = pdfText(pdf);
  for (const char* words : {"History of the area", "Client / project", "ACME", "K-0042", "Verified by", "Page 1 of"})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

TEST(SurveyPresets, SpeakJapanese) {
  TempDir dir;
  const CliRun run = runCli({"survey", "presets", "--lang", "ja"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("jp-office-ordinance-10-general\t事務所衛生基準規則 第10条 一般的な事務作業\t全測定点 ≥ 300 lx\t"
                         "事務所衛生基準規則（2022年12月1日施行）"),
            std::string::npos)
      << run.out;
  // With ja, none of the listing may fall back to the English requirement text.
  EXPECT_EQ(run.out.find("every point"), std::string::npos);
}

}  // namespace
}  // namespace lmv::test
