#pragma once
// A stored survey with what its points come to: the results and verdict on
// the readings as taken and, once lamps-off readings were taken, on the
// artificial light alone. What a report, a list line and the survey window
// show of a survey.
#include <optional>
#include <string>
#include <vector>

#include "link/meter_identity.h"
#include "survey/survey_drawings.h"
#include "survey/survey_workbook.h"

namespace lmv {

// One survey of an area's history, as a report lists it.
struct HistoryLine {
  int64_t surveyId = 0;
  SurveyTime startedAt{};
  int zone = 0;  // minutes east of UTC its times are shown in
  SurveyResults results;
  Outcome verdict = Outcome::None;
};

// What a daylight-factor survey's points come to.
struct DaylightSurveyOutcome {
  DaylightResults results;
  DaylightOutcome verdict = DaylightOutcome::None;
  int open = 0;
  int typed = 0;  // measured points whose E_out the user typed
  // The outdoor meter's readings, when the workbook was read for them.
  std::vector<OutdoorReading> outdoor;
};

// The results of a daylight-factor survey's points (the latest lamps-on
// reading of each measured point), judged by the survey's requirement.
DaylightSurveyOutcome daylightOutcome(const DaylightFacts& facts, const std::vector<StoredPoint>& points);

struct SurveyOutcome {
  StoredSurvey survey;
  std::vector<StoredPoint> points;
  SurveyResults results;
  Verdict verdict;
  // Only when some measured point has a lamps-off reading.
  std::optional<SurveyResults> artificial;
  std::optional<Verdict> artificialVerdict;
  // Every survey of the area, oldest first, when the report is to give it.
  std::vector<HistoryLine> history;
  // Only for a daylight-factor survey.
  std::optional<DaylightSurveyOutcome> daylight;
};

// The outcome of a survey as the workbook holds it now, or why the workbook
// cannot give it.
Checked<SurveyOutcome> surveyOutcome(const SurveyWorkbook& workbook, const StoredSurvey& survey);

// The same from points already read.
SurveyOutcome surveyOutcome(const StoredSurvey& survey, std::vector<StoredPoint> points);

// One quantity of two surveys of an area side by side, for the comparison
// with an earlier survey: E_avg, E_min and U0 in that order.
struct SurveyComparison {
  JudgedQuantity quantity;  // Average, Minimum or Uniformity
  std::optional<double> earlier;
  std::optional<double> now;
  std::optional<double> change;  // now - earlier, when both are there
};
std::vector<SurveyComparison> compareSurveys(const SurveyResults& earlier, const SurveyResults& now);

// Where two surveys' grids differ: their values are not of the same points.
struct GridDifference {
  bool rule = false;
  bool size = false;    // length, width or border
  bool points = false;  // columns or rows
  bool any() const { return rule || size || points; }
};
GridDifference gridDifference(const StoredSurvey& a, const StoredSurvey& b);

// Every survey of an area, oldest first, with its results and verdict.
Checked<std::vector<HistoryLine>> areaHistory(const SurveyWorkbook& workbook, int64_t areaId);

// The survey of the same area before this one, or nothing.
Checked<std::optional<StoredSurvey>> earlierSurvey(const SurveyWorkbook& workbook, const StoredSurvey& survey);

// The meter as a survey states it.
MeterFacts meterFactsOf(const MeterIdentity& identity);

// The area of that name, or nothing.
Checked<std::optional<AreaRecord>> findArea(const SurveyWorkbook& workbook, const std::string& name);

// The latest survey of an area, or nothing.
Checked<std::optional<StoredSurvey>> latestSurvey(const SurveyWorkbook& workbook, int64_t areaId);
// The latest survey of the whole workbook, or nothing.
Checked<std::optional<StoredSurvey>> latestSurvey(const SurveyWorkbook& workbook);

// The survey's area and grid, and its points, as the plan and map take them.
PlanLayout planLayout(const StoredSurvey& survey);
std::vector<PlanPoint> planPoints(const std::vector<StoredPoint>& points);

// The illuminance below which a point fails on its own: the requirement's
// value when it is judged at every point (or at the lowest point); none for
// a requirement judged on the average.
std::optional<double> pointMinimum(const std::optional<Requirement>& requirement);

// The time zone a survey's times are shown in, minutes east of UTC: where
// it was taken, or (for a survey kept by layout 1, which did not say) the
// local time zone at its start.
int surveyZone(const SurveyFacts& facts);
// The local time zone's offset at a time, minutes east of UTC.
int localUtcOffsetMinutes(SurveyTime time);
// "UTC+09:00", "UTC-03:30", "UTC".
std::string utcOffsetText(int minutes);

// A survey's date and time, "YYYY-MM-DD HH:MM", and a reading's date and
// time, "YYYY-MM-DD HH:MM:SS", in the zone minutes east of UTC.
std::string surveyDateText(SurveyTime time, int zoneMinutes);
std::string surveyTimeText(SurveyTime time, int zoneMinutes);

// Lux with 2 decimals and ratios with 3, as reports and lists give them; an
// empty text for a ratio that has no value.
std::string luxText(double lux);
std::string ratioText(const std::optional<double>& ratio);

}  // namespace lmv
