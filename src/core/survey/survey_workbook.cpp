#include "survey/survey_workbook.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <utility>

#include "base/number_fields.h"
#include "survey/workbook_schema.h"

namespace lmv {
namespace {

// One prepared statement; binds count from 1 and columns from 0 as in SQLite.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, int64_t v) {
    keep(sqlite3_bind_int64(s_, i, v));
    return *this;
  }
  Statement& bind(int i, double v) {
    keep(sqlite3_bind_double(s_, i, v));
    return *this;
  }
  Statement& bind(int i, const std::string& v) {
    keep(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int i, std::string_view v) { return bind(i, std::string(v)); }
  Statement& bind(int i, const char* v) { return bind(i, std::string(v)); }
  Statement& bind(int i, std::optional<double> v) {
    if (v) return bind(i, *v);
    keep(sqlite3_bind_null(s_, i));
    return *this;
  }

  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

  // SQLITE_ROW, SQLITE_DONE or the error.
  int step() {
    if (rc_ != SQLITE_OK) return rc_;
    return sqlite3_step(s_);
  }
  bool run() { return step() == SQLITE_DONE; }

  int64_t integer(int c) const { return sqlite3_column_int64(s_, c); }
  double real(int c) const { return sqlite3_column_double(s_, c); }
  std::optional<double> optionalReal(int c) const {
    if (sqlite3_column_type(s_, c) == SQLITE_NULL) return std::nullopt;
    return real(c);
  }
  bool isNull(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
  std::string text(int c) const {
    const auto* p = sqlite3_column_text(s_, c);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s_, c)))
             : std::string();
  }

 private:
  void keep(int rc) {
    if (rc_ == SQLITE_OK) rc_ = rc;
  }
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_OK;
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

SurveyError problem(SurveyProblem p, std::vector<std::string> values) { return SurveyError{p, std::move(values)}; }

// Times as UTC text with milliseconds: "2026-12-13T05:50:32.123Z".
std::string timeText(SurveyTime t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  const int milli = static_cast<int>(ms - static_cast<int64_t>(seconds) * 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milli);
  return buffer;
}

SurveyTime timeFromText(const std::string& text) {
  // "YYYY-MM-DDTHH:MM:SS.fffZ", the fraction of any length.
  if (text.size() < 2 || text.back() != 'Z') return SurveyTime{};
  const auto fields = numberFields(std::string_view(text).substr(0, text.size() - 1), "--T::.");
  if (!fields) return SurveyTime{};
  const auto& f = *fields;
  const size_t fractionDigits = text.size() - 1 - (text.rfind('.') + 1);
  int64_t milli = f[6];
  for (size_t d = fractionDigits; d < 3; ++d) milli *= 10;
  for (size_t d = fractionDigits; d > 3; --d) milli /= 10;
  // A workbook may come from anywhere: fields outside a calendar's reach, or
  // a time the clock cannot count, read as no time instead of overflowing
  // the clock's arithmetic.
  if (f[0] < 1 || f[0] > 9999 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 || f[4] > 59 ||
      f[5] > 60)
    return SurveyTime{};
  std::tm tm{};
  tm.tm_year = int(f[0]);
  tm.tm_mon = int(f[1]);
  tm.tm_mday = int(f[2]);
  tm.tm_hour = int(f[3]);
  tm.tm_min = int(f[4]);
  tm.tm_sec = int(f[5]);
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // The clock counts nanoseconds in 64 bits: about the years 1678 to 2261.
  const auto seconds = static_cast<int64_t>(timegm(&tm));
  using std::chrono::duration_cast;
  const int64_t latest = duration_cast<std::chrono::seconds>(SurveyTime::duration::max()).count() - 1;
  const int64_t earliest = duration_cast<std::chrono::seconds>(SurveyTime::duration::min()).count() + 1;
  if (seconds < earliest || seconds > latest) return SurveyTime{};
  return SurveyTime{std::chrono::seconds(seconds) + std::chrono::milliseconds(milli)};
}

