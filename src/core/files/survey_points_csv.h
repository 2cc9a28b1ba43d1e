#pragma once
// A survey's points as CSV, one row per point: number, row, column, x, y,
// state, the reading as the meter showed it, its unit, lux and the time it
// was taken, the same of the lamps-off pass's reading and the artificial
// light E_on − E_off (lux) of a measured point that has both, with the decimal symbol and list separator of the program's
// CSV settings, in the chosen character set (its words are ASCII). A
// daylight-factor survey's rows go on with E_out (lux), the DF (percent),
// the doubts and whether E_out was typed or read by the outdoor meter.
#include <string>
#include <vector>

#include "base/settings.h"
#include "files/csv_text.h"
#include "survey/survey_workbook.h"

namespace lmv {

// Fields quoted as RFC 4180 does where they need it (csvJoin). Empty when
// the character set has no place for a character; notes (when given) gets
// what the encoding found.
std::string surveyPointsCsv(const std::vector<StoredPoint>& points, const AppSettings& settings,
                            CsvEncoding encoding = CsvEncoding::Locale, CsvCharsetNotes* notes = nullptr,
                            bool daylight = false);

}  // namespace lmv
