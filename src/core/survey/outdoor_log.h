#pragma once
// The outdoor meter's readings while a daylight-factor survey is captured:
// gathered from its measurement thread, kept in the workbook in time order,
// and E_out worked out for each indoor capture. A capture is paired once an
// outdoor reading at or after its moment has come (or none can come in
// time), and judged again once the outdoor readings cover 10 s after it.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "daylight/daylight_point.h"
#include "link/hand_over.h"
#include "survey/survey_workbook.h"

namespace lmv {

class OutdoorLog {
 public:
  OutdoorLog(SurveyWorkbook& workbook, int64_t surveyId, const DaylightFacts& facts,
             std::vector<OutdoorReading> kept);

  // From the outdoor meter's measurement thread: a reading handed over.
  // Over-range and no-sensor readings are no E_out and are left out.
  void add(const HandOverValue& value);

  // On the command's thread: keeps the readings come since the last call
  // (with the meter, kept with the survey when it states none yet). A
  // reading of a time before the last one kept (the clock went back) is
  // left out and counted.
  std::optional<SurveyError> keep(const std::optional<MeterFacts>& meter);
  int leftOut() const { return leftOut_; }

  // Whether a capture at t can be paired by now: an outdoor reading at or
  // after t has come, or none came for longer than the gap allowance.
  bool readyFor(DaylightTime t, DaylightTime now) const;
  // The pair of an indoor reading at t; none with the reason when E_out
  // cannot be had there.
  DaylightPairing pair(DaylightTime t, double indoorLux) const;

  // A capture kept, to be judged again once the readings after it came.
  void captured(int64_t readingId, int pointNumber, DaylightTime t, double indoorLux, const DaylightPair& pair);

  struct Rejudged {
    int pointNumber = 0;
    DaylightPair pair;
    bool changed = false;
  };
  // The captures whose 10 s after came by now (or cannot come: the outdoor
  // meter gave nothing for longer than the allowance), judged again and
  // kept; the others wait.
  std::vector<Rejudged> rejudge(DaylightTime now, std::optional<SurveyError>& error);
  bool settled() const { return pending_.empty(); }

  const std::vector<OutdoorReading>& readings() const { return readings_; }

 private:
  struct Pending {
    int64_t readingId = 0;
    int pointNumber = 0;
    DaylightTime takenAt{};
    double indoorLux = 0.0;
    DaylightPair pair;
  };
  SurveyWorkbook& workbook_;
  int64_t surveyId_;
  double lowLux_;
  std::vector<OutdoorReading> readings_;  // every one kept, in time order
  std::vector<Pending> pending_;
  int leftOut_ = 0;
  std::mutex mutex_;
  std::vector<OutdoorReading> arrived_;  // guarded by mutex_
};

}  // namespace lmv
