#pragma once
// A meter reading taken as a survey point: the value in lux whatever unit the
// meter showed, or why the reading cannot be a point.
#include <cstdint>

#include "monitor/shown_value.h"
#include "survey/survey_error.h"

namespace lmv {

// The reading as the core keeps it (see _RECORD_DATA): value code, range
// index 0..5 and unit code.
struct MeterReading {
  int32_t valueCode = 0;
  int32_t rangeIndex = 0;
  int32_t unitCode = 0;
};

// The reading in lux: foot-candles are converted with 1 fc = 10.764 lx.
// Over-range, no-valid-reading and no-sensor codes are refused with the
// reason, for they are never captured as points.
Checked<double> readingLux(const MeterReading& reading);

}  // namespace lmv
