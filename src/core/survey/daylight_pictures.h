#pragma once
// The pictures of a daylight-factor survey, for its report and window: the
// plan and the map with the daylight factor of each point in percent (the
// map's lines at 1, 2 and 5 %, doubtful points ringed), and the graph of the
// outdoor illuminance over the survey with each capture marked.
#include <vector>

#include "draw/drawing.h"
#include "survey/survey_drawings.h"
#include "survey/survey_workbook.h"

namespace lmv {

// The levels the daylight-factor map draws its lines at, percent.
inline constexpr double kDaylightMapLevels[] = {1.0, 2.0, 5.0};

// The points as the plan and map take them: a measured point's value is its
// daylight factor, written with two decimals.
std::vector<PlanPoint> daylightPlanPoints(const std::vector<StoredPoint>& points);

// The plan's and map's options of a daylight-factor survey: values in
// percent, lines at kDaylightMapLevels, doubtful points ringed, and points
// below the target marked when judged by the share of the area.
PlanOptions daylightPlanOptions(const DaylightFacts& facts, const std::vector<StoredPoint>& points, int language);

// E_out over the survey's time (a gap of more than the allowance left
// open), each capture a vertical line (amber when doubtful), times in the
// zone minutes east of UTC; a note instead where there are no outdoor
// readings.
Drawing drawOutdoorGraph(const std::vector<OutdoorReading>& outdoor, const std::vector<StoredPoint>& points,
                         int zoneMinutes, int language, int width, int height);

}  // namespace lmv
