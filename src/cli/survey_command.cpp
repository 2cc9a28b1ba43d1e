// lumetrevisor-cli survey: lighting surveys of areas against a requirement,
// kept in a survey workbook. The subcommands lay the grid, list the
// requirement presets, add a survey, take its points from the meter, and
// report the results.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>

#include "base/charset.h"
#include "base/file_io.h"
#include "base/settings.h"
#include "cli_options.h"
#include "command.h"
#include "command_files.h"
#include "files/file_messages.h"
#include "files/survey_points_csv.h"
#include "meter_session_cli.h"
#include "offscreen_gui.h"
#include "program_settings.h"
#include "render/fonts.h"
#include "render/survey_report.h"
#include "render/text_coverage.h"
#include "survey/daylight_texts.h"
#include "survey/lamps_off.h"
#include "survey/survey_texts.h"
#include "survey/workbook_checks.h"
#include "survey_escape.h"
#include "survey_options.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// Help text of 'survey grid', printed by 'survey grid --help' through the subcommand table and
// joined with the others into the full survey help; its wording is the only place the grid output
// format and the exit rules for a thin border are spelled out for users.
const char kGridUsage[] =
    "Usage: lumetrevisor-cli survey grid --length L --width W [--border B]\n"
    "         [--rule en2021|en2011|din|free|index|school] [--points NXxNY]\n"
    "         [--luminaire-height H]\n"
    "\n"
    "Prints the measuring grid of an area of L x W metres: a header line\n"
    "\"d=... p=... nx=... ny=... points=...\", then one line per point, row by\n"
    "row: row, column, x and y in metres (3 decimals), tab-separated. x runs\n"
    "along the length, y across the width, from the area's corner.\n"
    "\n"
    "  --border B            band left out along each side (default 0.5; 0 allowed)\n"
    "  --rule WORD           en2021 (EN 12464-1:2021, the default), en2011,\n"
    "                        din (DIN 5035-6), free (with --points), index\n"
    "                        (room index, with --luminaire-height), school\n"
    "                        (the classroom's 9 points)\n"
    "  --points NXxNY        the free grid's points along the length and width\n"
    "                        (with --rule free only)\n"
    "  --luminaire-height H  luminaires above the working plane, for index\n"
    "                        (at most 100)\n"
    "\n"
    "A border that leaves a strip narrower than 0.1 m to measure is refused.\n";

// Help text of 'survey presets'; the line layout it describes must follow the tab-joined fields
// built in runPresets, so a change to either must be made in both.
const char kPresetsUsage[] =
    "Usage: lumetrevisor-cli survey presets [--lang en|ja]\n"
    "\n"
    "Lists the requirement presets, one a line, tab-separated: the key that\n"
    "--requirement takes, the name, the values judged, and the source, in the\n"
    "language of --lang (default: en).\n";

// Base help of 'survey new'; the escape-lighting options are appended at run time by newUsage, so
// this text ends with the daylight options and no escape ones.
const char kNewUsage[] =
    "Usage: lumetrevisor-cli survey new WORKBOOK --area NAME --length L --width W\n"
    "         [--border B] [--rule WORD] [--points NXxNY] [--luminaire-height H]\n"
    "         [--requirement PRESET [--modified] | --em LUX [--u0 RATIO]\n"
    "         [--judge average|minimum]] [--height H] [--operator TEXT]\n"
    "         [--warm-up MINUTES] [--daylight-excluded] [--note TEXT]\n"
    "         [--client TEXT] [--site TEXT] [--calibrated YYYY-MM-DD]\n"
    "         [--certificate TEXT] [--accuracy-class L|A|B|C]\n"
    "         [--kind escape-route|open-area|high-risk [--spacing M |\n"
    "         --luminaires X1,X2,...] [--band] [--route NAME]\n"
    "         [--normal-lux LUX | --normal-from-survey]\n"
    "         [--lamp incandescent|fluorescent|led] [--duration D]\n"
    "         [--end-of-duration]]\n"
    "         [--kind daylight] [--outdoor NAME] [--outdoor-class C]\n"
    "         [--df-judge share|lg10] [--df-target T] [--df-share S]\n"
    "         [--dull-sky LUX] [--orientation TEXT] [--room-height H]\n"
    "         [--windows TEXT] [--glazing TEXT] [--sky TEXT] [--overcast]\n"
    "         [--obstructions TEXT] [--room-state TEXT]\n"
    "\n"
    "Creates WORKBOOK when it does not exist, the area when the workbook has\n"
    "none of that name (with the dimensions given; an area surveyed again\n"
    "with other dimensions takes them), and a new survey of the area with\n"
    "every point open. Prints \"survey=ID points=N\". An area's name must not be\n"
    "blank, begin or end with a space, or hold a tab or a line break; a text\n"
    "with characters the report's fonts cannot draw (an emoji) is refused.\n"
    "\n"
    "  --requirement PRESET  a key of 'survey presets'; --modified takes its\n"
    "                        modified average illuminance (where it has one)\n"
    "  --em LUX              a requirement of your own: the illuminance\n"
    "  --u0 RATIO            with --em: the uniformity E_min/E_avg at least\n"
    "  --judge WORD          with --em: average (E_avg, the default) or minimum\n"
    "                        (every point)\n"
    "  --height H            the working plane above the floor, metres (0 to 100)\n"
    "  --operator TEXT       who measures\n"
    "  --warm-up MINUTES     lamp warm-up before the first point\n"
    "  --daylight-excluded   daylight was kept out\n"
    "  --note TEXT           a free note\n"
    "  --client TEXT         the client or the project\n"
    "  --site TEXT           the site's address\n"
    "  --calibrated DATE     the meter's last calibration, YYYY-MM-DD\n"
    "  --certificate TEXT    the number of that calibration's certificate\n"
    "  --accuracy-class C    the meter's class after DIN 5032-7: L, A, B or C\n"
    "\n"
    "The meter's model, serial number and firmware are kept with the survey\n"
    "by its first capture.\n"
    "\n"
    "--kind daylight makes a daylight-factor survey: each point's DF = 100 x\n"
    "E_in / E_out, E_out read by a second meter outside under the whole sky.\n"
    "Its border is 1 m and its working plane 0.85 m unless given; it takes no\n"
    "illuminance requirement.\n"
    "  --outdoor NAME        the outdoor meter's name or serial number; without\n"
    "                        it E_out is typed at capture (and the report says so)\n"
    "  --outdoor-class C     the outdoor meter's class after DIN 5032-7\n"
    "  --df-judge WORD       share (the default): DF >= T at points standing for\n"
    "                        at least S % of the area; lg10: the CIBSE LG10 bands\n"
    "                        of the average (below 2 % underlit, 2 to 5 %\n"
    "                        adequate, above 5 % well daylit)\n"
    "  --df-target T         T in percent (default 2)\n"
    "  --df-share S          S in percent of the area (default 80)\n"
    "  --dull-sky LUX        E_out below it makes a point doubtful (default 1000)\n"
    "  --orientation TEXT, --room-height H, --windows TEXT, --glazing TEXT,\n"
    "  --sky TEXT, --obstructions TEXT, --room-state TEXT: the room, its\n"
    "                        windows and the sky as they were\n"
    "  --overcast            you confirm a fully overcast sky (no sun on either\n"
    "                        meter)\n";

