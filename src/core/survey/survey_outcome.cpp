/*
 * Turns stored surveys and their points into results and verdicts, and answers lookups over a
 * SurveyWorkbook. The workbook overload of surveyOutcome reads the points and, for a daylight
 * survey, the outdoor readings. It then relies on the overload that takes points, which judges the
 * readings as taken, then the artificial light when lamps-off readings exist, then a route line by
 * line, then the daylight factor. The lookups scan workbook.surveys() and treat a larger id as a
 * later survey. The time texts break a time down in a fixed offset east of UTC.
 */
#include "survey/survey_outcome.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "monitor/format_value.h"
#include "monitor/value_codes.h"

namespace lmv {

// Each workbook read that fails returns its error at once, so no partly filled outcome is ever
// returned.
Checked<SurveyOutcome> surveyOutcome(const SurveyWorkbook& workbook, const StoredSurvey& survey) {
  Checked<std::vector<StoredPoint>> points = workbook.points(survey.id);
  if (!points) return points.error();
  SurveyOutcome out = surveyOutcome(survey, std::move(points.value()));
  // daylight is set only when survey.facts.daylight exists, so other surveys never read outdoor
  // readings.
  if (out.daylight) {
    Checked<std::vector<OutdoorReading>> outdoor = workbook.outdoorReadings(survey.id);
    if (!outdoor) return outdoor.error();
    out.daylight->outdoor = std::move(outdoor.value());
  }
  return out;
}

// Every point adds exactly one entry to values, in order. A point adds a real value only when it
// is Measured and its latest lamps-on reading carries daylight data; Open points are also counted
// apart for judgeDaylight.
DaylightSurveyOutcome daylightOutcome(const DaylightFacts& facts, const std::vector<StoredPoint>& points) {
  DaylightSurveyOutcome out;
  std::vector<DaylightPointValue> values;
  values.reserve(points.size());
  for (const StoredPoint& p : points) {
    const StoredDaylight* d =
        p.state == PointState::Measured && p.latestLampsOn && p.latestLampsOn->daylight ? &*p.latestLampsOn->daylight
                                                                                         : nullptr;
    // A measured point without its outdoor value (never written so) is left
    // out rather than taken for 0 %.
    if (p.state == PointState::Open) ++out.open;
    // typed is counted only among points that have a daylight value.
    if (d && d->typed) ++out.typed;
    // Any doubts value other than kDoubtNone marks the factor as doubtful.
    values.push_back(d ? DaylightPointValue{true, d->factor, d->doubts != kDoubtNone} : DaylightPointValue{});
  }
  // Only AreaShare judging supplies its own target; every other judging computes results against
  // kDefaultDaylightTarget.
  const double target =
      facts.requirement.judging == DaylightJudging::AreaShare ? facts.requirement.target : kDefaultDaylightTarget;
  out.results = daylightResults(values, target);
  out.verdict = judgeDaylight(out.results, out.open, facts.requirement);
  return out;
}

SurveyOutcome surveyOutcome(const StoredSurvey& survey, std::vector<StoredPoint> points) {
  SurveyOutcome out;
  out.survey = survey;
  // The points are moved in here and values is built in their order, so values[i] belongs to
  // out.points[i]; the route loop below depends on this.
  out.points = std::move(points);
  std::vector<PointValue> values;
  values.reserve(out.points.size());
  bool lampsOff = false;
  for (const StoredPoint& p : out.points) {
    values.push_back(pointValue(p));
    // Only a Measured point's lamps-off reading counts; any lamps-off reading on another state is
    // ignored.
    lampsOff = lampsOff || (p.state == PointState::Measured && p.latestLampsOff);
  }
  // With no requirement, a null pointer reaches judgeSurvey.
  const Requirement* requirement = survey.facts.requirement ? &*survey.facts.requirement : nullptr;
  out.results = surveyResults(values);
  out.verdict = judgeSurvey(out.results, requirement);
  if (lampsOff) {
    out.artificial = surveyResults(values, LightBasis::Artificial);
    out.artificialVerdict = judgeSurvey(*out.artificial, requirement);
  }
  // A route keeps the results above but replaces both verdicts; each route entry pairs the point's
  // row with its value.
  if (requirement && requirement->judging == Judging::EscapeRoute) {
    // A route is judged line by line.
    std::vector<RoutePoint> route;
    route.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) route.push_back({out.points[i].place.row, values[i]});
    out.verdict = judgeEscapeRoute(route, survey.rows, *requirement);
    if (lampsOff) out.artificialVerdict = judgeEscapeRoute(route, survey.rows, *requirement, LightBasis::Artificial);
  }
  if (survey.facts.daylight) out.daylight = daylightOutcome(*survey.facts.daylight, out.points);
  return out;
}

