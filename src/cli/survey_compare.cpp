// lumetrevisor-cli survey compare: two surveys of an area side by side, as
// a facility compares this year's lighting with last year's.
#include <iostream>

#include "base/charset.h"
#include "cli_options.h"
#include "meter_session_cli.h"
#include "program_settings.h"
#include "survey/survey_texts.h"
#include "survey/workbook_checks.h"
#include "survey_options.h"

#include "command_files.h"
#include "ui/language_table.h"

namespace lmv::cli {

// Printed for this command's usage text; runSurveyCompare's selection of A and B (the area's
// latest survey and the one before it) is what this text describes.
const char kSurveyCompareUsage[] =
    "Usage: lumetrevisor-cli survey compare WORKBOOK --area NAME [--survey A]\n"
    "         [--survey B]\n"
    "\n"
    "Prints two surveys of the area side by side, tab-separated: a header line\n"
    "\"quantity<TAB>survey A<TAB>survey B<TAB>change\", then date, e_avg,\n"
    "e_min (lux, 2 decimals), u0 (3 decimals) with the change from A to B,\n"
    "and verdict. Without --survey the area's latest survey is B and the one\n"
    "before it A; with one, that survey is B. A last line \"grids differ:\n"
    "rule, size, points\" says when the surveys were not laid out alike (their\n"
    "values are then not of the same points). A survey of another area is\n"
    "refused.\n";

namespace {

// Only a positive change gets a "+" prefix; zero and negative changes are printed as the formatter
// gives them. The ratio flag picks the u0 format over the lux one.
std::string signedText(double change, bool ratio) {
  const std::string text = ratio ? ratioText(change) : luxText(change);
  return change > 0 ? "+" + text : text;
}

}  // namespace

// Parses the arguments, opens the workbook read-only, picks surveys A and B of the named area and
// prints the comparison table. It returns an exit status and never writes to the workbook.
int runSurveyCompare(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  std::string path;
  std::string areaName;
  std::vector<int64_t> ids;
  // The options may come in any order, and a repeated --area keeps the last one. The first bare
  // argument not starting with '-' is the workbook, and any second bare argument is refused as
  // unknown.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    const OptionMatch area = matchOption(args, i, "--area", value);
    if (area == OptionMatch::Yes) {
      areaName = value;
      continue;
    }
    if (area == OptionMatch::MissingValue) return usageError(command, "option '--area' takes a value");
    const OptionMatch survey = matchOption(args, i, "--survey", value);
    if (survey != OptionMatch::No) {
      long long id = 0;
      // parseNumber's range of 1..INT64_MAX refuses zero and negative ids. A third --survey is
      // refused with the same message.
      if (survey == OptionMatch::MissingValue || !parseNumber(value, 1, INT64_MAX, id) || ids.size() == 2)
        return usageError(command, "option '--survey' takes a survey's id, at most twice (see 'survey list')");
      ids.push_back(id);
    } else if (path.empty() && !args[i].empty() && args[i][0] != '-') {
      path = args[i];
    } else {
      return usageError(command, "compare: unknown argument '" + args[i] + "'");
    }
  }
  if (path.empty() || areaName.empty()) return usageError(command, "compare needs the WORKBOOK and --area NAME");
  const int language = kLanguageEnglish;
  // The workbook is registered with files and checked before it is opened, so a problem with the
  // path is reported before any reading.
  files.reads("the workbook", path);
  if (int status = files.check(command); status != ExitOk) return status;
  const auto workbook = openWorkbook(path, WorkbookAccess::Read, false, language);
  if (!workbook) return ExitFailed;
  const auto area = findArea(*workbook, areaName);
  if (!area) return refused(area.error(), language);
  // findArea tells a failed lookup (the error branch) apart from an area that simply is not there
  // (the empty result).
  if (!*area) return notInWorkbook("the workbook has no area '" + areaName + "'");
  const auto surveys = workbook->surveys();
  if (!surveys) return refused(surveys.error(), language);
  // ofArea keeps the order of workbook->surveys(), which the selection below relies on.
  std::vector<StoredSurvey> ofArea;
  for (const StoredSurvey& s : *surveys)
    if (s.facts.areaId == (*area)->id) ofArea.push_back(s);

