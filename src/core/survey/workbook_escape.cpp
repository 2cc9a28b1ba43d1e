// The escape-lighting facts of a workbook's surveys (layout 3): kept in
// their own table beside the survey, checked as every value is read.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "survey/survey_workbook.h"
#include "survey/workbook_checks.h"
#include "survey/workbook_schema.h"
#include "survey/workbook_statement.h"

namespace lmv {
namespace {

// Upper bound for id columns read with whole(), so any positive id is accepted.
constexpr int64_t kAnyId = std::numeric_limits<int64_t>::max();
// Ten 365-day years in seconds (315,360,000), the longest rated duration read back.
constexpr int64_t kMaxDurationSeconds = int64_t{10} * 365 * 24 * 3600;

// Writes each place in the shortest form that to_chars gives to read back as the same double,
// separated by single spaces: {1.5, 12} becomes "1.5 12", and an empty list becomes an empty text.
std::string placesText(const std::vector<double>& places) {
  std::string out;
  for (const double x : places) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    if (!out.empty()) out += ' ';
    out.append(buffer, end);
  }
  return out;
}

// Reads only what placesText writes: "" gives an empty list and "1.5 12" gives {1.5, 12}, while
// "1.5  12", " 1.5" and "1.5 " give nullopt because from_chars finds no number at a space or at
// the end.
std::optional<std::vector<double>> placesOf(const std::string& text) {
  std::vector<double> out;
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    if (!out.empty()) {
      if (*at != ' ') return std::nullopt;
      ++at;
    }
    double x = 0.0;
    const auto [next, ec] = std::from_chars(at, end, x);
    if (ec != std::errc() || next == at) return std::nullopt;
    out.push_back(x);
    at = next;
  }
  return out;
}

// Where a route survey's kept grid is not the one its layout lays.
std::string routeFault(const StoredSurvey& s) {
  const EscapeFacts& e = *s.facts.escape;
  const GridRequest& g = s.facts.grid;
  // The route is laid again from the area's length and width; a route that cannot be laid reports
  // its own error.
  const Checked<MeasuringGrid> route = routeGrid(g.length, g.width, e.route);
  if (!route) return "route: " + route.error().message();
  // The kept grid must be a free grid with no border and the same columns and rows the route
  // gives.
  if (g.rule != GridRule::Free || g.border != 0.0 || route->columns != s.columns || route->rows != s.rows)
    return "route: columns = " + std::to_string(s.columns) + ", rows = " + std::to_string(s.rows);
  return {};
}

}  // namespace

Checked<MeasuringGrid> SurveyWorkbook::newSurveyGrid(const SurveyFacts& f) const {
  // Only route surveys take their grid from the route; other escape kinds and plain surveys use
  // the ordinary grid request.
  if (!f.escape || f.escape->kind != SurveyKind::EscapeRoute) return makeGrid(f.grid);
  Checked<MeasuringGrid> route = routeGrid(f.grid.length, f.grid.width, f.escape->route);
  if (!route) return route;
  // The survey row keeps the route as the free grid it is laid as.
  const GridRequest kept = routeGridRequest(f.grid.length, f.grid.width, *route);
  // The request must already be the free grid the route is kept as, since routeFault checks the
  // stored survey the same way when it is read back; a mismatch is reported against freeColumns.
  if (f.grid.rule != kept.rule || f.grid.border != kept.border || f.grid.freeColumns != kept.freeColumns ||
      f.grid.freeRows != kept.freeRows)
    return SurveyError{SurveyProblem::ColumnsInvalid, {std::to_string(f.grid.freeColumns)}};
  return route;
}

bool SurveyWorkbook::writeEscapeFacts(int64_t surveyId, const EscapeFacts& e) {
  // In the transaction of the survey's insert: the table and the layout
  // come with the first escape survey, or not at all.
  if (!exec(db_, kEscapeSchema)) return false;
  // Layout 3, or kept at 4 where daylight-factor surveys made it so.
  if (version_ < kEscapeWorkbookVersion) {
    // The layout number only rises here; a workbook already at or above kEscapeWorkbookVersion
    // keeps its own.
    const std::string layout = "PRAGMA user_version = " + std::to_string(kEscapeWorkbookVersion);
    if (!exec(db_, layout.c_str())) return false;
  }
  Statement s(db_, std::string("INSERT INTO escape_survey(survey_id, ") + kEscapeColumns +
                       ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, surveyId)
      .bind(2, surveyKindKey(e.kind))
      .bind(3, e.kind == SurveyKind::EscapeRoute ? e.route.spacing : std::nullopt)
      .bind(4, e.kind == SurveyKind::EscapeRoute ? placesText(e.route.luminaires) : std::string())
      .bind(5, int64_t{e.kind == SurveyKind::EscapeRoute && e.route.bandLines})
      .bind(6, e.lamp)
      .bind(8, int64_t{e.endOfRatedDuration})
      .bind(9, e.normalLux)
      .bind(11, e.kind == SurveyKind::EscapeRoute ? e.routeName : std::string());
  // When these are absent, parameters 7 and 10 stay unbound, which SQLite binds as NULL.
  if (e.ratedDurationSeconds) s.bind(7, *e.ratedDurationSeconds);
  if (e.normalFromSurvey) s.bind(10, *e.normalFromSurvey);
  return s.run();
}