// When r.measured is 0, mean and minimum are treated as absent rather than compared; uniformity is
// already optional. Example: an earlier mean of 500 and a present one of 450 give a change of -50.
std::vector<SurveyComparison> compareSurveys(const SurveyResults& earlier, const SurveyResults& now) {
  const auto lux = [](const SurveyResults& r, double SurveyResults::*field) {
    return r.measured > 0 ? std::optional<double>(r.*field) : std::nullopt;
  };
  std::vector<SurveyComparison> rows{
      {JudgedQuantity::Average, lux(earlier, &SurveyResults::mean), lux(now, &SurveyResults::mean), {}},
      {JudgedQuantity::Minimum, lux(earlier, &SurveyResults::minimum), lux(now, &SurveyResults::minimum), {}},
      {JudgedQuantity::Uniformity, earlier.uniformity, now.uniformity, {}},
  };
  for (SurveyComparison& row : rows)
    if (row.earlier && row.now) row.change = *row.now - *row.earlier;
  return rows;
}

// Lengths, widths and borders are compared as exact doubles, so any difference at all sets size.
GridDifference gridDifference(const StoredSurvey& a, const StoredSurvey& b) {
  const GridRequest& x = a.facts.grid;
  const GridRequest& y = b.facts.grid;
  GridDifference d;
  d.rule = x.rule != y.rule;
  d.size = x.length != y.length || x.width != y.width || x.border != y.border;
  d.points = a.columns != b.columns || a.rows != b.rows;
  return d;
}

// This builds the full outcome of every survey of the area, with one points read per survey plus
// outdoor readings for daylight surveys. The first failure discards the whole list.
Checked<std::vector<HistoryLine>> areaHistory(const SurveyWorkbook& workbook, int64_t areaId) {
  const Checked<std::vector<StoredSurvey>> surveys = workbook.surveys();
  if (!surveys) return surveys.error();
  std::vector<HistoryLine> lines;
  for (const StoredSurvey& s : *surveys) {
    if (s.facts.areaId != areaId) continue;
    const Checked<SurveyOutcome> o = surveyOutcome(workbook, s);
    if (!o) return o.error();
    lines.push_back({s.id, s.facts.startedAt, surveyZone(s.facts), o->results, o->verdict.outcome});
  }
  return lines;
}

// Picks the largest id below this survey's own among surveys of the same area. For ids 3, 7 and
// 12, survey 12 gets 7 and survey 3 gets nothing.
Checked<std::optional<StoredSurvey>> earlierSurvey(const SurveyWorkbook& workbook, const StoredSurvey& survey) {
  const Checked<std::vector<StoredSurvey>> surveys = workbook.surveys();
  if (!surveys) return surveys.error();
  std::optional<StoredSurvey> found;
  for (const StoredSurvey& s : *surveys)
    if (s.facts.areaId == survey.facts.areaId && s.id < survey.id && (!found || s.id > found->id)) found = s;
  return found;
}

MeterFacts meterFactsOf(const MeterIdentity& identity) {
  // modelIndex 1 selects the second name; every other value, even one out of range, selects the
  // first.
  return {kModelNames[identity.modelIndex == 1 ? 1 : 0], identity.serialNumberText, identity.firmwareVersionText};
}

// Returns the first area whose name is byte-for-byte equal; a failed read is an error, while no
// match is an empty optional.
Checked<std::optional<AreaRecord>> findArea(const SurveyWorkbook& workbook, const std::string& name) {
  const Checked<std::vector<AreaRecord>> areas = workbook.areas();
  if (!areas) return areas.error();
  for (const AreaRecord& area : *areas)
    if (area.name == name) return std::optional<AreaRecord>(area);
  return std::optional<AreaRecord>();
}

