// Who may read and write a workbook: one writer at a time and any number
// of readers beside it; read-only files and folders read and not written;
// and a program killed at any write while it makes a workbook or adds a
// survey leaves nothing half done that is then refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "killing_vfs.h"
#include "survey/survey_outcome.h"
#include "unprivileged.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;

int64_t readingsBySqlite(const std::string& path) {
  sqlite3* db = nullptr;
  int64_t n = -1;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM reading", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return n;
}

TEST(WorkbookAccess, ReadersGoOnWhileOneWriterHoldsTheWorkbook) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  ASSERT_NO_FATAL_FAILURE(makeWorkbook(path));
  auto writer = openOrFail(path, WorkbookAccess::Write);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->writable());
  // A second writer is refused at once, in this program as in another.
  const auto second = SurveyWorkbook::open(path, WorkbookAccess::Write);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().problem, SurveyProblem::WorkbookLocked);
  // Readers are let in: a list or a report of this program, and sqlite3.
  auto reader = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->writable());
  ASSERT_FALSE(writer->capture(1, 2, lux(490, 3, kStart)));
  const auto points = reader->points(1);
  ASSERT_TRUE(points.ok()) << points.error().message();
  ASSERT_TRUE(points->at(1).latestLampsOn);
  EXPECT_EQ(points->at(1).latestLampsOn->lux, 490) << "the reader sees what the writer kept";
  EXPECT_EQ(readingsBySqlite(path), 2);
  // A reader never holds the writer back.
  ASSERT_FALSE(writer->capture(1, 3, lux(500, 3, kStart)));
  EXPECT_EQ(reader->points(1)->at(2).latestLampsOn->lux, 500);
  // Once the writer lets go, another may write; nothing is left beside the
  // workbook.
  writer.reset();
  reader.reset();
  EXPECT_TRUE(openOrFail(path, WorkbookAccess::Write));
  EXPECT_EQ(folderContents(dir.path()).size(), 1u);
}

TEST(WorkbookAccess, AWorkbookOpenForReadingRefusesEveryChange) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  ASSERT_NO_FATAL_FAILURE(makeWorkbook(path));
  const auto before = folderContents(dir.path());
  const auto book = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(book);
  std::vector<std::optional<SurveyError>> refusals{book->capture(1, 2, lux(490, 3, kStart)),
                                                   book->setPointState(1, 2, PointState::Skipped)};
  const auto survey = book->addSurvey(officeFacts(1));
  refusals.push_back(survey.ok() ? std::nullopt : std::optional(survey.error()));
  const auto area = book->addArea({0, "Hall", 9, 9});
  refusals.push_back(area.ok() ? std::nullopt : std::optional(area.error()));
  for (const auto& refused : refusals) {
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->problem, SurveyProblem::WorkbookViewOnly);
    EXPECT_NE(refused->message().find("open for viewing only"), std::string::npos) << refused->message();
  }
  EXPECT_EQ(folderContents(dir.path()), before);
}

