#pragma once
// A survey's points as CSV, one row per point: number, row, column, x, y,
// state, the reading as the meter showed it, its unit, lux and the time it
// was taken, with the decimal symbol and list separator of the program's
// CSV settings, in the chosen character set (its words are ASCII).
#include <string>
#include <vector>

#include "base/settings.h"
#include "files/csv_text.h"
#include "survey/survey_workbook.h"

namespace lmv {

std::string surveyPointsCsv(const std::vector<StoredPoint>& points, const AppSettings& settings,
                            CsvEncoding encoding = CsvEncoding::Locale);

}  // namespace lmv
