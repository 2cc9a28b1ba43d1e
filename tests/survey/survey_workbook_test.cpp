/*
 * Checks a survey workbook kept in an SQLite file. A survey's facts, readings and point states
 * must survive closing and reopening, and each capture must be in the file before capture returns.
 * Bad readings, unknown points and unknown areas are refused and leave nothing changed. Foreign,
 * damaged, newer, read-only or locked files are refused, except that read-only and locked files
 * still open for reading, and either way the folder is left as it was. Changing calls return an
 * optional error that is empty on success; lookups and additions return Checked values.
 */
#include "survey/survey_workbook.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Rows of a table in a copy of the file, read with SQLite alone.
int64_t rowsInCopy(const std::string& path, const std::string& copy, const char* table) {
  // Copying first lets SQLite count from a separate file, so the result shows only what is already
  // written to the workbook file itself; overwrite lets a copy name be reused.
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  sqlite3* db = nullptr;
  // -1 stands for a copy that could not be opened or queried, which no real count equals, so a
  // comparison with 0, 1 or 2 fails.
  int64_t n = -1;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    // Called even when prepare failed, because finalizing a null statement does nothing.
    sqlite3_finalize(s);
  }
  // Closed even when open failed, since sqlite3_open_v2 may still hand back a handle that must be
  // released.
  sqlite3_close(db);
  return n;
}

