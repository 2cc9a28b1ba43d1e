/*
 * Builds the survey report's PDF: a title, an optional summary of every survey with its route
 * legs, one section per survey on a new page, then a signature block. SurveySection holds
 * references to the request and one outcome. It writes, in order, the facts, the requirement and
 * its verdicts, the results, the pictures, the point table and the history, or hands a daylight
 * survey to daylightSection after the facts. surveyReportPdf lays the whole document out twice,
 * feeding the first pass's page count into the second, and writeSurveyReport checks the fonts
 * before writing the bytes to a file.
 */
#include "render/survey_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "emergency/escape_legs.h"
#include "emergency/escape_survey.h"
#include "emergency/escape_texts.h"
#include "emergency/route_drawing.h"
#include "render/daylight_report.h"
#include "render/fonts.h"
#include "render/report_facts.h"
#include "render/report_pages.h"
#include "render/survey_pictures.h"
#include "render/text_coverage.h"
#include "survey/daylight_texts.h"
#include "survey/survey_texts.h"

namespace lmv::render {
namespace {

// Green and red mark pass and fail; grey marks notes, missing values and outcomes that are
// neither.
const QColor kPassColour(0, 120, 50);
const QColor kFailColour(200, 20, 20);
const QColor kMuted(90, 90, 90);

// Every text of the report, the workbook's among them: a character the
// faces lack is written as its code, never drawn as an empty box.
QString q(const std::string& s) { return drawableText(QString::fromStdString(s)); }

// Any outcome but Pass or Fail is shown grey.
QColor outcomeColour(Outcome v) {
  return v == Outcome::Pass ? kPassColour : v == Outcome::Fail ? kFailColour : kMuted;
}

// The grid's d, p and real spacings belong to the rules that lay a grid
// from p: EN 12464-1 and DIN 5035-6.
bool gridFromCellSize(GridRule rule) {
  return rule == GridRule::En12464_2021 || rule == GridRule::En12464_2011 || rule == GridRule::Din5035_6;
}

// Writes one survey's section; it keeps references only, so it must not outlive the pages, request
// and outcome it was built from.
class SurveySection {
 public:
  SurveySection(ReportPages& pages, const SurveyReportRequest& request, const SurveyOutcome& outcome)
      : pages_(pages), request_(request), o_(outcome), facts_(outcome.survey.facts), zone_(surveyZone(facts_)) {}

  void write() {
    pages_.heading(t(SurveyTextArea) + QStringLiteral(": ") + q(facts_.areaName), 1);
    // Every page the section runs onto names its area.
    pages_.setRunningTitle(
        t(SurveyTextContinued, (t(SurveyTextArea) + QStringLiteral(": ") + q(facts_.areaName)).toStdString()));
    surveyFacts();
    // A daylight-factor survey shares only the heading and facts; its own section replaces
    // everything after them.
    if (o_.daylight) {
      daylightSection(pages_, o_, request_.language);
      return;
    }
    requirement();
    results();
    pictures();
    pointTable();
    history();
  }

 private:
  // value fills the text's place when the entry has one.
  QString t(int entry, std::string_view value = {}) const { return q(surveyText(entry, request_.language, value)); }
  QString tWith(int entry, std::initializer_list<std::string_view> values) const {
    return q(surveyTextWith(entry, request_.language, values));
  }

  static QString number(double v, int decimals) { return QString::number(v, 'f', decimals); }
  static QString metres(double v) { return number(v, 3) + QStringLiteral(" m"); }
  QString lux(double v) const { return q(luxText(v)) + QStringLiteral(" lx"); }

  // The date in the survey's zone, followed by that zone's UTC offset in brackets.
  QString dateText(SurveyTime time) const {
    return q(surveyDateText(time, zone_)) + QStringLiteral(" (") + q(utcOffsetText(zone_)) + QStringLiteral(")");
  }
  QString timeText(SurveyTime time) const { return q(surveyTimeText(time, zone_)); }

