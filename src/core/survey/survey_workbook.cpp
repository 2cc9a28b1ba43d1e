#include "survey/survey_workbook.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "survey/workbook_checks.h"
#include "survey/workbook_schema.h"
#include "survey/workbook_statement.h"

namespace lmv {
namespace {

SurveyError problem(SurveyProblem p, std::vector<std::string> values) { return SurveyError{p, std::move(values)}; }

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// How long a read or a write waits for another program's transaction (a
// capture committing, sqlite3 reading) before it says the workbook is in
// use: far longer than any of the program's own, short enough not to seem
// hung.
constexpr int kBusyMilliseconds = 2000;

struct DbCloser {
  sqlite3* db;
  ~DbCloser() {
    if (db) sqlite3_close(db);
  }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

// Settings of every connection. The file is locked by SQLite only for each
// transaction, so that other programs may read between them; one writer at
// a time is the writer's lock's business (WorkbookWriterLock).
void configure(sqlite3* db, WorkbookAccess access) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  // A workbook may come from anywhere: its schema never runs functions of
  // its own, and damage is found where it is read, not taken for data.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  exec(db, "PRAGMA cell_size_check=ON");
  exec(db, "PRAGMA mmap_size=0");
  if (access == WorkbookAccess::Read) {
    exec(db, "PRAGMA query_only=ON");
  } else {
    exec(db, "PRAGMA foreign_keys=ON");
    exec(db, "PRAGMA synchronous=FULL");
  }
}

// A path as an SQLite URI ("file:" and every byte but the plain ones
// escaped), for the parameters only a URI takes.
std::string uriOf(const std::string& path) {
  std::string uri = "file:";
  // "//name" would be read as a host: one leading slash says the same.
  size_t from = 0;
  while (from + 1 < path.size() && path[from] == '/' && path[from + 1] == '/') ++from;
  for (const unsigned char c : std::string_view(path).substr(from)) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

Checked<sqlite3*> connect(const std::string& path, WorkbookAccess access, bool immutable = false) {
  sqlite3* raw = nullptr;
  const int flags = access == WorkbookAccess::Read ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
  const std::string name = immutable                         ? uriOf(path) + "?immutable=1"
                           : access == WorkbookAccess::Read ? uriOf(path)
                                                            : path;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  DbCloser db{raw};
  if (rc != SQLITE_OK)
    return problem(SurveyProblem::WorkbookCannotOpen, {path, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)});
  configure(db.db, access);
  return db.release();
}

// Whether the file is a workbook this program reads: who wrote it, its
// layout version (kept in version), its pages and every table and column
// it reads. The SQLite result code of the first read is kept in firstRead.
std::optional<SurveyError> checkLayout(sqlite3* db, const std::string& path, int& firstRead, int& version) {
  int64_t applicationId = 0;
  {
    Statement s(db, "PRAGMA application_id");
    firstRead = s.step();
    if (busy(firstRead)) return problem(SurveyProblem::WorkbookLocked, {path});
    if (firstRead != SQLITE_ROW) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db)});
    applicationId = s.integer(0);
  }
  if (applicationId != kWorkbookApplicationId) return problem(SurveyProblem::WorkbookForeign, {path});
  {
    Statement s(db, "PRAGMA user_version");
    if (s.step() != SQLITE_ROW) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db)});
    const int64_t stored = s.integer(0);
    if (stored > kWorkbookVersion) {
      return problem(SurveyProblem::WorkbookNewer, {path, std::to_string(stored), std::to_string(kWorkbookVersion)});
    }
    if (stored < 1) return problem(SurveyProblem::WorkbookDamaged, {path, "no layout version"});
    version = static_cast<int>(stored);
  }
  {
    Statement s(db, "PRAGMA quick_check(1)");
    const int step = s.step();
    if (busy(step)) return problem(SurveyProblem::WorkbookLocked, {path});
    if (step != SQLITE_ROW) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db)});
    if (s.text(0) != "ok") return problem(SurveyProblem::WorkbookDamaged, {path, s.text(0)});
  }
  {
    Statement s(db,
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
        "SELECT id, " + surveyColumns(version) + " FROM survey LIMIT 0",
        "SELECT survey_id, number, row, col, x_m, y_m, state FROM point LIMIT 0",
        std::string("SELECT survey_id, point_number, ") + kReadingColumns + " FROM reading LIMIT 0",
        version >= 3 ? std::string("SELECT survey_id, ") + kEscapeColumns + " FROM escape_survey LIMIT 0"
                     : std::string("SELECT 1 LIMIT 0"),
    };
    for (const std::string& select : selects) {
      Statement s(db, select);
      if (s.step() != SQLITE_DONE) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db)});
    }
    if (version >= 4) {
      const std::string daylight[] = {
          std::string("SELECT survey_id, ") + kDaylightSurveyColumns + " FROM daylight_survey LIMIT 0",
          "SELECT id, survey_id, taken_at, lux FROM outdoor_reading LIMIT 0",
          "SELECT reading_id, outdoor_lux, factor_percent, doubts, outdoor_typed FROM daylight_reading LIMIT 0",
      };
      for (const std::string& select : daylight) {
        Statement s(db, select);
        if (s.step() != SQLITE_DONE) return problem(SurveyProblem::WorkbookDamaged, {path, sqlite3_errmsg(db)});
      }
    }
  }
  {
    // The program's workbooks have no triggers or views: a file that does
    // would act on its own when the program writes to it.
    Statement s(db, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger','view')");
    if (s.step() != SQLITE_ROW || s.integer(0) != 0) return problem(SurveyProblem::WorkbookForeign, {path});
  }
  return std::nullopt;
}

