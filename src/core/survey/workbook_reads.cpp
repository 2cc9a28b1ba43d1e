// What a workbook gives back: every row read whole or the reason why not,
// and every value checked against what the program writes there.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <unordered_map>

#include "base/number_fields.h"
#include "survey/workbook_checks.h"
#include "survey/workbook_schema.h"
#include "survey/workbook_statement.h"

namespace lmv {

// Runs the SQL without a row callback and drops SQLite's error text, so a caller learns only
// whether the result was SQLITE_OK.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Writes a time as UTC text with milliseconds, the one form workbookTime accepts. duration_cast to
// milliseconds truncates any finer part toward zero.
std::string workbookTimeText(SurveyTime t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  // Seconds are floored, not truncated, so the millisecond part stays in 0 to 999 before the
  // epoch: ms = -1 gives seconds (-1 - 999) / 1000 = -1 and milli = -1 + 1000 = 999, written as
  // 23:59:59.999 of the day before.
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  const int milli = static_cast<int>(ms - static_cast<int64_t>(seconds) * 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  // Larger than the 24 characters a four-digit year needs, since %04d only sets a minimum width.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milli);
  return buffer;
}

// Parses only the exact text workbookTimeText writes, and refuses any time the clock cannot hold.
std::optional<SurveyTime> workbookTime(const std::string& text) {
  // "YYYY-MM-DDTHH:MM:SS.fffZ" exactly, as workbookTimeText writes it.
  if (text.size() != 24 || text.back() != 'Z') return std::nullopt;
  // The Z is cut off, and the rest is split at the six separators into the numbers used below as
  // f[0] to f[6]: year, month, day, hour, minute, second and milliseconds.
  const auto fields = numberFields(std::string_view(text).substr(0, text.size() - 1), "--T::.");
  if (!fields) return std::nullopt;
  const auto& f = *fields;
  // The day is only checked against 31 here. An impossible day for its month is caught by the
  // round trip below.
  if (f[0] < 1 || f[0] > 9999 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 || f[4] > 59 ||
      f[5] > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = int(f[0]) - 1900;
  tm.tm_mon = int(f[1]) - 1;
  tm.tm_mday = int(f[2]);
  tm.tm_hour = int(f[3]);
  tm.tm_min = int(f[4]);
  tm.tm_sec = int(f[5]);
  // The clock counts nanoseconds in 64 bits: about the years 1678 to 2261.
  const auto seconds = static_cast<int64_t>(timegm(&tm));
  using std::chrono::duration_cast;
  // Both limits are one second inside the clock's range, so adding the milliseconds below cannot
  // overflow.
  const int64_t latest = duration_cast<std::chrono::seconds>(SurveyTime::duration::max()).count() - 1;
  const int64_t earliest = duration_cast<std::chrono::seconds>(SurveyTime::duration::min()).count() + 1;
  if (seconds < earliest || seconds > latest) return std::nullopt;
  const SurveyTime time{std::chrono::seconds(seconds) + std::chrono::milliseconds(f[6])};
  // A day the calendar does not have (February 30) is no time either.
  if (workbookTimeText(time) != text) return std::nullopt;
  return time;
}

// A column value as fault messages show it. Text is cut to its first 40 bytes plus "..." and then
// quoted, and a blob's bytes are never shown.
std::string RowValues::shown(int c) const {
  switch (s_.type(c)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_INTEGER: return std::to_string(s_.integer(c));
    case SQLITE_FLOAT: return surveyNumberText(s_.real(c));
    case SQLITE_TEXT: {
      std::string t = s_.text(c);
      if (t.size() > 40) t = t.substr(0, 40) + "...";
      return "'" + t + "'";
    }
    default: return "a blob";
  }
}

// Only the first fault of a row is kept; later calls are ignored, so the message names the first
// bad column.
void RowValues::fail(const char* column, const std::string& value) {
  if (fault_.empty()) fault_ = std::string(column) + " = " + value;
}

// An INTEGER is also accepted and read as a double, but NaN and infinities are refused. On a fault
// it returns 0.0 so the caller can go on reading the row and check failed() at the end.
double RowValues::real(int c, const char* column) {
  const int type = s_.type(c);
  if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) || !std::isfinite(s_.real(c))) {
    fail(column, shown(c));
    return 0.0;
  }
  return s_.real(c);
}

// NULL means the value is absent; any other stored value must pass real().
std::optional<double> RowValues::optionalReal(int c, const char* column) {
  if (s_.type(c) == SQLITE_NULL) return std::nullopt;
  return real(c, column);
}

// The value must be stored as an INTEGER (a REAL 3.0 is refused) and lie within low..high. On a
// fault it returns low, so the value stays within the caller's bounds.
int64_t RowValues::whole(int c, const char* column, int64_t low, int64_t high) {
  if (s_.type(c) != SQLITE_INTEGER || s_.integer(c) < low || s_.integer(c) > high) {
    fail(column, shown(c));
    return low;
  }
  return s_.integer(c);
}

std::optional<int64_t> RowValues::optionalWhole(int c, const char* column, int64_t low, int64_t high) {
  if (s_.type(c) == SQLITE_NULL) return std::nullopt;
  return whole(c, column, low, high);
}

// Only TEXT storage is accepted; a number stored in a text column is a fault, and the result is
// then empty.
std::string RowValues::text(int c, const char* column) {
  if (s_.type(c) != SQLITE_TEXT) {
    fail(column, shown(c));
    return {};
  }
  return s_.text(c);
}

std::optional<std::string> RowValues::optionalText(int c, const char* column) {
  if (s_.type(c) == SQLITE_NULL) return std::nullopt;
  return text(c, column);
}

// When the column is not text, text() has already recorded the fault and this fail() is ignored. A
// failed time reads as the clock's epoch.
SurveyTime RowValues::time(int c, const char* column) {
  const std::optional<SurveyTime> t = workbookTime(text(c, column));
  if (!t) fail(column, shown(c));
  return t.value_or(SurveyTime{});
}

namespace {

// Ids may be any positive 64-bit integer.
constexpr int64_t kAnyId = std::numeric_limits<int64_t>::max();
// -kInt32 - 1 to kInt32 is the whole int32 range, so the static_casts in readingRow keep every
// accepted value.
constexpr int64_t kInt32 = std::numeric_limits<int32_t>::max();

// Reads of several statements see one state of the file: a capture
// committed meanwhile by another program comes whole or not at all.
class ReadTransaction {
 public:
  // A transaction is begun only when the connection has none open. Nested use, as points() calling
  // survey() inside its own, does nothing, and a failed BEGIN leaves the object inactive.
  explicit ReadTransaction(sqlite3* db) : db_(sqlite3_get_autocommit(db) ? db : nullptr) {
    if (db_ && !exec(db_, "BEGIN")) db_ = nullptr;
  }
  ~ReadTransaction() {
    // Only reads happen inside, so COMMIT just ends the snapshot.
    if (db_) exec(db_, "COMMIT");
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  sqlite3* db_;
};

// Reads the reading columns in kReadingColumns order, starting at column first: id, pass,
// value_code, range_index, unit_code, shown_text, lux, taken_at. points() passes 1 because its
// column 0 is point_number.
StoredReading readingRow(RowValues& v, int first) {
  StoredReading r;
  r.id = v.whole(first, "id", 1, kAnyId);
  const std::string pass = v.text(first + 1, "pass");
  // The name kPassNames[0] leaves r.pass at its default. Any name other than the two known ones is
  // a fault.
  if (pass == kPassNames[1]) {
    r.pass = SurveyPass::LampsOff;
  } else if (pass != kPassNames[0]) {
    v.fail("pass", v.shown(first + 1));
  }
  r.reading = MeterReading{static_cast<int32_t>(v.whole(first + 2, "value_code", -kInt32 - 1, kInt32)),
                           static_cast<int32_t>(v.whole(first + 3, "range_index", -kInt32 - 1, kInt32)),
                           static_cast<int32_t>(v.whole(first + 4, "unit_code", -kInt32 - 1, kInt32))};
  r.shownText = v.text(first + 5, "shown_text");
  r.lux = v.real(first + 6, "lux");
  r.takenAt = v.time(first + 7, "taken_at");
  return r;
}

}  // namespace

// Sorts the connection's last error into locked, damaged or any other read failure. Only a lock
// keeps no SQLite message, since the path alone says enough.
SurveyError SurveyWorkbook::readFailed() const {
  const int code = sqlite3_errcode(db_);
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return SurveyError{SurveyProblem::WorkbookLocked, {path_}};
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
    return SurveyError{SurveyProblem::WorkbookDamaged, {path_, sqlite3_errmsg(db_)}};
  return SurveyError{SurveyProblem::WorkbookReadFailed, {path_, sqlite3_errmsg(db_)}};
}

SurveyError SurveyWorkbook::invalid(const std::string& fault) const {
  return SurveyError{SurveyProblem::WorkbookValueInvalid, {path_, fault}};
}

// The first bad row ends the whole read with its fault, and no areas are returned.
Checked<std::vector<AreaRecord>> SurveyWorkbook::areas() const {
  std::vector<AreaRecord> out;
  Statement s(db_, "SELECT id, name, length_m, width_m FROM area ORDER BY id");
  int rc = 0;
  while ((rc = s.step()) == SQLITE_ROW) {
    RowValues v(s);
    AreaRecord a{v.whole(0, "id", 1, kAnyId), v.text(1, "name"), v.real(2, "length_m"), v.real(3, "width_m")};
    // The limit is in bytes of the stored text.
    if (a.name.size() > kMaxWorkbookText) v.fail("name", std::to_string(a.name.size()) + " bytes");
    // real() has already refused non-finite values, so this refuses zero and negatives. After a
    // fault, real() returns 0.0, which fails here too, but fail() keeps the first message.
    if (!(a.length > 0.0)) v.fail("length_m", v.shown(2));
    if (!(a.width > 0.0)) v.fail("width_m", v.shown(3));
    // The message takes the id from s.integer(0), not a.id, because a.id falls back to 1 when the
    // id is invalid.
    if (v.failed()) return invalid("area " + std::to_string(s.integer(0)) + ": " + v.fault());
    out.push_back(std::move(a));
  }
  // Any end other than SQLITE_DONE discards the rows read so far.
  if (rc != SQLITE_DONE) return readFailed();
  return out;
}

// where is either empty or "WHERE id = ?", which is bound to id. The select list is id, then
// kSurveyColumnCount survey columns at 1..37, then two counts at 38 and 39.
Checked<std::vector<StoredSurvey>> SurveyWorkbook::readSurveys(const char* where, int64_t id) const {
  std::vector<StoredSurvey> out;
  // surveyColumns fills layout 1's missing columns with constants, so columns 31 to 37 keep their
  // positions in every layout.
  const std::string query = "SELECT id, " + surveyColumns(version_) +
                            ", (SELECT count(*) FROM area WHERE area.id = survey.area_id)"
                            ", (SELECT count(*) FROM point WHERE point.survey_id = survey.id)"
                            " FROM survey " +
                            where + " ORDER BY id";
  constexpr int kAreaCount = kSurveyColumnCount + 1;
  constexpr int kPointCount = kSurveyColumnCount + 2;
  Statement s(db_, query);
  if (*where) s.bind(1, id);
  int rc = 0;
  while ((rc = s.step()) == SQLITE_ROW) {
    RowValues v(s);
    StoredSurvey survey;
    survey.id = v.whole(0, "id", 1, kAnyId);
    SurveyFacts& f = survey.facts;
    f.areaId = v.whole(1, "area_id", 1, kAnyId);
    // The area must exist exactly once. Foreign keys are not relied on to keep this.
    if (s.integer(kAreaCount) != 1) v.fail("area_id", v.shown(1));
    f.areaName = v.text(2, "area_name");
    f.grid.length = v.real(3, "length_m");
    f.grid.width = v.real(4, "width_m");
    f.grid.border = v.real(5, "border_m");
    f.planeHeight = v.optionalReal(6, "plane_height_m");
    const std::optional<GridRule> rule = gridRuleFromKey(v.text(7, "grid_rule"));
    if (!rule) v.fail("grid_rule", v.shown(7));
    f.grid.rule = rule.value_or(GridRule::Free);
    survey.columns = static_cast<int>(v.whole(8, "columns", 1, kMaxGridPoints));
    survey.rows = static_cast<int>(v.whole(9, "rows", 1, kMaxGridPoints));
    // For the free rule, the stored counts are also the free grid's chosen counts.
    if (f.grid.rule == GridRule::Free) {
      f.grid.freeColumns = survey.columns;
      f.grid.freeRows = survey.rows;
    }
    // The luminaires' height is kept for the room-index grid alone.
    const std::optional<double> luminaires = v.optionalReal(10, "luminaire_height_m");
    // A luminaire height must be present exactly when the rule is the room-index grid.
    if (luminaires.has_value() != (f.grid.rule == GridRule::RoomIndex)) v.fail("luminaire_height_m", v.shown(10));
    f.grid.luminaireHeight = luminaires.value_or(0.0);
    // Read within 5..10, then only 5 or 10 are allowed: 7 passes whole() but fails here. A failed
    // whole() returns 5, so the accuracy reads as within 5 percent.
    const int64_t accuracy = v.whole(11, "room_index_accuracy_percent", 5, 10);
    if (accuracy != 5 && accuracy != 10) v.fail("room_index_accuracy_percent", v.shown(11));
    f.grid.accuracy = accuracy == 5 ? RoomIndexAccuracy::Within5Percent : RoomIndexAccuracy::Within10Percent;
    f.operatorName = v.text(12, "operator");
    f.startedAt = v.time(13, "started_at");
    f.meterModel = v.text(14, "meter_model");
    f.meterSerial = v.text(15, "meter_serial");
    f.meterFirmware = v.text(16, "meter_firmware");
    f.warmUpMinutes = v.optionalReal(17, "warm_up_minutes");
    f.daylightExcluded = v.whole(18, "daylight_excluded", 0, 1) != 0;
    f.note = v.text(19, "note");
    f.client = v.text(31, "client");
    f.siteAddress = v.text(32, "site_address");
    f.calibrationDate = v.text(33, "calibration_date");
    f.certificateNumber = v.text(34, "certificate_number");
    // An empty class means none was given. Any other word must be one of the known keys.
    if (const std::string accuracy = v.text(35, "accuracy_class"); !accuracy.empty()) {
      f.accuracyClass = accuracyClassFromKey(accuracy);
      if (!f.accuracyClass) v.fail("accuracy_class", v.shown(35));
    }
    if (const auto offset = v.optionalWhole(36, "utc_offset_minutes", -kMaxUtcOffsetMinutes, kMaxUtcOffsetMinutes))
      f.utcOffsetMinutes = static_cast<int>(*offset);
    // A requirement is present exactly when requirement_key is not NULL.
    if (const std::optional<std::string> key = v.optionalText(20, "requirement_key")) {
      Requirement q;
      q.key = *key;
      q.nameEnglish = v.text(21, "requirement_name_en");
      q.nameJapanese = v.text(22, "requirement_name_ja");
      q.source = v.text(23, "requirement_source");
      q.modified = v.whole(24, "requirement_modified", 0, 1) != 0;
      const std::optional<Judging> judging = judgingFromKey(v.text(25, "requirement_judging"));
      if (!judging) v.fail("requirement_judging", v.shown(25));
      q.judging = judging.value_or(Judging::AverageAndUniformity);
      q.illuminance = v.real(26, "required_lux");
      q.uniformity = v.optionalReal(27, "required_uniformity");
      q.maxToMin = v.optionalReal(28, "required_max_to_min");
      q.desirableIlluminance = v.optionalReal(29, "desirable_lux");
      q.desirableMaxToMin = v.optionalReal(30, "desirable_max_to_min");
      if (const std::optional<std::string> japanese = v.optionalText(37, "requirement_source_ja")) {
        q.sourceJapanese = *japanese;
      } else if (version_ >= 2) {
        v.fail("requirement_source_ja", "NULL");
      } else {
        // Layout 1 kept the source in English only: a preset's Japanese
        // source is the program's; any other source reads the same in both.
        const RequirementPreset* preset = findRequirementPreset(q.key);
        q.sourceJapanese = preset ? std::string(preset->sourceJapanese) : q.source;
      }
      f.requirement = std::move(q);
    } else {
      // No requirement leaves every requirement column empty.
      for (const int c : {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 37})
        if (s.type(c) != SQLITE_NULL) v.fail("requirement_key", "NULL beside a requirement value");
    }
    // Checks run in order: per-column faults, then storedSurveyFault with the point count, then
    // the daylight facts. Any fault fails the whole list.
    if (v.failed()) return invalid("survey " + std::to_string(s.integer(0)) + ": " + v.fault());
    if (const std::string fault = storedSurveyFault(survey, s.integer(kPointCount)); !fault.empty())
      return invalid(fault);
    if (auto fault = readDaylightFacts(survey)) return *fault;
    out.push_back(std::move(survey));
  }
  if (rc != SQLITE_DONE) return readFailed();
  // Escape facts are read once for every survey, after the loop.
  if (auto fault = readEscapeFacts(out)) return *fault;
  return out;
}

Checked<std::vector<StoredSurvey>> SurveyWorkbook::surveys() const { return readSurveys("", 0); }

// id is the primary key, so at most one row comes back. An unknown id gives an empty optional, not
// an error.
Checked<std::optional<StoredSurvey>> SurveyWorkbook::survey(int64_t surveyId) const {
  Checked<std::vector<StoredSurvey>> found = readSurveys("WHERE id = ?", surveyId);
  if (!found) return found.error();
  if (found->empty()) return std::optional<StoredSurvey>();
  return std::optional<StoredSurvey>(std::move(found.value().front()));
}

Checked<std::vector<StoredPoint>> SurveyWorkbook::points(int64_t surveyId) const {
  // Holds the survey row, its points and its readings to one state of the file.
  ReadTransaction transaction(db_);
  const Checked<std::optional<StoredSurvey>> found = survey(surveyId);
  if (!found) return found.error();
  // An unknown survey gives no points and no error.
  if (!*found) return std::vector<StoredPoint>();
  const StoredSurvey& survey = **found;
  const std::string where = "survey " + std::to_string(surveyId) + ", point ";

  std::vector<StoredPoint> out;
  {
    Statement s(db_, "SELECT number, row, col, x_m, y_m, state FROM point WHERE survey_id = ? ORDER BY number");
    s.bind(1, surveyId);
    int rc = 0;
    while ((rc = s.step()) == SQLITE_ROW) {
      RowValues v(s);
      StoredPoint p;
      p.place = GridPoint{static_cast<int>(v.whole(0, "number", 1, kMaxGridPoints)),
                          static_cast<int>(v.whole(1, "row", 1, kMaxGridPoints)),
                          static_cast<int>(v.whole(2, "col", 1, kMaxGridPoints)), v.real(3, "x_m"), v.real(4, "y_m")};
      const std::string state = v.text(5, "state");
      bool known = false;
      // The state's index in kStateNames is cast to PointState, so the names must stay in the
      // enumeration's order.
      for (int i = 0; i < 4; ++i) {
        if (state == kStateNames[i]) {
          p.state = static_cast<PointState>(i);
          known = true;
        }
      }
      if (!known) v.fail("state", v.shown(5));
      if (v.failed()) return invalid(where + v.shown(0) + ": " + v.fault());
      if (const std::string fault = storedPointFault(p, survey); !fault.empty()) return invalid(fault);
      out.push_back(std::move(p));
    }
    if (rc != SQLITE_DONE) return readFailed();
  }
  // Every point of the grid is there, each once (the survey's point count
  // and the numbering checked above leave nothing else).
  if (out.size() != size_t(survey.columns) * size_t(survey.rows))
    return invalid("survey " + std::to_string(surveyId) + ": points = " + std::to_string(out.size()));

  // Readings in the order taken: the last one of each pass is the point's.
  Statement s(db_, std::string("SELECT point_number, ") + kReadingColumns +
                       " FROM reading WHERE survey_id = ? ORDER BY id");
  // Readings come in id order, so the last one assigned to a pass below is that pass's highest id.
  s.bind(1, surveyId);
  // Maps each point's number to its index in out.
  std::unordered_map<int64_t, size_t> byNumber;
  for (size_t i = 0; i < out.size(); ++i) byNumber.emplace(out[i].place.number, i);
  int rc = 0;
  while ((rc = s.step()) == SQLITE_ROW) {
    RowValues v(s);
    StoredReading r = readingRow(v, 1);
    // The lookup runs before the type check, but a point_number not stored as an integer is
    // refused on the next line anyway.
    const auto at = byNumber.find(s.integer(0));
    if (s.type(0) != SQLITE_INTEGER || at == byNumber.end()) v.fail("point_number", v.shown(0));
    if (v.failed()) return invalid("reading " + v.shown(1) + ": " + v.fault());
    if (const std::string fault = storedReadingFault(r); !fault.empty()) return invalid(fault);
    // at is found here, since a missing point already returned on the line above.
    StoredPoint& p = out[at->second];
    // The count takes in every reading of both passes, while only the latest of each pass is kept.
    ++p.readingCount;
    (r.pass == SurveyPass::LampsOn ? p.latestLampsOn : p.latestLampsOff) = std::move(r);
  }
  if (rc != SQLITE_DONE) return readFailed();
  {
    // readDaylightReadings is given pointers to each latest lamps-on reading so it can attach
    // daylight data; the check below reads it back. out is not resized after this, so the pointers
    // stay valid.
    std::vector<StoredReading*> latest;
    for (StoredPoint& p : out)
      if (p.latestLampsOn) latest.push_back(&*p.latestLampsOn);
    if (auto fault = readDaylightReadings(surveyId, std::move(latest))) return *fault;
    // Each point of a daylight-factor survey is E_in with its E_out.
    if (survey.facts.daylight)
      for (const StoredPoint& p : out)
        if (p.latestLampsOn && !p.latestLampsOn->daylight)
          return invalid(where + std::to_string(p.place.number) + ": a reading without its E_out");
  }
  // A point counts as measured only by a lamps-on reading of its own.
  for (const StoredPoint& p : out)
    if (p.state == PointState::Measured && !p.latestLampsOn)
      return invalid(where + std::to_string(p.place.number) + ": state = 'measured' without a lamps-on reading");
  return out;
}

// All readings of one point, oldest first. No snapshot is held, and an unknown survey or point
// just gives an empty list.
Checked<std::vector<StoredReading>> SurveyWorkbook::readings(int64_t surveyId, int pointNumber) const {
  std::vector<StoredReading> out;
  Statement s(db_, std::string("SELECT ") + kReadingColumns +
                       " FROM reading WHERE survey_id = ? AND point_number = ? ORDER BY id");
  // The point number is widened to 64 bits for the bind.
  s.bind(1, surveyId).bind(2, int64_t{pointNumber});
  int rc = 0;
  while ((rc = s.step()) == SQLITE_ROW) {
    RowValues v(s);
    StoredReading r = readingRow(v, 0);
    if (v.failed()) return invalid("reading " + v.shown(0) + ": " + v.fault());
    if (const std::string fault = storedReadingFault(r); !fault.empty()) return invalid(fault);
    out.push_back(std::move(r));
  }
  if (rc != SQLITE_DONE) return readFailed();
  std::vector<StoredReading*> all;
  for (StoredReading& r : out) all.push_back(&r);
  // Every reading is passed, not only the latest, so each one gets its daylight data.
  if (auto fault = readDaylightReadings(surveyId, std::move(all))) return *fault;
  return out;
}

}  // namespace lmv