  void surveyFacts() {
    const GridRequest& g = facts_.grid;
    std::vector<std::pair<QString, QString>> rows;
    rows.emplace_back(t(SurveyTextWorkbook), q(request_.workbookName));
    rows.emplace_back(t(SurveyTextSurvey), QString::number(o_.survey.id));
    // The survey's facts in the shared shape, so these rows read as in every signed report; the
    // meter's parts go in model, serial, firmware order.
    const ReportFacts shared{facts_.client,
                             facts_.siteAddress,
                             facts_.operatorName,
                             {facts_.meterModel, facts_.meterSerial, facts_.meterFirmware},
                             facts_.calibrationDate,
                             facts_.certificateNumber,
                             facts_.accuracyClass};
    addClientRows(rows, shared, request_.language);
    // The start date sits between the client rows and the meter rows.
    rows.emplace_back(t(SurveyTextDateTime), dateText(facts_.startedAt));
    addMeterRows(rows, shared, request_.language);
    rows.emplace_back(t(SurveyTextAreaSize), number(g.length, 3) + QStringLiteral(" m × ") + metres(g.width));
    rows.emplace_back(t(SurveyTextBorder), metres(g.border));
    if (facts_.planeHeight) rows.emplace_back(t(SurveyTextPlaneHeight), metres(*facts_.planeHeight));
    rows.emplace_back(t(SurveyTextGridRule), t(gridRuleText(g.rule)));
    const int columns = o_.survey.columns, rowsCount = o_.survey.rows;
    // Columns × rows and their product, taken in 64 bits: 12 columns and 8 rows read "12 × 8 =
    // 96".
    rows.emplace_back(t(SurveyTextGrid), t(SurveyTextPointCount, (QString::number(columns) + QStringLiteral(" × ") +
                                                                 QString::number(rowsCount) + QStringLiteral(" = ") +
                                                                 QString::number(qint64(columns) * rowsCount))
                                                                    .toStdString()));
    // The grid's p and spacings as the rule gives them today.
    if (const auto grid = makeGridShape(g)) {
      // Cell size and spacing only for rules that lay the grid from p; a grid shape that cannot be
      // made adds neither.
      if (gridFromCellSize(g.rule)) {
        rows.emplace_back(t(SurveyTextCellSize), metres(grid->maxCellSize));
        QString spacing = number(grid->spacingX, 3) + QStringLiteral(" m × ") + metres(grid->spacingY);
        if (grid->spacingExceedsMax)
          spacing += QStringLiteral(" (") + t(SurveyTextSpacingExceeds) + QStringLiteral(")");
        rows.emplace_back(t(SurveyTextSpacing), spacing);
      }
      // The room index row only under the room-index rule.
      if (g.rule == GridRule::RoomIndex) rows.emplace_back(t(SurveyTextRoomIndex), number(grid->roomIndex, 2));
    }
    if (facts_.warmUpMinutes)
      rows.emplace_back(t(SurveyTextWarmUp), t(SurveyTextMinutes, q(surveyNumberText(*facts_.warmUpMinutes)).toStdString()));
    // The daylight-exclusion row only for surveys that are not daylight-factor surveys.
    if (!facts_.daylight)
      rows.emplace_back(t(SurveyTextDaylight),
                        t(facts_.daylightExcluded ? SurveyTextDaylightExcluded : SurveyTextDaylightNotExcluded));
    if (!facts_.note.empty()) rows.emplace_back(t(SurveyTextNote), q(facts_.note));
    // Escape-route facts, when there are any, come last.
    for (const auto& [label, value] : escapeFactRows(o_.survey, request_.language)) rows.emplace_back(q(label), q(value));
    pages_.facts(rows);
  }

  // Only these quantities are in lux; the rest are ratios, shown without a unit.
  static bool isIlluminance(JudgedQuantity quantity) {
    return quantity == JudgedQuantity::Average || quantity == JudgedQuantity::Minimum ||
           quantity == JudgedQuantity::BandMinimum;
  }