bool migrateToVersion2(sqlite3* db);

// Brings a workbook of an older layout to this one in one transaction, so
// that a program stopped part way leaves it as it was. Layout 2: the new
// columns of its surveys, and the Japanese source of each preset's
// requirement (a requirement of its own keeps its words in both). Layout 3:
// the daylight-factor tables, empty.
std::optional<SurveyError> migrateWorkbook(sqlite3* db, const std::string& path, int version) {
  const auto failed = [&] {
    const std::string reason = sqlite3_errmsg(db);
    exec(db, "ROLLBACK");
    return problem(SurveyProblem::WorkbookWriteFailed, {path, reason});
  };
  if (!exec(db, "BEGIN IMMEDIATE")) return failed();
  if (version < 2 && !migrateToVersion2(db)) return failed();
  const std::string layout = "PRAGMA user_version = " + std::to_string(kPlainWorkbookVersion);
  if (!exec(db, layout.c_str()) || !exec(db, "COMMIT")) return failed();
  return std::nullopt;
}

bool migrateToVersion2(sqlite3* db) {
  if (!exec(db, kMigrateToVersion2)) return false;
  {
    Statement s(db, "UPDATE survey SET requirement_source_ja = ? WHERE requirement_key = ?");
    for (const RequirementPreset& preset : requirementPresets()) {
      s.reset();
      s.bind(1, preset.sourceJapanese).bind(2, preset.key);
      if (!s.run()) return false;
    }
  }
  return exec(db,
              "UPDATE survey SET requirement_source_ja = requirement_source "
              "WHERE requirement_key IS NOT NULL AND requirement_source_ja IS NULL;");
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
  Checked<NewWorkbookFile> started = NewWorkbookFile::start(path);
  if (!started) return started.error();
  NewWorkbookFile& file = started.value();
  {
    Checked<sqlite3*> connected = connect(file.hiddenPath(), WorkbookAccess::Write);
    if (!connected) return problem(SurveyProblem::WorkbookCannotOpen, {path, connected.error().values.at(1)});
    DbCloser db{*connected};
    const std::string layout = std::string("BEGIN EXCLUSIVE;") + kWorkbookSchema +
                               "PRAGMA application_id=" + std::to_string(kWorkbookApplicationId) +
                               ";PRAGMA user_version=" + std::to_string(kPlainWorkbookVersion) + ";COMMIT;";
    if (!exec(db.db, layout.c_str())) return problem(SurveyProblem::WorkbookWriteFailed, {path, sqlite3_errmsg(db.db)});
  }
  // Whole and on disk (the commit was synced): now it gets its name.
  Checked<WorkbookWriterLock> lock = file.place();
  if (!lock) return lock.error();
  Checked<sqlite3*> connected = connect(path, WorkbookAccess::Write);
  if (!connected) return connected.error();
  return std::unique_ptr<SurveyWorkbook>(
      new SurveyWorkbook(path, *connected, std::move(lock.value()), kPlainWorkbookVersion));
}

