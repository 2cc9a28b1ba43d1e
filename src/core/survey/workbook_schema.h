#pragma once
// The layout of a survey workbook and the words it stores for the program's
// enumerations. Only the workbook's own code uses this.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "survey/requirement.h"
#include "survey/survey_grid.h"
#include "survey/survey_workbook.h"

namespace lmv {

// PRAGMA application_id of a workbook: "LMVS".
inline constexpr int64_t kWorkbookApplicationId = 0x4C4D5653;

// The tables of layout version 2. Every reading is kept; a point's value is
// its latest reading of each pass (the highest id).
inline constexpr const char* kWorkbookSchema = R"sql(
CREATE TABLE area (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  length_m REAL NOT NULL,
  width_m REAL NOT NULL
);
CREATE TABLE survey (
  id INTEGER PRIMARY KEY,
  area_id INTEGER NOT NULL REFERENCES area(id),
  area_name TEXT NOT NULL,
  length_m REAL NOT NULL,
  width_m REAL NOT NULL,
  border_m REAL NOT NULL,
  plane_height_m REAL,
  grid_rule TEXT NOT NULL,
  columns INTEGER NOT NULL,
  rows INTEGER NOT NULL,
  luminaire_height_m REAL,
  room_index_accuracy_percent INTEGER NOT NULL,
  operator TEXT NOT NULL,
  started_at TEXT NOT NULL,
  meter_model TEXT NOT NULL,
  meter_serial TEXT NOT NULL,
  meter_firmware TEXT NOT NULL,
  warm_up_minutes REAL,
  daylight_excluded INTEGER NOT NULL,
  note TEXT NOT NULL,
  requirement_key TEXT,
  requirement_name_en TEXT,
  requirement_name_ja TEXT,
  requirement_source TEXT,
  requirement_modified INTEGER,
  requirement_judging TEXT,
  required_lux REAL,
  required_uniformity REAL,
  required_max_to_min REAL,
  desirable_lux REAL,
  desirable_max_to_min REAL,
  client TEXT NOT NULL DEFAULT '',
  site_address TEXT NOT NULL DEFAULT '',
  calibration_date TEXT NOT NULL DEFAULT '',
  certificate_number TEXT NOT NULL DEFAULT '',
  accuracy_class TEXT NOT NULL DEFAULT '' CHECK (accuracy_class IN ('', 'L', 'A', 'B', 'C')),
  utc_offset_minutes INTEGER,
  requirement_source_ja TEXT
);
CREATE TABLE point (
  survey_id INTEGER NOT NULL REFERENCES survey(id),
  number INTEGER NOT NULL,
  row INTEGER NOT NULL,
  col INTEGER NOT NULL,
  x_m REAL NOT NULL,
  y_m REAL NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('open', 'measured', 'skipped', 'obstructed')),
  PRIMARY KEY (survey_id, number)
);
CREATE TABLE reading (
  id INTEGER PRIMARY KEY,
  survey_id INTEGER NOT NULL,
  point_number INTEGER NOT NULL,
  pass TEXT NOT NULL CHECK (pass IN ('lamps_on', 'lamps_off')),
  value_code INTEGER NOT NULL,
  range_index INTEGER NOT NULL,
  unit_code INTEGER NOT NULL,
  shown_text TEXT NOT NULL,
  lux REAL NOT NULL,
  taken_at TEXT NOT NULL,
  FOREIGN KEY (survey_id, point_number) REFERENCES point(survey_id, number)
);
CREATE INDEX reading_of_point ON reading(survey_id, point_number);
)sql";

// Layout 2 adds to layout 1's surveys (at the end of the table, where the
// migration puts them) the client, the site's address, the meter's
// calibration and accuracy class, the time zone of the survey and the
// requirement's source in Japanese. The migration keeps every row.
inline constexpr const char* kMigrateToVersion2 = R"sql(
ALTER TABLE survey ADD COLUMN client TEXT NOT NULL DEFAULT '';
ALTER TABLE survey ADD COLUMN site_address TEXT NOT NULL DEFAULT '';
ALTER TABLE survey ADD COLUMN calibration_date TEXT NOT NULL DEFAULT '';
ALTER TABLE survey ADD COLUMN certificate_number TEXT NOT NULL DEFAULT '';
ALTER TABLE survey ADD COLUMN accuracy_class TEXT NOT NULL DEFAULT ''
  CHECK (accuracy_class IN ('', 'L', 'A', 'B', 'C'));
ALTER TABLE survey ADD COLUMN utc_offset_minutes INTEGER;
ALTER TABLE survey ADD COLUMN requirement_source_ja TEXT;
)sql";