// Help text of 'survey list'; the column order it gives is the order in which runList joins the
// fields with tabs.
const char kListUsage[] =
    "Usage: lumetrevisor-cli survey list WORKBOOK\n"
    "\n"
    "Lists the areas and their surveys, one survey a line, tab-separated:\n"
    "area, survey id, date, E_avg, U0 and verdict (of a daylight-factor survey\n"
    "DF_avg with \"%\", DF_min/DF_avg and its verdict). It only reads the workbook:\n"
    "a read-only one lists, and so does one a capture is writing.\n";

// Help text of 'survey report'; the option combinations it calls exclusive (--all with --area,
// --survey or --csv; --history without --pdf; --lamps-off with --pdf or --csv) are the ones
// runReport refuses as usage errors.
const char kReportUsage[] =
    "Usage: lumetrevisor-cli survey report WORKBOOK [--area NAME] [--survey ID]\n"
    "         [--all] [--pdf FILE [--history]] [--lang en|ja] [--csv FILE]\n"
    "         [--lamps-off]\n"
    "         [--encoding locale|utf-8-bom|cp932] [--settings FILE]\n"
    "\n"
    "Prints the results of a survey as key=value lines: points, measured,\n"
    "skipped, obstructed, e_avg, e_min, e_max (lux, 2 decimals), u0, ud\n"
    "(3 decimals) and verdict (pass, fail, incomplete while points are open,\n"
    "or none without a requirement). A daylight-factor survey gives df_avg,\n"
    "df_min (percent, 2 decimals), df_uniformity (DF_min/DF_avg), df_target,\n"
    "share_at_target (percent of the area at or above df_target), doubtful\n"
    "(points), outdoor (meter, or typed) and verdict (pass or fail by the\n"
    "share; underlit, adequate or well daylit by the LG10 bands). --lamps-off\n"
    "prints the results on the artificial light of the lamps-off pass\n"
    "(E_on - E_off per point) after light=artificial,\n"
    "with without_lamps_off, lamps_off_above_on and daylight_high (points whose\n"
    "lamps-off reading exceeds 20 % of the lamps-on one), and warns on standard\n"
    "error of each such point. The survey is --survey ID (of --area when\n"
    "both are given), else the latest of --area, else the latest of the\n"
    "workbook. --all prints the latest survey of every area, each block after\n"
    "an \"area=NAME\" line. --pdf writes the report as PDF instead (A4; with\n"
    "--all a summary page and a section for every area; with --history each\n"
    "area's surveys over the years), in the language of --lang (default: the\n"
    "program's). --csv writes the survey's points as CSV (number, row,\n"
    "column, x, y, state, displayed reading, unit, lux, time, the same of the\n"
    "lamps-off reading, and the artificial light in lux) with the decimal\n"
    "symbol and list separator of the program's settings (or of --settings\n"
    "FILE), in the character set of --encoding: locale (the default),\n"
    "utf-8-bom or cp932. The workbook is only read: a read-only one reports,\n"
    "and so does one a capture is writing.\n";

// Help text of 'survey capture'; the command itself runs in runSurveyCapture, reached through the
// subcommand table, so this text describes behaviour kept there.
const char kCaptureUsage[] =
    "Usage: lumetrevisor-cli survey capture WORKBOOK --area NAME [--port DEVICE]\n"
    "         [--lamps-off] [--lang en|ja]\n"
    "         [--outdoor-port DEVICE | --outdoor-lux LUX] [--doubtful]\n"
    "\n"
    "Connects to the meter as 'monitor' does and walks the open points of the\n"
    "area's latest survey in order (with --lamps-off, the measured points\n"
    "without a lamps-off reading). For each it prints the point (number, row,\n"
    "column, x, y); a line read from standard input then decides: an empty\n"
    "line captures the first reading the meter gives after it (never one\n"
    "kept for another point), s skips the point (with --lamps-off: passes it\n"
    "by), o marks it obstructed, b goes back to the point done before and\n"
    "opens it to be measured again (its readings stay, the next one counts),\n"
    "q ends: the walk of the survey window. Each capture is in the workbook\n"
    "before the next point is asked for; it prints the value and the running\n"
    "E_avg, E_min and U0 (with --lamps-off, of the artificial light).\n"
    "Over-range and no-sensor readings are not captured: the same point is\n"
    "asked for again. The command ends when no point is left, gives the\n"
    "meter back as 'monitor' does (also on signals and a closed input), and a\n"
    "later run goes on where this one stopped. A meter lost on the way is\n"
    "waited for (q still ends) and the walk goes on at the same point once it\n"
    "is back.\n"
    "\n"
    "A daylight-factor survey reads its outdoor meter on --outdoor-port at the\n"
    "meter's own pace all the while and keeps its readings in the workbook.\n"
    "Each point's E_out is interpolated to the moment of its indoor reading;\n"
    "a point is not captured when the outdoor meter gave no reading for more\n"
    "than 5 s around it. Each capture prints E_in, E_out, DF and the running\n"
    "average DF, and \"doubtful\" with the reason: E_out changed by more than\n"
    "5 % within 10 s of it, E_out below the survey's dull-sky value, or the\n"
    "outdoor meter not yet read for 10 s around it. Points are judged again\n"
    "once the outdoor meter was read 10 s after them (the command reads it\n"
    "that long after the last point). --doubtful walks the doubtful points\n"
    "to measure them again. A survey without an outdoor meter takes E_out\n"
    "typed: a number on a point's line, or --outdoor-lux for every point.\n";

