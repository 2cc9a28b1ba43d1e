#pragma once
// What the survey subcommands share: the grid and requirement options, the
// workbook opened or made, and the survey a command works on.
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class CommandFiles;
int runSurveyCapture(const Command& command, const std::vector<std::string>& args, CommandFiles& files);

extern const char kSurveyCompareUsage[];
int runSurveyCompare(const Command& command, const std::vector<std::string>& args, CommandFiles& files);

}  // namespace lmv::cli
