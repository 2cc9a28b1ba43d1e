/*
 * Checks survey values against what a workbook can hold, both for a new survey before it is
 * written and for surveys, points and readings read back. New input goes through surveyInputFault,
 * which stops at the first problem and returns it as a SurveyError. Stored rows go through the
 * stored*Fault functions, which run every check through a Faults collector and return the first
 * failure as "place: column = value" text, or an empty string when all pass. calendarDate,
 * textTooLong and visibleText serve both paths.
 */
#include "survey/workbook_checks.h"

#include <cmath>
#include <tuple>

#include "survey/survey_workbook.h"

namespace lmv {
namespace {

std::string number(double v) { return surveyNumberText(v); }

bool finite(const std::optional<double>& v) { return !v || std::isfinite(*v); }
bool positive(const std::optional<double>& v) { return !v || (std::isfinite(*v) && *v > 0.0); }

// "column = value" of the first check that fails.
class Faults {
 public:
  // Keeps only the first failure, so a failing note followed by a failing client still reports the
  // note.
  void check(bool ok, const char* column, const std::string& value) {
    if (!ok && fault_.empty()) fault_ = std::string(column) + " = " + value;
  }
  // Reports the length rather than the text, e.g. "note = 4100 bytes" against the 4000-byte note
  // limit.
  void checkText(const std::string& text, const char* column, size_t limit = kMaxWorkbookText) {
    check(text.size() <= limit, column, std::to_string(text.size()) + " bytes");
  }
  // Empty while nothing failed, which callers read as no fault; otherwise e.g. "survey 3: columns
  // = 100000, rows = 2".
  std::string in(const std::string& where) const { return fault_.empty() ? fault_ : where + ": " + fault_; }

