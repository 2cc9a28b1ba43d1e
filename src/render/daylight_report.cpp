/*
 * Writes the daylight-factor section of a survey report into ReportPages. daylightSection does
 * nothing unless both the survey facts and the outcome carry daylight data. Otherwise it builds a
 * temporary DaylightSection that holds references to the pages, the outcome and its daylight facts
 * and results. That object writes, in fixed order, the facts table, the judgement and verdict, the
 * results table, the pictures and the per-point table. Every label comes from daylightText or
 * surveyText in the report language, and every model string passes through q before it is drawn.
 */
#include "render/daylight_report.h"

#include "render/survey_pictures.h"
#include "render/text_coverage.h"
#include "survey/daylight_texts.h"
#include "survey/survey_texts.h"

namespace lmv::render {
namespace {

const QColor kPassColour(0, 120, 50);
const QColor kFailColour(200, 20, 20);
const QColor kMuted(90, 90, 90);
const QColor kDoubtfulColour(190, 100, 0);

// Converts a model string and passes it through drawableText, so every shown std::string goes the
// same way.
QString q(const std::string& s) { return drawableText(QString::fromStdString(s)); }

QColor verdictColour(DaylightOutcome v) {
  switch (v) {
    case DaylightOutcome::Pass:
    case DaylightOutcome::WellDaylit:
    case DaylightOutcome::Adequate: return kPassColour;
    case DaylightOutcome::Fail:
    case DaylightOutcome::Underlit: return kFailColour;
    default: return kMuted;
  }
}

class DaylightSection {
 public:
  // The constructor dereferences both optional daylight members unchecked; daylightSection checks
  // them before constructing.
  DaylightSection(ReportPages& pages, const SurveyOutcome& o, int language)
      : pages_(pages), o_(o), d_(*o.survey.facts.daylight), r_(o.daylight->results), language_(language) {}

  // The call order is the order in which the parts appear on the pages.
  void write() {
    facts();
    judgement();
    results();
    daylightPictures(pages_, o_, language_);
    pointTable();
  }

 private:
  // t looks up a daylight text with placeholder values; s looks up a survey text with at most one
  // value.
  QString t(int entry, std::initializer_list<std::string_view> values = {}) const {
    return q(daylightText(entry, language_, values));
  }
  QString s(int entry, std::string_view value = {}) const { return q(surveyText(entry, language_, value)); }
  static QString percent(double v) { return q(factorText(v)) + QStringLiteral(" %"); }