// survey new's usage with the escape-lighting options.
const char* newUsage() {
  // Built once, on the first call, and kept for the program's life, so the returned pointer stays
  // valid wherever it is stored, as in the subcommand table and the help of surveyUsage.
  static const std::string text = std::string(kNewUsage) + kEscapeNewUsage;
  return text.c_str();
}

// Assembles the full survey help: an introduction, every subcommand's usage separated by blank
// lines, then the exit statuses; it is both the Command's usage text and the fallback of helpFor.
std::string surveyUsage() {
  std::string text =
      "Usage: lumetrevisor-cli survey grid|presets|new|list|report|compare|capture\n"
      "         [options]\n"
      "\n"
      "Lighting surveys of areas, kept in a survey workbook (*.lxsv, an SQLite\n"
      "file). Run 'lumetrevisor-cli survey SUBCOMMAND --help' for one of them.\n"
      "\n";
  // Lists the parts in the same order as the subcommand names in the first usage line, so a new
  // subcommand needs an entry here as well as in the subcommand table.
  for (const char* part :
       {kGridUsage, kPresetsUsage, newUsage(), kListUsage, kReportUsage, kSurveyCompareUsage, kCaptureUsage}) {
    text += part;
    text += "\n";
  }
  // These statuses match the return values used below: ExitOk, ExitFileError for a failed stream
  // or file write, usage errors, and refusals through refused or notInWorkbook.
  text +=
      "Exit status: 0 done, 1 a file could not be read or written, 2 usage\n"
      "error, 3 refused input (a grid, a workbook, a meter that cannot be\n"
      "reached; the reason is printed on stderr).\n";
  return text;
}

// Declared ahead because every subcommand reports usage errors against it, while its definition
// needs runSurvey and the subcommand table, which come later.
const Command& surveyCommand();


// Formats a length with exactly three decimals as printf rounds it, e.g. 2.5 gives "2.500" and
// 0.12345 gives "0.123"; snprintf never writes past the 48-byte buffer.
std::string metres(double value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", value);
  return buf;
}


// One of the text options at args[i]: Yes when taken, MissingValue when it
// has no value (a usage error), No when args[i] is none of them.
struct TextOption {
  // The option's spelling as matchOption compares it, e.g. "--area".
  const char* name;
  // Where the option's value is stored; it is written only when the option is matched with a
  // value.
  std::string* target;
};
// Tries each listed option in turn at args[i] and stops at the first that matches, so two entries
// with the same name would leave the second unreachable; error is set only for MissingValue and
// otherwise left untouched.
OptionMatch takeTextOption(const std::vector<std::string>& args, size_t& i, std::initializer_list<TextOption> options,
                           std::string& error) {
  std::string value;
  for (const TextOption& t : options) {
    const OptionMatch m = matchOption(args, i, t.name, value);
    if (m == OptionMatch::No) continue;
    if (m == OptionMatch::MissingValue) error = std::string("option '") + t.name + "' takes a value";
    if (m == OptionMatch::Yes) *t.target = value;
    return m;
  }
  return OptionMatch::No;
}

// Parses only grid options, refuses anything else, then validates in two stages: option clashes
// before files.check, and the computed grid and its input after it, so a usage error always wins
// over a refusal.
int runGrid(const std::vector<std::string>& args, CommandFiles& files) {
  GridRequest request;
  bool length = false;
  bool width = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    // takeGridOption sets the length and width flags when those options are seen; an option it
    // takes but cannot parse comes back with a non-empty error.
    if (takeGridOption(args, i, request, error, length, width)) {
      if (!error.empty()) return usageError(surveyCommand(), error);
      continue;
    }
    return usageError(surveyCommand(), "grid: unknown argument '" + args[i] + "'");
  }
  // Length and width have no defaults, unlike the border, so both flags must have been set by the
  // loop.
  if (!length || !width) return usageError(surveyCommand(), "grid needs --length and --width");
  if (const std::string clash = gridOptionsClash(request); !clash.empty()) return usageError(surveyCommand(), clash);
  if (int status = files.check(surveyCommand()); status != ExitOk) return status;
  const auto grid = makeGrid(request);
  // makeGrid refuses grids it cannot lay, e.g. a border that leaves a strip too thin to measure;
  // the reason is always printed in English here since grid takes no --lang.
  if (!grid) return refused(grid.error(), kLanguageEnglish);
  // A grid that was made can still be refused by gridInputFault, which checks the request itself;
  // both refusals share the refused exit status.
  if (const auto fault = gridInputFault(request)) return refused(*fault, kLanguageEnglish);
  // Header first, then one tab-separated line per point in the order makeGrid stored them; the
  // counts come from the grid, so nx times ny need not be checked here against points.
  std::cout << "d=" << metres(grid->referenceSize) << " p=" << metres(grid->maxCellSize) << " nx=" << grid->columns
            << " ny=" << grid->rows << " points=" << grid->points.size() << "\n";
  for (const GridPoint& p : grid->points)
    std::cout << p.row << '\t' << p.column << '\t' << metres(p.x) << '\t' << metres(p.y) << '\n';
  std::cout.flush();
  // A failed write to standard output, e.g. into a closed pipe, leaves the stream in a failed
  // state and turns into ExitFileError instead of success.
  return std::cout ? ExitOk : ExitFileError;
}

// Accepts nothing but --lang, which may repeat with the last one winning; every preset line is
// converted to the locale's character set before printing.
int runPresets(const std::vector<std::string>& args, CommandFiles& files) {
  bool japanese = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    const OptionMatch m = matchOption(args, i, "--lang", value);
    if (m == OptionMatch::No) return usageError(surveyCommand(), "presets: unknown argument '" + args[i] + "'");
    // wordIndex gives the position in the list, 0 for en and 1 for ja; with a missing value it is
    // still called and its result is ignored by the check below.
    const auto language = wordIndex(value, {"en", "ja"});
    if (m == OptionMatch::MissingValue || !language) return usageError(surveyCommand(), "option '--lang' takes en or ja");
    japanese = *language == 1;
  }
  if (int status = files.check(surveyCommand()); status != ExitOk) return status;
  const int language = japanese ? kLanguageJapanese : kLanguageEnglish;
  // Each line joins key, name, judged values and source with tabs; the name and source fields
  // switch language, while presetValuesText takes the numeric language code.
  for (const RequirementPreset& p : requirementPresets()) {
    const std::string line = std::string(p.key) + "\t" + std::string(japanese ? p.nameJapanese : p.nameEnglish) +
                             "\t" + presetValuesText(p, language) + "\t" +
                             std::string(japanese ? p.sourceJapanese : p.source);
    std::cout << utf8ToLocale(line) << "\n";
  }
  // The escape-lighting presets follow the illuminance presets, so keys of both kinds appear in
  // one listing, as --requirement may take either.
  std::cout << escapePresetLines(language);
  std::cout.flush();
  return std::cout ? ExitOk : ExitFileError;
}

