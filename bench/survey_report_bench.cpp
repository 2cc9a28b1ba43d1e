// The PDF report of a survey of 1,000 points (a 40 × 25 grid, a lamps-off
// pass at every point): facts, verdicts, the plan, both false-colour maps
// and twenty-odd pages of the table of points, composed in memory. And the
// survey window's redraw of that survey: the plan and the map drawn and
// painted at 800 × 600, as after every capture.
#include <benchmark/benchmark.h>

#include "monitor/value_codes.h"
#include <QImage>
#include <QPainter>

#include "render/drawing_painter.h"
#include "render/survey_report.h"
#include "ui/text_table.h"

namespace lmv::bench {
namespace {

SurveyOutcome thousandPoints() {
  StoredSurvey survey;
  survey.id = 1;
  SurveyFacts& f = survey.facts;
  f.areaName = "Hall";
  f.grid = GridRequest{40, 25, 0.5, GridRule::Free, 40, 25};
  f.requirement = requirementFromPreset(*findRequirementPreset("en12464-2021-office-writing"));
  f.meterModel = "LX5811";
  const MeasuringGrid grid = makeGrid(f.grid).value();
  survey.columns = grid.columns;
  survey.rows = grid.rows;
  std::vector<StoredPoint> points;
  for (const GridPoint& g : grid.points) {
    StoredPoint p;
    p.place = g;
    p.state = PointState::Measured;
    const int32_t lux = 300 + (g.row * 37 + g.column * 53) % 400;
    p.latestLampsOn = StoredReading{g.number, SurveyPass::LampsOn, {lux, 3, UnitLux}, std::to_string(lux), double(lux), {}};
    p.latestLampsOff = StoredReading{g.number, SurveyPass::LampsOff, {lux / 10, 3, UnitLux}, std::to_string(lux / 10),
                                     double(lux / 10), {}};
    points.push_back(p);
  }
  return surveyOutcome(survey, std::move(points));
}

void SurveyReportPdf(benchmark::State& state) {
  const render::SurveyReportRequest request{"site.lxsv", kLanguageEnglish, false, {thousandPoints()}};
  size_t bytes = 0;
  for (auto _ : state) bytes = size_t(render::surveyReportPdf(request).size());
  state.counters["n"] = double(state.range(0));
  state.counters["bytes"] = double(bytes);
}

void SurveyPlanRedraw(benchmark::State& state) {
  const SurveyOutcome o = thousandPoints();
  const PlanLayout layout = planLayout(o.survey);
  const std::vector<PlanPoint> points = planPoints(o.points);
  PlanOptions options;
  options.selected = 500;
  QImage image(800, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    render::drawDrawing(painter, drawSurveyPlan(layout, points, options, 800, 600));
    render::drawDrawing(painter, drawSurveyMap(layout, points, options, 800, 600));
  }
  state.counters["n"] = double(state.range(0));
}

const bool registered = [] {
  benchmark::RegisterBenchmark("SurveyReportPdf", SurveyReportPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("SurveyPlanRedraw", SurveyPlanRedraw)->Arg(1000)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace lmv::bench