  QString requiredText(const JudgedItem& item) const {
    const bool illuminance = isIlluminance(item.quantity);
    const QString value = illuminance ? q(surveyNumberText(item.required)) + QStringLiteral(" lx")
                                      : q(surveyNumberText(item.required));
    // AtLeast reads "≥" before the required value and any other bound "≤"; a required average of
    // 500 gets "lx" after it.
    return (item.bound == Bound::AtLeast ? QStringLiteral("≥ ") : QStringLiteral("≤ ")) + value;
  }

  QString measuredText(const JudgedItem& item) const {
    // An item with no measured value shows a dash.
    if (!item.measured) return QStringLiteral("—");
    const bool illuminance = isIlluminance(item.quantity);
    return illuminance ? lux(*item.measured) : q(ratioText(item.measured));
  }

  void verdict(int title, const Verdict& v, const SurveyResults& r) {
    const QString word = t(outcomeText(v.outcome));
    pages_.heading(t(title) + QStringLiteral(": ") + word, 2);
    // An outcome of None gives only the heading: no notes or table.
    if (v.outcome == Outcome::None) return;
    // Open points: the values so far are shown, but no item passes or
    // fails before every point is measured, skipped or obstructed.
    const bool incomplete = v.outcome == Outcome::Incomplete;
    // Open points are noted in red whenever there are any, whatever the outcome.
    if (r.open > 0) pages_.paragraph(t(SurveyTextIncomplete, std::to_string(r.open)), kFailColour);
    if (incomplete && r.withoutLampsOff > 0)
      pages_.paragraph(t(SurveyTextPointsWithoutLampsOff) + QStringLiteral(": ") +
                           QString::number(r.withoutLampsOff),
                       kFailColour);
    if (v.items.empty()) return;
    std::vector<std::vector<ReportCell>> rows;
    for (const JudgedItem& item : v.items) {
      // An incomplete verdict blanks every result; an advisory item shows its pass or fail in grey
      // after the desirable label; the rest are green or red.
      ReportCell result =
          incomplete      ? ReportCell(QStringLiteral("—"), kMuted)
          : item.advisory ? ReportCell(t(SurveyTextDesirable) + QStringLiteral(" — ") +
                                           t(item.passed ? SurveyTextPass : SurveyTextFail),
                                       kMuted)
                          : ReportCell(t(item.passed ? SurveyTextPass : SurveyTextFail),
                                       item.passed ? kPassColour : kFailColour);
      // A route's lowest point and ratio are of its centre line.
      const bool route = facts_.requirement && facts_.requirement->judging == Judging::EscapeRoute;
      const QString quantity =
          route && item.quantity == JudgedQuantity::Minimum
              ? q(escapeText(EscapeTextCentreMinimum, request_.language))
          : route && item.quantity == JudgedQuantity::MaximumToMinimum
              ? q(escapeText(EscapeTextCentreRatio, request_.language))
              : t(judgedQuantityText(item.quantity));
      rows.push_back({quantity, requiredText(item), measuredText(item), result});
    }
    pages_.table({{t(SurveyTextQuantity), 3}, {t(SurveyTextRequired), 1.6, Qt::AlignRight},
                  {t(SurveyTextMeasuredValue), 1.6, Qt::AlignRight}, {t(SurveyTextResult), 1.8}},
                 rows);
    // Points left out are said, with what the verdict covers.
    if (const int left = r.skipped + r.obstructed; left > 0)
      pages_.paragraph(tWith(SurveyTextVerdictCovers, {std::to_string(left), std::to_string(r.measured)}));
  }