// Parses every option into SurveyFacts and side structures, checks them against each other,
// resolves the requirement, validates grid and texts, and only then opens the workbook (creating
// it when missing) and adds the survey; a check failing before openWorkbook leaves no file behind.
int runNew(const std::vector<std::string>& args, CommandFiles& files) {
  std::string path;
  SurveyFacts facts;
  bool length = false;
  bool width = false;
  std::string presetKey;
  bool modified = false;
  std::optional<double> em;
  std::optional<double> u0;
  CustomJudging judging = CustomJudging::Average;
  bool judgeGiven = false;
  EscapeOptions escape;
  DaylightOptions daylight;
  bool borderGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    std::string error;
    // Notes any argument starting with --border before a handler can consume it, so the daylight
    // and escape defaults below know whether the user chose a border.
    borderGiven = borderGiven || args[i].rfind("--border", 0) == 0;
    // Daylight options are tried first, then escape options, then grid options; an option name
    // taken by an earlier handler never reaches a later one.
    const OptionMatch daylightMatch = takeDaylightOption(args, i, daylight, error);
    if (daylightMatch == OptionMatch::MissingValue) return usageError(surveyCommand(), error);
    if (daylightMatch == OptionMatch::Yes) continue;
    if (const OptionMatch m = takeEscapeOption(args, i, escape, error); m != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(surveyCommand(), error);
      continue;
    }
    if (args[i] == "--border" || args[i].rfind("--border=", 0) == 0) borderGiven = true;
    if (takeGridOption(args, i, facts.grid, error, length, width)) {
      if (!error.empty()) return usageError(surveyCommand(), error);
      continue;
    }
    bool done = false;
    // The area, people, texts, calibration date and the preset key are plain strings here; blank
    // or unusual values are judged later by surveyInputFault and undrawableFact.
    const OptionMatch text = takeTextOption(
        args, i,
        {{"--area", &facts.areaName}, {"--operator", &facts.operatorName}, {"--note", &facts.note},
         {"--requirement", &presetKey}, {"--client", &facts.client}, {"--site", &facts.siteAddress},
         {"--calibrated", &facts.calibrationDate}, {"--certificate", &facts.certificateNumber}},
        error);
    if (text == OptionMatch::MissingValue) return usageError(surveyCommand(), error);
    if (text == OptionMatch::Yes) continue;
    // Numeric options with whether zero is accepted: the illuminance and the uniformity must be
    // above zero, while the plane height and warm-up may be zero.
    const struct {
      const char* name;
      std::optional<double>* target;
      bool zeroAllowed;
    } numbers[] = {{"--em", &em, false},
                   {"--u0", &u0, false},
                   {"--height", &facts.planeHeight, true},
                   {"--warm-up", &facts.warmUpMinutes, true}};
    for (const auto& n : numbers) {
      const OptionMatch m = matchOption(args, i, n.name, value);
      if (m == OptionMatch::No) continue;
      // A missing value yields no number, so it is reported with the same message as one
      // parseMetres refuses.
      const auto number = m == OptionMatch::Yes ? parseMetres(value, n.zeroAllowed) : std::nullopt;
      if (!number) return usageError(surveyCommand(), std::string("option '") + n.name + "' takes a positive number");
      *n.target = number;
      done = true;
      break;
    }
    if (done) continue;
    const OptionMatch m = matchOption(args, i, "--judge", value);
    // --accuracy-class is matched only when --judge was not; otherwise accuracy just repeats m, so
    // the else-if below cannot fire for a --judge argument.
    const OptionMatch accuracy = m == OptionMatch::No ? matchOption(args, i, "--accuracy-class", value) : m;
    if (m != OptionMatch::No) {
      const auto word = wordIndex(value, {"average", "minimum"});
      if (m == OptionMatch::MissingValue || !word)
        return usageError(surveyCommand(), "option '--judge' takes average or minimum");
      judging = *word == 0 ? CustomJudging::Average : CustomJudging::Minimum;
      judgeGiven = true;
    } else if (accuracy != OptionMatch::No) {
      const auto word = wordIndex(value, {"L", "A", "B", "C"});
      if (accuracy == OptionMatch::MissingValue || !word)
        return usageError(surveyCommand(), "option '--accuracy-class' takes L, A, B or C (DIN 5032-7), not '" +
                                               value + "'");
      // The word's index in the list, 0 for L up to 3 for C, becomes the AccuracyClass value
      // through the cast.
      facts.accuracyClass = static_cast<AccuracyClass>(*word);
    } else if (args[i] == "--modified") {
      modified = true;
    } else if (args[i] == "--daylight-excluded") {
      facts.daylightExcluded = true;
    } else if (path.empty() && !args[i].empty() && args[i][0] != '-') {
      path = args[i];
    } else {
      return usageError(surveyCommand(), "new: unknown argument '" + args[i] + "'");
    }
  }
  if (path.empty()) return usageError(surveyCommand(), "new needs the WORKBOOK");
  if (facts.areaName.empty()) return usageError(surveyCommand(), "new needs --area NAME");
  if (!length || !width) return usageError(surveyCommand(), "new needs --length and --width");
  // Both would set facts.requirement, so a preset and a custom illuminance are refused together
  // before any other check.
  if (!presetKey.empty() && em) return usageError(surveyCommand(), "--requirement and --em exclude each other");
  // Collects what the general options chose so the escape kinds can refuse options that conflict
  // with their own requirement and grid rules; the u0 flag is true for --u0 or --judge alike.
  const NewSurveyRequest escapeRequest{presetKey, modified, em, u0 || judgeGiven, borderGiven};
  if (escape.given) {
    // prepareEscapeSurvey runs before the --u0/--judge and --modified checks, so its message comes
    // first when an escape survey is given conflicting options.
    if (const std::string error = prepareEscapeSurvey(escape, escapeRequest, facts); !error.empty())
      return usageError(surveyCommand(), error);
  }
  // --u0 and --judge only refine a custom requirement, so without --em they are refused even when
  // a preset is given.
  if (!em && (u0 || judgeGiven)) return usageError(surveyCommand(), "--u0 and --judge go with --em");
  if (modified && presetKey.empty()) return usageError(surveyCommand(), "--modified goes with --requirement");
  if (const std::string clash = gridOptionsClash(facts.grid); !clash.empty())
    return usageError(surveyCommand(), clash);
  // A daylight-factor survey takes no illuminance requirement, so whether a preset or --em was
  // given is passed in for daylightOptionsClash to judge.
  if (const std::string clash = daylightOptionsClash(daylight, !presetKey.empty() || em.has_value());
      !clash.empty())
    return usageError(surveyCommand(), clash);
  if (daylight.kind && escape.kind)
    return usageError(surveyCommand(), "--kind takes one kind of survey: daylight or an escape-lighting kind");
  // Daylight defaults apply only when the user gave none: e.g. without --border the border becomes
  // kDaylightBorder, while an explicit --border 0 stays 0.
  if (daylight.kind) {
    facts.daylight = daylight.facts;
    if (!borderGiven) facts.grid.border = kDaylightBorder;
    if (!facts.planeHeight) facts.planeHeight = kDaylightPlaneHeight;
  }
  // The workbook is registered as written before files.check, so the shared checks on the path run
  // before any survey-specific validation below.
  files.writes("the workbook", path);
  if (int status = files.check(surveyCommand()); status != ExitOk) return status;
  if (escape.given) {
    // The requirement is the escape survey's (prepareEscapeSurvey).
  } else if (!presetKey.empty()) {
    const RequirementPreset* preset = findRequirementPreset(presetKey);
    // An unknown preset key is a usage error, pointing to 'survey presets' for the valid keys.
    if (!preset) return usageError(surveyCommand(), "no requirement preset '" + presetKey + "' (see 'survey presets')");
    // Only presets with a modified average illuminance accept --modified; requirementFromPreset
    // then takes that value instead of the normal one.
    if (modified && !preset->modifiedIlluminance)
      return usageError(surveyCommand(),
                        "the requirement '" + presetKey + "' has no modified value: --modified does not apply");
    facts.requirement = requirementFromPreset(*preset, modified);
  } else if (em) {
    // customRequirement can still refuse the numbers, e.g. an out-of-range uniformity, which is a
    // refusal (not a usage error) because the option itself parsed.
    auto custom = customRequirement(*em, u0, judging);
    if (!custom) return refused(custom.error(), kLanguageEnglish);
    facts.requirement = *custom;
  }
  // The survey is checked before a file is made.
  if (facts.escape && facts.escape->kind == SurveyKind::EscapeRoute) {
    // An escape route is laid by routeGrid along the route, every other kind by the area grid;
    // either refusal stops the command before the workbook is touched.
    if (const auto route = routeGrid(facts.grid.length, facts.grid.width, facts.escape->route); !route)
      return refused(route.error(), kLanguageEnglish);
  } else if (const auto grid = makeGrid(facts.grid); !grid) {
    return refused(grid.error(), kLanguageEnglish);
  }
  // surveyInputFault judges the assembled facts, e.g. the area name rules the new usage text
  // gives.
  if (const auto fault = surveyInputFault(facts)) return refused(*fault, kLanguageEnglish);
  // Checked before openWorkbook, which creates a missing workbook for writing; without this an
  // empty workbook would be made only to find no survey in it.
  if (escape.normalFromSurvey && !std::filesystem::exists(path))
    return notInWorkbook("the workbook " + path + " does not exist: --normal-from-survey takes a survey from it");
  {
    // The report's fonts are asked (which needs Qt) only for texts beyond ASCII.
    std::optional<OffscreenGui> gui;
    // Without an escape survey the note is listed a second time in its place, which only repeats
    // the same check.
    std::string* route = facts.escape ? &facts.escape->routeName : &facts.note;
    std::vector<const std::string*> texts = {&facts.areaName, &facts.operatorName,      &facts.note, &facts.client,
                                             &facts.siteAddress, &facts.certificateNumber, route};
    if (facts.daylight) {
      const DaylightFacts& d = *facts.daylight;
      for (const std::string* t : {&d.outdoorMeter, &d.orientation, &d.windowSizes, &d.glazing, &d.skyState,
                                   &d.obstructions, &d.roomState})
        texts.push_back(t);
    }
    // The offscreen GUI is started at most once, at the first text holding a byte of 0x80 or
    // above, e.g. the UTF-8 bytes of an accented letter; all-ASCII facts never start it.
    for (const std::string* t : texts)
      if (!gui && std::any_of(t->begin(), t->end(), [](unsigned char c) { return c >= 0x80; })) gui.emplace();
    // The GUI, when made, lives until the end of this block, so it is alive while undrawableFact
    // asks the fonts and is gone before the workbook opens.
    if (const auto fault = render::undrawableFact(facts)) return refused(*fault, kLanguageEnglish);
  }

  const auto workbook = openWorkbook(path, WorkbookAccess::Write, true, kLanguageEnglish);
  if (!workbook) return ExitFailed;
  // Reads the normal-mode illuminance from a survey already in the workbook, so it can only run
  // once the workbook is open.
  if (escape.normalFromSurvey)
    if (int status = takeNormalFromWorkbook(*workbook, escape, escapeRequest, facts); status != ExitOk) return status;
  // The area of that name, added with its first survey when there is none.
  facts.areaId = 0;
  // The start time and the local UTC offset at that moment are stored together, so the survey's
  // date can later be shown in the zone it was taken in.
  facts.startedAt = std::chrono::system_clock::now();
  facts.utcOffsetMinutes = localUtcOffsetMinutes(facts.startedAt);
  // addSurvey creates the area when the workbook has none of that name, then the survey with every
  // point open; its id is used to read back the points for the count.
  const auto survey = workbook->addSurvey(facts);
  if (!survey) return refused(survey.error(), kLanguageEnglish);
  const auto points = workbook->points(*survey);
  if (!points) return refused(points.error(), kLanguageEnglish);
  // std::endl flushes, so the state checked on the next line includes the write of this line.
  std::cout << "survey=" << *survey << " points=" << points->size() << std::endl;
  return std::cout ? ExitOk : ExitFileError;
}

