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

// Opens the workbook (or makes it, with create); prints why not.
std::unique_ptr<SurveyWorkbook> openWorkbook(const std::string& path, bool create);

// An area or survey the workbook does not have: says so, refused input.
int notInWorkbook(const std::string& what);

// "pass", "fail" or "none".
const char* verdictWord(Outcome outcome);

class CommandFiles;
int runSurveyCapture(const Command& command, const std::vector<std::string>& args, CommandFiles& files);

}  // namespace lmv::cli