  void requirement() {
    pages_.heading(t(SurveyTextRequirement), 2);
    if (!facts_.requirement) {
      pages_.paragraph(t(SurveyTextNoRequirement));
      return;
    }
    const Requirement& r = *facts_.requirement;
    // The Japanese name for kLanguageJapanese, the English name for any other language.
    QString name = q(request_.language == kLanguageJapanese ? r.nameJapanese : r.nameEnglish);
    if (r.modified) name += QStringLiteral(" (") + t(SurveyTextModified) + QStringLiteral(")");
    std::vector<std::pair<QString, QString>> rows{{t(SurveyTextRequirement), name}};
    // Any judging other than the three named reads as the school rule.
    const int judging = r.judging == Judging::AverageAndUniformity ? SurveyTextJudgedAverage
                        : r.judging == Judging::EveryPointMinimum  ? SurveyTextJudgedEveryPoint
                        : r.judging == Judging::EscapeRoute        ? SurveyTextJudgedEscapeRoute
                                                                   : SurveyTextJudgedSchool;
    rows.emplace_back(t(SurveyTextJudging), t(judging));
    // The source row only when the requirement names one for the language.
    if (const std::string& source = requirementSource(r, request_.language); !source.empty())
      rows.emplace_back(t(SurveyTextSource), q(source));
    pages_.facts(rows);
    verdict(SurveyTextVerdict, o_.verdict, o_.results);
    // After a lamps-off pass, a second verdict judged on the artificial-light results.
    if (o_.artificialVerdict) verdict(SurveyTextVerdictArtificial, *o_.artificialVerdict, *o_.artificial);
  }

  void results() {
    pages_.heading(t(SurveyTextResults), 2);
    // One value column per result set: as measured, and artificial light when a lamps-off pass
    // exists.
    std::vector<const SurveyResults*> all{&o_.results};
    std::vector<ReportColumn> columns{{t(SurveyTextQuantity), 3}, {t(SurveyTextAsMeasured), 1.5, Qt::AlignRight}};
    if (o_.artificial) {
      all.push_back(&*o_.artificial);
      columns.push_back({t(SurveyTextArtificialLight), 1.5, Qt::AlignRight});
    }
    // These build formatters from member pointers, so that add fills one cell per result set from
    // the same field.
    const auto luxOf = [](double SurveyResults::*field) {
      return [field](const SurveyResults& r, const SurveySection& s) {
        // Lux values are dashes until a point is measured; a ratio is a dash while unset.
        return r.measured > 0 ? s.lux(r.*field) : QStringLiteral("—");
      };
    };
    const auto ratioOf = [](std::optional<double> SurveyResults::*field) {
      return [field](const SurveyResults& r, const SurveySection&) {
        return (r.*field) ? q(ratioText(r.*field)) : QStringLiteral("—");
      };
    };
    const auto count = [](int SurveyResults::*field) {
      return [field](const SurveyResults& r, const SurveySection&) { return QString::number(r.*field); };
    };
    std::vector<std::vector<ReportCell>> rows;
    const auto add = [&](int label, auto value) {
      std::vector<ReportCell> row{t(label)};
      for (const SurveyResults* r : all) row.emplace_back(value(*r, *this));
      rows.push_back(std::move(row));
    };
    add(SurveyTextAverage, luxOf(&SurveyResults::mean));
    add(SurveyTextMinimum, luxOf(&SurveyResults::minimum));
    add(SurveyTextMaximum, luxOf(&SurveyResults::maximum));
    add(SurveyTextUniformity, ratioOf(&SurveyResults::uniformity));
    add(SurveyTextDiversity, ratioOf(&SurveyResults::diversity));
    add(SurveyTextMeanToMinimum, ratioOf(&SurveyResults::meanToMinimum));
    add(SurveyTextMaximumToMinimum, ratioOf(&SurveyResults::maximumToMinimum));
    add(SurveyTextPointsMeasured, count(&SurveyResults::measured));
    add(SurveyTextPointsSkipped, count(&SurveyResults::skipped));
    add(SurveyTextPointsObstructed, count(&SurveyResults::obstructed));
    add(SurveyTextPointsOpen, count(&SurveyResults::open));
    // The lamps-off counts appear only when there is an artificial-light column.
    if (o_.artificial) {
      add(SurveyTextPointsWithoutLampsOff, count(&SurveyResults::withoutLampsOff));
      add(SurveyTextPointsDaylightHigh, count(&SurveyResults::daylightHigh));
    }
    pages_.table(columns, rows);
  }