Checked<std::unique_ptr<SurveyWorkbook>> SurveyWorkbook::open(const std::string& path, WorkbookAccess access) {
  std::string reason;
  const WorkbookFileKind kind = workbookFileKind(path, reason);
  switch (kind) {
    case WorkbookFileKind::Missing:
    case WorkbookFileKind::NotAFile:
      return problem(SurveyProblem::WorkbookCannotOpen, {path, reason});
    case WorkbookFileKind::Empty:
    case WorkbookFileKind::Other:
      return problem(SurveyProblem::WorkbookForeign, {path});
    case WorkbookFileKind::ShortSqlite:
      return problem(SurveyProblem::WorkbookDamaged, {path, "the file ends early"});
    case WorkbookFileKind::Sqlite:
    case WorkbookFileKind::SqliteWal:
      break;
  }
  if (access == WorkbookAccess::Write && workbookReadOnly(path)) {
    // Read as it stands (a writing connection would make files beside it)
    // so that a file that is no workbook is said to be that first.
    Checked<std::unique_ptr<SurveyWorkbook>> reading = open(path, WorkbookAccess::Read);
    if (!reading) return reading.error();
    return problem(SurveyProblem::WorkbookReadOnly, {path});
  }
  // Another program may have left the file in WAL mode. Reading it as such
  // makes a -wal and a -shm file beside it, which a read-only folder cannot
  // take and which a reader would leave behind: while no -wal file is there
  // the file itself holds everything, and is read as it stands.
  const bool immutable = access == WorkbookAccess::Read && kind == WorkbookFileKind::SqliteWal &&
                         ::access((path + "-wal").c_str(), F_OK) != 0;
  Checked<sqlite3*> connected = connect(path, access, immutable);
  if (!connected) return connected.error();
  DbCloser db{*connected};
  int firstRead = SQLITE_OK;
  int version = 0;
  std::optional<SurveyError> refused = checkLayout(db.db, path, firstRead, version);
  if (refused && access == WorkbookAccess::Read && firstRead == SQLITE_READONLY_ROLLBACK &&
      !workbookReadOnly(path)) {
    // A writer was stopped in the middle of a change: its journal puts the
    // file back as it was before, which a reading connection cannot do.
    // A moment's writing connection does (as any writer would first), and
    // the file is read again.
    if (Checked<sqlite3*> writer = connect(path, WorkbookAccess::Write)) {
      DbCloser closer{*writer};
      exec(closer.db, "SELECT count(*) FROM sqlite_schema");
    }
    sqlite3_close(db.release());
    connected = connect(path, access);
    if (!connected) return connected.error();
    db.db = *connected;
    refused = checkLayout(db.db, path, firstRead, version);
  }
  if (refused) return *refused;
  if (access == WorkbookAccess::Read) {
    return std::unique_ptr<SurveyWorkbook>(new SurveyWorkbook(path, db.release(), WorkbookWriterLock(), version));
  }
  // One writer at a time: refused at once, not at the first capture.
  Checked<WorkbookWriterLock> lock = WorkbookWriterLock::take(path);
  if (!lock) return lock.error();
  // The program keeps its workbooks with a rollback journal: at rest a
  // workbook is one file, readable from a read-only folder and whole when
  // it is copied or handed on.
  if (kind == WorkbookFileKind::SqliteWal) exec(db.db, "PRAGMA journal_mode=DELETE");
  if (version < kPlainWorkbookVersion) {
    if (auto failed = migrateWorkbook(db.db, path, version)) return *failed;
  }
  return std::unique_ptr<SurveyWorkbook>(
      new SurveyWorkbook(path, db.release(), std::move(lock.value()), std::max(version, kPlainWorkbookVersion)));
}

SurveyWorkbook::~SurveyWorkbook() { sqlite3_close(db_); }

std::optional<SurveyError> SurveyWorkbook::writeFailed() const {
  const std::string reason = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
  return problem(SurveyProblem::WorkbookWriteFailed, {path_, reason});
}

