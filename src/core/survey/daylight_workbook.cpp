// The daylight-factor part of a survey workbook: the survey's facts, the
// outdoor meter's readings, and each indoor reading's E_out, DF and doubts.
#include <cmath>
#include <limits>
#include <unordered_map>

#include "survey/survey_workbook.h"
#include "survey/workbook_checks.h"
#include "survey/workbook_schema.h"
#include "survey/workbook_statement.h"

namespace lmv {
namespace {

// Upper bound for id range checks, so any positive 64-bit id passes.
constexpr int64_t kAnyId = std::numeric_limits<int64_t>::max();

SurveyError problem(SurveyProblem p, std::vector<std::string> values) { return SurveyError{p, std::move(values)}; }

// NaN, infinities, zero and negatives are all rejected.
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

// Checks run in a fixed order and the first fault found is returned: text lengths, then the low
// outdoor lux, the requirement and the room height.
std::optional<SurveyError> daylightInputFault(const DaylightFacts& d) {
  for (const std::string* t : {&d.outdoorMeter, &d.outdoor.model, &d.outdoor.serial, &d.outdoor.firmware,
                               &d.orientation, &d.windowSizes, &d.glazing, &d.skyState})
    if (auto e = textTooLong(*t, kMaxWorkbookText)) return e;
  for (const std::string* t : {&d.obstructions, &d.roomState})
    if (auto e = textTooLong(*t, kMaxWorkbookNote)) return e;
  if (!positive(d.lowOutdoorLux))
    return problem(SurveyProblem::OutdoorLuxInvalid, {surveyNumberText(d.lowOutdoorLux)});
  // For an invalid requirement, the target is blamed when it lies outside (0, 100]; otherwise the
  // fault is put on the area share.
  if (!validDaylightRequirement(d.requirement)) {
    if (!(positive(d.requirement.target) && d.requirement.target <= 100.0))
      return problem(SurveyProblem::DaylightTargetInvalid, {surveyNumberText(d.requirement.target)});
    return problem(SurveyProblem::AreaShareInvalid, {surveyNumberText(d.requirement.areaShare)});
  }
  // An absent room height passes; a given one must be positive and at most kMaxHeight.
  if (d.roomHeight && !(positive(*d.roomHeight) && *d.roomHeight <= kMaxHeight))
    return problem(SurveyProblem::RoomHeightInvalid, {surveyNumberText(*d.roomHeight)});
  return std::nullopt;
}

std::optional<SurveyError> SurveyWorkbook::insertDaylightFacts(int64_t surveyId, const DaylightFacts& d) {
  // One placeholder for survey_id plus one per daylight column; the binds below follow the column
  // order of kDaylightSurveyColumns from index 2.
  std::string insert = std::string("INSERT INTO daylight_survey(survey_id, ") + kDaylightSurveyColumns + ") VALUES (?";
  for (int i = 0; i < kDaylightSurveyColumnCount; ++i) insert += ", ?";
  insert += ")";
  Statement s(db_, insert);
  s.bind(1, surveyId)
      .bind(2, d.outdoorMeter)
      .bind(3, d.outdoor.model)
      .bind(4, d.outdoor.serial)
      .bind(5, d.outdoor.firmware)
      .bind(6, d.outdoorClass ? accuracyClassKey(*d.outdoorClass) : std::string_view())
      .bind(7, d.lowOutdoorLux)
      .bind(8, daylightJudgingKey(d.requirement.judging))
      .bind(9, d.requirement.target)
      .bind(10, d.requirement.areaShare)
      .bind(11, int64_t{d.requirement.own})
      .bind(12, d.orientation)
      .bind(13, d.roomHeight)
      .bind(14, d.windowSizes)
      .bind(15, d.glazing)
      .bind(16, d.skyState)
      .bind(17, int64_t{d.overcastConfirmed})
      .bind(18, d.obstructions)
      .bind(19, d.roomState);
  if (!s.run()) return writeFailed();
  return std::nullopt;
}

std::optional<SurveyError> SurveyWorkbook::readDaylightFacts(StoredSurvey& survey) const {
  // Workbooks before version 4 have no daylight tables, and a survey without a daylight row simply
  // keeps no daylight facts; neither case is an error.
  if (version_ < 4) return std::nullopt;
  Statement s(db_, std::string("SELECT ") + kDaylightSurveyColumns + " FROM daylight_survey WHERE survey_id = ?");
  s.bind(1, survey.id);
  const int rc = s.step();
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) return readFailed();
  // RowValues collects column faults as it goes, so every column is read before failed() is
  // checked once.
  RowValues v(s);
  DaylightFacts d;
  d.outdoorMeter = v.text(0, "outdoor_meter");
  d.outdoor = MeterFacts{v.text(1, "outdoor_model"), v.text(2, "outdoor_serial"), v.text(3, "outdoor_firmware")};
  if (const std::string accuracy = v.text(4, "outdoor_accuracy_class"); !accuracy.empty()) {
    d.outdoorClass = accuracyClassFromKey(accuracy);
    if (!d.outdoorClass) v.fail("outdoor_accuracy_class", v.shown(4));
  }
  d.lowOutdoorLux = v.real(5, "low_outdoor_lux");
  const auto judging = daylightJudgingFromKey(v.text(6, "judging"));
  if (!judging) v.fail("judging", v.shown(6));
  // AreaShare only fills the field when the key is unknown; the fault recorded just above still
  // makes the read fail.
  d.requirement.judging = judging.value_or(DaylightJudging::AreaShare);
  d.requirement.target = v.real(7, "target_percent");
  d.requirement.areaShare = v.real(8, "area_share_percent");
  d.requirement.own = v.whole(9, "own_values", 0, 1) != 0;
  d.orientation = v.text(10, "orientation");
  d.roomHeight = v.optionalReal(11, "room_height_m");
  d.windowSizes = v.text(12, "window_sizes");
  d.glazing = v.text(13, "glazing");
  d.skyState = v.text(14, "sky_state");
  d.overcastConfirmed = v.whole(15, "overcast_confirmed", 0, 1) != 0;
  d.obstructions = v.text(16, "obstructions");
  d.roomState = v.text(17, "room_state");
  const std::string where = "survey " + std::to_string(survey.id) + ": ";
  if (v.failed()) return invalid(where + v.fault());
  // Values that read well must also pass the same rules as input, so a workbook cannot hold facts
  // the program would refuse to write.
  if (auto fault = daylightInputFault(d)) return invalid(where + fault->message());
  survey.facts.daylight = std::move(d);
  return std::nullopt;
}

std::optional<SurveyError> SurveyWorkbook::readDaylightReadings(int64_t surveyId,
                                                                std::vector<StoredReading*> readings) const {
  // Rows are matched to the given readings by id, so one query serves the whole survey.
  if (version_ < 4 || readings.empty()) return std::nullopt;
  std::unordered_map<int64_t, StoredReading*> byId;
  for (StoredReading* r : readings) byId.emplace(r->id, r);
  Statement s(db_,
              "SELECT d.reading_id, d.outdoor_lux, d.factor_percent, d.doubts, d.outdoor_typed FROM daylight_reading d "
              "JOIN reading r ON r.id = d.reading_id WHERE r.survey_id = ?");
  s.bind(1, surveyId);
  int rc = 0;
  while ((rc = s.step()) == SQLITE_ROW) {
    RowValues v(s);
    const int64_t id = v.whole(0, "reading_id", 1, kAnyId);
    StoredDaylight d;
    d.outdoorLux = v.real(1, "outdoor_lux");
    d.factor = v.real(2, "factor_percent");
    d.doubts = static_cast<uint32_t>(v.whole(3, "doubts", 0, kDoubtAll));
    d.typed = v.whole(4, "outdoor_typed", 0, 1) != 0;
    const auto at = byId.find(id);
    // Column faults are reported before the id is used, even for readings not in the list.
    if (v.failed()) return invalid("reading " + v.shown(0) + ": " + v.fault());
    if (at == byId.end()) continue;  // a reading this read does not give
    // The factor is the workbook's own: it must be what E_in and E_out give.
    const std::optional<double> factor = daylightFactor(at->second->lux, d.outdoorLux);
    // Relative tolerance of 1e-9, with an absolute floor of 1e-9 below a factor of 1: a recomputed
    // 2.5 accepts a stored 2.5000000001 but not 2.50001.
    if (!factor || std::abs(*factor - d.factor) > 1e-9 * std::max(1.0, *factor))
      return invalid("reading " + std::to_string(id) + ": factor_percent = " + surveyNumberText(d.factor));
    at->second->daylight = d;
  }
  if (rc != SQLITE_DONE) return readFailed();
  return std::nullopt;
}

std::optional<SurveyError> SurveyWorkbook::addOutdoorReadings(int64_t surveyId, std::span<const OutdoorReading> readings,
                                                              const std::optional<MeterFacts>& meter) {
  // All readings and texts are checked before the transaction starts, so a bad value writes
  // nothing.
  if (auto refused = viewOnly()) return refused;
  for (const OutdoorReading& r : readings)
    if (!(std::isfinite(r.lux) && r.lux >= 0.0))
      return problem(SurveyProblem::OutdoorLuxInvalid, {surveyNumberText(r.lux)});
  if (meter) {
    for (const std::string* t : {&meter->model, &meter->serial, &meter->firmware})
      if (auto e = textTooLong(*t, kMaxWorkbookText)) return e;
  }
  if (version_ < 4) return problem(SurveyProblem::NotDaylightSurvey, {std::to_string(surveyId)});
  // An immediate transaction holds the write lock, so the last stored time checked below cannot
  // change before the inserts.
  if (!exec(db_, "BEGIN IMMEDIATE")) return writeFailed();
  {
    Statement d(db_, "SELECT 1 FROM daylight_survey WHERE survey_id = ?");
    d.bind(1, surveyId);
    const int rc = d.step();
    if (rc == SQLITE_DONE) {
      exec(db_, "ROLLBACK");
      return problem(SurveyProblem::NotDaylightSurvey, {std::to_string(surveyId)});
    }
    if (rc != SQLITE_ROW) return writeFailed();
  }
  {
    // Kept in time order, as they are read back.
    Statement last(db_, "SELECT taken_at FROM outdoor_reading WHERE survey_id = ? ORDER BY id DESC LIMIT 1");
    last.bind(1, surveyId);
    const int rc = last.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return writeFailed();
    // Each new reading must not be earlier than the last stored one or the one before it in the
    // batch; equal times pass. With 10:00:05 stored, a batch of 10:00:06 then 10:00:04 fails on
    // the second and rolls back.
    std::optional<SurveyTime> latest = rc == SQLITE_ROW ? workbookTime(last.text(0)) : std::nullopt;
    for (const OutdoorReading& r : readings) {
      if (latest && r.takenAt < *latest) {
        exec(db_, "ROLLBACK");
        return problem(SurveyProblem::OutdoorReadingBackwards, {workbookTimeText(r.takenAt), workbookTimeText(*latest)});
      }
      latest = r.takenAt;
    }
  }
  // The meter's facts are written only while all three are still empty, so the first meter
  // reported stays in the survey.
  if (meter) {
    Statement m(db_,
                "UPDATE daylight_survey SET outdoor_model = ?, outdoor_serial = ?, outdoor_firmware = ? "
                "WHERE survey_id = ? AND outdoor_model = '' AND outdoor_serial = '' AND outdoor_firmware = ''");
    m.bind(1, meter->model).bind(2, meter->serial).bind(3, meter->firmware).bind(4, surveyId);
    if (!m.run()) return writeFailed();
  }
  Statement s(db_, "INSERT INTO outdoor_reading(survey_id, taken_at, lux) VALUES (?, ?, ?)");
  for (const OutdoorReading& r : readings) {
    // The statement is prepared once and reset for each reading's binds.
    s.reset();
    s.bind(1, surveyId).bind(2, workbookTimeText(r.takenAt)).bind(3, r.lux);
    if (!s.run()) return writeFailed();
  }
  if (!exec(db_, "COMMIT")) return writeFailed();
  return std::nullopt;
}

Checked<std::vector<OutdoorReading>> SurveyWorkbook::outdoorReadings(int64_t surveyId) const {
  std::vector<OutdoorReading> out;
  // Before version 4 the result is an empty list, not a fault.
  if (version_ < 4) return out;
  Statement s(db_, "SELECT id, taken_at, lux FROM outdoor_reading WHERE survey_id = ? ORDER BY id");
  s.bind(1, surveyId);
  int rc = 0;
  while ((rc = s.step()) == SQLITE_ROW) {
    RowValues v(s);
    OutdoorReading r{v.time(1, "taken_at"), v.real(2, "lux")};
    if (r.lux < 0.0) v.fail("lux", v.shown(2));
    // Kept in time order: a reading before the one kept last is no reading
    // of this program's.
    if (!out.empty() && r.takenAt < out.back().takenAt) v.fail("taken_at", v.shown(1));
    if (v.failed()) return invalid("outdoor reading " + v.shown(0) + ": " + v.fault());
    out.push_back(r);
  }
  if (rc != SQLITE_DONE) return readFailed();
  return out;
}

// The factor is recomputed from the reading's stored lux and the new E_out, so the stored factor
// always matches its inputs.
std::optional<SurveyError> SurveyWorkbook::setDaylightDoubts(int64_t readingId, double outdoorLux, uint32_t doubts) {
  if (auto refused = viewOnly()) return refused;
  if (!exec(db_, "BEGIN IMMEDIATE")) return writeFailed();
  Statement r(db_, "SELECT lux FROM reading WHERE id = ?");
  r.bind(1, readingId);
  const int rc = r.step();
  if (rc == SQLITE_DONE) {
    exec(db_, "ROLLBACK");
    return problem(SurveyProblem::PointWithoutReading, {std::to_string(readingId)});
  }
  if (rc != SQLITE_ROW) return writeFailed();
  // An outdoor lux that yields no factor rolls back and reports the outdoor value as invalid.
  const std::optional<double> factor = daylightFactor(r.real(0), outdoorLux);
  if (!factor) {
    exec(db_, "ROLLBACK");
    return problem(SurveyProblem::OutdoorLuxInvalid, {surveyNumberText(outdoorLux)});
  }
  Statement u(db_, "UPDATE daylight_reading SET outdoor_lux = ?, factor_percent = ?, doubts = ? WHERE reading_id = ?");
  // Doubt bits outside kDoubtAll are dropped before they are stored, keeping within the range
  // readDaylightReadings accepts.
  u.bind(1, outdoorLux).bind(2, *factor).bind(3, int64_t{doubts & kDoubtAll}).bind(4, readingId);
  if (!u.run()) return writeFailed();
  if (!exec(db_, "COMMIT")) return writeFailed();
  return std::nullopt;
}

}  // namespace lmv
