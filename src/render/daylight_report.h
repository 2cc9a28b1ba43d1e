#pragma once
// The parts of the survey report that a daylight-factor survey has instead
// of an illuminance survey's: the room and sky as they were, the judgement
// and verdict, the results, the pictures and the table of points with
// E_in, E_out, DF and their doubts.
#include "render/report_pages.h"
#include "survey/survey_outcome.h"

namespace lmv::render {

void daylightSection(ReportPages& pages, const SurveyOutcome& outcome, int language);

}  // namespace lmv::render
