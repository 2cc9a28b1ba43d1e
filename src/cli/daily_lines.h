#pragma once
// The table per calendar day as 'stats --daily' prints it, of a record file
// and of a logbook's meter alike: one line per day of blank-separated
// key=value pairs, or one JSON object per day.
#include <string>
#include <vector>

#include "analysis/daily_exposure.h"

namespace lmv::cli {

// date, hours, lit_hours, mean, max, exposure_lxh, total_lxh, lower_bound,
// total_lower_bound of one day.
std::string dayLine(const DayExposure& day, bool json);

// Every day: lines, or a JSON array of the objects.
std::string dailyTable(const std::vector<DayExposure>& days, bool json);

}  // namespace lmv::cli