  void pictures() {
    // A route is drawn 680 units wide, and its drawing replaces the plan and maps.
    if (facts_.escape && facts_.escape->kind == SurveyKind::EscapeRoute) {
      // A route is drawn along its lines, its values beside the points.
      pages_.picture(drawRoute(o_, 680), q(escapeText(EscapeTextRouteDrawing, request_.language)));
      pages_.paragraph(q(escapeText(EscapeTextRouteLegend, request_.language)), kMuted);
      return;
    }
    surveyPictures(pages_, o_, request_.language);
  }

  void pointTable() {
    pages_.heading(t(SurveyTextPointTable), 2);
    const bool lampsOff = o_.artificial.has_value();
    // The widths leave a reading's date and time (in the survey's zone) one
    // line, beside the lamps-off columns too.
    std::vector<ReportColumn> columns{{t(SurveyTextNumber), 0.6, Qt::AlignRight},
                                      {t(SurveyTextRow), 0.45, Qt::AlignRight},
                                      {t(SurveyTextColumn), 0.45, Qt::AlignRight},
                                      {t(SurveyTextX), 0.75, Qt::AlignRight},
                                      {t(SurveyTextY), 0.75, Qt::AlignRight},
                                      {t(SurveyTextState), 1.1},
                                      {t(SurveyTextReading), 1.0, Qt::AlignRight},
                                      {t(SurveyTextLux), 1.1, Qt::AlignRight}};
    if (lampsOff) {
      columns.push_back({t(SurveyTextLampsOffLux), 1.5, Qt::AlignRight});
      columns.push_back({t(SurveyTextArtificialLux), 1.6, Qt::AlignRight});
    }
    columns.push_back({t(SurveyTextTime) + QStringLiteral(" (") + q(utcOffsetText(zone_)) + QStringLiteral(")"), 2.5,
                       Qt::AlignRight});
    // The requirement's point minimum, when it has one, marks low readings red.
    const std::optional<double> minimum = pointMinimum(facts_.requirement);
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(o_.points.size());
    for (const StoredPoint& p : o_.points) {
      std::vector<ReportCell> row{QString::number(p.place.number), QString::number(p.place.row),
                                  QString::number(p.place.column), number(p.place.x, 3), number(p.place.y, 3),
                                  t(pointStateText(p.state))};
      const StoredReading* on = p.latestLampsOn ? &*p.latestLampsOn : nullptr;
      // Only a measured point with a lamps-on reading can be marked below its limit.
      const bool counted = on && p.state == PointState::Measured;
      const bool route = facts_.requirement && facts_.requirement->judging == Judging::EscapeRoute;
      const std::optional<double> limit =
          route ? std::optional<double>(routePointMinimum(*facts_.requirement, p.place.row, o_.survey.rows)) : minimum;
      const bool below = counted && limit && on->lux < *limit;
      // The reading as shown on the meter, with "FC" after it when its unit code is foot-candles.
      row.emplace_back(on ? q(on->shownText) + (on->reading.unitCode == UnitFootCandle ? QStringLiteral(" FC") : QString())
                          : QString());
      row.emplace_back(on ? ReportCell(q(luxText(on->lux)), below ? kFailColour : QColor(Qt::black)) : ReportCell());
      if (lampsOff) {
        const StoredReading* off = p.latestLampsOff ? &*p.latestLampsOff : nullptr;
        row.emplace_back(off ? q(luxText(off->lux)) : QString());
        // The artificial light needs both readings, and is red when artificialLight flags the
        // daylight as high.
        if (on && off) {
          const ArtificialLight a = artificialLight(on->lux, off->lux);
          row.emplace_back(ReportCell(q(luxText(a.lux)), a.daylightHigh ? kFailColour : QColor(Qt::black)));
        } else {
          row.emplace_back(QString());
        }
      }
      // Date and time kept on one line: the space between them does not break.
      row.emplace_back(on ? timeText(on->takenAt).replace(QChar(' '), QChar(0x00A0)) : QString());
      rows.push_back(std::move(row));
    }
    pages_.table(columns, rows);
  }

