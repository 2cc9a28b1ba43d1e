/*
 * Draws a survey's plan and false-colour maps into a report, split into parts when
 * surveyPictureParts returns more than one. surveyPictures and daylightPictures build the layout,
 * points and options from the outcome once, then call drawParts for each picture. drawParts sets
 * options.part for each part, asks for that part's height and hands the drawing to
 * ReportPages::picture under a heading numbered n/total. Options are taken by value, so a part set
 * for one picture does not reach the caller's options.
 */
#include "render/survey_pictures.h"

#include <cstdio>

#include "survey/daylight_pictures.h"
#include "survey/daylight_texts.h"
#include "survey/map_texts.h"
#include "survey/survey_texts.h"

namespace lmv::render {
namespace {

// Plans and maps are drawn this many units wide whatever the paper: their
// texts (10 to 12 units) come out at about 7 to 8 points on A4. A picture
// at most kMaxHeight units tall keeps to one page under its title.
constexpr int kPictureWidth = 680;
constexpr int kMaxHeight = 880;

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string rangeText(double from, double to) {
  char buf[64];
  // Two decimals in metres: 0 and 12.5 give "0.00–12.50 m".
  std::snprintf(buf, sizeof buf, "%.2f–%.2f m", from, to);
  return buf;
}

void drawParts(ReportPages& pages, const PlanLayout& layout, const std::vector<PlanPoint>& points, PlanOptions options,
               bool map, const QString& title) {
  const std::vector<AreaPart> parts = surveyPictureParts(layout, points, options, map, kPictureWidth, kMaxHeight);
  bool rows = false;
  // Rows are named in headings only when some part starts below 0 or ends short of layout.width;
  // otherwise each part's heading gives x alone.
  for (const AreaPart& part : parts) rows = rows || part.top > 0 || part.bottom < layout.width;
  int n = 0;
  for (const AreaPart& part : parts) {
    options.part = part;
    const int height = surveyPictureHeight(layout, points, options, map, kPictureWidth);
    QString heading = title;
    // A single part keeps the plain title; with three parts the second's heading adds the part
    // text for "2/3: x 10.00–20.00 m" after a dash.
    if (parts.size() > 1) {
      std::string where =
          std::to_string(++n) + "/" + std::to_string(parts.size()) + ": x " + rangeText(part.left, part.right);
      if (rows) where += ", y " + rangeText(part.top, part.bottom);
      heading += QStringLiteral(" — ") + q(mapText(MapTextPart, options.language, where));
    }
    pages.picture(map ? drawSurveyMap(layout, points, options, kPictureWidth, height)
                      : drawSurveyPlan(layout, points, options, kPictureWidth, height),
                  heading);
  }
}

}  // namespace

void surveyPictures(ReportPages& pages, const SurveyOutcome& o, int language) {
  const auto t = [&](int entry) { return q(surveyText(entry, language)); };
  const PlanLayout layout = planLayout(o.survey);
  const std::vector<PlanPoint> points = planPoints(o.points);
  PlanOptions options;
  // Points below the requirement's point minimum are marked on the plan; with no such minimum
  // nothing is marked and no note follows.
  options.markBelow = pointMinimum(o.survey.facts.requirement);
  options.language = language;
  drawParts(pages, layout, points, options, false, t(SurveyTextPlan));
  if (options.markBelow)
    pages.paragraph(q(surveyText(SurveyTextPlanMarked, language, luxText(*options.markBelow))), QColor(90, 90, 90));
  drawParts(pages, layout, points, options, true, t(SurveyTextMap));
  // Only after a lamps-off pass: the same options with the basis switched to artificial light.
  if (o.artificial) {
    options.basis = LightBasis::Artificial;
    drawParts(pages, layout, points, options, true, t(SurveyTextMapArtificial));
  }
}

void daylightPictures(ReportPages& pages, const SurveyOutcome& o, int language) {
  const auto t = [&](int entry, std::initializer_list<std::string_view> values = {}) {
    return q(daylightText(entry, language, values));
  };
  const PlanLayout layout = planLayout(o.survey);
  const std::vector<PlanPoint> points = daylightPlanPoints(o.points);
  // Requires the survey's daylight facts to be set.
  const PlanOptions options = daylightPlanOptions(*o.survey.facts.daylight, o.points, language);
  drawParts(pages, layout, points, options, false, t(DaylightTextPlan));
  if (options.markBelow)
    pages.paragraph(t(DaylightTextPlanMarked, {factorText(*options.markBelow)}), QColor(90, 90, 90));
  drawParts(pages, layout, points, options, true, t(DaylightTextMap));
  // With no daylight results the graph is drawn from an empty outdoor list.
  const std::vector<OutdoorReading> none;
  // The graph is 680 units wide and 260 tall.
  pages.picture(drawOutdoorGraph(o.daylight ? o.daylight->outdoor : none, o.points, surveyZone(o.survey.facts),
                                 language, kPictureWidth, 260),
                t(DaylightTextGraph));
}

}  // namespace lmv::render