  void facts() {
    pages_.heading(t(DaylightTextTitle), 2);
    std::vector<std::pair<QString, QString>> rows;
    rows.emplace_back(t(DaylightTextKind), t(DaylightTextKindValue));
    // With no outdoor meter named, the row says the outdoor values were typed. Otherwise it shows
    // the name followed by the non-empty model, serial and firmware, for example "name / serial"
    // when only the serial is known.
    if (d_.outdoorMeter.empty()) {
      rows.emplace_back(t(DaylightTextOutdoorMeter), t(DaylightTextOutdoorTyped));
    } else {
      QStringList meter{q(d_.outdoorMeter)};
      for (const std::string* v : {&d_.outdoor.model, &d_.outdoor.serial, &d_.outdoor.firmware})
        if (!v->empty()) meter << q(*v);
      rows.emplace_back(t(DaylightTextOutdoorMeter), meter.join(QStringLiteral(" / ")));
    }
    // Flags typed outdoor values even when a meter is named.
    if (o_.daylight->typed > 0 && !d_.outdoorMeter.empty())
      rows.emplace_back(t(DaylightTextEOut), t(DaylightTextOutdoorTyped));
    if (d_.outdoorClass)
      rows.emplace_back(t(DaylightTextOutdoorClass),
                        q(surveyTextWith(SurveyTextAccuracyValue, language_,
                                         {accuracyClassName(*d_.outdoorClass),
                                          std::to_string(accuracyClassPercent(*d_.outdoorClass))})));
    if (!d_.orientation.empty()) rows.emplace_back(t(DaylightTextOrientation), q(d_.orientation));
    const GridRequest& g = o_.survey.facts.grid;
    // Room size with two decimals, for example "6.00 m × 4.50 m", plus "× 2.70 m" when a height is
    // known.
    QString room = QString::number(g.length, 'f', 2) + QStringLiteral(" m × ") + QString::number(g.width, 'f', 2) +
                   QStringLiteral(" m");
    if (d_.roomHeight) room += QStringLiteral(" × ") + QString::number(*d_.roomHeight, 'f', 2) + QStringLiteral(" m");
    rows.emplace_back(t(DaylightTextRoomSize), room);
    if (!d_.windowSizes.empty()) rows.emplace_back(t(DaylightTextWindows), q(d_.windowSizes));
    if (!d_.glazing.empty()) rows.emplace_back(t(DaylightTextGlazing), q(d_.glazing));
    // The optional sky state comes first, then "; " and the overcast note, which always appears.
    QString sky = d_.skyState.empty() ? QString() : q(d_.skyState) + QStringLiteral("; ");
    sky += t(d_.overcastConfirmed ? DaylightTextOvercastConfirmed : DaylightTextOvercastNotConfirmed);
    rows.emplace_back(t(DaylightTextSky), sky);
    if (!d_.obstructions.empty()) rows.emplace_back(t(DaylightTextObstructions), q(d_.obstructions));
    if (!d_.roomState.empty()) rows.emplace_back(t(DaylightTextRoomState), q(d_.roomState));
    // The doubt row always appears, filled with the lowOutdoorLux value.
    rows.emplace_back(t(DaylightTextDoubtful), t(DaylightTextDullSky, {luxText(d_.lowOutdoorLux)}));
    pages_.facts(rows);
  }

  void judgement() {
    // Inside this method the local q names the requirement and hides the text helper q; text goes
    // through t instead.
    const DaylightRequirement& q = d_.requirement;
    // Lg10Bands judging takes no values; any other judging shows the target and the area share.
    QString judged = q.judging == DaylightJudging::Lg10Bands
                         ? t(DaylightTextJudgeLg10)
                         : t(DaylightTextJudgeShare, {factorText(q.target), factorText(q.areaShare)});
    if (q.own) judged += QStringLiteral(" ") + t(DaylightTextOwnValues);
    pages_.facts({{t(DaylightTextJudgement), judged}});
    const DaylightOutcome v = o_.daylight->verdict;
    // The verdict text receives the number of open points.
    QString word = t(daylightOutcomeText(v), {std::to_string(o_.daylight->open)});
    pages_.heading(t(DaylightTextVerdict) + QStringLiteral(": ") + word, 2);
    // The doubt note appears only when some point is doubtful. An unconfirmed overcast sky is
    // repeated here in the fail colour.
    if (r_.doubtful > 0) pages_.paragraph(t(DaylightTextDoubtfulNote, {std::to_string(r_.doubtful)}), kDoubtfulColour);
    if (!d_.overcastConfirmed) pages_.paragraph(t(DaylightTextOvercastNotConfirmed), kFailColour);
    (void)verdictColour;
  }

  void results() {
    pages_.heading(t(DaylightTextResults), 2);
    // With no measured points, the average, minimum and share rows show a dash instead of a
    // number. Uniformity shows a dash whenever it tests false.
    const bool any = r_.measured > 0;
    const QString none = QStringLiteral("—");
    std::vector<std::vector<ReportCell>> rows{
        {t(DaylightTextAverage), any ? percent(r_.average) : none},
        {t(DaylightTextMinimum), any ? percent(r_.minimum) : none},
        {t(DaylightTextUniformity), r_.uniformity ? q(ratioText(r_.uniformity)) : none},
        {t(DaylightTextShareAtTarget, {factorText(r_.target)}), any ? percent(100.0 * r_.shareAtTarget) : none},
        {t(DaylightTextDoubtful), ReportCell(QString::number(r_.doubtful), r_.doubtful ? kDoubtfulColour : Qt::black)},
        {s(SurveyTextPointsMeasured), QString::number(r_.measured)},
        {s(SurveyTextPointsSkipped), QString::number(o_.results.skipped)},
        {s(SurveyTextPointsObstructed), QString::number(o_.results.obstructed)},
        {s(SurveyTextPointsOpen), QString::number(o_.daylight->open)},
    };
    pages_.table({{s(SurveyTextQuantity), 3}, {s(SurveyTextAsMeasured), 1.5, Qt::AlignRight}}, rows);
  }