// The highest id of the area wins; an area without surveys gives an empty optional, not an error.
Checked<std::optional<StoredSurvey>> latestSurvey(const SurveyWorkbook& workbook, int64_t areaId) {
  const Checked<std::vector<StoredSurvey>> surveys = workbook.surveys();
  if (!surveys) return surveys.error();
  std::optional<StoredSurvey> latest;
  for (const StoredSurvey& s : *surveys)
    if (s.facts.areaId == areaId && (!latest || s.id > latest->id)) latest = s;
  return latest;
}

Checked<std::optional<StoredSurvey>> latestSurvey(const SurveyWorkbook& workbook) {
  const Checked<std::vector<StoredSurvey>> surveys = workbook.surveys();
  if (!surveys) return surveys.error();
  std::optional<StoredSurvey> latest;
  for (const StoredSurvey& s : *surveys)
    if (!latest || s.id > latest->id) latest = s;
  return latest;
}

PlanLayout planLayout(const StoredSurvey& survey) {
  PlanLayout layout;
  layout.length = survey.facts.grid.length;
  layout.width = survey.facts.grid.width;
  layout.border = survey.facts.grid.border;
  layout.columns = survey.columns;
  layout.rows = survey.rows;
  // Route fields are set only for escape facts of kind EscapeRoute; other surveys keep
  // PlanLayout's defaults.
  if (const auto& escape = survey.facts.escape; escape && escape->kind == SurveyKind::EscapeRoute) {
    layout.route = true;
    layout.luminaires = escape->route.luminaires;
  }
  return layout;
}

std::vector<PlanPoint> planPoints(const std::vector<StoredPoint>& points) {
  std::vector<PlanPoint> out;
  out.reserve(points.size());
  for (const StoredPoint& p : points) {
    // Without a lamps-on reading a point keeps an empty shownText and footCandles false.
    PlanPoint plan{p.place, pointValue(p), {}, false};
    if (p.latestLampsOn) {
      const MeterReading& r = p.latestLampsOn->reading;
      plan.shownText = formatStoredValue(r.valueCode, r.rangeIndex, r.unitCode);
      plan.footCandles = r.unitCode == UnitFootCandle;
    }
    out.push_back(std::move(plan));
  }
  return out;
}

std::optional<double> pointMinimum(const std::optional<Requirement>& requirement) {
  // A route's lines have limits of their own (routePointMinimum).
  if (!requirement || requirement->judging == Judging::AverageAndUniformity ||
      requirement->judging == Judging::EscapeRoute)
    return std::nullopt;
  return requirement->illuminance;
}

namespace {

std::tm zoneTime(SurveyTime time, int zoneMinutes) {
  // The offset is added to the epoch seconds, and the result is broken down as UTC; this gives the
  // wall clock in that zone without touching the process's TZ. Example: 00:30 UTC with 540 gives
  // 09:30.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time) + std::time_t{zoneMinutes} * 60;
  std::tm t{};
  gmtime_r(&seconds, &t);
  return t;
}

}  // namespace

int localUtcOffsetMinutes(SurveyTime time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC, so 19800 gives 330.
  return static_cast<int>(local.tm_gmtoff / 60);
}

int surveyZone(const SurveyFacts& facts) {
  // A stored offset wins; otherwise the local zone at the survey's start is used.
  return facts.utcOffsetMinutes.value_or(localUtcOffsetMinutes(facts.startedAt));
}

std::string utcOffsetText(int minutes) {
  if (minutes == 0) return "UTC";
  char buf[32];
  const int a = std::abs(minutes);
  // Example: -210 gives "UTC-03:30".
  std::snprintf(buf, sizeof buf, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60, a % 60);
  return buf;
}

std::string surveyDateText(SurveyTime time, int zoneMinutes) {
  const std::tm t = zoneTime(time, zoneMinutes);
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min);
  return buf;
}

std::string surveyTimeText(SurveyTime time, int zoneMinutes) {
  const std::tm t = zoneTime(time, zoneMinutes);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string luxText(double lux) {
  char buf[48];
  // Rounded to 2 decimals: 123.456 gives "123.46".
  std::snprintf(buf, sizeof buf, "%.2f", lux);
  return buf;
}

std::string ratioText(const std::optional<double>& ratio) {
  if (!ratio) return {};
  char buf[48];
  // Example: 0.6666 gives "0.667".
  std::snprintf(buf, sizeof buf, "%.3f", *ratio);
  return buf;
}

}  // namespace lmv