std::optional<SurveyError> SurveyWorkbook::viewOnly() const {
  if (writable()) return std::nullopt;
  return problem(SurveyProblem::WorkbookViewOnly, {path_});
}

Checked<int64_t> SurveyWorkbook::addArea(const AreaRecord& area) {
  if (auto refused = viewOnly()) return *refused;
  if (auto e = textTooLong(area.name, kMaxWorkbookText)) return *e;
  if (!(std::isfinite(area.length) && area.length > 0.0))
    return problem(SurveyProblem::LengthInvalid, {surveyNumberText(area.length)});
  if (!(std::isfinite(area.width) && area.width > 0.0))
    return problem(SurveyProblem::WidthInvalid, {surveyNumberText(area.width)});
  Statement s(db_, "INSERT INTO area(name, length_m, width_m) VALUES (?, ?, ?)");
  s.bind(1, area.name).bind(2, area.length).bind(3, area.width);
  if (!s.run()) return *writeFailed();
  return static_cast<int64_t>(sqlite3_last_insert_rowid(db_));
}

Checked<int64_t> SurveyWorkbook::addSurvey(const SurveyFacts& f) {
  if (auto refused = viewOnly()) return *refused;
  const Checked<MeasuringGrid> grid = newSurveyGrid(f);
  if (!grid) return grid.error();
  if (auto e = surveyInputFault(f)) return *e;
  if (f.daylight) {
    if (auto e = daylightInputFault(*f.daylight)) return *e;
  }
  if (!exec(db_, "BEGIN IMMEDIATE")) return *writeFailed();
  int64_t areaId = f.areaId;
  if (areaId == 0) {
    Statement s(db_, "SELECT id FROM area WHERE name = ? ORDER BY id LIMIT 1");
    s.bind(1, f.areaName);
    const int rc = s.step();
    if (rc == SQLITE_ROW) {
      areaId = s.integer(0);
      // Surveyed anew with other dimensions: the area is as surveyed now.
      Statement a(db_, "UPDATE area SET length_m = ?, width_m = ? WHERE id = ?");
      a.bind(1, f.grid.length).bind(2, f.grid.width).bind(3, areaId);
      if (!a.run()) return *writeFailed();
    } else if (rc != SQLITE_DONE) {
      return *writeFailed();
    } else {
      Statement a(db_, "INSERT INTO area(name, length_m, width_m) VALUES (?, ?, ?)");
      a.bind(1, f.areaName).bind(2, f.grid.length).bind(3, f.grid.width);
      if (!a.run()) return *writeFailed();
      areaId = sqlite3_last_insert_rowid(db_);
    }
  } else {
    Statement s(db_, "SELECT 1 FROM area WHERE id = ?");
    s.bind(1, areaId);
    if (s.step() != SQLITE_ROW) {
      exec(db_, "ROLLBACK");
      return problem(SurveyProblem::NoSuchArea, {std::to_string(areaId)});
    }
  }
  std::string insert = "INSERT INTO survey(" + surveyColumns(kWorkbookVersion) + ") VALUES (?";
  for (int i = 1; i < kSurveyColumnCount; ++i) insert += ", ?";
  insert += ")";
  Statement s(db_, insert);
  const Requirement* q = f.requirement ? &*f.requirement : nullptr;
  s.bind(1, areaId)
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
      .bind(13, workbookTimeText(f.startedAt))
      .bind(14, f.meterModel)
      .bind(15, f.meterSerial)
      .bind(16, f.meterFirmware)
      .bind(17, f.warmUpMinutes)
      .bind(18, static_cast<int64_t>(f.daylightExcluded))
      .bind(19, f.note)
      .bind(31, f.client)
      .bind(32, f.siteAddress)
      .bind(33, f.calibrationDate)
      .bind(34, f.certificateNumber)
      .bind(35, f.accuracyClass ? accuracyClassKey(*f.accuracyClass) : std::string_view());
  if (f.utcOffsetMinutes) s.bind(36, int64_t{*f.utcOffsetMinutes});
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
        .bind(30, q->desirableMaxToMin)
        .bind(37, q->sourceJapanese);
  }
  if (!s.run()) return *writeFailed();
  const int64_t id = sqlite3_last_insert_rowid(db_);
  if (f.daylight) {
    // The tables of layouts 3 and 4 come with the first daylight-factor
    // survey, in its transaction.
    const std::string layout = std::string(kEscapeSchema) + kDaylightTables + "PRAGMA user_version = " +
                               std::to_string(kWorkbookVersion) + ";";
    if (!exec(db_, layout.c_str())) return *writeFailed();
    if (auto failed = insertDaylightFacts(id, *f.daylight)) return *failed;
  }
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
  if (f.escape && !writeEscapeFacts(id, *f.escape)) return *writeFailed();
  if (!exec(db_, "COMMIT")) return *writeFailed();
  if (f.escape) version_ = std::max(version_, kEscapeWorkbookVersion);
  if (f.daylight) version_ = kWorkbookVersion;
  return id;
}