// Layout 4 adds the daylight-factor surveys: their facts, the outdoor
// meter's readings, and E_out, DF and the doubts of each indoor reading,
// created with the workbook's first such survey.
inline constexpr const char* kDaylightTables = R"sql(
CREATE TABLE IF NOT EXISTS daylight_survey (
  survey_id INTEGER PRIMARY KEY REFERENCES survey(id),
  outdoor_meter TEXT NOT NULL,
  outdoor_model TEXT NOT NULL,
  outdoor_serial TEXT NOT NULL,
  outdoor_firmware TEXT NOT NULL,
  outdoor_accuracy_class TEXT NOT NULL CHECK (outdoor_accuracy_class IN ('', 'L', 'A', 'B', 'C')),
  low_outdoor_lux REAL NOT NULL,
  judging TEXT NOT NULL CHECK (judging IN ('LG10 bands', 'area share')),
  target_percent REAL NOT NULL,
  area_share_percent REAL NOT NULL,
  own_values INTEGER NOT NULL,
  orientation TEXT NOT NULL,
  room_height_m REAL,
  window_sizes TEXT NOT NULL,
  glazing TEXT NOT NULL,
  sky_state TEXT NOT NULL,
  overcast_confirmed INTEGER NOT NULL,
  obstructions TEXT NOT NULL,
  room_state TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS outdoor_reading (
  id INTEGER PRIMARY KEY,
  survey_id INTEGER NOT NULL REFERENCES daylight_survey(survey_id),
  taken_at TEXT NOT NULL,
  lux REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS outdoor_reading_of_survey ON outdoor_reading(survey_id, id);
CREATE TABLE IF NOT EXISTS daylight_reading (
  reading_id INTEGER PRIMARY KEY REFERENCES reading(id),
  outdoor_lux REAL NOT NULL,
  factor_percent REAL NOT NULL,
  doubts INTEGER NOT NULL,
  outdoor_typed INTEGER NOT NULL
);
)sql";

inline constexpr const char* kDaylightSurveyColumns =
    "outdoor_meter, outdoor_model, outdoor_serial, outdoor_firmware, outdoor_accuracy_class, low_outdoor_lux, "
    "judging, target_percent, area_share_percent, own_values, orientation, room_height_m, window_sizes, glazing, "
    "sky_state, overcast_confirmed, obstructions, room_state";
inline constexpr int kDaylightSurveyColumnCount = 18;

// The survey's columns of layout 1, then those layout 2 adds: in the order
// of the insert's placeholders, also read back in this order.
inline constexpr const char* kSurveyColumnsVersion1 =
    "area_id, area_name, length_m, width_m, border_m, plane_height_m, grid_rule, columns, rows, "
    "luminaire_height_m, room_index_accuracy_percent, operator, started_at, meter_model, meter_serial, "
    "meter_firmware, warm_up_minutes, daylight_excluded, note, requirement_key, requirement_name_en, "
    "requirement_name_ja, requirement_source, requirement_modified, requirement_judging, required_lux, "
    "required_uniformity, required_max_to_min, desirable_lux, desirable_max_to_min";
inline constexpr const char* kSurveyColumnsAdded =
    "client, site_address, calibration_date, certificate_number, accuracy_class, utc_offset_minutes, "
    "requirement_source_ja";
// What a survey of layout 1 reads as in their place.
inline constexpr const char* kSurveyColumnsAddedVersion1 = "'', '', '', '', '', NULL, NULL";
inline constexpr int kSurveyColumnCount = 37;

// Layout 3: the facts of escape-lighting surveys, one row beside each
// (created with the workbook's first such survey). The luminaires' places
// are kept as numbers separated by spaces, each as the shortest text that
// reads back as the same double.
inline constexpr const char* kEscapeSchema = R"sql(
CREATE TABLE IF NOT EXISTS escape_survey (
  survey_id INTEGER PRIMARY KEY REFERENCES survey(id),
  kind TEXT NOT NULL CHECK (kind IN ('escape-route', 'open-area', 'high-risk')),
  spacing_m REAL,
  luminaires_m TEXT NOT NULL,
  band_lines INTEGER NOT NULL CHECK (band_lines IN (0, 1)),
  lamp TEXT NOT NULL,
  rated_duration_s INTEGER,
  end_of_duration INTEGER NOT NULL CHECK (end_of_duration IN (0, 1)),
  normal_lux REAL,
  normal_survey_id INTEGER,
  route_name TEXT NOT NULL
);
)sql";
inline constexpr const char* kEscapeColumns =
    "kind, spacing_m, luminaires_m, band_lines, lamp, rated_duration_s, end_of_duration, normal_lux, "
    "normal_survey_id, route_name";

// The survey's columns as a select list of a workbook of the given layout.
std::string surveyColumns(int version);

std::string_view gridRuleKey(GridRule rule);
std::optional<GridRule> gridRuleFromKey(std::string_view key);
std::string_view judgingKey(Judging judging);
std::optional<Judging> judgingFromKey(std::string_view key);
std::string_view accuracyClassKey(AccuracyClass accuracy);
std::optional<AccuracyClass> accuracyClassFromKey(std::string_view key);
std::string_view daylightJudgingKey(DaylightJudging judging);
std::optional<DaylightJudging> daylightJudgingFromKey(std::string_view key);

}  // namespace lmv
