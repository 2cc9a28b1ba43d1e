#pragma once
// A survey with its points as a workbook would give them back, made in
// memory: the fixture of the report's and the pictures' tests.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "monitor/value_codes.h"
#include "survey/survey_outcome.h"

namespace lmv::test {

struct SampleSurvey {
  std::string area = "Office 2.14";
  double length = 4, width = 3, border = 0;
  GridRule rule = GridRule::En12464_2021;
  std::optional<Requirement> requirement;
  // Point numbers left skipped, obstructed or open; the rest are measured.
  std::vector<int> skipped, obstructed, open;
  int lampsOffPoints = 0;  // the first so many measured points get a lamps-off reading
  int64_t id = 1;
};

// 2026-12-09 08:00:00 UTC.
inline const SurveyTime kSampleStart{std::chrono::seconds(1796803200)};

// Point (row r, column c) reads 400 + 30·c + 20·r lx (whole lux, range 3);
// a lamps-off reading is a tenth of it.
inline double sampleLux(int row, int column) { return 400 + 30 * column + 20 * row; }

inline SurveyOutcome sampleOutcome(const SampleSurvey& s) {
  StoredSurvey survey;
  survey.id = s.id;
  SurveyFacts& f = survey.facts;
  f.areaId = s.id;
  f.areaName = s.area;
  f.grid.length = s.length;
  f.grid.width = s.width;
  f.grid.border = s.border;
  f.grid.rule = s.rule;
  f.planeHeight = 0.8;
  f.requirement = s.requirement;
  f.operatorName = "M. Sato";
  f.startedAt = kSampleStart;
  f.meterModel = "LX5811";
  f.meterSerial = "SN0042";
  f.meterFirmware = "1.03";
  f.warmUpMinutes = 20;
  f.note = "blinds down";
  const MeasuringGrid grid = makeGrid(f.grid).value();
  survey.columns = grid.columns;
  survey.rows = grid.rows;
  const auto in = [](const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  std::vector<StoredPoint> points;
  int lampsOff = 0;
  int64_t readingId = 0;
  for (const GridPoint& g : grid.points) {
    StoredPoint p;
    p.place = g;
    p.state = in(s.skipped, g.number)      ? PointState::Skipped
              : in(s.obstructed, g.number) ? PointState::Obstructed
              : in(s.open, g.number)       ? PointState::Open
                                           : PointState::Measured;
    if (p.state == PointState::Measured) {
      const double lux = sampleLux(g.row, g.column);
      const SurveyTime at = kSampleStart + std::chrono::seconds(10 * g.number);
      p.latestLampsOn = StoredReading{++readingId, SurveyPass::LampsOn, {int32_t(lux), 3, UnitLux},
                                      std::to_string(int(lux)), lux, at};
      if (lampsOff++ < s.lampsOffPoints)
        p.latestLampsOff = StoredReading{++readingId, SurveyPass::LampsOff, {int32_t(lux / 10), 3, UnitLux},
                                         std::to_string(int(lux / 10)), double(int(lux / 10)), at};
      p.readingCount = p.latestLampsOff ? 2 : 1;
    }
    points.push_back(p);
  }
  return surveyOutcome(survey, std::move(points));
}

}  // namespace lmv::test