  // Every survey of the area, this one marked.
  void history() {
    if (o_.history.empty()) return;
    pages_.heading(t(SurveyTextHistory), 2);
    std::vector<std::vector<ReportCell>> rows;
    for (const HistoryLine& h : o_.history) {
      const SurveyResults& r = h.results;
      const bool any = r.measured > 0;
      // The current survey's id is starred.
      const QString id = QString::number(h.surveyId) + (h.surveyId == o_.survey.id ? QStringLiteral(" *") : QString());
      // Each past survey's date is in its own zone, h.zone, not this survey's.
      rows.push_back({id, q(surveyDateText(h.startedAt, h.zone)), any ? q(luxText(r.mean)) : QStringLiteral("—"),
                      any ? q(luxText(r.minimum)) : QStringLiteral("—"),
                      r.uniformity ? q(ratioText(r.uniformity)) : QStringLiteral("—"),
                      ReportCell(t(outcomeText(h.verdict)), outcomeColour(h.verdict))});
    }
    pages_.table({{t(SurveyTextSurvey), 0.9, Qt::AlignRight},
                  {t(SurveyTextDateTime), 2.2},
                  {QStringLiteral("Ē (lx)"), 1.2, Qt::AlignRight},
                  {QStringLiteral("E_min (lx)"), 1.2, Qt::AlignRight},
                  {QStringLiteral("U0"), 0.9, Qt::AlignRight},
                  {t(SurveyTextVerdict), 1.5}},
                 rows);
  }

