// lumetrevisor-cli survey with escape lighting: the emergency presets
// listed with their sources, the options of 'survey new' that do not go
// together refused, and a route and an open area captured from the
// simulated meter and judged, the route line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv::test {
namespace {

using Strings = std::vector<std::string>;

// Each expected entry is key, title, limits and source separated by tabs, and it ends in a
// newline, so a hit also shows that the entry ends there. The entries are looked up one by one, so
// their order and any other presets in the listing do not matter.
TEST(SurveyEscape, PresetsListTheEmergencyPresetsWithTheirSources) {
  const CliResult en = runToEnd({"survey", "presets"});
  // The ASSERT stops the test on a nonzero exit, so the searches below never run on a listing that
  // was not produced; the error text comes with the failure.
  ASSERT_EQ(en.exitCode, 0) << en.err;
  for (const char* line :
       {"en1838-escape-route\tEN 1838 escape route (centre line)\tcentre line >= 1 lx, central band >= 0.5 lx, "
        "E_max/E_min on the centre line <= 40\tEN 1838:2013 / ISO 30061\n",
        "en1838-open-area\tEN 1838 open (anti-panic) area\tE_min >= 0.5 lx, E_max/E_min <= 40\tEN 1838:2013 / ISO "
        "30061\n",
        "en1838-high-risk\tEN 1838 high-risk task area\tE_min >= the higher of 15 lx and 10 % of the normal "
        "maintained illuminance, E_max/E_min <= 10\tEN 1838:2013 / ISO 30061\n",
        "kokuji1830\tJapan: Notification No. 1830 (emergency lighting)\tevery point >= 1 lx (2 lx with fluorescent "
        "or LED lamps)\tBuilding Standards Act Order Art. 126-5, MOC Notification No. 1830 (1970)\n"})
    EXPECT_NE(en.out.find(line), std::string::npos) << line;
  // Only the kokuji1830 entry is checked in Japanese. Its key stays in ASCII while the title, the
  // limits and the source are translated.
  const CliResult ja = runToEnd({"survey", "presets", "--lang", "ja"});
  ASSERT_EQ(ja.exitCode, 0) << ja.err;
  // The expected text has no trailing newline, so only the start of the entry is compared.
  EXPECT_NE(ja.out.find("kokuji1830\t建築基準法 告示第1830号（非常用の照明装置）\t全測定点 ≥ 1 lx（蛍光灯・LED では 2 "
                        "lx）\t建築基準法施行令 第126条の5、昭和45年建設省告示第1830号"),
            std::string::npos)
      << ja.out;
}

// One empty directory serves every case, and it is checked after each one. A workbook left behind
// by any refused call therefore fails that case, and the later cases fail as well.
TEST(SurveyEscape, NewRefusesWhatDoesNotGoTogetherAndMakesNothing) {
  TempDir dir;
  // Each case gives the options added after the shared ones, the exit code the CLI must return,
  // and a piece of its error text. That piece also labels the case in failure messages.
  const struct {
    Strings options;
    int exitCode;
    const char* named;
  } cases[] = {
      {{"--width", "2.01", "--kind", "escape-route", "--spacing", "2"}, 3,
       "survey it as strips of at most 2 m or as an open area"},
      {{"--width", "1", "--kind", "escape-route"}, 2, "either --spacing or --luminaires"},
      {{"--width", "1", "--kind", "escape-route", "--spacing", "1", "--luminaires", "2,4"}, 2,
       "either --spacing or --luminaires"},
      {{"--width", "1", "--kind", "escape-route", "--luminaires", "2,,4"}, 2, "separated by commas, not '2,,4'"},
      {{"--width", "1", "--kind", "escape-route", "--luminaires", "2,14"}, 3, "14 m is not on the route of 12 m"},
      {{"--width", "1", "--kind", "escape-route", "--luminaires", "2,4,2"}, 3, "at 2 m is listed twice"},
      {{"--width", "1", "--kind", "escape-route", "--spacing", "1", "--rule", "din"}, 2, "lays its own points"},
      {{"--width", "1", "--spacing", "1"}, 2, "go with --kind"},
      {{"--width", "4", "--kind", "open-area", "--band"}, 2, "go with --kind escape-route"},
      {{"--width", "4", "--kind", "open-area", "--requirement", "en1838-escape-route"}, 2,
       "'en1838-escape-route' does not judge a survey of kind open-area"},
      {{"--width", "4", "--kind", "open-area", "--requirement", "en12464-2021-corridors"}, 2,
       "not 'en12464-2021-corridors'"},
      {{"--width", "4", "--kind", "open-area", "--requirement", "kokuji1830"}, 2, "needs the lamp type"},
      {{"--width", "4", "--kind", "high-risk", "--requirement", "en1838-high-risk"}, 2,
       "normal maintained illuminance"},
      {{"--width", "4", "--kind", "high-risk", "--requirement", "en1838-high-risk", "--normal-lux", "0"}, 2,
       "positive number of lux, not '0'"},
      {{"--width", "4", "--kind", "high-risk", "--requirement", "en1838-high-risk", "--normal-from-survey"}, 3,
       "does not exist"},
      {{"--width", "4", "--kind", "high-risk", "--normal-lux", "300", "--normal-from-survey"}, 2,
       "exclude each other"},
      {{"--width", "4", "--kind", "open-area", "--duration", "25h"}, 2, "up to 24 hours, not '25h'"},
      {{"--width", "4", "--kind", "open-area", "--lamp", "xenon"}, 2, "incandescent, fluorescent or led"},
      {{"--width", "4", "--kind", "open-area", "--em", "1", "--u0", "0.4"}, 2, "--em judges every point"},
      {{"--width", "4", "--kind", "sunlight"}, 2, "escape-route, open-area, high-risk or daylight"},
      {{"--width", "1", "--kind", "escape-route", "--spacing", "1", "--route", "Stair \xF0\x9F\x9A\xAA"}, 3,
       "(U+1F6AA)"},
  };
  // The exit code is pinned for each case. Some refusals return 2 and others 3, as listed.
  for (const auto& c : cases) {
    // Every case shares --area Corridor --length 12. That 12 m is the route length named in the
    // "14 m is not on the route of 12 m" case.
    Strings args{"survey", "new", dir.file("site.lxsv"), "--area", "Corridor", "--length", "12"};
    // The case's options go after the shared ones, so a case can only add options and never drops
    // one.
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = runToEnd(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.named << ": " << r.err;
    // Only a substring of stderr is required, so the rest of the wording may change without
    // breaking the test.
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    // is_empty is true only if nothing at all was written into the directory, not just the
    // workbook.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.named;
  }
}

// Captures every open point of the area's latest survey at the meter's
// steady reading.
void captureAll(const std::string& workbook, const std::string& area, const std::string& port, int points) {
  // WithInput gives the process a stdin, so the helper can press Enter once for each point.
  CliProcess cli({"survey", "capture", workbook, "--area", area, "--port", port}, CliProcess::WithInput{});
  for (int point = 1; point <= points; ++point) {
    // Each newline asks for one capture. The loop below waits for its confirmation before the next
    // newline is sent, so points are never queued ahead of the meter.
    cli.input("\n");
    bool captured = false;
    // readLine yields no value once the output ends. rfind with position 0 is a prefix test, and
    // the tab after the number keeps "captured 1" from matching "captured 10".
    while (auto line = cli.readLine())
      if ((captured = line->rfind("captured " + std::to_string(point) + "\t", 0) == 0)) break;
    // ASSERT in a void helper only returns from the helper. That is why each caller wraps the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(captured) << "point " << point << ": " << cli.errorText();
  }
  // Nothing more is sent after the last point. The test requires capture to finish with exit code
  // 0 once that many points are in.
  ASSERT_EQ(cli.wait(), 0) << cli.errorText();
}

// A meter fixed at 0.8 lx feeds both surveys, so every point reads the same and every max/min
// ratio is exactly 1.
TEST(SurveyEscape, ARouteAndAnOpenAreaAreCapturedAndJudged) {
  TempDir dir;
  const std::string book = dir.file("site.lxsv");
  sim::MeterConfig config;
  std::string error;
  // parse is dereferenced without a check, so the test relies on this source string being
  // accepted. error would hold the reason for a refusal.
  config.source = *sim::IlluminanceSource::parse("constant:0.8", &error);
  // meter.path() is the port that captureAll passes to the capture command.
  SimulatedMeter meter(config);

  // A 6 m by 1.6 m route with luminaires at 1.5 m and 4.5 m. --band asks for the central band as
  // well as the centre line, and --end-of-duration is recorded and read back at the end.
  const CliResult route = runToEnd({"survey", "new", book, "--area", "Corridor B", "--length", "6", "--width", "1.6", "--kind",
                         "escape-route", "--luminaires", "1.5,4.5", "--band", "--requirement", "en1838-escape-route",
                         "--lamp", "led", "--duration", "1h", "--end-of-duration"});
  ASSERT_EQ(route.exitCode, 0) << route.err;
  EXPECT_EQ(route.out, "survey=1 points=9\n");  // 3 along, on 3 lines
  // If the helper fails an assertion, this stops the test before the report is read.
  ASSERT_NO_FATAL_FAILURE(captureAll(book, "Corridor B", meter.path(), 9));
  const CliResult r = runToEnd({"survey", "report", book, "--area", "Corridor B"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 0.8 lx: short of the centre line's 1 lx, enough for the band's 0.5 lx.
  EXPECT_EQ(reportValue(r.out, "verdict"), "fail");
  // The centre line and the band both read the meter's constant 0.8 lx, printed with two decimals.
  EXPECT_EQ(reportValue(r.out, "e_min_centre"), "0.80");
  EXPECT_EQ(reportValue(r.out, "e_min_band"), "0.80");
  // 0.8 / 0.8 = 1, printed with three decimals.
  EXPECT_EQ(reportValue(r.out, "ratio_centre"), "1.000");
  EXPECT_EQ(reportValue(r.out, "kind"), "escape-route");
  EXPECT_EQ(reportValue(r.out, "lamp"), "led");
  // The 1h given to 'survey new' is printed back as h:mm:ss.
  EXPECT_EQ(reportValue(r.out, "rated_duration"), "1:00:00");
  EXPECT_EQ(reportValue(r.out, "end_of_duration"), "yes");

  // A second survey, of another area in the same workbook. The free rule with --points 2x1 gives
  // the 2 points captured below.
  const CliResult area = runToEnd({"survey", "new", book, "--area", "Lobby", "--length", "3", "--width", "2", "--kind",
                        "open-area", "--requirement", "en1838-open-area", "--rule", "free", "--points", "2x1"});
  ASSERT_EQ(area.exitCode, 0) << area.err;
  ASSERT_NO_FATAL_FAILURE(captureAll(book, "Lobby", meter.path(), 2));
  const CliResult a = runToEnd({"survey", "report", book, "--area", "Lobby"});
  // 0.8 lx is at least the open area's 0.5 lx, and the ratio of 1 is within 40, so the survey
  // passes.
  EXPECT_EQ(reportValue(a.out, "verdict"), "pass");
  // This survey was made without --end-of-duration, so the report says no.
  EXPECT_EQ(reportValue(a.out, "end_of_duration"), "no");
  EXPECT_EQ(reportValue(a.out, "ratio"), "1.000");
}

}  // namespace
}  // namespace lmv::test