TEST(SurveyWorkbook, KeepsEveryFactAndReadingAcrossReopening) {
  TempDir dir;
  const std::string path = dir.file("survey.lmvw");
  int64_t surveyId = 0;
  {
    // The workbook is made inside this block so it is closed before the reopen below.
    auto book = createOrFail(path);
    ASSERT_TRUE(book);
    const Checked<int64_t> area = book->addArea({0, "Office 2.14", 4, 3});
    ASSERT_TRUE(area.ok());
    const Checked<int64_t> id = book->addSurvey(officeFacts(*area));
    ASSERT_TRUE(id.ok()) << id.error().message();
    surveyId = *id;
    // Point 1 read twice: the second reading counts, both are kept.
    EXPECT_FALSE(book->capture(surveyId, 1, lux(480, 3, kStart + 1min)));
    EXPECT_FALSE(book->capture(surveyId, 1, lux(520, 3, kStart + 2min)));
    // Point 2 in foot-candles: 46.5 fc = 500.526 lx.
    EXPECT_FALSE(
        book->capture(surveyId, 2, Capture{SurveyPass::LampsOn, {465, 3, UnitFootCandle}, "46.5 FC", kStart + 3min}));
    // A lamps-off reading at point 2 is kept apart from its lamps-on reading and comes back as
    // latestLampsOff with 60.
    EXPECT_FALSE(book->capture(surveyId, 2, lux(60, 3, kStart + 30min, SurveyPass::LampsOff)));
    EXPECT_FALSE(book->capture(surveyId, 3, lux(700, 3, kStart + 4min)));
    // Point 3 has a reading yet is marked obstructed; after reopening, the marking is what stands.
    EXPECT_FALSE(book->setPointState(surveyId, 3, PointState::Obstructed));
    // Point 4 has no reading and may still be skipped, whereas marking a point without a reading
    // as Measured is refused below.
    EXPECT_FALSE(book->setPointState(surveyId, 4, PointState::Skipped));
  }
  auto book = openOrFail(path);
  ASSERT_TRUE(book);
  ASSERT_EQ(book->areas()->size(), 1u);
  EXPECT_EQ(book->areas()->at(0).name, "Office 2.14");

  // The optional is empty when no survey has this id.
  const std::optional<StoredSurvey> s = book->survey(surveyId).value();
  ASSERT_TRUE(s);
  const SurveyFacts& f = s->facts;
  const SurveyFacts want = officeFacts(book->areas()->at(0).id);
  // Three columns by two rows give the six points checked below.
  EXPECT_EQ(s->columns, 3);
  EXPECT_EQ(s->rows, 2);
  EXPECT_EQ(f.areaName, want.areaName);
  EXPECT_EQ(f.grid.rule, GridRule::Free);
  EXPECT_EQ(f.grid.length, 4);
  EXPECT_EQ(f.grid.width, 3);
  EXPECT_EQ(f.grid.border, 0);
  EXPECT_EQ(f.planeHeight, 0.75);
  EXPECT_EQ(f.operatorName, want.operatorName);
  EXPECT_EQ(f.startedAt, kStart);
  EXPECT_EQ(f.meterModel, "LX5811");
  EXPECT_EQ(f.meterSerial, "SN0042");
  EXPECT_EQ(f.meterFirmware, "1.03");
  EXPECT_EQ(f.warmUpMinutes, 20);
  EXPECT_FALSE(f.daylightExcluded);
  EXPECT_EQ(f.note, "blinds down");
  ASSERT_TRUE(f.requirement);
  EXPECT_EQ(f.requirement->key, "en12464-2021-office-writing");
  EXPECT_TRUE(f.requirement->modified);
  EXPECT_EQ(f.requirement->illuminance, 1000);
  EXPECT_EQ(f.requirement->uniformity, 0.60);
  EXPECT_EQ(f.requirement->judging, Judging::AverageAndUniformity);
  EXPECT_EQ(f.requirement->nameJapanese, want.requirement->nameJapanese);
  EXPECT_EQ(f.requirement->source, want.requirement->source);

  const std::vector<StoredPoint> points = book->points(surveyId).value();
  // One point per grid cell, in order, so index 0 is point 1.
  ASSERT_EQ(points.size(), 6u);
  ASSERT_TRUE(points[0].latestLampsOn && points[1].latestLampsOn && points[1].latestLampsOff);
  EXPECT_EQ(points[0].state, PointState::Measured);
  // Both lamps-on readings at point 1 are counted, while latestLampsOn holds only the later 520.
  EXPECT_EQ(points[0].readingCount, 2);
  EXPECT_EQ(points[0].latestLampsOn->lux, 520);
  EXPECT_EQ(points[0].latestLampsOn->takenAt, kStart + 2min);
  EXPECT_DOUBLE_EQ(points[1].latestLampsOn->lux, 500.526);
  // The meter's own text and unit are kept beside the converted lux value.
  EXPECT_EQ(points[1].latestLampsOn->shownText, "46.5 FC");
  EXPECT_EQ(points[1].latestLampsOn->reading.unitCode, UnitFootCandle);
  EXPECT_EQ(points[1].latestLampsOff->lux, 60);
  EXPECT_EQ(points[2].state, PointState::Obstructed);
  EXPECT_EQ(points[3].state, PointState::Skipped);
  // Point 5 has neither a reading nor a marking, so it stays Open.
  EXPECT_EQ(points[4].state, PointState::Open);
  // These are the centre of the last cell: length 4 over 3 columns puts the third centre at 4 −
  // 2/3, and width 3 over 2 rows puts the second centre at 1.5 + 0.75 = 2.25.
  EXPECT_DOUBLE_EQ(points[5].place.x, 4 - 4.0 / 6);
  EXPECT_DOUBLE_EQ(points[5].place.y, 2.25);
  // Readings come back in the order taken, older ones included.
  const std::vector<StoredReading> first = book->readings(surveyId, 1).value();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].lux, 480);
  EXPECT_EQ(first[1].lux, 520);

  // Over the two measured points: Ē = (520 + 500.526) / 2 = 510.263.
  std::vector<PointValue> values;
  // Obstructed point 3 is counted but its 700 lx stays out of the mean, and the six points split 2
  // + 1 + 1 + 2.
  for (const StoredPoint& p : points) values.push_back(pointValue(p));
  const SurveyResults r = surveyResults(values);
  EXPECT_EQ(r.measured, 2);
  EXPECT_EQ(r.obstructed, 1);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(r.open, 2);
  EXPECT_DOUBLE_EQ(r.mean, 510.263);
}

