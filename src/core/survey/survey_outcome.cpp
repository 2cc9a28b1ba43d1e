#include "survey/survey_outcome.h"

#include <cstdio>

namespace lmv {

SurveyOutcome surveyOutcome(const SurveyWorkbook& workbook, const StoredSurvey& survey) {
  return surveyOutcome(survey, workbook.points(survey.id));
}

SurveyOutcome surveyOutcome(const StoredSurvey& survey, std::vector<StoredPoint> points) {
  SurveyOutcome out;
  out.survey = survey;
  out.points = std::move(points);
  std::vector<PointValue> values;
  values.reserve(out.points.size());
  bool lampsOff = false;
  for (const StoredPoint& p : out.points) {
    values.push_back(pointValue(p));
    lampsOff = lampsOff || (p.state == PointState::Measured && p.latestLampsOff);
  }
  const Requirement* requirement = survey.facts.requirement ? &*survey.facts.requirement : nullptr;
  out.results = surveyResults(values);
  out.verdict = judgeSurvey(out.results, requirement);
  if (lampsOff) {
    out.artificial = surveyResults(values, LightBasis::Artificial);
    out.artificialVerdict = judgeSurvey(*out.artificial, requirement);
  }
  return out;
}

std::optional<AreaRecord> findArea(const SurveyWorkbook& workbook, const std::string& name) {
  for (const AreaRecord& area : workbook.areas())
    if (area.name == name) return area;
  return std::nullopt;
}

std::optional<StoredSurvey> latestSurvey(const SurveyWorkbook& workbook, int64_t areaId) {
  std::optional<StoredSurvey> latest;
  for (const StoredSurvey& s : workbook.surveys())
    if (s.facts.areaId == areaId && (!latest || s.id > latest->id)) latest = s;
  return latest;
}

PlanLayout planLayout(const StoredSurvey& survey) {
  PlanLayout layout;
  layout.length = survey.facts.grid.length;
  layout.width = survey.facts.grid.width;
  layout.border = survey.facts.grid.border;
  layout.columns = survey.columns;
  layout.rows = survey.rows;
  return layout;
}

std::vector<PlanPoint> planPoints(const std::vector<StoredPoint>& points) {
  std::vector<PlanPoint> out;
  out.reserve(points.size());
  for (const StoredPoint& p : points) out.push_back({p.place, pointValue(p)});
  return out;
}

std::optional<double> pointMinimum(const std::optional<Requirement>& requirement) {
  if (!requirement || requirement->judging == Judging::AverageAndUniformity) return std::nullopt;
  return requirement->illuminance;
}

std::string luxText(double lux) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", lux);
  return buf;
}

std::string ratioText(const std::optional<double>& ratio) {
  if (!ratio) return {};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", *ratio);
  return buf;
}

}  // namespace lmv
