#pragma once
// The file name a survey's report or points table is offered under: the
// area's name and the survey's date ("Office 2.14 2026-12-09.pdf"), with
// the characters file systems and file managers stumble on replaced.
#include <string>
#include <string_view>

#include "survey/survey_workbook.h"

namespace lmv {

// extension without its dot ("pdf", "csv").
std::string suggestedFileName(const SurveyFacts& facts, std::string_view extension);

}  // namespace lmv