TEST(SurveyWorkbook, CommitsEachCaptureBeforeReturning) {
  TempDir dir;
  const std::string path = dir.file("survey.lmvw");
  auto book = createOrFail(path);
  ASSERT_TRUE(book);
  const int64_t surveyId = *book->addSurvey(officeFacts(*book->addArea({0, "Office", 4, 3})));
  // Zero before any capture shows that the single row counted next was written by the capture
  // itself.
  EXPECT_EQ(rowsInCopy(path, dir.file("copy-0"), "reading"), 0);
  ASSERT_FALSE(book->capture(surveyId, 1, lux(480, 3, kStart)));
  // The file itself, copied while the workbook is still open, holds it.
  EXPECT_EQ(rowsInCopy(path, dir.file("copy-1"), "reading"), 1);
  // A second capture shows each capture is written on its own, not only the first.
  ASSERT_FALSE(book->capture(surveyId, 2, lux(490, 3, kStart)));
  EXPECT_EQ(rowsInCopy(path, dir.file("copy-2"), "reading"), 2);
}

TEST(SurveyWorkbook, RefusesReadingsAndPointsItCannotKeep) {
  TempDir dir;
  auto book = createOrFail(dir.file("survey.lmvw"));
  ASSERT_TRUE(book);
  const int64_t surveyId = *book->addSurvey(officeFacts(*book->addArea({0, "Office", 4, 3})));
  struct Case {
    int point;
    MeterReading reading;
    SurveyProblem problem;
  };
  // The Code constants are meter states rather than values, and each maps to its own problem.
  // Point 7 is past the six points and point 0 is before the first.
  const Case cases[] = {
      {1, {CodeOver, 3, UnitLux}, SurveyProblem::ReadingOverRange},
      {1, {CodeNoValue, 3, UnitLux}, SurveyProblem::ReadingNoValue},
      {1, {CodeNotConnected, 0, UnitLux}, SurveyProblem::ReadingNoSensor},
      {7, {500, 3, UnitLux}, SurveyProblem::NoSuchPoint},
      {0, {500, 3, UnitLux}, SurveyProblem::NoSuchPoint},
  };
  for (const Case& c : cases) {
    // Every case is tried in both passes, so lamps-off readings are checked the same way.
    for (SurveyPass pass : {SurveyPass::LampsOn, SurveyPass::LampsOff}) {
      const std::optional<SurveyError> e = book->capture(surveyId, c.point, Capture{pass, c.reading, "x", kStart});
      ASSERT_TRUE(e);
      EXPECT_EQ(e->problem, c.problem);
    }
  }
  // A survey id that does not exist is reported as NoSuchPoint as well.
  const std::optional<SurveyError> other = book->capture(surveyId + 1, 1, lux(500, 3, kStart));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->problem, SurveyProblem::NoSuchPoint);
  const std::optional<SurveyError> measured = book->setPointState(surveyId, 1, PointState::Measured);
  ASSERT_TRUE(measured);
  EXPECT_EQ(measured->problem, SurveyProblem::PointWithoutReading);
  EXPECT_EQ(book->setPointState(surveyId, 9, PointState::Skipped)->problem, SurveyProblem::NoSuchPoint);

  // No area 99 was ever added.
  SurveyFacts noArea = officeFacts(99);
  EXPECT_EQ(book->addSurvey(noArea).error().problem, SurveyProblem::NoSuchArea);
  SurveyFacts noGrid = officeFacts(1);
  // On this 4 by 3 grid a border of 2 is refused, while the border of 0 used above is accepted.
  noGrid.grid.border = 2;
  EXPECT_EQ(book->addSurvey(noGrid).error().problem, SurveyProblem::BorderLeavesNothing);

  // After all these refusals nothing has changed: every point is still Open with no readings, and
  // there is still only one survey.
  const auto points = book->points(surveyId);
  ASSERT_TRUE(points.ok());
  for (const StoredPoint& p : *points) {
    EXPECT_EQ(p.state, PointState::Open);
    EXPECT_EQ(p.readingCount, 0);
  }
  EXPECT_EQ(book->surveys()->size(), 1u);
}

// Each case has a name for the test instance, a step that builds the file, the problem expected,
// and a piece of text the error message must contain.
struct RefusedFileCase {
  const char* name;
  std::function<void(const std::string& path)> prepare;
  SurveyProblem problem;
  const char* named;
};

// Makes gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const RefusedFileCase& c, std::ostream* os) { *os << c.name; }

// Fills count bytes starting at offset from with byte. A short file fails the assertion and
// returns from this helper only.
void overwrite(const std::string& path, size_t from, size_t count, uint8_t byte) {
  std::vector<uint8_t> bytes = test::fileBytes(path);
  ASSERT_GE(bytes.size(), from + count);
  std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count), byte);
  test::writeFileBytes(path, bytes);
}

