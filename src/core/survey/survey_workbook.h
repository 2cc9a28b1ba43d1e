#pragma once
// The survey workbook: one SQLite file holding areas, their surveys with
// every fact a report states, the grid points and every reading taken. Each
// change is committed before the call returns, so a crash loses nothing the
// surveyor has seen accepted. A workbook is held exclusively while open.
// Files that are read-only, held by another program, not a workbook, of a
// newer version or damaged are refused and left exactly as they are.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "survey/point_reading.h"
#include "survey/requirement.h"
#include "survey/survey_error.h"
#include "survey/survey_grid.h"
#include "survey/survey_results.h"

struct sqlite3;

namespace lmv {

// The layout version this program writes (PRAGMA user_version).
inline constexpr int kWorkbookVersion = 1;

using SurveyTime = std::chrono::system_clock::time_point;

struct AreaRecord {
  int64_t id = 0;
  std::string name;
  double length = 0.0;  // metres
  double width = 0.0;
};

// What a survey states beside its values.
struct SurveyFacts {
  int64_t areaId = 0;
  std::string areaName;                    // as surveyed; the area may be renamed later
  GridRequest grid;                        // dimensions, border, rule and its parameters
  std::optional<double> planeHeight;       // working plane above the floor, metres
  std::optional<Requirement> requirement;  // none: results without a verdict
  std::string operatorName;
  SurveyTime startedAt{};
  std::string meterModel;
  std::string meterSerial;
  std::string meterFirmware;
  std::optional<double> warmUpMinutes;  // lamp warm-up before the first point
  bool daylightExcluded = false;
  std::string note;
};

struct StoredSurvey {
  int64_t id = 0;
  SurveyFacts facts;
  int columns = 0;  // n_x of the grid made when the survey was added
  int rows = 0;     // n_y
};

enum class SurveyPass { LampsOn, LampsOff };

// A reading offered as a point's value.
struct Capture {
  SurveyPass pass = SurveyPass::LampsOn;
  MeterReading reading;
  std::string shownText;  // as the window showed it, unit included if wanted
  SurveyTime takenAt{};
};

struct StoredReading {
  int64_t id = 0;  // grows with every reading of the workbook
  SurveyPass pass = SurveyPass::LampsOn;
  MeterReading reading;
  std::string shownText;
  double lux = 0.0;
  SurveyTime takenAt{};
};

struct StoredPoint {
  GridPoint place;
  PointState state = PointState::Open;
  std::optional<StoredReading> latestLampsOn;  // the reading that counts
  std::optional<StoredReading> latestLampsOff;
  int readingCount = 0;  // all readings kept, both passes
};

// The point as the results take it: the latest readings count.
PointValue pointValue(const StoredPoint& point);

class SurveyWorkbook {
 public:
  // A new workbook at path; an existing file is never replaced.
  static Checked<std::unique_ptr<SurveyWorkbook>> create(const std::string& path);
  // An existing workbook, held until the object goes.
  static Checked<std::unique_ptr<SurveyWorkbook>> open(const std::string& path);

  ~SurveyWorkbook();
  SurveyWorkbook(const SurveyWorkbook&) = delete;
  SurveyWorkbook& operator=(const SurveyWorkbook&) = delete;

  const std::string& path() const { return path_; }

  Checked<int64_t> addArea(const AreaRecord& area);
  std::vector<AreaRecord> areas() const;

  // Makes the grid of facts.grid and adds the survey with all its points
  // open; refused when the grid is.
  Checked<int64_t> addSurvey(const SurveyFacts& facts);
  std::vector<StoredSurvey> surveys() const;
  std::optional<StoredSurvey> survey(int64_t surveyId) const;

  // Keeps the reading (in lux, converted from foot-candles where shown so)
  // and, for the lamps-on pass, marks the point measured. Over-range,
  // no-value and no-sensor readings are refused and nothing is kept.
  std::optional<SurveyError> capture(int64_t surveyId, int pointNumber, const Capture& capture);

  // Marks a point skipped, obstructed or open again; its readings stay.
  // Measured is accepted only for a point with a lamps-on reading.
  std::optional<SurveyError> setPointState(int64_t surveyId, int pointNumber, PointState state);

  std::vector<StoredPoint> points(int64_t surveyId) const;
  std::vector<StoredReading> readings(int64_t surveyId, int pointNumber) const;

 private:
  SurveyWorkbook(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}
  std::optional<SurveyError> writeFailed() const;

  std::string path_;
  sqlite3* db_;
};

}  // namespace lmv
