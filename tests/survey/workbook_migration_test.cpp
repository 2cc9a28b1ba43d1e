// A workbook of layout 1, made by the program before layout 2 (with its
// command line and the simulated meter: "survey new" of an office with a
// free 3 x 3 grid and the modified EN 12464-1 writing requirement, its
// capture with a skip, an obstructed point and a point measured again, a
// lamps-off pass of two points; a school classroom read in foot-candles; a
// second survey of the office by the room index; a corridor not yet
// measured): read as it is where it cannot be written, and brought to
// layout 2 with every row kept where it can.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "killing_vfs.h"
#include "survey/survey_outcome.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;

const std::string kLayout1 = LMV_SOURCE_DIR "/tests/survey/workbook-v1.lxsv";

// Every row of a query by SQLite alone, each as its values joined by '|'.
std::vector<std::string> rowsBySqlite(const std::string& path, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const auto* text = sqlite3_column_text(s, c);
        row += (c ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : std::string("NULL"));
      }
      out.push_back(row);
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

int layoutOf(const std::string& path) {
  const auto rows = rowsBySqlite(path, "PRAGMA user_version");
  return rows.empty() ? -1 : std::stoi(rows[0]);
}

// What layout 1 holds, column by column as it stored them.
struct Layout1Rows {
  std::vector<std::string> areas, surveys, points, readings;
  explicit Layout1Rows(const std::string& path)
      : areas(rowsBySqlite(path, "SELECT * FROM area ORDER BY id")),
        surveys(rowsBySqlite(path, std::string("SELECT id, ") + kLayout1SurveyColumns + " FROM survey ORDER BY id")),
        points(rowsBySqlite(path, "SELECT * FROM point ORDER BY survey_id, number")),
        readings(rowsBySqlite(path, "SELECT * FROM reading ORDER BY id")) {}
  bool operator==(const Layout1Rows&) const = default;
  static constexpr const char* kLayout1SurveyColumns =
      "area_id, area_name, length_m, width_m, border_m, plane_height_m, grid_rule, columns, rows, "
      "luminaire_height_m, room_index_accuracy_percent, operator, started_at, meter_model, meter_serial, "
      "meter_firmware, warm_up_minutes, daylight_excluded, note, requirement_key, requirement_name_en, "
      "requirement_name_ja, requirement_source, requirement_modified, requirement_judging, required_lux, "
      "required_uniformity, required_max_to_min, desirable_lux, desirable_max_to_min";
};

// The workbook as the program reads it: every survey's outcome.
std::vector<SurveyOutcome> outcomes(const SurveyWorkbook& book) {
  std::vector<SurveyOutcome> out;
  const auto surveys = book.surveys();
  EXPECT_TRUE(surveys.ok()) << surveys.error().message();
  if (!surveys) return out;
  for (const StoredSurvey& s : *surveys) {
    const auto o = surveyOutcome(book, s);
    EXPECT_TRUE(o.ok()) << o.error().message();
    if (o) out.push_back(*o);
  }
  return out;
}

void expectTheSurveysOfLayout1(const std::vector<SurveyOutcome>& o) {
  ASSERT_EQ(o.size(), 4u);
  // The office: point 1 measured (505 lx, 512 lx with the lamps off), 3
  // skipped, 4 obstructed, 5 measured twice, 7 to 9 open.
  const SurveyOutcome& office = o[0];
  EXPECT_EQ(office.survey.facts.areaName, "Office 2.14");
  EXPECT_EQ(office.results.measured, 4);
  EXPECT_EQ(office.results.skipped, 1);
  EXPECT_EQ(office.results.obstructed, 1);
  EXPECT_EQ(office.results.open, 3);
  EXPECT_EQ(office.verdict.outcome, Outcome::Incomplete);
  ASSERT_TRUE(office.points[0].latestLampsOn && office.points[0].latestLampsOff);
  EXPECT_EQ(office.points[0].latestLampsOn->lux, 505);
  EXPECT_EQ(office.points[0].latestLampsOff->lux, 512);
  EXPECT_EQ(office.points[4].readingCount, 2);
  ASSERT_TRUE(office.survey.facts.requirement);
  EXPECT_TRUE(office.survey.facts.requirement->modified);
  EXPECT_EQ(office.survey.facts.requirement->sourceJapanese, "EN 12464-1:2021 事務所の表");
  EXPECT_EQ(office.survey.facts.note, "blinds down, 会議の後");
  EXPECT_FALSE(office.survey.facts.utcOffsetMinutes);  // layout 1 did not say
  // The classroom in foot-candles: 2.97 fc kept as 31.96908 lx.
  const SurveyOutcome& classroom = o[1];
  EXPECT_EQ(classroom.survey.facts.grid.rule, GridRule::JapaneseSchool);
  EXPECT_EQ(classroom.results.measured, 9);
  EXPECT_EQ(classroom.points[0].latestLampsOn->reading.unitCode, UnitFootCandle);
  EXPECT_DOUBLE_EQ(classroom.points[0].latestLampsOn->lux, 31.96908);
  EXPECT_EQ(classroom.verdict.outcome, Outcome::Fail);
  EXPECT_EQ(classroom.survey.facts.requirement->sourceJapanese, "学校環境衛生基準（9 点法）");
  EXPECT_EQ(o[2].survey.facts.grid.rule, GridRule::RoomIndex);
  EXPECT_EQ(o[2].verdict.outcome, Outcome::Pass);
  EXPECT_EQ(o[3].points.size(), 396u);
}