int runList(const std::vector<std::string>& args, CommandFiles& files) {
  // Exactly one argument, which must not look like an option; list takes no options at all.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
    return usageError(surveyCommand(), "list takes the WORKBOOK alone");
  files.reads("the workbook", args[0]);
  if (int status = files.check(surveyCommand()); status != ExitOk) return status;
  // Opened for reading only, so a workbook another process is writing can still be listed.
  const auto workbook = openWorkbook(args[0], WorkbookAccess::Read, false, kLanguageEnglish);
  if (!workbook) return ExitFailed;
  const auto areas = workbook->areas();
  if (!areas) return refused(areas.error(), kLanguageEnglish);
  const auto surveys = workbook->surveys();
  if (!surveys) return refused(surveys.error(), kLanguageEnglish);
  std::map<int64_t, std::string> areaNames;
  // Indexes area names by id for the lines below; a survey whose area id is not in this map would
  // get an empty name through operator[].
  for (const AreaRecord& a : *areas) areaNames[a.id] = a.name;
  // Every line is made before the first is printed: a workbook refused part
  // way prints nothing but the reason.
  std::string lines;
  for (const StoredSurvey& s : *surveys) {
    // Each survey's results are computed from its stored points; one failure refuses the whole
    // list before anything is printed.
    const auto read = surveyOutcome(*workbook, s);
    if (!read) return refused(read.error(), kLanguageEnglish);
    const SurveyOutcome& outcome = *read;
    // The average is left empty when nothing was measured, while the uniformity is always whatever
    // ratioText makes of the stored value.
    std::string average = outcome.results.measured > 0 ? luxText(outcome.results.mean) : std::string();
    std::string uniformity = ratioText(outcome.results.uniformity);
    std::string verdict = verdictWord(outcome.verdict.outcome);
    if (outcome.daylight) {
      // A daylight-factor survey lists its DF_avg (with its unit) instead.
      const DaylightResults& r = outcome.daylight->results;
      average = r.measured > 0 ? factorText(r.average) + " %" : std::string();
      uniformity = ratioText(r.uniformity);
      verdict = daylightVerdictWord(outcome.daylight->verdict);
    }
    // The date is shown in the survey's own zone from surveyZone, not the machine's current one.
    const std::string line = visibleText(areaNames[s.facts.areaId]) + "\t" + std::to_string(s.id) + "\t" +
                             surveyDateText(s.facts.startedAt, surveyZone(s.facts)) + "\t" + average + "\t" +
                             uniformity + "\t" + verdict;
    // Converted line by line to the locale's character set, since area names may hold characters
    // beyond ASCII.
    lines += utf8ToLocale(line) + "\n";
  }
  std::cout << lines;
  std::cout.flush();
  return std::cout ? ExitOk : ExitFileError;
}

