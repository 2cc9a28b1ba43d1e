#pragma once
// The survey workbook: one SQLite file holding areas, their surveys with
// every fact a report states, the grid points and every reading taken. Each
// change is committed before the call returns, so a crash loses nothing the
// surveyor has seen accepted.
//
// One program writes a workbook at a time (it holds the writer's lock from
// opening to closing), and any number read it meanwhile: this program's
// lists and reports, or sqlite3. Reading needs no write access, so an
// archived or a colleague's read-only workbook lists and reports. A file
// that is not a workbook, of a newer version or damaged is refused and left
// exactly as it is, and so is one that holds a value this program never
// writes (see workbook_checks.h): every value is checked as it is read.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "survey/escape_route.h"
#include "daylight/daylight_point.h"
#include "daylight/daylight_results.h"
#include "survey/point_reading.h"
#include "survey/requirement.h"
#include "survey/survey_error.h"
#include "survey/survey_grid.h"
#include "survey/survey_results.h"
#include "survey/workbook_file.h"

struct sqlite3;

namespace lmv {

// The layout version this program writes (PRAGMA user_version). A
// workbook of layout 1 is read as it is, and brought to layout 2 (every
// reading kept) when it is opened for writing. Layout 3 adds the facts of
// escape-lighting surveys (table escape_survey): a workbook is brought to
// it by its first such survey, so that one without stays readable by the
// program of layout 2.
// Layout 4 adds the daylight-factor surveys (tables daylight_survey,
// outdoor_reading, daylight_reading) in the same way, with those of layout
// 3 when they are not there yet.
inline constexpr int kWorkbookVersion = 4;
inline constexpr int kPlainWorkbookVersion = 2;
inline constexpr int kEscapeWorkbookVersion = 3;

using SurveyTime = std::chrono::system_clock::time_point;

struct AreaRecord {
  int64_t id = 0;
  std::string name;
  double length = 0.0;  // metres
  double width = 0.0;
};

// The meter's accuracy class after DIN 5032-7: a total error of at most
// 3 % (L), 5 % (A), 10 % (B) or 20 % (C).
enum class AccuracyClass { L, A, B, C };

// The meter as it identified itself.
struct MeterFacts {
  std::string model;
  std::string serial;
  std::string firmware;
};

// What a daylight-factor survey states beside the facts of every survey:
// the outdoor meter, what the points are judged by, and the room and sky as
// they were.
struct DaylightFacts {
  // The name or serial number the outdoor meter goes by; empty when E_out
  // is typed by the user for each point (or once for all).
  std::string outdoorMeter;
  MeterFacts outdoor;  // as it identified itself, kept by its first reading
  std::optional<AccuracyClass> outdoorClass;
  double lowOutdoorLux = kDefaultLowOutdoorLux;  // E_out below it: doubtful
  DaylightRequirement requirement;
  std::string orientation;          // of the windows: "S", "south-west", "200°"
  std::optional<double> roomHeight;  // metres; length and width are the area's
  std::string windowSizes;
  std::string glazing;
  std::string skyState;
  bool overcastConfirmed = false;  // the user confirmed a fully overcast sky
  std::string obstructions;        // outside obstructions and shading
  std::string roomState;           // furniture, blinds, lamps off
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
  std::string client;             // the client or the project
  std::string siteAddress;
  std::string calibrationDate;    // the meter's last calibration, "YYYY-MM-DD"; empty when not stated
  std::string certificateNumber;  // of that calibration
  std::optional<AccuracyClass> accuracyClass;
  // Minutes east of UTC where the survey is taken, at its start: its times
  // are shown there. None for a survey kept by layout 1.
  std::optional<int> utcOffsetMinutes;
  // An escape-lighting survey's kind and conditions; none for a lighting
  // survey of a working plane. An escape route's points are laid by its
  // route layout (grid is then the free grid routeGridRequest gives).
  std::optional<EscapeFacts> escape;
  // A daylight-factor survey: its points are E_in against E_out.
  std::optional<DaylightFacts> daylight;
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
  // The meter that gave it: kept with the survey by its first capture when
  // the survey states none.
  std::optional<MeterFacts> meter;
  // A lamps-on capture of a daylight-factor survey: E_out at takenAt, and
  // why the pair may not be trusted. The factor is the workbook's own,
  // from the reading's lux.
  std::optional<double> outdoorLux;
  uint32_t doubts = kDoubtNone;
  bool outdoorTyped = false;  // typed by the user, not read
};

// A reading of a daylight-factor survey with its outdoor value.
struct StoredDaylight {
  double outdoorLux = 0.0;
  double factor = 0.0;  // DF, percent
  uint32_t doubts = kDoubtNone;
  bool typed = false;
};

struct StoredReading {
  int64_t id = 0;  // grows with every reading of the workbook
  SurveyPass pass = SurveyPass::LampsOn;
  MeterReading reading;
  std::string shownText;
  double lux = 0.0;
  SurveyTime takenAt{};
  std::optional<StoredDaylight> daylight;  // lamps-on readings of daylight-factor surveys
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

enum class WorkbookAccess {
  Read,   // lists, reports, viewing: the file and its folder may be read-only
  Write,  // capturing and new surveys: the writer's lock is held while open
};

class SurveyWorkbook {
 public:
  // A new workbook at path, open for writing; an existing file is never
  // replaced, and a program killed while making it leaves no file at path.
  static Checked<std::unique_ptr<SurveyWorkbook>> create(const std::string& path);
  // An existing workbook. For writing it is refused when the file or its
  // folder is read-only or another program writes it.
  static Checked<std::unique_ptr<SurveyWorkbook>> open(const std::string& path, WorkbookAccess access);

