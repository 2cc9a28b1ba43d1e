#include "survey/workbook_checks.h"

#include <cmath>

#include "survey/survey_workbook.h"

namespace lmv {
namespace {

std::string number(double v) { return surveyNumberText(v); }

bool finite(const std::optional<double>& v) { return !v || std::isfinite(*v); }
bool positive(const std::optional<double>& v) { return !v || (std::isfinite(*v) && *v > 0.0); }

// "column = value" of the first check that fails.
class Faults {
 public:
  void check(bool ok, const char* column, const std::string& value) {
    if (!ok && fault_.empty()) fault_ = std::string(column) + " = " + value;
  }
  void checkText(const std::string& text, const char* column, size_t limit = kMaxWorkbookText) {
    check(text.size() <= limit, column, std::to_string(text.size()) + " bytes");
  }
  std::string in(const std::string& where) const { return fault_.empty() ? fault_ : where + ": " + fault_; }

 private:
  std::string fault_;
};

std::string optionalNumber(const std::optional<double>& v) { return v ? number(*v) : "NULL"; }

}  // namespace

std::optional<SurveyError> textTooLong(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::nullopt;
  // The beginning up to 24 bytes, not cut inside a character.
  size_t end = std::min<size_t>(24, text.size());
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return SurveyError{SurveyProblem::TextTooLong,
                     {std::string(text.substr(0, end)), std::to_string(text.size()), std::to_string(limit)}};
}

std::optional<SurveyError> surveyTextFault(const SurveyFacts& f) {
  for (const std::string* t : {&f.areaName, &f.operatorName, &f.meterModel, &f.meterSerial, &f.meterFirmware})
    if (auto e = textTooLong(*t, kMaxWorkbookText)) return e;
  if (auto e = textTooLong(f.note, kMaxWorkbookNote)) return e;
  if (f.requirement) {
    const Requirement& q = *f.requirement;
    for (const std::string* t : {&q.key, &q.nameEnglish, &q.nameJapanese, &q.source})
      if (auto e = textTooLong(*t, kMaxWorkbookText)) return e;
  }
  return std::nullopt;
}

std::string storedSurveyFault(const StoredSurvey& s, int64_t storedPoints) {
  const SurveyFacts& f = s.facts;
  Faults faults;
  faults.checkText(f.areaName, "area_name");
  faults.checkText(f.operatorName, "operator");
  faults.checkText(f.meterModel, "meter_model");
  faults.checkText(f.meterSerial, "meter_serial");
  faults.checkText(f.meterFirmware, "meter_firmware");
  faults.checkText(f.note, "note", kMaxWorkbookNote);
  faults.check(finite(f.planeHeight), "plane_height_m", optionalNumber(f.planeHeight));
  faults.check(finite(f.warmUpMinutes), "warm_up_minutes", optionalNumber(f.warmUpMinutes));
  // The grid the survey's facts make is the grid it was given: its size is
  // what every picture and table is drawn over.
  const Checked<MeasuringGrid> grid = makeGridShape(f.grid);
  const std::string size = std::to_string(s.columns) + ", rows = " + std::to_string(s.rows);
  if (!grid) {
    faults.check(false, "length_m", number(f.grid.length) + ", width_m = " + number(f.grid.width) +
                                         ", border_m = " + number(f.grid.border) + ", columns = " + size);
  } else {
    faults.check(grid->columns == s.columns && grid->rows == s.rows, "columns", size);
    faults.check(storedPoints == int64_t{s.columns} * s.rows, "points", std::to_string(storedPoints));
  }
  if (f.requirement) {
    const Requirement& q = *f.requirement;
    faults.check(!q.key.empty(), "requirement_key", "''");
    faults.checkText(q.key, "requirement_key");
    faults.checkText(q.nameEnglish, "requirement_name_en");
    faults.checkText(q.nameJapanese, "requirement_name_ja");
    faults.checkText(q.source, "requirement_source");
    faults.check(positive(q.illuminance), "required_lux", number(q.illuminance));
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
  faults.check(g.row >= 1 && g.row <= s.rows, "row", std::to_string(g.row));
  faults.check(g.column >= 1 && g.column <= s.columns, "col", std::to_string(g.column));
  // Numbered row by row, as the grid lays them.
  faults.check(int64_t{g.number} == int64_t{g.row - 1} * s.columns + g.column, "number", std::to_string(g.number));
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
  faults.check(lux.ok(), "value_code", codes);
  // The lux kept is the reading converted, to the last digits a double
  // gives (a file of an older version may round differently there).
  faults.check(!lux.ok() || (std::isfinite(r.lux) && std::abs(r.lux - *lux) <= 1e-9 * std::max(1.0, std::abs(*lux))),
               "lux", number(r.lux));
  faults.checkText(r.shownText, "shown_text");
  return faults.in("reading " + std::to_string(r.id));
}

}  // namespace lmv