 private:
  std::string fault_;
};

std::string optionalNumber(const std::optional<double>& v) { return v ? number(*v) : "NULL"; }

}  // namespace

bool calendarDate(std::string_view text) {
  // Requires exactly YYYY-MM-DD with dashes at offsets 4 and 7; each field is then built digit by
  // digit and any non-digit refuses the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int fields[3] = {};
  for (const auto [from, length, index] : {std::tuple{0, 4, 0}, std::tuple{5, 2, 1}, std::tuple{8, 2, 2}}) {
    for (int i = from; i < from + length; ++i) {
      if (text[size_t(i)] < '0' || text[size_t(i)] > '9') return false;
      fields[index] = fields[index] * 10 + (text[size_t(i)] - '0');
    }
  }
  const int year = fields[0], month = fields[1], day = fields[2];
  if (year < 1900 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2024-02-29 passes (divisible by 4, not by 100), 1900-02-29 fails (divisible by
  // 100, not by 400), 2000-02-29 passes.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<SurveyError> textTooLong(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::nullopt;
  // The beginning up to 24 bytes, not cut inside a character.
  size_t end = std::min<size_t>(24, text.size());
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // The values are the prefix, the full byte length and the limit, e.g. a 300-byte name against
  // 256 gives up to 24 leading bytes, "300" and "256".
  return SurveyError{SurveyProblem::TextTooLong,
                     {std::string(text.substr(0, end)), std::to_string(text.size()), std::to_string(limit)}};
}

std::string visibleText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::optional<SurveyError> surveyInputFault(const SurveyFacts& f) {
  const std::string& name = f.areaName;
  // Also true for an empty name, and tested first so that front() and back() are never reached on
  // an empty string.
  const bool blank = name.find_first_not_of(' ') == std::string::npos;
  if (blank || name.front() == ' ' || name.back() == ' ' || name.find_first_of("\t\n\r") != std::string::npos)
    return SurveyError{SurveyProblem::AreaNameInvalid, {visibleText(name)}};
  // Written as a negated range so that a NaN height, which fails both comparisons, is refused too.
  if (f.planeHeight && !(*f.planeHeight >= 0.0 && *f.planeHeight <= kMaxHeight))
    return SurveyError{SurveyProblem::PlaneHeightInvalid, {surveyNumberText(*f.planeHeight)}};
  if (!f.calibrationDate.empty() && !calendarDate(f.calibrationDate))
    return SurveyError{SurveyProblem::CalibrationDateInvalid, {visibleText(f.calibrationDate)}};
  if (auto e = gridInputFault(f.grid)) return e;
  if (f.escape) {
    if (auto e = escapeFactsFault(*f.escape)) return e;
    if (auto e = textTooLong(f.escape->routeName, kMaxWorkbookText)) return e;
  }
  for (const std::string* t : {&f.areaName, &f.operatorName, &f.meterModel, &f.meterSerial, &f.meterFirmware,
                               &f.client, &f.certificateNumber})
    if (auto e = textTooLong(*t, kMaxWorkbookText)) return e;
  for (const std::string* t : {&f.note, &f.siteAddress})
    if (auto e = textTooLong(*t, kMaxWorkbookNote)) return e;
  if (f.requirement) {
    const Requirement& q = *f.requirement;
    for (const std::string* t : {&q.key, &q.nameEnglish, &q.nameJapanese, &q.source, &q.sourceJapanese})
      if (auto e = textTooLong(*t, kMaxWorkbookText)) return e;
  }
  return std::nullopt;
}

// Unlike surveyInputFault, every check here runs, and the first failing one in call order is the
// one reported.
std::string storedSurveyFault(const StoredSurvey& s, int64_t storedPoints) {
  const SurveyFacts& f = s.facts;
  Faults faults;
  faults.checkText(f.areaName, "area_name");
  faults.checkText(f.operatorName, "operator");
  faults.checkText(f.meterModel, "meter_model");
  faults.checkText(f.meterSerial, "meter_serial");
  faults.checkText(f.meterFirmware, "meter_firmware");
  faults.checkText(f.note, "note", kMaxWorkbookNote);
  faults.checkText(f.client, "client");
  faults.checkText(f.siteAddress, "site_address", kMaxWorkbookNote);
  faults.checkText(f.certificateNumber, "certificate_number");
  // The date is quoted and cut to 40 bytes so that a long stored value keeps the message short.
  faults.check(f.calibrationDate.empty() || calendarDate(f.calibrationDate), "calibration_date",
               "'" + f.calibrationDate.substr(0, 40) + "'");
  faults.check(finite(f.planeHeight), "plane_height_m", optionalNumber(f.planeHeight));
  faults.check(finite(f.warmUpMinutes), "warm_up_minutes", optionalNumber(f.warmUpMinutes));
  // The grid the survey's facts make is the grid it was given: its size is
  // what every picture and table is drawn over.
  const Checked<MeasuringGrid> grid = makeGridShape(f.grid);
  const std::string size = std::to_string(s.columns) + ", rows = " + std::to_string(s.rows);
  if (!grid) {
    // When no grid can be made from the facts, all of its inputs are reported together under
    // length_m.
    faults.check(false, "length_m", number(f.grid.length) + ", width_m = " + number(f.grid.width) +
                                         ", border_m = " + number(f.grid.border) + ", columns = " + size);
  } else {
    faults.check(grid->columns == s.columns && grid->rows == s.rows, "columns", size);
    // Checked only when the grid was made, in 64 bits so that columns times rows cannot overflow
    // int; 4 columns and 3 rows need exactly 12 point rows.
    faults.check(storedPoints == int64_t{s.columns} * s.rows, "points", std::to_string(storedPoints));
  }
  if (f.requirement) {
    const Requirement& q = *f.requirement;
    faults.check(!q.key.empty(), "requirement_key", "''");
    faults.checkText(q.key, "requirement_key");
    faults.checkText(q.nameEnglish, "requirement_name_en");
    faults.checkText(q.nameJapanese, "requirement_name_ja");
    faults.checkText(q.source, "requirement_source");
    faults.checkText(q.sourceJapanese, "requirement_source_ja");
    faults.check(positive(q.illuminance), "required_lux", number(q.illuminance));
    // Uniformity is a ratio in (0, 1]: 0.7 passes, while 0 and 1.2 fail.
    faults.check(!q.uniformity || (*q.uniformity > 0.0 && *q.uniformity <= 1.0), "required_uniformity",
                 optionalNumber(q.uniformity));
    faults.check(positive(q.maxToMin), "required_max_to_min", optionalNumber(q.maxToMin));
    faults.check(positive(q.desirableIlluminance), "desirable_lux", optionalNumber(q.desirableIlluminance));
    faults.check(positive(q.desirableMaxToMin), "desirable_max_to_min", optionalNumber(q.desirableMaxToMin));
  }
  return faults.in("survey " + std::to_string(s.id));
}

std::string storedPointFault(const StoredPoint& p, const StoredSurvey& s) {
  const GridPoint& g = p.place;
  Faults faults;
  // Rows and columns are 1-based, so with 5 columns the point at row 2, column 3 must carry the
  // number 8.
  faults.check(g.row >= 1 && g.row <= s.rows, "row", std::to_string(g.row));
  faults.check(g.column >= 1 && g.column <= s.columns, "col", std::to_string(g.column));
  // Numbered row by row, as the grid lays them.
  faults.check(int64_t{g.number} == int64_t{g.row - 1} * s.columns + g.column, "number", std::to_string(g.number));
  // A point must lie inside the area, edges included: x from 0 to the grid's length, y from 0 to
  // its width.
  faults.check(std::isfinite(g.x) && g.x >= 0.0 && g.x <= s.facts.grid.length, "x_m", number(g.x));
  faults.check(std::isfinite(g.y) && g.y >= 0.0 && g.y <= s.facts.grid.width, "y_m", number(g.y));
  return faults.in("survey " + std::to_string(s.id) + ", point " + std::to_string(g.number));
}

std::string storedReadingFault(const StoredReading& r) {
  Faults faults;
  const Checked<double> lux = readingLux(r.reading);
  const std::string codes = std::to_string(r.reading.valueCode) + ", range_index = " +
                            std::to_string(r.reading.rangeIndex) + ", unit_code = " +
                            std::to_string(r.reading.unitCode);
  // When conversion fails, value_code reports all three codes and the lux check below passes by
  // itself. The tolerance is relative with a floor of 1: a lux of 500 may differ by 5e-7, a lux of
  // 0.2 by 1e-9.
  faults.check(lux.ok(), "value_code", codes);
  // The lux kept is the reading converted, to the last digits a double
  // gives (a file of an older version may round differently there).
  faults.check(!lux.ok() || (std::isfinite(r.lux) && std::abs(r.lux - *lux) <= 1e-9 * std::max(1.0, std::abs(*lux))),
               "lux", number(r.lux));
  faults.checkText(r.shownText, "shown_text");
  return faults.in("reading " + std::to_string(r.id));
}

}  // namespace lmv