constexpr const char* kStateNames[] = {"open", "measured", "skipped", "obstructed"};
constexpr const char* kPassNames[] = {"lamps_on", "lamps_off"};

PointState stateFromText(const std::string& s) {
  for (int i = 0; i < 4; ++i)
    if (s == kStateNames[i]) return static_cast<PointState>(i);
  return PointState::Open;
}

// A workbook file as found on disk, before SQLite reads it.
enum class FileKind { Missing, NotAFile, Empty, Sqlite, ShortSqlite, Other };

FileKind fileKind(const std::string& path, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return FileKind::Missing;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a file";
    return FileKind::NotAFile;
  }
  if (st.st_size == 0) return FileKind::Empty;
  char header[16] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(header, sizeof header)) return FileKind::Other;  // shorter than any SQLite header
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return FileKind::Other;
  return st.st_size < 512 ? FileKind::ShortSqlite : FileKind::Sqlite;
}

// The file or its folder cannot be written. A file without any write bit is
// read-only for this program even where the system would let root write it.
bool readOnlyFile(sqlite3* db, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  if (sqlite3_db_readonly(db, "main") == 1) return true;
  std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  return ::access(folder.c_str(), W_OK) != 0;
}

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

struct DbCloser {
  sqlite3* db;
  ~DbCloser() {
    if (db) sqlite3_close(db);
  }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

// Settings of every connection: the file is held from the first read to the
// close, so another program can neither read a half-made change nor write.
void configure(sqlite3* db) {
  sqlite3_busy_timeout(db, 0);
  // A workbook may come from anywhere: its schema never runs functions of
  // its own, and damage is found where it is read, not taken for data.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  exec(db, "PRAGMA cell_size_check=ON");
  exec(db, "PRAGMA mmap_size=0");
  exec(db, "PRAGMA locking_mode=EXCLUSIVE");
  exec(db, "PRAGMA foreign_keys=ON");
  exec(db, "PRAGMA synchronous=FULL");
}

}  // namespace

PointValue pointValue(const StoredPoint& point) {
  PointValue v;
  v.state = point.state;
  if (point.latestLampsOn) v.lux = point.latestLampsOn->lux;
  if (point.latestLampsOff) v.lampsOffLux = point.latestLampsOff->lux;
  if (v.state == PointState::Measured && !point.latestLampsOn) v.state = PointState::Open;
  return v;
}

Checked<std::unique_ptr<SurveyWorkbook>> SurveyWorkbook::create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return problem(SurveyProblem::WorkbookExists, {path});
    return problem(SurveyProblem::WorkbookCannotOpen, {path, std::strerror(errno)});
  }
  ::close(fd);
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbCloser db{raw};
  if (rc != SQLITE_OK) {
    const std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close(db.release());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return problem(SurveyProblem::WorkbookCannotOpen, {path, reason});
  }
  configure(db.db);
  const std::string layout = std::string("BEGIN EXCLUSIVE;") + kWorkbookSchema +
                             "PRAGMA application_id=" + std::to_string(kWorkbookApplicationId) +
                             ";PRAGMA user_version=" + std::to_string(kWorkbookVersion) + ";COMMIT;";
  if (!exec(db.db, layout.c_str())) {
    const std::string reason = sqlite3_errmsg(db.db);
    sqlite3_close(db.release());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + "-journal", ignored);
    return problem(SurveyProblem::WorkbookWriteFailed, {path, reason});
  }
  return std::unique_ptr<SurveyWorkbook>(new SurveyWorkbook(path, db.release()));
}

// The columns of a reading the program reads back, in readingRow's order.
constexpr const char* kReadingColumns = "id, pass, value_code, range_index, unit_code, shown_text, lux, taken_at";

