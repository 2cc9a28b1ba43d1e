#pragma once
// What the survey subcommands share: the grid and requirement options, the
// workbook opened or made, and the survey a command works on.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "command.h"
#include "survey/survey_outcome.h"

namespace lmv::cli {

// A number given to an option: finite, and positive unless zero is allowed.
std::optional<double> parseMetres(const std::string& text, bool zeroAllowed);

// --rule WORD: en2021, en2011, din, free, index or school.
std::optional<GridRule> parseGridRule(const std::string& word);

// Reads one grid option at args[i] into request (true when it was one);
// a bad value gives a usage error in error.
bool takeGridOption(const std::vector<std::string>& args, size_t& i, GridRequest& request, std::string& error,
                    bool& lengthGiven, bool& widthGiven);

// The usage error of grid options that do not go together (--points with a
// rule other than free), or an empty text.
std::string gridOptionsClash(const GridRequest& request);

// Opens the workbook for reading or writing (or makes it, with create);
// prints why not, in the language (kLanguageEnglish or kLanguageJapanese).
std::unique_ptr<SurveyWorkbook> openWorkbook(const std::string& path, WorkbookAccess access, bool create,
                                             int language);

// Prints why the survey logic refused something; refused input.
int refused(const SurveyError& error, int language);

// An area or survey the workbook does not have: says so, refused input.
int notInWorkbook(const std::string& what);

// "pass", "fail", "incomplete" or "none".
const char* verdictWord(Outcome outcome);

// The options of a daylight-factor survey ("survey new --kind daylight").
struct DaylightOptions {
  bool kind = false;     // --kind daylight
  bool anyGiven = false; // a daylight option other than --kind
  DaylightFacts facts;
};
// The border and working plane of a daylight-factor survey unless given.
inline constexpr double kDaylightBorder = 1.0;
inline constexpr double kDaylightPlaneHeight = 0.85;

// Reads one daylight option at args[i]: Yes when taken, MissingValue with a
// usage error in error, No when it is none.
OptionMatch takeDaylightOption(const std::vector<std::string>& args, size_t& i, DaylightOptions& options,
                               std::string& error);
// The usage error of daylight options that do not go together, or empty.
std::string daylightOptionsClash(const DaylightOptions& options, bool illuminanceRequirement);

// The results of a daylight-factor survey as key=value lines.
void printDaylightResults(const SurveyOutcome& outcome);
// "pass", "fail", "underlit", "adequate", "well daylit", "incomplete", "none".
const char* daylightVerdictWord(DaylightOutcome outcome);

class CommandFiles;
int runSurveyCapture(const Command& command, const std::vector<std::string>& args, CommandFiles& files);

extern const char kSurveyCompareUsage[];
int runSurveyCompare(const Command& command, const std::vector<std::string>& args, CommandFiles& files);

}  // namespace lmv::cli