  // Every stored point gets a row. Only a measured point with a lamps-on reading that carries
  // daylight data fills the last five cells; any other point gets five empty cells, so each row
  // keeps all nine columns.
  void pointTable() {
    pages_.heading(s(SurveyTextPointTable), 2);
    // The same zone labels the time column and formats each point's time.
    const int zone = surveyZone(o_.survey.facts);
    std::vector<ReportColumn> columns{{s(SurveyTextNumber), 0.55, Qt::AlignRight},
                                      {s(SurveyTextX), 0.7, Qt::AlignRight},
                                      {s(SurveyTextY), 0.7, Qt::AlignRight},
                                      {s(SurveyTextState), 0.95},
                                      {t(DaylightTextEIn), 1.0, Qt::AlignRight},
                                      {t(DaylightTextEOut), 1.35, Qt::AlignRight},
                                      {t(DaylightTextFactor), 0.8, Qt::AlignRight},
                                      {t(DaylightTextDoubtful), 1.75},
                                      {s(SurveyTextTime) + QStringLiteral(" (") + q(utcOffsetText(zone)) +
                                           QStringLiteral(")"),
                                       2.2, Qt::AlignRight}};
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(o_.points.size());
    for (const StoredPoint& p : o_.points) {
      std::vector<ReportCell> row{QString::number(p.place.number), QString::number(p.place.x, 'f', 2),
                                  QString::number(p.place.y, 'f', 2), s(pointStateText(p.state))};
      const StoredReading* on = p.state == PointState::Measured && p.latestLampsOn ? &*p.latestLampsOn : nullptr;
      const StoredDaylight* d = on && on->daylight ? &*on->daylight : nullptr;
      if (d) {
        // Only area-share judging marks a factor: with target 2, a factor of 1.8 is shown in the
        // fail colour.
        const bool below = d_.requirement.judging == DaylightJudging::AreaShare && d->factor < d_.requirement.target;
        row.emplace_back(q(luxText(on->lux)));
        // " *" marks a typed outdoor value, and the footnote after the table explains the mark.
        row.emplace_back(q(luxText(d->outdoorLux)) + (d->typed ? QStringLiteral(" *") : QString()));
        row.emplace_back(ReportCell(q(factorText(d->factor)), below ? kFailColour : QColor(Qt::black)));
        row.emplace_back(ReportCell(q(doubtText(d->doubts, language_)), kDoubtfulColour));
        // Spaces become no-break spaces, so a line break cannot fall inside the time.
        row.emplace_back(q(surveyTimeText(on->takenAt, zone)).replace(QChar(' '), QChar(0x00A0)));
      } else {
        for (int i = 0; i < 5; ++i) row.emplace_back(QString());
      }
      rows.push_back(std::move(row));
    }
    pages_.table(columns, rows);
    // The footnote appears only when some outdoor value was typed.
    if (o_.daylight->typed > 0)
      pages_.paragraph(QStringLiteral("* ") + t(DaylightTextOutdoorTyped), kMuted);
  }

  // All five are references into the caller's objects, so the section must not outlive the outcome
  // or the pages.
  ReportPages& pages_;
  const SurveyOutcome& o_;
  const DaylightFacts& d_;
  const DaylightResults& r_;
  const int language_;
};

}  // namespace

void daylightSection(ReportPages& pages, const SurveyOutcome& outcome, int language) {
  if (!outcome.survey.facts.daylight || !outcome.daylight) return;
  DaylightSection(pages, outcome, language).write();
}

}  // namespace lmv::render