TEST(WorkbookLayout1, IsReadAsItIsWhereItIsNotWritten) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  std::filesystem::copy_file(kLayout1, path);
  const auto before = folderContents(dir.path());
  {
    const auto book = openOrFail(path, WorkbookAccess::Read);
    ASSERT_TRUE(book);
    ASSERT_NO_FATAL_FAILURE(expectTheSurveysOfLayout1(outcomes(*book)));
  }
  EXPECT_EQ(folderContents(dir.path()), before);
  EXPECT_EQ(layoutOf(path), 1);
}

TEST(WorkbookLayout1, IsBroughtToLayout2KeepingEveryRowWhenOpenedForWriting) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  std::filesystem::copy_file(kLayout1, path);
  const Layout1Rows before(path);
  ASSERT_EQ(before.readings.size(), 20u);
  ASSERT_EQ(before.points.size(), 418u);
  {
    const auto book = openOrFail(path, WorkbookAccess::Write);
    ASSERT_TRUE(book);
  }
  EXPECT_EQ(layoutOf(path), 2);
  EXPECT_TRUE(Layout1Rows(path) == before) << "a row of layout 1 changed";
  EXPECT_EQ(rowsBySqlite(path,
                         "SELECT id, client, site_address, calibration_date, certificate_number, accuracy_class, "
                         "utc_offset_minutes, requirement_source_ja FROM survey ORDER BY id"),
            (std::vector<std::string>{"1||||||NULL|EN 12464-1:2021 事務所の表", "2||||||NULL|学校環境衛生基準（9 点法）",
                                      "3||||||NULL|", "4||||||NULL|"}));
  EXPECT_EQ(folderContents(dir.path()).size(), 1u);

  // As layout 2 it reads the same, and takes captures and new surveys.
  auto book = openOrFail(path, WorkbookAccess::Write);
  ASSERT_TRUE(book);
  ASSERT_NO_FATAL_FAILURE(expectTheSurveysOfLayout1(outcomes(*book)));
  ASSERT_FALSE(book->capture(1, 7, lux(490, 3, kStart)));
  SurveyFacts facts = officeFacts(0);
  facts.client = "ACME";
  facts.utcOffsetMinutes = 540;
  const auto added = book->addSurvey(facts);
  ASSERT_TRUE(added.ok()) << added.error().message();
  EXPECT_EQ(book->survey(*added).value()->facts.client, "ACME");
  EXPECT_EQ(book->points(1)->at(6).latestLampsOn->lux, 490);
}

// Killed at any write of the change to layout 2: the workbook is still of
// layout 1 or already of layout 2, every row of layout 1 as it was.
TEST(WorkbookLayout1, KilledWhileBroughtToLayout2LosesNothing) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  const Layout1Rows kept(kLayout1);
  bool done = false;
  int n = 1;
  for (; !done && n < 100; ++n) {
    std::filesystem::copy_file(kLayout1, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path + "-journal");
    done = doneBeforeTheKill(n, [&] { return SurveyWorkbook::open(path, WorkbookAccess::Write).ok(); });
    SCOPED_TRACE("killed before change " + std::to_string(n));
    {
      const auto book = openOrFail(path, WorkbookAccess::Read);
      ASSERT_TRUE(book);
      ASSERT_NO_FATAL_FAILURE(expectTheSurveysOfLayout1(outcomes(*book)));
    }
    const int layout = layoutOf(path);
    EXPECT_TRUE(layout == 1 || layout == 2) << layout;
    EXPECT_TRUE(Layout1Rows(path) == kept);
  }
  EXPECT_TRUE(done) << "still killed after " << n << " changes";
  EXPECT_EQ(layoutOf(path), 2);
}

}  // namespace
}  // namespace lmv