// Prints the illuminance results as key=value lines, or hands a daylight-factor survey to
// printDaylightResults; with nothing measured e_avg, e_min and e_max are printed empty while their
// keys stay.
void printResults(const SurveyOutcome& o) {
  if (o.daylight) {
    printDaylightResults(o);
    return;
  }
  const SurveyResults& r = o.results;
  const bool any = r.measured > 0;
  std::cout << "points=" << o.points.size() << "\nmeasured=" << r.measured << "\nskipped=" << r.skipped
            << "\nobstructed=" << r.obstructed << "\ne_avg=" << (any ? luxText(r.mean) : "")
            << "\ne_min=" << (any ? luxText(r.minimum) : "") << "\ne_max=" << (any ? luxText(r.maximum) : "")
            << "\nu0=" << ratioText(r.uniformity) << "\nud=" << ratioText(r.diversity)
            << "\nverdict=" << verdictWord(o.verdict.outcome) << "\n"
            << escapeResultLines(o);
}

// The results on the artificial light (E_on − E_off) of the lamps-off
// pass, and a warning on standard error for every point where they cannot
// be trusted. False when no point has a lamps-off reading.
bool printArtificialResults(const SurveyOutcome& o) {
  if (!o.artificial) return false;
  const SurveyResults& r = *o.artificial;
  const std::vector<LampsOffPoint> points = lampsOffPoints(o.points);
  const bool any = r.measured > 0;
  // Counts the lamps-off points whose given bool member is true, e.g. three points with offAboveOn
  // set print lamps_off_above_on=3.
  const auto count = [&](bool LampsOffPoint::*flag) {
    return std::count_if(points.begin(), points.end(), [&](const LampsOffPoint& p) { return p.*flag; });
  };
  // daylight_high comes from the artificial results, while lamps_off_above_on is counted from the
  // points themselves.
  std::cout << "light=artificial\npoints=" << o.points.size() << "\nmeasured=" << r.measured
            << "\nwithout_lamps_off=" << r.withoutLampsOff << "\nlamps_off_above_on="
            << count(&LampsOffPoint::offAboveOn) << "\ndaylight_high=" << r.daylightHigh
            << "\ne_avg=" << (any ? luxText(r.mean) : "") << "\ne_min=" << (any ? luxText(r.minimum) : "")
            << "\ne_max=" << (any ? luxText(r.maximum) : "") << "\nu0=" << ratioText(r.uniformity)
            << "\nud=" << ratioText(r.diversity) << "\nverdict="
            << verdictWord(o.artificialVerdict ? o.artificialVerdict->outcome : Outcome::None) << "\n";
  // Flushed before the warnings, so when both streams reach one terminal the result lines appear
  // ahead of them.
  std::cout.flush();
  for (const LampsOffPoint& p : points)
    if (const std::string warning = lampsOffWarning(p); !warning.empty()) std::cerr << "warning: " << warning << "\n";
  return true;
}

