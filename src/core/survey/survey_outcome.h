#pragma once
// A stored survey with what its points come to: the results and verdict on
// the readings as taken and, once lamps-off readings were taken, on the
// artificial light alone. What a report, a list line and the survey window
// show of a survey.
#include <optional>
#include <string>
#include <vector>

#include "survey/survey_drawings.h"
#include "survey/survey_workbook.h"

namespace lmv {

struct SurveyOutcome {
  StoredSurvey survey;
  std::vector<StoredPoint> points;
  SurveyResults results;
  Verdict verdict;
  // Only when some measured point has a lamps-off reading.
  std::optional<SurveyResults> artificial;
  std::optional<Verdict> artificialVerdict;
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

// The survey of the same area before this one, or nothing.
Checked<std::optional<StoredSurvey>> earlierSurvey(const SurveyWorkbook& workbook, const StoredSurvey& survey);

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

// A survey's date and time, "YYYY-MM-DD HH:MM", and a reading's time of
// day, "HH:MM:SS", in local time.
std::string surveyDateText(SurveyTime time);
std::string surveyClockText(SurveyTime time);

// Lux with 2 decimals and ratios with 3, as reports and lists give them; an
// empty text for a ratio that has no value.
std::string luxText(double lux);
std::string ratioText(const std::optional<double>& ratio);

}  // namespace lmv