  ~SurveyWorkbook();
  SurveyWorkbook(const SurveyWorkbook&) = delete;
  SurveyWorkbook& operator=(const SurveyWorkbook&) = delete;

  const std::string& path() const { return path_; }
  // Opened for writing; the changes below are refused (WorkbookViewOnly)
  // otherwise.
  bool writable() const { return lock_.held(); }

  Checked<int64_t> addArea(const AreaRecord& area);

  // Makes the grid of facts.grid and adds the survey with all its points
  // open; refused when the grid is, or a text is too long to keep. With
  // facts.areaId 0 the survey is of the area named facts.areaName, which is
  // added (with the survey's dimensions) when the workbook has none of that
  // name: area and survey in one transaction, so that no area is ever left
  // without its first survey.
  Checked<int64_t> addSurvey(const SurveyFacts& facts);

  // Keeps the reading (in lux, converted from foot-candles where shown so)
  // and, for the lamps-on pass, marks the point measured. Over-range,
  // no-value, no-sensor and impossible readings are refused and nothing is
  // kept.
  std::optional<SurveyError> capture(int64_t surveyId, int pointNumber, const Capture& capture);

  // Marks a point skipped, obstructed or open again; its readings stay.
  // Measured is accepted only for a point with a lamps-on reading.
  std::optional<SurveyError> setPointState(int64_t surveyId, int pointNumber, PointState state);

  // What the workbook holds, each value checked: a value the program never
  // writes, or a read that fails part way, refuses the whole answer with its
  // reason instead of giving part of it.
  Checked<std::vector<AreaRecord>> areas() const;
  Checked<std::vector<StoredSurvey>> surveys() const;
  // The survey of that id; none when the workbook has no such survey.
  Checked<std::optional<StoredSurvey>> survey(int64_t surveyId) const;
  // The points of a survey in their order, with their latest readings.
  Checked<std::vector<StoredPoint>> points(int64_t surveyId) const;
  Checked<std::vector<StoredReading>> readings(int64_t surveyId, int pointNumber) const;

  // The outdoor meter's readings of a daylight-factor survey, kept in one
  // transaction, in time order after those kept before; meter is kept with
  // the survey when it states none yet.
  std::optional<SurveyError> addOutdoorReadings(int64_t surveyId, std::span<const OutdoorReading> readings,
                                                const std::optional<MeterFacts>& meter = std::nullopt);
  Checked<std::vector<OutdoorReading>> outdoorReadings(int64_t surveyId) const;
  // A daylight reading judged again once the outdoor readings after it came.
  std::optional<SurveyError> setDaylightDoubts(int64_t readingId, double outdoorLux, uint32_t doubts);

 private:
  SurveyWorkbook(std::string path, sqlite3* db, WorkbookWriterLock lock, int version)
      : path_(std::move(path)), db_(db), lock_(std::move(lock)), version_(version) {}
  std::optional<SurveyError> writeFailed() const;
  SurveyError readFailed() const;
  SurveyError invalid(const std::string& fault) const;
  std::optional<SurveyError> viewOnly() const;
  Checked<std::vector<StoredSurvey>> readSurveys(const char* where, int64_t id) const;
  // Escape-lighting facts (workbook_escape.cpp): the survey's grid, the
  // row kept beside a new survey (bringing the workbook to layout 3 in the
  // open transaction), and the rows read onto surveys already read.
  Checked<MeasuringGrid> newSurveyGrid(const SurveyFacts& facts) const;
  bool writeEscapeFacts(int64_t surveyId, const EscapeFacts& facts);
  std::optional<SurveyError> readEscapeFacts(std::vector<StoredSurvey>& surveys) const;
  std::optional<SurveyError> readDaylightFacts(StoredSurvey& survey) const;
  std::optional<SurveyError> readDaylightReadings(int64_t surveyId, std::vector<StoredReading*> readings) const;
  std::optional<SurveyError> insertDaylightFacts(int64_t surveyId, const DaylightFacts& facts);

  std::string path_;
  sqlite3* db_;
  WorkbookWriterLock lock_;
  int version_ = kWorkbookVersion;  // the layout read: 1 only while opened for reading
};

}  // namespace lmv