// The points as CSV in the program's symbols.
bool writePointsCsv(const std::string& path, const std::vector<StoredPoint>& points, const AppSettings& settings,
                    CsvEncoding encoding) {
  CsvCharsetNotes notes;
  const std::string out = surveyPointsCsv(points, settings, encoding, &notes);
  // Any character the encoding cannot hold, e.g. a character outside cp932, refuses the whole file
  // rather than writing replacements.
  if (notes.unheldCount > 0) {
    printMessage(csvCharsetRefusal(path, notes, languageTable().language()));
    return false;
  }
  const FileWriteResult written =
      writeFileAtomically(path, {reinterpret_cast<const uint8_t*>(out.data()), out.size()});
  if (!written.ok) printMessage(written.error);
  // Printed only after a successful write, to say the file came out in UTF-8 where ASCII was asked
  // for.
  if (written.ok && notes.utf8InsteadOfAscii)
    printMessage(fileProblemMessage(FileProblem::WrittenInUtf8, path, {}, languageTable().language()));
  return written.ok;
}

// Parses the options, refuses invalid combinations, then chooses one of three paths: --all with
// every area's latest survey, a CSV and/or PDF of one survey, or key=value lines of one survey;
// the workbook is only read throughout.
int runReport(const std::vector<std::string>& args, CommandFiles& files) {
  std::string path;
  std::string areaName;
  std::optional<long long> surveyId;
  bool all = false;
  bool history = false;
  bool lampsOff = false;
  std::string csvPath;
  std::string pdfPath;
  std::string settingsPath;
  std::string languageWord;
  CsvEncoding encoding = CsvEncoding::Locale;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    std::string error;
    // Encoding is tried first; its own parser decides the accepted words, and a missing value gets
    // the fixed message naming all three.
    const OptionMatch encodingMatch = takeEncodingOption(args, i, encoding);
    if (encodingMatch == OptionMatch::MissingValue)
      return usageError(surveyCommand(), "option '--encoding' takes locale, utf-8-bom or cp932");
    if (encodingMatch == OptionMatch::Yes) continue;
    const OptionMatch text = takeTextOption(args, i,
                                            {{"--area", &areaName},
                                             {"--csv", &csvPath},
                                             {"--pdf", &pdfPath},
                                             {"--lang", &languageWord},
                                             {"--settings", &settingsPath}},
                                            error);
    if (text == OptionMatch::MissingValue) return usageError(surveyCommand(), error);
    if (text == OptionMatch::Yes) continue;
    const OptionMatch m = matchOption(args, i, "--survey", value);
    if (m != OptionMatch::No) {
      long long id = 0;
      // Only ids from 1 up to INT64_MAX parse, so 0 or a negative id is a usage error rather than
      // a lookup.
      if (m == OptionMatch::MissingValue || !parseNumber(value, 1, INT64_MAX, id))
        return usageError(surveyCommand(), "option '--survey' takes a survey's id (see 'survey list')");
      surveyId = id;
    } else if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--history") {
      history = true;
    } else if (args[i] == "--lamps-off") {
      lampsOff = true;
    } else if (path.empty() && !args[i].empty() && args[i][0] != '-') {
      path = args[i];
    } else {
      return usageError(surveyCommand(), "report: unknown argument '" + args[i] + "'");
    }
  }
  if (path.empty()) return usageError(surveyCommand(), "report needs the WORKBOOK");
  // --all picks every area's latest survey itself, so selecting one survey or writing one survey's
  // CSV cannot go with it.
  if (all && (surveyId || !areaName.empty() || !csvPath.empty()))
    return usageError(surveyCommand(), "--all reports every area: it takes no --area, --survey or --csv");
  if (history && pdfPath.empty()) return usageError(surveyCommand(), "--history goes with --pdf");
  if (lampsOff && (!pdfPath.empty() || !csvPath.empty()))
    return usageError(surveyCommand(),
                      "--lamps-off prints the results on the artificial light; the PDF and the CSV always hold them");
  std::optional<int> language;
  if (!languageWord.empty()) {
    // -1 marks a word that is neither en nor ja, e.g. --lang de, so it becomes a usage error just
    // below.
    language = languageWord == "ja" ? kLanguageJapanese : languageWord == "en" ? kLanguageEnglish : -1;
    if (*language < 0) return usageError(surveyCommand(), "option '--lang' takes en or ja");
  }
  files.writes("--pdf", pdfPath);
  files.writes("--csv", csvPath);
  files.reads("the workbook", path);
  // The settings file is checked even without --csv or --pdf, since programSettingsPath resolves
  // the default location when --settings is not given.
  files.reads("the settings file", programSettingsPath(settingsPath));
  if (int status = files.check(surveyCommand()); status != ExitOk) return status;
  // Messages default to English, whereas the PDF without --lang takes the program's language from
  // its settings.
  const int messages = language.value_or(kLanguageEnglish);
  const auto workbook = openWorkbook(path, WorkbookAccess::Read, false, messages);
  if (!workbook) return ExitFailed;
  // Each survey with its area's history, when the report is to give it.
  const auto withHistory = [&](SurveyOutcome& o) -> std::optional<SurveyError> {
    if (!history) return std::nullopt;
    auto lines = areaHistory(*workbook, o.survey.facts.areaId);
    if (!lines) return lines.error();
    o.history = std::move(lines.value());
    return std::nullopt;
  };
  // Adds history to every survey first, so a history failure refuses before the GUI is started or
  // the PDF is begun.
  const auto writePdf = [&](std::vector<SurveyOutcome> outcomes) -> int {
    for (SurveyOutcome& o : outcomes)
      if (const auto error = withHistory(o)) return refused(*error, messages);
    OffscreenGui gui;
    render::SurveyReportRequest request;
    request.workbookName = std::filesystem::path(path).filename().string();
    request.language =
        language ? *language : normalizeLanguageCode(loadProgramSettings(settingsPath).language);
    request.summary = all;
    request.surveys = std::move(outcomes);
    if (const auto error = render::writeSurveyReport(pdfPath, request)) {
      printMessage(*error);
      // A missing font is a refusal; any other failure to write the PDF is a file error.
      return render::missingFontMessage(request.language) ? ExitFailed : ExitFileError;
    }
    return ExitOk;
  };

  if (all) {
    // Every area's latest survey, all read before anything is written.
    const auto areas = workbook->areas();
    if (!areas) return refused(areas.error(), messages);
    std::vector<std::pair<std::string, SurveyOutcome>> latest;
    for (const AreaRecord& area : *areas) {
      const auto survey = latestSurvey(*workbook, area.id);
      if (!survey) return refused(survey.error(), messages);
      // An area with no survey yet is skipped silently, both in the printed blocks and in the PDF.
      if (!*survey) continue;
      const auto outcome = surveyOutcome(*workbook, **survey);
      if (!outcome) return refused(outcome.error(), messages);
      latest.emplace_back(area.name, *outcome);
    }
    if (!pdfPath.empty()) {
      // A PDF needs at least one survey; the printed form instead prints nothing but the route
      // summary.
      if (latest.empty()) return notInWorkbook("the workbook has no survey yet");
      std::vector<SurveyOutcome> outcomes;
      for (auto& [name, outcome] : latest) outcomes.push_back(std::move(outcome));
      return writePdf(std::move(outcomes));
    }
    std::vector<SurveyOutcome> outcomes;
    for (const auto& [name, outcome] : latest) {
      std::cout << utf8ToLocale("area=" + visibleText(name)) << "\n";
      if (!lampsOff) {
        printResults(outcome);
      } else if (!printArtificialResults(outcome)) {
        std::cout << "light=artificial\nverdict=none\n";
      }
      std::cout << "\n";
      // Copies are kept for routeSummaryLines, which summarizes the escape routes over all areas
      // after the blocks.
      outcomes.push_back(outcome);
    }
    std::cout << routeSummaryLines(outcomes);
    std::cout.flush();
    return std::cout ? ExitOk : ExitFileError;
  }

  // Starts as an empty result; one of the three branches below sets it, and every path is checked
  // the same way afterwards.
  Checked<std::optional<StoredSurvey>> survey = std::optional<StoredSurvey>();
  if (surveyId) {
    survey = workbook->survey(*surveyId);
    // The error is checked first: only a successful lookup that found nothing means the id is
    // missing.
    if (survey && !*survey) return notInWorkbook("the workbook has no survey " + std::to_string(*surveyId));
    if (survey && !areaName.empty()) {
      // Of another area: the survey and the area asked for do not agree.
      const auto area = findArea(*workbook, areaName);
      if (!area) return refused(area.error(), messages);
      // The area must exist and be the survey's own; a survey id with a different --area is
      // refused rather than reported.
      if (!*area || (*area)->id != (**survey).facts.areaId)
        return notInWorkbook("survey " + std::to_string(*surveyId) + " is of the area '" +
                             visibleText((**survey).facts.areaName) + "', not of '" + areaName + "'");
    }
  } else if (!areaName.empty()) {
    const auto area = findArea(*workbook, areaName);
    if (!area) return refused(area.error(), messages);
    if (!*area) return notInWorkbook("the workbook has no area '" + areaName + "'");
    // The latest survey of the area, which is empty when the area exists but has none yet.
    survey = latestSurvey(*workbook, (*area)->id);
  } else {
    survey = latestSurvey(*workbook);
  }
  if (!survey) return refused(survey.error(), messages);
  if (!*survey) return notInWorkbook("the workbook has no survey yet");
  const auto read = surveyOutcome(*workbook, **survey);
  if (!read) return refused(read.error(), messages);
  const SurveyOutcome& outcome = *read;
  // With --csv or --pdf nothing is printed to standard output; the CSV is written first, and if it
  // fails the PDF is not attempted.
  if (!csvPath.empty() || !pdfPath.empty()) {
    if (!csvPath.empty() && !writePointsCsv(csvPath, outcome.points, loadProgramSettings(settingsPath), encoding))
      return ExitFileError;
    return pdfPath.empty() ? ExitOk : writePdf({outcome});
  }
  if (lampsOff) {
    // A survey without any lamps-off reading is reported as not in the workbook, pointing to the
    // capture that takes them.
    if (!printArtificialResults(outcome))
      return notInWorkbook("survey " + std::to_string(outcome.survey.id) +
                           " has no lamps-off reading yet ('survey capture --lamps-off' takes them)");
  } else {
    printResults(outcome);
  }
  std::cout.flush();
  return std::cout ? ExitOk : ExitFileError;
}