std::optional<SurveyError> SurveyWorkbook::capture(int64_t surveyId, int pointNumber, const Capture& c) {
  if (auto refused = viewOnly()) return refused;
  const Checked<double> lux = readingLux(c.reading);
  if (!lux) return lux.error();
  if (auto e = textTooLong(c.shownText, kMaxWorkbookText)) return e;
  if (c.meter) {
    for (const std::string* t : {&c.meter->model, &c.meter->serial, &c.meter->firmware})
      if (auto e = textTooLong(*t, kMaxWorkbookText)) return e;
  }
  if (c.outdoorLux && !daylightFactor(*lux, *c.outdoorLux))
    return problem(SurveyProblem::OutdoorLuxInvalid, {surveyNumberText(*c.outdoorLux)});
  if (!exec(db_, "BEGIN IMMEDIATE")) return writeFailed();
  bool daylight = false;
  if (version_ >= 4) {
    Statement d(db_, "SELECT 1 FROM daylight_survey WHERE survey_id = ?");
    d.bind(1, surveyId);
    const int rc = d.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return writeFailed();
    daylight = rc == SQLITE_ROW;
  }
  // A lamps-on point of a daylight-factor survey is E_in with its E_out.
  if (daylight && c.pass == SurveyPass::LampsOn && !c.outdoorLux) {
    exec(db_, "ROLLBACK");
    return problem(SurveyProblem::OutdoorValueMissing, {std::to_string(pointNumber)});
  }
  if (c.meter) {
    // The meter of the survey's first capture, when the survey was made
    // without one (survey new, then survey capture).
    Statement m(db_,
                "UPDATE survey SET meter_model = ?, meter_serial = ?, meter_firmware = ? "
                "WHERE id = ? AND meter_model = '' AND meter_serial = '' AND meter_firmware = ''");
    m.bind(1, c.meter->model).bind(2, c.meter->serial).bind(3, c.meter->firmware).bind(4, surveyId);
    if (!m.run()) return writeFailed();
  }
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
      .bind(9, workbookTimeText(c.takenAt));
  const int rc = s.step();
  if ((rc & 0xff) == SQLITE_CONSTRAINT) {
    exec(db_, "ROLLBACK");
    return problem(SurveyProblem::NoSuchPoint, {std::to_string(surveyId), std::to_string(pointNumber)});
  }
  if (rc != SQLITE_DONE) return writeFailed();
  if (daylight && c.pass == SurveyPass::LampsOn) {
    Statement d(db_,
                "INSERT INTO daylight_reading(reading_id, outdoor_lux, factor_percent, doubts, outdoor_typed) "
                "VALUES (?, ?, ?, ?, ?)");
    d.bind(1, static_cast<int64_t>(sqlite3_last_insert_rowid(db_)))
        .bind(2, *c.outdoorLux)
        .bind(3, *daylightFactor(*lux, *c.outdoorLux))
        .bind(4, int64_t{c.doubts & kDoubtAll})
        .bind(5, int64_t{c.outdoorTyped});
    if (!d.run()) return writeFailed();
  }
  if (!exec(db_, "COMMIT")) return writeFailed();
  return std::nullopt;
}

std::optional<SurveyError> SurveyWorkbook::setPointState(int64_t surveyId, int pointNumber, PointState state) {
  if (auto refused = viewOnly()) return refused;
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

}  // namespace lmv
