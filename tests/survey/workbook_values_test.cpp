// A workbook changed behind the program's back (by sqlite3, another tool,
// damage) is refused with the value and its place named as soon as that
// value is read, never drawn, judged or reported; a read that fails part
// way says why instead of giving part of the answer.
#include <gtest/gtest.h>

#include <string>

#include "survey/survey_outcome.h"
#include "ui/language_table.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;

// Everything a list, a report and the window read of a workbook, in that
// order: the first refusal, or nothing.
std::optional<SurveyError> readEverything(const SurveyWorkbook& book) {
  const auto areas = book.areas();
  if (!areas) return areas.error();
  const auto surveys = book.surveys();
  if (!surveys) return surveys.error();
  for (const StoredSurvey& s : *surveys) {
    const auto outcome = surveyOutcome(book, s);
    if (!outcome) return outcome.error();
    for (const StoredPoint& p : outcome->points)
      if (const auto readings = book.readings(s.id, p.place.number); !readings) return readings.error();
  }
  return std::nullopt;
}

struct ValueCase {
  const char* name;
  const char* sql;    // run on a workbook of one office whose point 1 reads 480 lx
  const char* named;  // in the refusal: where, the column and the value
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ValuesNeverWritten : public testing::TestWithParam<ValueCase> {};

TEST_P(ValuesNeverWritten, RefuseTheWorkbookWithTheValueNamed) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  ASSERT_NO_FATAL_FAILURE(makeWorkbook(path));
  ASSERT_NO_FATAL_FAILURE(runSql(path, GetParam().sql));
  const auto before = folderContents(dir.path());
  for (const WorkbookAccess access : {WorkbookAccess::Read, WorkbookAccess::Write}) {
    const auto book = openOrFail(path, access);
    ASSERT_TRUE(book);
    const std::optional<SurveyError> refused = readEverything(*book);
    ASSERT_TRUE(refused) << "read as if it were the program's own";
    EXPECT_EQ(refused->problem, SurveyProblem::WorkbookValueInvalid) << refused->message();
    for (const int language : {kLanguageEnglish, kLanguageJapanese}) {
      const std::string message = refused->message(language);
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;
    }
  }
  EXPECT_EQ(folderContents(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValuesNeverWritten,
    testing::Values(
        // A grid far beyond the 10,000 points: no picture is drawn of it.
        ValueCase{"GridOf100000By100000", "UPDATE survey SET columns = 100000, rows = 100000",
                  "survey 1: columns = 100000"},
        ValueCase{"GridItsFactsDoNotMake", "UPDATE survey SET grid_rule = 'EN 12464-1:2021'",
                  "survey 1: columns = 3, rows = 2"},
        ValueCase{"PointMissing", "DELETE FROM point WHERE number = 6", "survey 1: points = 5"},
        ValueCase{"PointOutsideTheArea", "UPDATE point SET x_m = 1e300 WHERE number = 2",
                  "survey 1, point 2: x_m = 1e+300"},
        ValueCase{"PointNumberedOutOfPlace", "UPDATE point SET row = 2 WHERE number = 3",
                  "survey 1, point 3: number = 3"},
        ValueCase{"MeasuredWithoutAReading", "UPDATE point SET state = 'measured' WHERE number = 5",
                  "point 5: state = 'measured'"},
        // 1e16 and 1e16 + 2 lx made the isolux levels loop for ever.
        ValueCase{"LuxNoReadingGives", "UPDATE reading SET lux = 1e16", "reading 1: lux = 1e+16"},
        ValueCase{"LuxNotFinite", "UPDATE reading SET lux = 9e999", "reading 1: lux = inf"},
        ValueCase{"ReadingBeyondTheMeter", "UPDATE reading SET value_code = 2000000000, lux = 2e9",
                  "reading 1: value_code = 2000000000, range_index = 3"},
        ValueCase{"RangeTheMeterHasNot", "UPDATE reading SET range_index = 9", "range_index = 9"},
        ValueCase{"ReadingOfNoPoint",
                  "INSERT INTO reading(survey_id, point_number, pass, value_code, range_index, unit_code, "
                  "shown_text, lux, taken_at) VALUES (1, 99, 'lamps_on', 500, 3, 0, '500', 500, "
                  "'2026-12-13T08:00:00.000Z')",
                  "reading 2: point_number = 99"},
        ValueCase{"TextWhereANumberGoes", "UPDATE survey SET length_m = 'long'", "survey 1: length_m = 'long'"},
        ValueCase{"NoteTooLong", "UPDATE survey SET note = printf('%.5000c', 'x')", "survey 1: note = 5000 bytes"},
        ValueCase{"ShownTextTooLong", "UPDATE reading SET shown_text = printf('%.300c', '9')",
                  "reading 1: shown_text = 300 bytes"},
        ValueCase{"UnknownGridRule", "UPDATE survey SET grid_rule = 'diagonal'", "grid_rule = 'diagonal'"},
        ValueCase{"AreaOfTheSurveyMissing", "UPDATE survey SET area_id = 9", "survey 1: area_id = 9"},
        ValueCase{"UniformityAboveOne", "UPDATE survey SET required_uniformity = 7", "required_uniformity = 7"},
        ValueCase{"AreaOfNegativeLength", "UPDATE area SET length_m = -4", "area 1: length_m = -4"},
        // Times beyond what the clock counts, and times of another form,
        // are refused rather than overflow the clock's arithmetic.
        ValueCase{"StartBeyondTheClock", "UPDATE survey SET started_at = '3025-12-13T07:10:33.292Z'",
                  "survey 1: started_at = '3025-12-13T07:10:33.292Z'"},
        ValueCase{"TimeOfAnotherForm",
                  "UPDATE reading SET taken_at = '2026-12-13T05:50:32.9999999999999999999999Z'",
                  "reading 1: taken_at = '2026-12-13T05:50:32.99999"},
        ValueCase{"DayTheCalendarHasNot", "UPDATE reading SET taken_at = '2026-02-30T05:50:32.999Z'",
                  "taken_at = '2026-02-30T05:50:32.999Z'"}),
    [](const auto& info) { return std::string(info.param.name); });

// An index that lost a row behind SQLite's back: the pages check as sound
// on opening, and the rows read fail only as they are read.
void dropAReadingBehindTheIndex(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage, sql FROM sqlite_schema WHERE name = 'reading_of_point'", -1, &s,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  const int root = sqlite3_column_int(s, 0);
  const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  sqlite3_finalize(s);
  sqlite3_close(db);
  runSql(path, "PRAGMA writable_schema = ON; DELETE FROM sqlite_schema WHERE name = 'reading_of_point'");
  runSql(path, "DELETE FROM reading WHERE id = 2");
  const std::string back = "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema VALUES ('index', "
                           "'reading_of_point', 'reading', " +
                           std::to_string(root) + ", '" + sql + "')";
  runSql(path, back.c_str());
}

TEST(WorkbookReads, ARowThatFailsPartWayIsReportedNotLeftOut) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  {
    auto book = createOrFail(path);
    ASSERT_TRUE(book);
    const int64_t survey = *book->addSurvey(officeFacts(*book->addArea({0, "Office", 4, 3})));
    ASSERT_FALSE(book->capture(survey, 1, lux(480, 3, kStart)));
    ASSERT_FALSE(book->capture(survey, 2, lux(490, 3, kStart)));
  }
  ASSERT_NO_FATAL_FAILURE(dropAReadingBehindTheIndex(path));
  const auto book = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(book);
  const auto points = book->points(1);
  ASSERT_FALSE(points.ok()) << "a short list of readings: point 2 read as open";
  EXPECT_EQ(points.error().problem, SurveyProblem::WorkbookDamaged);
  EXPECT_NE(points.error().message().find("malformed"), std::string::npos) << points.error().message();
  const auto readings = book->readings(1, 2);
  ASSERT_FALSE(readings.ok());
  EXPECT_EQ(readings.error().problem, SurveyProblem::WorkbookDamaged);
}

}  // namespace
}  // namespace lmv