struct ReadOnlyCase {
  const char* name;
  mode_t fileMode;
  mode_t folderMode;
  bool walMode;  // left in WAL mode by another program, with no -wal file beside it
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyWorkbooks : public testing::TestWithParam<ReadOnlyCase> {};

// An archived survey or a colleague's file: listed and reported, never
// written, and nothing is left beside it.
TEST_P(ReadOnlyWorkbooks, AreReadAndNotWritten) {
  const ReadOnlyCase& c = GetParam();
  TempDir dir;
  const std::string folder = dir.file("archive");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/site.lxsv";
  ASSERT_NO_FATAL_FAILURE(makeWorkbook(path));
  if (c.walMode) ASSERT_NO_FATAL_FAILURE(runSql(path, "PRAGMA journal_mode=WAL"));
  giveToUnprivileged(dir.path(), 0755);
  giveToUnprivileged(path, c.fileMode);
  giveToUnprivileged(folder, c.folderMode);
  const auto before = folderContents(folder);
  // As the user (not root, for whom a folder is never read-only).
  const std::optional<int> status = runUnprivileged([&] {
    auto reading = SurveyWorkbook::open(path, WorkbookAccess::Read);
    if (!reading) return 10;
    const auto points = reading.value()->points(1);
    if (!points || !points->at(0).latestLampsOn || points->at(0).latestLampsOn->lux != 480) return 11;
    reading.value().reset();
    const auto writing = SurveyWorkbook::open(path, WorkbookAccess::Write);
    if (writing || writing.error().problem != SurveyProblem::WorkbookReadOnly) return 12;
    if (writing.error().message().find("capturing and new surveys need write access") == std::string::npos) return 13;
    return 0;
  });
  ASSERT_TRUE(status) << "no unprivileged check could run";
  EXPECT_EQ(*status, 0) << "10: not opened for reading, 11: not read, 12: not refused for writing, 13: no reason";
  EXPECT_EQ(folderContents(folder), before);
  ::chmod(folder.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyWorkbooks,
                         testing::Values(ReadOnlyCase{"ReadOnlyFile", 0444, 0755, false},
                                         ReadOnlyCase{"ReadOnlyFolder", 0644, 0555, false},
                                         ReadOnlyCase{"WalModeInAReadOnlyFolder", 0644, 0555, true},
                                         ReadOnlyCase{"WalModeReadOnlyFile", 0444, 0755, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkbookAccess, AWriterPutsAWorkbookLeftInWalModeBackToOneFile) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  ASSERT_NO_FATAL_FAILURE(makeWorkbook(path));
  ASSERT_NO_FATAL_FAILURE(runSql(path, "PRAGMA journal_mode=WAL"));
  {
    auto book = openOrFail(path, WorkbookAccess::Write);
    ASSERT_TRUE(book);
    ASSERT_FALSE(book->capture(1, 2, lux(490, 3, kStart)));
  }
  EXPECT_EQ(folderContents(dir.path()).size(), 1u) << "a -wal or -shm file was left";
  EXPECT_EQ(fileBytes(path).at(18), 1) << "still in WAL mode";
  EXPECT_EQ(readingsBySqlite(path), 2);
}

// "survey new" of an area: the workbook made when there is none, the area
// added with its first survey.
bool surveyNew(const std::string& path, const std::string& area) {
  auto book = std::filesystem::exists(path) ? SurveyWorkbook::open(path, WorkbookAccess::Write)
                                            : SurveyWorkbook::create(path);
  if (!book) return false;
  SurveyFacts facts = officeFacts(0);
  facts.areaName = area;
  return book.value()->addSurvey(facts).ok();
}

// What a later start finds: a workbook that reads (also where a change was
// cut off mid-way) in which every area has its survey; and "survey new"
// run again works.
void expectNothingHalfDone(const std::string& path, int n) {
  SCOPED_TRACE("killed before change " + std::to_string(n));
  if (!std::filesystem::exists(path)) return;
  {
    const auto book = openOrFail(path, WorkbookAccess::Read);
    ASSERT_TRUE(book);
    const auto areas = book->areas();
    const auto surveys = book->surveys();
    ASSERT_TRUE(areas.ok() && surveys.ok());
    std::set<int64_t> surveyed;
    for (const StoredSurvey& s : *surveys) {
      surveyed.insert(s.facts.areaId);
      const auto outcome = surveyOutcome(*book, s);
      ASSERT_TRUE(outcome.ok()) << outcome.error().message();
    }
    for (const AreaRecord& a : *areas) EXPECT_TRUE(surveyed.count(a.id)) << "area " << a.name << " has no survey";
  }
  EXPECT_TRUE(surveyNew(path, "Office"));
}

TEST(WorkbookKilled, WhileMakingAWorkbookLeavesNoFileThatIsRefused) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  bool done = false;
  int n = 1;
  int killedWithTheFileThere = 0;
  for (; !done && n < 300; ++n) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
    done = doneBeforeTheKill(n, [&] { return surveyNew(path, "Office"); });
    if (!done && std::filesystem::exists(path)) ++killedWithTheFileThere;
    ASSERT_NO_FATAL_FAILURE(expectNothingHalfDone(path, n));
  }
  EXPECT_TRUE(done) << "still killed after " << n << " changes";
  // Killed both before the workbook had its name and after.
  EXPECT_GT(killedWithTheFileThere, 0);
  EXPECT_LT(killedWithTheFileThere, n - 2);
}

TEST(WorkbookKilled, WhileAddingAnAreaAndItsFirstSurveyLeavesBothOrNeither) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  const std::string kept = dir.file("kept");
  ASSERT_NO_FATAL_FAILURE(makeWorkbook(kept));
  bool done = false;
  int n = 1;
  int cutOffMidway = 0;  // a journal left to put the file back (read first by a reader)
  for (; !done && n < 300; ++n) {
    std::filesystem::copy_file(kept, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path + "-journal");
    done = doneBeforeTheKill(n, [&] { return surveyNew(path, "Meeting room"); });
    if (!done && std::filesystem::exists(path + "-journal")) ++cutOffMidway;
    ASSERT_NO_FATAL_FAILURE(expectNothingHalfDone(path, n));
    // The reading kept before is still there.
    const auto book = openOrFail(path, WorkbookAccess::Read);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->points(1)->at(0).latestLampsOn->lux, 480);
  }
  EXPECT_TRUE(done) << "still killed after " << n << " changes";
  EXPECT_GT(cutOffMidway, 0);
}

}  // namespace
}  // namespace lmv
