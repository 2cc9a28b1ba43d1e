#pragma once
// The layout of a logbook file (layout version 1). Only the logbook's own
// code uses this; the README describes it for other tools.
#include <cstdint>

namespace lmv {

// PRAGMA application_id of a logbook: "LMVL".
inline constexpr int64_t kLogbookApplicationId = 0x4C4D564C;
// The layout version this program writes and reads (PRAGMA user_version).
inline constexpr int kLogbookVersion = 1;

// Blocks of one meter follow each other in time and in id. A block is open
// (closed = 0) while the log adds to it; its summary columns are then NULL
// and readers summarise its samples themselves.
inline constexpr const char* kLogbookSchema = R"sql(
CREATE TABLE meter (
  id INTEGER PRIMARY KEY,
  model TEXT NOT NULL,
  serial TEXT NOT NULL,
  firmware TEXT NOT NULL,
  name TEXT NOT NULL UNIQUE,
  added_ms INTEGER NOT NULL,
  UNIQUE (model, serial)
);
CREATE TABLE block (
  id INTEGER PRIMARY KEY,
  meter_id INTEGER NOT NULL REFERENCES meter(id),
  first_ms INTEGER NOT NULL,
  last_ms INTEGER NOT NULL,
  samples INTEGER NOT NULL,
  interval_ms INTEGER NOT NULL,
  closed INTEGER NOT NULL,
  valid INTEGER,
  over INTEGER,
  no_value INTEGER,
  no_sensor INTEGER,
  lux_sum REAL,
  lux_squares REAL,
  min_lux REAL,
  min_ms INTEGER,
  max_lux REAL,
  max_ms INTEGER,
  lux_hours REAL,
  hours REAL,
  lead_lux_hours REAL NOT NULL,
  lead_hours REAL NOT NULL,
  lead_gap INTEGER NOT NULL,
  chunks BLOB
);
CREATE INDEX block_of_meter ON block(meter_id, first_ms);
CREATE TABLE block_data (
  block_id INTEGER PRIMARY KEY REFERENCES block(id),
  data BLOB NOT NULL
);
CREATE TABLE event (
  id INTEGER PRIMARY KEY,
  meter_id INTEGER REFERENCES meter(id),
  kind TEXT NOT NULL,
  at_ms INTEGER NOT NULL,
  until_ms INTEGER,
  text TEXT NOT NULL,
  value REAL
);
CREATE INDEX event_at ON event(at_ms);
)sql";

// The columns of a block the readers take, in this order.
inline constexpr const char* kBlockColumns =
    "id, meter_id, first_ms, last_ms, samples, interval_ms, closed, valid, over, no_value, no_sensor, lux_sum, "
    "lux_squares, min_lux, min_ms, max_lux, max_ms, lux_hours, hours, lead_lux_hours, lead_hours, lead_gap, chunks";
inline constexpr const char* kMeterColumns = "id, model, serial, firmware, name, added_ms";
inline constexpr const char* kEventColumns = "id, meter_id, kind, at_ms, until_ms, text, value";

}  // namespace lmv