Checked<std::unique_ptr<SurveyWorkbook>> SurveyWorkbook::open(const std::string& path) {
  std::string reason;
  switch (fileKind(path, reason)) {
    case FileKind::Missing:
    case FileKind::NotAFile:
      return problem(SurveyProblem::WorkbookCannotOpen, {path, reason});
    case FileKind::Empty:
    case FileKind::Other:
      return problem(SurveyProblem::WorkbookForeign, {path});
    case FileKind::ShortSqlite:
      return problem(SurveyProblem::WorkbookDamaged, {path, "the file ends early"});
    case FileKind::Sqlite:
      break;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbCloser db{raw};
  if (rc != SQLITE_OK) {
    return problem(SurveyProblem::WorkbookCannotOpen, {path, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)});
  }
  configure(db.db);

  // Who wrote the file, read under a shared lock that this connection keeps.
  int64_t applicationId = 0;
  {
    Statement s(db.db, "PRAGMA application_id");
    const int step = s.step();
    if (busy(step)) return problem(SurveyProblem::WorkbookLocked, {path});
    if (step != SQLITE_ROW) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db.db)});
    applicationId = s.integer(0);
  }
  if (applicationId != kWorkbookApplicationId) return problem(SurveyProblem::WorkbookForeign, {path});
  int64_t version = 0;
  {
    Statement s(db.db, "PRAGMA user_version");
    if (s.step() != SQLITE_ROW) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db.db)});
    version = s.integer(0);
  }
  if (version > kWorkbookVersion) {
    return problem(SurveyProblem::WorkbookNewer, {path, std::to_string(version), std::to_string(kWorkbookVersion)});
  }
  if (version < 1) return problem(SurveyProblem::WorkbookDamaged, {path, "no layout version"});
  {
    Statement s(db.db, "PRAGMA quick_check(1)");
    const int step = s.step();
    if (step != SQLITE_ROW) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db.db)});
    if (s.text(0) != "ok") return problem(SurveyProblem::WorkbookDamaged, {path, s.text(0)});
  }
  {
    Statement s(db.db,
                "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name IN "
                "('area','survey','point','reading')");
    if (s.step() != SQLITE_ROW || s.integer(0) != 4)
      return problem(SurveyProblem::WorkbookDamaged, {path, "tables are missing"});
  }
  {
    // Every column the program reads is there: a table of the right name
    // but another layout would otherwise read as empty.
    const std::string selects[] = {
        "SELECT id, name, length_m, width_m FROM area LIMIT 0",
        std::string("SELECT id, ") + kSurveyColumns + " FROM survey LIMIT 0",
        "SELECT survey_id, number, row, col, x_m, y_m, state FROM point LIMIT 0",
        std::string("SELECT survey_id, point_number, ") + kReadingColumns + " FROM reading LIMIT 0",
    };
    for (const std::string& select : selects) {
      Statement s(db.db, select.c_str());
      if (s.step() != SQLITE_DONE) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db.db)});
    }
  }
  {
    // The program's workbooks have no triggers or views: a file that does
    // would act on its own when the program writes to it.
    Statement s(db.db, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger','view')");
    if (s.step() != SQLITE_ROW || s.integer(0) != 0) return problem(SurveyProblem::WorkbookForeign, {path});
  }
  if (readOnlyFile(db.db, path)) return problem(SurveyProblem::WorkbookReadOnly, {path});
  // Take the write lock now and keep it: a second program is refused at
  // once instead of failing at its first capture.
  const int begin = sqlite3_exec(db.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (busy(begin)) return problem(SurveyProblem::WorkbookLocked, {path});
  if (begin != SQLITE_OK || !exec(db.db, "COMMIT")) {
    exec(db.db, "ROLLBACK");
    return problem(SurveyProblem::WorkbookCannotOpen, {path, sqlite3_errmsg(db.db)});
  }
  return std::unique_ptr<SurveyWorkbook>(new SurveyWorkbook(path, db.release()));
}

SurveyWorkbook::~SurveyWorkbook() { sqlite3_close(db_); }

std::optional<SurveyError> SurveyWorkbook::writeFailed() const {
  const std::string reason = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
  return problem(SurveyProblem::WorkbookWriteFailed, {path_, reason});
}

Checked<int64_t> SurveyWorkbook::addArea(const AreaRecord& area) {
  Statement s(db_, "INSERT INTO area(name, length_m, width_m) VALUES (?, ?, ?)");
  s.bind(1, area.name).bind(2, area.length).bind(3, area.width);
  if (!s.run()) return *writeFailed();
  return static_cast<int64_t>(sqlite3_last_insert_rowid(db_));
}

std::vector<AreaRecord> SurveyWorkbook::areas() const {
  std::vector<AreaRecord> out;
  Statement s(db_, "SELECT id, name, length_m, width_m FROM area ORDER BY id");
  while (s.step() == SQLITE_ROW) out.push_back(AreaRecord{s.integer(0), s.text(1), s.real(2), s.real(3)});
  return out;
}

Checked<int64_t> SurveyWorkbook::addSurvey(const SurveyFacts& f) {
  const Checked<MeasuringGrid> grid = makeGrid(f.grid);
  if (!grid) return grid.error();
  {
    Statement s(db_, "SELECT 1 FROM area WHERE id = ?");
    s.bind(1, f.areaId);
    if (s.step() != SQLITE_ROW) return problem(SurveyProblem::NoSuchArea, {std::to_string(f.areaId)});
  }
  if (!exec(db_, "BEGIN IMMEDIATE")) return *writeFailed();
  const std::string insert =
      std::string("INSERT INTO survey(") + kSurveyColumns +
      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  Statement s(db_, insert.c_str());
  const Requirement* q = f.requirement ? &*f.requirement : nullptr;
  s.bind(1, f.areaId)
      .bind(2, f.areaName)
      .bind(3, f.grid.length)
      .bind(4, f.grid.width)
      .bind(5, f.grid.border)
      .bind(6, f.planeHeight)
      .bind(7, gridRuleKey(f.grid.rule))
      .bind(8, static_cast<int64_t>(grid->columns))
      .bind(9, static_cast<int64_t>(grid->rows))
      .bind(10, f.grid.rule == GridRule::RoomIndex ? std::optional<double>(f.grid.luminaireHeight) : std::nullopt)
      .bind(11, static_cast<int64_t>(f.grid.accuracy == RoomIndexAccuracy::Within5Percent ? 5 : 10))
      .bind(12, f.operatorName)
      .bind(13, timeText(f.startedAt))
      .bind(14, f.meterModel)
      .bind(15, f.meterSerial)
      .bind(16, f.meterFirmware)
      .bind(17, f.warmUpMinutes)
      .bind(18, static_cast<int64_t>(f.daylightExcluded))
      .bind(19, f.note);
  if (q) {
    s.bind(20, q->key)
        .bind(21, q->nameEnglish)
        .bind(22, q->nameJapanese)
        .bind(23, q->source)
        .bind(24, static_cast<int64_t>(q->modified))
        .bind(25, judgingKey(q->judging))
        .bind(26, q->illuminance)
        .bind(27, q->uniformity)
        .bind(28, q->maxToMin)
        .bind(29, q->desirableIlluminance)
        .bind(30, q->desirableMaxToMin);
  }
  if (!s.run()) return *writeFailed();
  const int64_t id = sqlite3_last_insert_rowid(db_);
  Statement p(db_, "INSERT INTO point(survey_id, number, row, col, x_m, y_m, state) VALUES (?, ?, ?, ?, ?, ?, 'open')");
  for (const GridPoint& g : grid->points) {
    p.reset();
    p.bind(1, id)
        .bind(2, int64_t{g.number})
        .bind(3, int64_t{g.row})
        .bind(4, int64_t{g.column})
        .bind(5, g.x)
        .bind(6, g.y);
    if (!p.run()) return *writeFailed();
  }
  if (!exec(db_, "COMMIT")) return *writeFailed();
  return id;
}

namespace {

StoredReading readingRow(const Statement& s, int first) {
  StoredReading r;
  r.id = s.integer(first);
  r.pass = s.text(first + 1) == kPassNames[1] ? SurveyPass::LampsOff : SurveyPass::LampsOn;
  r.reading = MeterReading{static_cast<int32_t>(s.integer(first + 2)), static_cast<int32_t>(s.integer(first + 3)),
                           static_cast<int32_t>(s.integer(first + 4))};
  r.shownText = s.text(first + 5);
  r.lux = s.real(first + 6);
  r.takenAt = timeFromText(s.text(first + 7));
  return r;
}


}  // namespace

std::vector<StoredSurvey> SurveyWorkbook::surveys() const {
  std::vector<StoredSurvey> out;
  const std::string query = std::string("SELECT id, ") + kSurveyColumns + " FROM survey ORDER BY id";
  Statement s(db_, query.c_str());
  while (s.step() == SQLITE_ROW) {
    StoredSurvey v;
    v.id = s.integer(0);
    SurveyFacts& f = v.facts;
    f.areaId = s.integer(1);
    f.areaName = s.text(2);
    f.grid.length = s.real(3);
    f.grid.width = s.real(4);
    f.grid.border = s.real(5);
    f.planeHeight = s.optionalReal(6);
    f.grid.rule = gridRuleFromKey(s.text(7)).value_or(GridRule::Free);
    v.columns = static_cast<int>(s.integer(8));
    v.rows = static_cast<int>(s.integer(9));
    if (f.grid.rule == GridRule::Free) {
      f.grid.freeColumns = v.columns;
      f.grid.freeRows = v.rows;
    }
    f.grid.luminaireHeight = s.optionalReal(10).value_or(0.0);
    f.grid.accuracy = s.integer(11) == 5 ? RoomIndexAccuracy::Within5Percent : RoomIndexAccuracy::Within10Percent;
    f.operatorName = s.text(12);
    f.startedAt = timeFromText(s.text(13));
    f.meterModel = s.text(14);
    f.meterSerial = s.text(15);
    f.meterFirmware = s.text(16);
    f.warmUpMinutes = s.optionalReal(17);
    f.daylightExcluded = s.integer(18) != 0;
    f.note = s.text(19);
    if (!s.isNull(20)) {
      Requirement q;
      q.key = s.text(20);
      q.nameEnglish = s.text(21);
      q.nameJapanese = s.text(22);
      q.source = s.text(23);
      q.modified = s.integer(24) != 0;
      q.judging = judgingFromKey(s.text(25)).value_or(Judging::AverageAndUniformity);
      q.illuminance = s.real(26);
      q.uniformity = s.optionalReal(27);
      q.maxToMin = s.optionalReal(28);
      q.desirableIlluminance = s.optionalReal(29);
      q.desirableMaxToMin = s.optionalReal(30);
      f.requirement = std::move(q);
    }
    out.push_back(std::move(v));
  }
  return out;
}

std::optional<StoredSurvey> SurveyWorkbook::survey(int64_t surveyId) const {
  for (StoredSurvey& s : surveys())
    if (s.id == surveyId) return std::move(s);
  return std::nullopt;
}

std::optional<SurveyError> SurveyWorkbook::capture(int64_t surveyId, int pointNumber, const Capture& c) {
  const Checked<double> lux = readingLux(c.reading);
  if (!lux) return lux.error();
  if (!exec(db_, "BEGIN IMMEDIATE")) return writeFailed();
  if (c.pass == SurveyPass::LampsOn) {
    Statement u(db_, "UPDATE point SET state = 'measured' WHERE survey_id = ? AND number = ?");
    u.bind(1, surveyId).bind(2, int64_t{pointNumber});
    if (!u.run()) return writeFailed();
    if (sqlite3_changes(db_) == 0) {
      exec(db_, "ROLLBACK");
      return problem(SurveyProblem::NoSuchPoint, {std::to_string(surveyId), std::to_string(pointNumber)});
    }
  }
  Statement s(db_,
              "INSERT INTO reading(survey_id, point_number, pass, value_code, range_index, unit_code, "
              "shown_text, lux, taken_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, surveyId)
      .bind(2, int64_t{pointNumber})
      .bind(3, kPassNames[static_cast<int>(c.pass)])
      .bind(4, int64_t{c.reading.valueCode})
      .bind(5, int64_t{c.reading.rangeIndex})
      .bind(6, int64_t{c.reading.unitCode})
      .bind(7, c.shownText)
      .bind(8, *lux)
      .bind(9, timeText(c.takenAt));
  const int rc = s.step();
  if ((rc & 0xff) == SQLITE_CONSTRAINT) {
    exec(db_, "ROLLBACK");
    return problem(SurveyProblem::NoSuchPoint, {std::to_string(surveyId), std::to_string(pointNumber)});
  }
  if (rc != SQLITE_DONE) return writeFailed();
  if (!exec(db_, "COMMIT")) return writeFailed();
  return std::nullopt;
}

std::optional<SurveyError> SurveyWorkbook::setPointState(int64_t surveyId, int pointNumber, PointState state) {
  if (state == PointState::Measured) {
    Statement s(db_, "SELECT 1 FROM reading WHERE survey_id = ? AND point_number = ? AND pass = 'lamps_on'");
    s.bind(1, surveyId).bind(2, int64_t{pointNumber});
    if (s.step() != SQLITE_ROW) return problem(SurveyProblem::PointWithoutReading, {std::to_string(pointNumber)});
  }
  Statement u(db_, "UPDATE point SET state = ? WHERE survey_id = ? AND number = ?");
  u.bind(1, kStateNames[static_cast<int>(state)]).bind(2, surveyId).bind(3, int64_t{pointNumber});
  if (!u.run()) return writeFailed();
  if (sqlite3_changes(db_) == 0)
    return problem(SurveyProblem::NoSuchPoint, {std::to_string(surveyId), std::to_string(pointNumber)});
  return std::nullopt;
}

std::vector<StoredPoint> SurveyWorkbook::points(int64_t surveyId) const {
  std::vector<StoredPoint> out;
  {
    Statement s(db_, "SELECT number, row, col, x_m, y_m, state FROM point WHERE survey_id = ? ORDER BY number");
    s.bind(1, surveyId);
    while (s.step() == SQLITE_ROW) {
      StoredPoint p;
      p.place = GridPoint{static_cast<int>(s.integer(0)), static_cast<int>(s.integer(1)),
                          static_cast<int>(s.integer(2)), s.real(3), s.real(4)};
      p.state = stateFromText(s.text(5));
      out.push_back(std::move(p));
    }
  }
  // Readings in the order taken: the last one of each pass is the point's.
  const std::string query =
      std::string("SELECT point_number, ") + kReadingColumns + " FROM reading WHERE survey_id = ? ORDER BY id";
  Statement s(db_, query.c_str());
  s.bind(1, surveyId);
  // Points by their number, whatever numbers a damaged file holds.
  std::unordered_map<int64_t, size_t> byNumber;
  for (size_t i = 0; i < out.size(); ++i) byNumber.emplace(out[i].place.number, i);
  while (s.step() == SQLITE_ROW) {
    const auto found = byNumber.find(s.integer(0));
    if (found == byNumber.end()) continue;
    StoredPoint& p = out[found->second];
    StoredReading r = readingRow(s, 1);
    ++p.readingCount;
    (r.pass == SurveyPass::LampsOn ? p.latestLampsOn : p.latestLampsOff) = std::move(r);
  }
  return out;
}

std::vector<StoredReading> SurveyWorkbook::readings(int64_t surveyId, int pointNumber) const {
  std::vector<StoredReading> out;
  const std::string query =
      std::string("SELECT ") + kReadingColumns + " FROM reading WHERE survey_id = ? AND point_number = ? ORDER BY id";
  Statement s(db_, query.c_str());
  s.bind(1, surveyId).bind(2, int64_t{pointNumber});
  while (s.step() == SQLITE_ROW) out.push_back(readingRow(s, 0));
  return out;
}

}  // namespace lmv
