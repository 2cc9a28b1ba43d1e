#pragma once
// The survey report's pictures: the plan of the points, the false-colour
// map and, after a lamps-off pass, the map of the artificial light, each
// whole or, where the area is too long (or too large) for its values to be
// read at the page's width, in parts of whole columns and rows, each part
// titled with its place.
#include "render/report_pages.h"
#include "survey/survey_outcome.h"

namespace lmv::render {

void surveyPictures(ReportPages& pages, const SurveyOutcome& outcome, int language);

// The same of a daylight-factor survey: the plan and the map in DF percent,
// then the graph of E_out over the survey's time.
void daylightPictures(ReportPages& pages, const SurveyOutcome& outcome, int language);

}  // namespace lmv::render