  ReportPages& pages_;
  const SurveyReportRequest& request_;
  const SurveyOutcome& o_;
  const SurveyFacts& facts_;
  const int zone_;  // minutes east of UTC the survey's times are shown in
};

// Each route of several legs: its legs, then the whole route.
void routeLegs(ReportPages& pages, const SurveyReportRequest& request) {
  const int language = request.language;
  const auto e = [&](int entry) { return q(escapeText(entry, language)); };
  const auto t = [&](int entry) { return q(surveyText(entry, language)); };
  const auto lux = [](const std::optional<double>& v) { return v ? q(luxText(*v)) : QStringLiteral("—"); };
  const auto ratio = [](const std::optional<double>& v) { return v ? q(ratioText(v)) : QStringLiteral("—"); };
  // One heading and table per route from routeSummaries; when that list is empty nothing is added.
  for (const RouteSummary& r : routeSummaries(request.surveys)) {
    pages.heading(e(EscapeTextLegsSection) + QStringLiteral(": ") + q(r.name), 2);
    std::vector<std::vector<ReportCell>> rows;
    for (const RouteLeg& leg : r.legs)
      rows.push_back({q(leg.area), QString::number(leg.length, 'f', 2) + QStringLiteral(" m"),
                      QString::number(leg.points), lux(leg.centreMinimum), lux(leg.bandMinimum), ratio(leg.centreRatio),
                      ReportCell(t(outcomeText(leg.outcome)), outcomeColour(leg.outcome))});
    // The whole-route row has no band minimum cell.
    rows.push_back({e(EscapeTextWholeRoute), QString::number(r.length, 'f', 2) + QStringLiteral(" m"),
                    QString::number(r.points), lux(r.centreMinimum), QString(), ratio(r.centreRatio),
                    ReportCell(t(outcomeText(r.outcome)), outcomeColour(r.outcome))});
    pages.table({{e(EscapeTextLeg), 2.4},
                 {e(EscapeTextLength), 1.1, Qt::AlignRight},
                 {e(EscapeTextPoints), 0.8, Qt::AlignRight},
                 {e(EscapeTextCentreMinimum) + QStringLiteral(" (lx)"), 1.4, Qt::AlignRight},
                 {e(EscapeTextBandMinimum) + QStringLiteral(" (lx)"), 1.4, Qt::AlignRight},
                 {e(EscapeTextRatio), 1.1, Qt::AlignRight},
                 {e(EscapeTextVerdict), 1.1}},
                rows);
  }
}

void summary(ReportPages& pages, const SurveyReportRequest& request) {
  const auto t = [&](int entry) { return q(surveyText(entry, request.language)); };
  pages.heading(t(SurveyTextSummaryTitle), 1);
  std::vector<std::vector<ReportCell>> rows;
  for (const SurveyOutcome& o : request.surveys) {
    if (o.daylight) {
      // Its illuminances are of no requirement: the summary gives its
      // daylight factors' verdict, and its section the rest.
      const DaylightOutcome v = o.daylight->verdict;
      // A daylight survey's row: its area with the daylight title, dashes for the lux and ratio
      // columns, and its verdict with the open point count.
      rows.push_back({q(o.survey.facts.areaName) + QStringLiteral(" (") +
                          q(daylightText(DaylightTextTitle, request.language)) + QStringLiteral(")"),
                      QString::number(o.survey.id), QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—"),
                      q(daylightText(daylightOutcomeText(v), request.language,
                                     {std::to_string(o.daylight->open)}))});
      continue;
    }
    const SurveyResults& r = o.results;
    // With no measured points the mean and minimum are dashes.
    const bool any = r.measured > 0;
    const Outcome v = o.verdict.outcome;
    rows.push_back({q(o.survey.facts.areaName), QString::number(o.survey.id),
                    any ? q(luxText(r.mean)) : QStringLiteral("—"), any ? q(luxText(r.minimum)) : QStringLiteral("—"),
                    r.uniformity ? q(ratioText(r.uniformity)) : QStringLiteral("—"),
                    ReportCell(t(outcomeText(v)), outcomeColour(v))});
  }
  pages.table({{t(SurveyTextArea), 3},
               {t(SurveyTextSurvey), 0.9, Qt::AlignRight},
               {q("Ē (lx)"), 1.2, Qt::AlignRight},
               {q("E_min (lx)"), 1.2, Qt::AlignRight},
               {q("U0"), 0.9, Qt::AlignRight},
               {t(SurveyTextVerdict), 1.3}},
              rows);
  // Route legs follow the summary table, so they appear only when a summary is asked for.
  routeLegs(pages, request);
}

}  // namespace

QByteArray surveyReportPdf(const SurveyReportRequest& request) {
  const int language = request.language;
  const QString title = q(surveyText(SurveyTextReportTitle, language));
  // Laid out twice: the first time counts the pages that "Page x of y"
  // names the second time.
  int pageCount = 0;
  QByteArray pdf;
  // The second pass uses the first pass's pageCount; when a pass yields no bytes the loop stops
  // and the empty result is returned.
  for (int pass = 0; pass < 2; ++pass) {
    pdf = pdfInMemory(title + QStringLiteral(" — ") + q(request.workbookName), [&](PdfDocument& document) {
      ReportPages pages(document, q(surveyText(SurveyTextPage, language, "%1")),
                        q(surveyText(SurveyTextMadeBy, language, LMV_VERSION_TEXT)), pageCount);
      // Nothing is drawn when the painter could not start.
      if (!pages.ok()) return false;
      pages.heading(title, 0);
      if (request.summary) {
        pages.paragraph(q(surveyText(SurveyTextWorkbook, language)) + QStringLiteral(": ") + q(request.workbookName));
        summary(pages, request);
      }
      bool first = true;
      for (const SurveyOutcome& o : request.surveys) {
        // Each section starts without the previous section's running title.
        pages.setRunningTitle({});
        // Every survey starts a new page except the first when there is no summary, which follows
        // the title directly.
        if (!first || request.summary) pages.newPage();
        first = false;
        SurveySection(pages, request, o).write();
      }
      // One signature block, after the last section.
      signatureBlock(pages, language);
      pages.finish();
      // Kept for the second pass's "Page x of y".
      pageCount = pages.pageCount();
      return true;
    });
    if (pdf.isEmpty()) break;
  }
  return pdf;
}

std::optional<std::string> writeSurveyReport(const std::string& path, const SurveyReportRequest& request) {
  // A font missing for the language is reported before any drawing.
  if (auto missing = missingFontMessage(request.language)) return missing;
  return writePdfFile(path, surveyReportPdf(request));
}

}  // namespace lmv::render