  // The two surveys: as given, else B the latest (or the one given) and A
  // the one before it.
  const auto find = [&](int64_t id) -> const StoredSurvey* {
    for (const StoredSurvey& s : ofArea)
      if (s.id == id) return &s;
    return nullptr;
  };
  // Each given id must belong to this area. An id found under another area gets a message naming
  // that area, and an unknown id gets its own message.
  for (const int64_t id : ids) {
    if (find(id)) continue;
    for (const StoredSurvey& s : *surveys)
      if (s.id == id)
        return notInWorkbook("survey " + std::to_string(id) + " is of the area '" + visibleText(s.facts.areaName) +
                             "', not of '" + areaName + "'");
    return notInWorkbook("the workbook has no survey " + std::to_string(id));
  }
  const StoredSurvey* a = nullptr;
  const StoredSurvey* b = nullptr;
  // Two ids are used in the order given as A then B, with no check that A's id is below B's.
  if (ids.size() == 2) {
    a = find(ids[0]);
    b = find(ids[1]);
  } else {
    // B is the last listed survey of the area, or the one given. A is then the last listed survey
    // whose id is below B's. For example, with ids 3, 7 and 9 listed in that order and no
    // --survey, B is 9 and A is 7.
    b = ids.empty() ? (ofArea.empty() ? nullptr : &ofArea.back()) : find(ids[0]);
    for (const StoredSurvey& s : ofArea)
      if (b && s.id < b->id) a = &s;
  }
  // An area with one survey, or a given B with no lower id before it, leaves A null and ends here.
  if (!a || !b) return notInWorkbook("the area '" + areaName + "' has no two surveys to compare");
  const auto earlier = surveyOutcome(*workbook, *a);
  if (!earlier) return refused(earlier.error(), language);
  const auto later = surveyOutcome(*workbook, *b);
  if (!later) return refused(later.error(), language);

  std::string out = "quantity\tsurvey " + std::to_string(a->id) + "\tsurvey " + std::to_string(b->id) + "\tchange\n";
  // The date row and the verdict row leave the change column empty, but keep the trailing tab so
  // every row has four columns.
  out += "date\t" + surveyDateText(a->facts.startedAt, surveyZone(a->facts)) + "\t" +
         surveyDateText(b->facts.startedAt, surveyZone(b->facts)) + "\t\n";
  // Rows are labelled by position, so this needs compareSurveys to return at most three rows, in
  // the order e_avg, e_min, u0. The format is still chosen from each row's quantity.
  const char* names[] = {"e_avg", "e_min", "u0"};
  const auto rows = compareSurveys(earlier->results, later->results);
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool ratio = rows[i].quantity == JudgedQuantity::Uniformity;
    const auto value = [&](const std::optional<double>& v) {
      // A missing value leaves an empty cell instead of a number.
      return !v ? std::string() : ratio ? ratioText(v) : luxText(*v);
    };
    out += std::string(names[i]) + "\t" + value(rows[i].earlier) + "\t" + value(rows[i].now) + "\t" +
           (rows[i].change ? signedText(*rows[i].change, ratio) : std::string()) + "\n";
  }
  out += std::string("verdict\t") + verdictWord(earlier->verdict.outcome) + "\t" + verdictWord(later->verdict.outcome) +
         "\t\n";
  // The part names are joined in the order rule, size, points. A difference in rule and points,
  // for example, prints "grids differ: rule, points".
  if (const GridDifference d = gridDifference(*a, *b); d.any()) {
    std::string what;
    for (const auto& [differs, word] : {std::pair{d.rule, "rule"}, {d.size, "size"}, {d.points, "points"}})
      if (differs) what += (what.empty() ? "" : ", ") + std::string(word);
    out += "grids differ: " + what + "\n";
  }
  // The whole table is built as UTF-8 and converted to the locale's charset in one step.
  std::cout << utf8ToLocale(out);
  std::cout.flush();
  // A failed stream, such as a closed pipe, turns into ExitFileError even though the table was
  // built.
  return std::cout ? ExitOk : ExitFileError;
}

}  // namespace lmv::cli