std::optional<SurveyError> SurveyWorkbook::readEscapeFacts(std::vector<StoredSurvey>& surveys) const {
  {
    // A writer may have brought the workbook to layout 3 since it was opened.
    Statement t(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'escape_survey'");
    if (t.step() != SQLITE_ROW) return readFailed();
    // Without the escape table no survey has a route, so a requirement judged as an escape route
    // is refused here just as after reading below.
    if (t.integer(0) == 0) {
      for (const StoredSurvey& s : surveys)
        if (s.facts.requirement && s.facts.requirement->judging == Judging::EscapeRoute)
          return invalid("survey " + std::to_string(s.id) + ": requirement_judging = 'escape route' without a route");
      return std::nullopt;
    }
  }
  std::unordered_map<int64_t, StoredSurvey*> byId;
  // Lets each table row fill its own survey in place; the pointers stay valid because the vector
  // is not resized here.
  for (StoredSurvey& s : surveys) byId.emplace(s.id, &s);
  Statement s(db_, std::string("SELECT survey_id, ") + kEscapeColumns + " FROM escape_survey ORDER BY survey_id");
  int rc = 0;
  while ((rc = s.step()) == SQLITE_ROW) {
    RowValues v(s);
    const int64_t id = v.whole(0, "survey_id", 1, kAnyId);
    const auto found = byId.find(id);
    if (found == byId.end()) continue;  // a survey not asked for
    StoredSurvey& survey = *found->second;
    EscapeFacts e;
    const std::optional<SurveyKind> kind = surveyKindFromKey(v.text(1, "kind"));
    // An illuminance kind has no place in this table. A failure is recorded in v and reading goes
    // on with a fallback, so the fault is returned once the whole row has been read.
    if (!kind || *kind == SurveyKind::Illuminance) v.fail("kind", v.shown(1));
    e.kind = kind.value_or(SurveyKind::EscapeRoute);
    e.route.spacing = v.optionalReal(2, "spacing_m");
    const std::optional<std::vector<double>> places = placesOf(v.text(3, "luminaires_m"));
    if (!places) v.fail("luminaires_m", v.shown(3));
    e.route.luminaires = places.value_or(std::vector<double>());
    e.route.bandLines = v.whole(4, "band_lines", 0, 1) != 0;
    // The counterpart of writeEscapeFacts: a kind without a route must carry no route layout.
    if (e.kind != SurveyKind::EscapeRoute && (e.route.spacing || !e.route.luminaires.empty() || e.route.bandLines))
      v.fail("kind", v.shown(1) + " with a route layout");
    e.lamp = v.text(5, "lamp");
    if (const auto seconds = v.optionalWhole(6, "rated_duration_s", 1, kMaxDurationSeconds))
      e.ratedDurationSeconds = *seconds;
    e.endOfRatedDuration = v.whole(7, "end_of_duration", 0, 1) != 0;
    e.normalLux = v.optionalReal(8, "normal_lux");
    if (const auto from = v.optionalWhole(9, "normal_survey_id", 1, kAnyId)) e.normalFromSurvey = *from;
    e.routeName = v.text(10, "route_name");
    if (e.routeName.size() > kMaxWorkbookText) v.fail("route_name", std::to_string(e.routeName.size()) + " bytes");
    if (v.failed()) return invalid("escape survey " + std::to_string(id) + ": " + v.fault());
    if (const auto fault = escapeFactsFault(e))
      return invalid("escape survey " + std::to_string(id) + ": " + fault->message());
    // Stored before routeFault, which reads the facts from the survey.
    survey.facts.escape = std::move(e);
    if (survey.facts.escape->kind == SurveyKind::EscapeRoute)
      if (const std::string fault = routeFault(survey); !fault.empty())
        return invalid("survey " + std::to_string(id) + ": " + fault);
  }
  // The loop ends on anything but a row; only SQLITE_DONE means every row was read.
  if (rc != SQLITE_DONE) return readFailed();
  // A route's judgement needs the route's lines.
  for (const StoredSurvey& survey : surveys) {
    const bool route = survey.facts.escape && survey.facts.escape->kind == SurveyKind::EscapeRoute;
    if (survey.facts.requirement && survey.facts.requirement->judging == Judging::EscapeRoute && !route)
      return invalid("survey " + std::to_string(survey.id) + ": requirement_judging = 'escape route' without a route");
  }
  return std::nullopt;
}

}  // namespace lmv