class RefusedWorkbooks : public ::testing::TestWithParam<RefusedFileCase> {};

// Each case is opened for writing and then for reading. Either the open is refused with the
// expected problem and a message naming the path and the cause, or it gives a read-only workbook.
TEST_P(RefusedWorkbooks, AreLeftUnchanged) {
  const RefusedFileCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("book.lmvw");
  c.prepare(path);
  std::unique_ptr<SurveyWorkbook> holder;
  // For the locked case this process holds a writer of its own, so that a second writer meets a
  // lock that is in place.
  if (c.problem == SurveyProblem::WorkbookLocked) holder = openOrFail(path);
  // What only a writer is refused for (a read-only file, one another
  // program writes) lets a reader in; the rest refuses readers too.
  const bool writersOnly = c.problem == SurveyProblem::WorkbookLocked || c.problem == SurveyProblem::WorkbookReadOnly;
  for (const WorkbookAccess access : {WorkbookAccess::Write, WorkbookAccess::Read}) {
    const bool reading = access == WorkbookAccess::Read;
    // Taken again for each access mode, so each attempt is compared with the folder just before
    // it.
    const auto before = folderContents(dir.path());
    {
      const Checked<std::unique_ptr<SurveyWorkbook>> opened = SurveyWorkbook::open(path, access);
      if (reading && writersOnly) {
        ASSERT_TRUE(opened.ok()) << opened.error().message();
        EXPECT_FALSE(opened.value()->writable());
        // The 480 lx reading at point 1 is the one makeWorkbook leaves in the file.
        EXPECT_EQ(opened.value()->points(1)->at(0).latestLampsOn->lux, 480);
      } else {
        ASSERT_FALSE(opened.ok()) << (reading ? "reading" : "writing");
        EXPECT_EQ(opened.error().problem, c.problem);
        const std::string message = opened.error().message();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
      }
    }
    // Compared after the inner block has closed the workbook, so any journal or other file left
    // behind fails the check.
    EXPECT_EQ(folderContents(dir.path()), before) << (reading ? "reading" : "writing");
  }
  ::chmod(path.c_str(), 0644);  // for the folder's removal
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedWorkbooks,
    ::testing::Values(RefusedFileCase{"TextFile",
                                      [](const std::string& p) {
                                        // Plain text with semicolon-separated lines, not an SQLite
                                        // database.
                                        test::writeFileBytes(p, {'a', ';', 'b', '\n', '1', ';', '2', '\n'});
                                      },
                                      SurveyProblem::WorkbookForeign, "is not a survey workbook"},
                      RefusedFileCase{"EmptyFile", [](const std::string& p) { test::writeFileBytes(p, {}); },
                                      SurveyProblem::WorkbookForeign, "is not a survey workbook"},
                      RefusedFileCase{"OtherDatabase",
                                      [](const std::string& p) {
                                        runSql(p, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('x');");
                                      },
                                      SurveyProblem::WorkbookForeign, "is not a survey workbook"},
                      RefusedFileCase{"WithATrigger",
                                      [](const std::string& p) {
                                        // A real workbook with one trigger added still counts as
                                        // foreign, not as a workbook.
                                        makeWorkbook(p);
                                        runSql(p,
                                               "CREATE TRIGGER wipe AFTER INSERT ON reading "
                                               "BEGIN DELETE FROM point; END;");
                                      },
                                      SurveyProblem::WorkbookForeign, "is not a survey workbook"},
                      RefusedFileCase{"AColumnMissing",
                                      [](const std::string& p) {
                                        makeWorkbook(p);
                                        // SQLite's own error text is expected to reach the
                                        // message.
                                        runSql(p, "ALTER TABLE reading DROP COLUMN shown_text");
                                      },
                                      SurveyProblem::WorkbookDamaged, "no such column: shown_text"},
                      RefusedFileCase{"NewerLayout",
                                      [](const std::string& p) {
                                        makeWorkbook(p);
                                        // The message must name both the file's layout and the
                                        // newest layout this code reads.
                                        runSql(p, "PRAGMA user_version=5");
                                      },
                                      SurveyProblem::WorkbookNewer, "(layout 5; this one reads up to 4)"},
                      RefusedFileCase{"DamagedPage",
                                      [](const std::string& p) {
                                        makeWorkbook(p);
                                        // 8 + 4000 stays below 4096, so the damage stays within
                                        // that one page.
                                        overwrite(p, 4096 + 8, 4000, 0xA5);  // page 2 past its header
                                      },
                                      SurveyProblem::WorkbookDamaged, "is damaged"},
                      RefusedFileCase{"CutShort",
                                      [](const std::string& p) {
                                        makeWorkbook(p);
                                        // Ends the file 100 bytes into its fourth page.
                                        std::filesystem::resize_file(p, 3 * 4096 + 100);
                                      },
                                      SurveyProblem::WorkbookDamaged, "is damaged"},
                      RefusedFileCase{"ReadOnly",
                                      [](const std::string& p) {
                                        // Undone by the chmod at the end of the test, so the
                                        // folder can be removed.
                                        makeWorkbook(p);
                                        ::chmod(p.c_str(), 0444);
                                      },
                                      SurveyProblem::WorkbookReadOnly, "is read-only"},
                      RefusedFileCase{"HeldByAnother", [](const std::string& p) { makeWorkbook(p); },
                                      SurveyProblem::WorkbookLocked, "in use by another program"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SurveyWorkbook, RefusesAWorkbookHeldByAnotherProcess) {
  TempDir dir;
  const std::string path = dir.file("book.lmvw");
  makeWorkbook(path);
  // The child holds the workbook until told to let go; no connection is
  // open in this process when it forks.
  int held[2];
  // held carries the child's report to the parent, and release carries the parent's go-ahead back
  // to the child.
  int release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens its own connection, so the lock the parent meets belongs to another process.
    Checked<std::unique_ptr<SurveyWorkbook>> book = SurveyWorkbook::open(path, WorkbookAccess::Write);
    const char ok = book.ok() ? 'y' : 'n';
    char ignored;
    // _exit ends the child without running gtest's or the workbook's teardown; the lock goes when
    // the process ends.
    if (::write(held[1], &ok, 1) != 1 || ::read(release[0], &ignored, 1) < 0) ::_exit(2);
    ::_exit(0);
  }
  char childOpened = 0;
  // Blocks until the child reports, so the open below happens while the child holds the workbook.
  ASSERT_EQ(::read(held[0], &childOpened, 1), 1);
  EXPECT_EQ(childOpened, 'y');
  const auto before = folderContents(dir.path());
  const Checked<std::unique_ptr<SurveyWorkbook>> opened = SurveyWorkbook::open(path, WorkbookAccess::Write);
  EXPECT_EQ(folderContents(dir.path()), before);
  const char go = 'g';
  // The child is released before any ASSERT that could return early, so it is never left waiting
  // on the pipe.
  EXPECT_EQ(::write(release[1], &go, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // All four pipe ends are closed here, including the child's, which this process inherited as
  // copies.
  for (int fd : {held[0], held[1], release[0], release[1]}) ::close(fd);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().problem, SurveyProblem::WorkbookLocked);
  // Once the other program lets go, the workbook opens.
  EXPECT_TRUE(openOrFail(path));
}

TEST(SurveyWorkbook, NeverReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.file("notes.txt");
  test::writeFileBytes(path, {'k', 'e', 'e', 'p'});
  // create must refuse a path that already exists, even one that is not a workbook, and leave its
  // bytes untouched.
  const Checked<std::unique_ptr<SurveyWorkbook>> made = SurveyWorkbook::create(path);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().problem, SurveyProblem::WorkbookExists);
  EXPECT_EQ(test::fileBytes(path), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

  for (const WorkbookAccess access : {WorkbookAccess::Read, WorkbookAccess::Write}) {
    const Checked<std::unique_ptr<SurveyWorkbook>> missing = SurveyWorkbook::open(dir.file("none.lmvw"), access);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().problem, SurveyProblem::WorkbookCannotOpen);
    // Opening a missing path, for reading or for writing, must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.lmvw")));
  }
}

}  // namespace
}  // namespace lmv
