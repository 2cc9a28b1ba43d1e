#pragma once
// What the survey subcommands share: the grid and requirement options, the
// workbook opened or made, and the survey a command works on.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "survey/survey_workbook.h"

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

// The area of that name, or nothing.
std::optional<AreaRecord> findArea(const SurveyWorkbook& workbook, const std::string& name);

// The latest survey of an area, or nothing.
std::optional<StoredSurvey> latestSurvey(const SurveyWorkbook& workbook, int64_t areaId);

// The results and verdict of a survey's points.
struct SurveyOutcome {
  std::vector<StoredPoint> points;
  SurveyResults results;
  Verdict verdict;
};
SurveyOutcome surveyOutcome(const SurveyWorkbook& workbook, const StoredSurvey& survey);

// "pass", "fail" or "none".
const char* verdictWord(Outcome outcome);

// Lux with 2 decimals, ratios with 3, as the key=value lines give them;
// an empty text for a value that is not there.
std::string luxText(double lux);
std::string ratioText(const std::optional<double>& ratio);

int runSurveyCapture(const Command& command, const std::vector<std::string>& args);

}  // namespace lmv::cli