using Subcommand = int (*)(const std::vector<std::string>&, CommandFiles&);

// Maps each subcommand name to its help text and its runner; built once, and shared by runSurvey
// for dispatch and by helpFor for subcommand help.
const std::map<std::string, std::pair<const char*, Subcommand>>& subcommands() {
  static const std::map<std::string, std::pair<const char*, Subcommand>> table = {
      {"grid", {kGridUsage, runGrid}},
      {"presets", {kPresetsUsage, runPresets}},
      {"new", {newUsage(), runNew}},
      {"list", {kListUsage, runList}},
      {"report", {kReportUsage, runReport}},
      {"compare", {kSurveyCompareUsage,
                   [](const std::vector<std::string>& a, CommandFiles& files) {
                     // A lambda without captures converts to the plain function pointer the table
                     // holds, while passing this command to the runner defined elsewhere.
                     return runSurveyCompare(surveyCommand(), a, files);
                   }}},
      {"capture",
       {kCaptureUsage,
        [](const std::vector<std::string>& a, CommandFiles& files) { return runSurveyCapture(surveyCommand(), a, files); }}},
  };
  return table;
}

int runSurvey(const std::vector<std::string>& args, CommandFiles& files) {
  if (args.empty())
    return usageError(surveyCommand(), "a subcommand is needed: grid, presets, new, list, report, compare or capture");
  const auto it = subcommands().find(args[0]);
  if (it == subcommands().end()) return usageError(surveyCommand(), "unknown subcommand '" + args[0] + "'");
  return it->second.second(std::vector<std::string>(args.begin() + 1, args.end()), files);
}

const Command& surveyCommand() {
  // Built on first use as a function-local static, which C++ initializes exactly once even under
  // concurrent calls.
  static const Command command = [] {
    Command c{"survey", "lighting surveys of areas: grids, workbooks, capture and results", surveyUsage(), {}};
    c.run = runSurvey;
    // With a known subcommand name as first argument it returns only that subcommand's usage;
    // otherwise the full survey help.
    c.helpFor = [](const std::vector<std::string>& args) -> std::string {
      if (!args.empty()) {
        const auto it = subcommands().find(args[0]);
        if (it != subcommands().end()) return it->second.first;
      }
      return surveyUsage();
    };
    return c;
  }();
  return command;
}

// Built during static initialization of this translation unit; surveyCommand constructs the
// command on demand, so the order of other statics here does not matter.
const CommandRegistration kRegistration{surveyCommand()};

}  // namespace
}  // namespace lmv::cli
