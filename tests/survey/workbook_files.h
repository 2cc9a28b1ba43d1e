#pragma once
// Workbooks of the survey tests as real SQLite files: made, opened, read
// and changed behind the program's back with SQLite alone, and a folder's
// contents compared before and after.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "monitor/value_codes.h"
#include "survey/survey_workbook.h"
#include "test_files.h"

namespace lmv::test {

// 2026-12-09 08:00:00 UTC and later.
inline const SurveyTime kStart = SurveyTime{std::chrono::seconds(1796803200)};

inline std::unique_ptr<SurveyWorkbook> createOrFail(const std::string& path) {
  Checked<std::unique_ptr<SurveyWorkbook>> made = SurveyWorkbook::create(path);
  EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().message());
  return made.ok() ? std::move(made.value()) : nullptr;
}

inline std::unique_ptr<SurveyWorkbook> openOrFail(const std::string& path,
                                                  WorkbookAccess access = WorkbookAccess::Write) {
  Checked<std::unique_ptr<SurveyWorkbook>> opened = SurveyWorkbook::open(path, access);
  EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().message());
  return opened.ok() ? std::move(opened.value()) : nullptr;
}

// An office of 4 × 3 m with a free 3 × 2 grid, judged against EN 12464-1's
// modified writing requirement.
inline SurveyFacts officeFacts(int64_t areaId) {
  SurveyFacts f;
  f.areaId = areaId;
  f.areaName = "Office 2.14";
  f.grid.length = 4;
  f.grid.width = 3;
  f.grid.border = 0;
  f.grid.rule = GridRule::Free;
  f.grid.freeColumns = 3;
  f.grid.freeRows = 2;
  f.planeHeight = 0.75;
  f.requirement = requirementFromPreset(*findRequirementPreset("en12464-2021-office-writing"), true);
  f.operatorName = "M. Sato";
  f.startedAt = kStart;
  f.meterModel = "LX5811";
  f.meterSerial = "SN0042";
  f.meterFirmware = "1.03";
  f.warmUpMinutes = 20;
  f.daylightExcluded = false;
  f.note = "blinds down";
  return f;
}

inline Capture lux(int32_t code, int32_t range, SurveyTime at, SurveyPass pass = SurveyPass::LampsOn) {
  return Capture{pass, MeterReading{code, range, UnitLux}, std::to_string(code) + " lx", at};
}

// A workbook of one office whose point 1 reads 480 lx.
inline void makeWorkbook(const std::string& path) {
  auto book = createOrFail(path);
  ASSERT_TRUE(book);
  const int64_t surveyId = *book->addSurvey(officeFacts(*book->addArea({0, "Office", 4, 3})));
  ASSERT_FALSE(book->capture(surveyId, 1, lux(480, 3, kStart)));
}

// SQL run on the file by SQLite alone, as another program would.
inline void runSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The folder's names and every file's bytes.
inline std::map<std::string, std::vector<uint8_t>> folderContents(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out[e.path().filename().string()] = fileBytes(e.path().string());
  return out;
}

}  // namespace lmv::test
