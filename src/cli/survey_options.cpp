/*
 * Helpers shared by the survey subcommands: turning option text into metres, grid rules and point
 * counts, finding grid options that do not go together, opening or creating a workbook, and
 * printing a refusal with the failure exit status. takeGridOption is called at one argument
 * position at a time. It tries each grid option in turn and returns as soon as one matches, with
 * any usage error left in error for the caller to report.
 */
#include "survey_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/charset.h"
#include "cli_options.h"
#include "meter_session_cli.h"
#include "program_settings.h"

namespace lmv::cli {

// from_chars must consume the whole text and give a finite value. Negatives are then refused, and
// zero is kept only when allowed: "2.5" gives 2.5, "0" gives nullopt unless zeroAllowed, and "3m"
// fails because parsing stops before the end.
std::optional<double> parseMetres(const std::string& text, bool zeroAllowed) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  if (value < 0.0 || (value == 0.0 && !zeroAllowed)) return std::nullopt;
  return value;
}

std::optional<GridRule> parseGridRule(const std::string& word) {
  const std::pair<const char*, GridRule> rules[] = {
      {"en2021", GridRule::En12464_2021}, {"en2011", GridRule::En12464_2011}, {"din", GridRule::Din5035_6},
      {"free", GridRule::Free},           {"index", GridRule::RoomIndex},     {"school", GridRule::JapaneseSchool}};
  for (const auto& [name, rule] : rules)
    if (word == name) return rule;
  return std::nullopt;
}

bool takeGridOption(const std::vector<std::string>& args, size_t& i, GridRequest& request, std::string& error,
                    bool& lengthGiven, bool& widthGiven) {
  std::string value;
  // Each entry names the GridRequest member to fill through a pointer to member, whether zero is
  // accepted (only --border), and which caller flag to raise, if any.
  const struct {
    const char* name;
    double GridRequest::*target;
    bool zeroAllowed;
    bool* given;
  } sizes[] = {{"--length", &GridRequest::length, false, &lengthGiven},
               {"--width", &GridRequest::width, false, &widthGiven},
               {"--border", &GridRequest::border, true, nullptr},
               {"--luminaire-height", &GridRequest::luminaireHeight, false, nullptr}};
  for (const auto& s : sizes) {
    const OptionMatch m = matchOption(args, i, s.name, value);
    if (m == OptionMatch::No) continue;
    // A match without a value skips parsing and takes the same error as a bad number, so the
    // option still counts as taken (true) with error set.
    const auto metres = m == OptionMatch::Yes ? parseMetres(value, s.zeroAllowed) : std::nullopt;
    if (!metres) {
      error = std::string("option '") + s.name + "' takes a " + (s.zeroAllowed ? "" : "positive ") +
              "number of metres, not '" + value + "'";
      return true;
    }
    request.*s.target = *metres;
    if (s.given) *s.given = true;
    return true;
  }
  OptionMatch m = matchOption(args, i, "--rule", value);
  if (m != OptionMatch::No) {
    // As with the sizes, a bad or missing rule still returns true, and the mistake goes out
    // through error.
    const auto rule = m == OptionMatch::Yes ? parseGridRule(value) : std::nullopt;
    if (!rule) error = "option '--rule' takes en2021, en2011, din, free, index or school";
    if (rule) request.rule = *rule;
    return true;
  }
  m = matchOption(args, i, "--points", value);
  if (m != OptionMatch::No) {
    long long columns = 0;
    long long rows = 0;
    // The text splits at its first 'x', so "5x4" gives 5 columns and 4 rows. Text without an 'x',
    // or either side outside 1 to 10000, is a usage error.
    const size_t x = value.find('x');
    if (m != OptionMatch::Yes || x == std::string::npos || !parseNumber(value.substr(0, x), 1, 10000, columns) ||
        !parseNumber(value.substr(x + 1), 1, 10000, rows)) {
      error = "option '--points' takes NXxNY, for example 5x4, each 1 to 10000";
      return true;
    }
    request.freeColumns = columns;
    request.freeRows = rows;
    return true;
  }
  return false;
}

std::string gridOptionsClash(const GridRequest& request) {
  // Counts other than zero come only from --points, which takes 1 to 10000 each, and they mean
  // something only for a free grid.
  if ((request.freeColumns != 0 || request.freeRows != 0) && request.rule != GridRule::Free)
    return "option '--points' gives a free grid's points: it goes with --rule free only";
  return {};
}

std::unique_ptr<SurveyWorkbook> openWorkbook(const std::string& path, WorkbookAccess access, bool create,
                                             int language) {
  std::error_code ec;
  // The error_code overload does not throw; a failed check reads as false, so with create set the
  // workbook is created.
  const bool exists = std::filesystem::exists(path, ec);
  // An existing file is opened rather than created, even when create is set.
  auto opened = create && !exists ? SurveyWorkbook::create(path) : SurveyWorkbook::open(path, access);
  if (!opened) {
    printMessage(opened.error().message(language));
    return nullptr;
  }
  // The workbook pointer moves out of the result, so the caller owns it.
  return std::move(opened.value());
}

int refused(const SurveyError& error, int language) {
  printMessage(error.message(language));
  return ExitFailed;
}

int notInWorkbook(const std::string& what) {
  printMessage(what);
  return ExitFailed;
}

// None, and any value outside the enumerators, falls through to "none".
const char* verdictWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass: return "pass";
    case Outcome::Fail: return "fail";
    case Outcome::Incomplete: return "incomplete";
    case Outcome::None: break;
  }
  return "none";
}

}  // namespace lmv::cli
