#include "render/survey_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "render/fonts.h"
#include "render/report_pages.h"
#include "survey/survey_texts.h"

namespace lmv::render {
namespace {

const QColor kPassColour(0, 120, 50);
const QColor kFailColour(200, 20, 20);
const QColor kMuted(90, 90, 90);

// Plans and maps are drawn this many units wide whatever the paper: their
// texts (11 to 12 units) come out at about 8 points on A4.
constexpr int kPictureWidth = 680;

QString q(const std::string& s) { return QString::fromStdString(s); }

class SurveySection {
 public:
  SurveySection(ReportPages& pages, const SurveyReportRequest& request, const SurveyOutcome& outcome)
      : pages_(pages), request_(request), o_(outcome), facts_(outcome.survey.facts) {}

  void write() {
    pages_.heading(t(SurveyTextArea) + QStringLiteral(": ") + q(facts_.areaName), 1);
    surveyFacts();
    requirement();
    results();
    pictures();
    pointTable();
  }

 private:
  QString t(int entry, std::string_view value = {}) const { return q(surveyText(entry, request_.language, value)); }

  static QString number(double v, int decimals) { return QString::number(v, 'f', decimals); }
  static QString metres(double v) { return number(v, 3) + QStringLiteral(" m"); }
  QString lux(double v) const { return q(luxText(v)) + QStringLiteral(" lx"); }

  static QString dateText(SurveyTime time) { return q(surveyDateText(time)); }
  static QString timeText(SurveyTime time) { return q(surveyClockText(time)); }

  void surveyFacts() {
    const GridRequest& g = facts_.grid;
    std::vector<std::pair<QString, QString>> rows;
    rows.emplace_back(t(SurveyTextWorkbook), q(request_.workbookName));
    rows.emplace_back(t(SurveyTextSurvey), QString::number(o_.survey.id));
    rows.emplace_back(t(SurveyTextDateTime), dateText(facts_.startedAt));
    if (!facts_.operatorName.empty()) rows.emplace_back(t(SurveyTextOperator), q(facts_.operatorName));
    QStringList meter;
    for (const std::string* s : {&facts_.meterModel, &facts_.meterSerial, &facts_.meterFirmware})
      if (!s->empty()) meter << q(*s);
    if (!meter.isEmpty()) rows.emplace_back(t(SurveyTextMeter), meter.join(QStringLiteral(" / ")));
    rows.emplace_back(t(SurveyTextAreaSize), number(g.length, 3) + QStringLiteral(" m × ") + metres(g.width));
    rows.emplace_back(t(SurveyTextBorder), metres(g.border));
    if (facts_.planeHeight) rows.emplace_back(t(SurveyTextPlaneHeight), metres(*facts_.planeHeight));
    rows.emplace_back(t(SurveyTextGridRule), t(gridRuleText(g.rule)));
    const int columns = o_.survey.columns, rowsCount = o_.survey.rows;
    rows.emplace_back(t(SurveyTextGrid), t(SurveyTextPointCount, (QString::number(columns) + QStringLiteral(" × ") +
                                                                 QString::number(rowsCount) + QStringLiteral(" = ") +
                                                                 QString::number(qint64(columns) * rowsCount))
                                                                    .toStdString()));
    // The grid's d, p and spacings as the rule gives them today.
    if (const auto grid = makeGrid(g)) {
      rows.emplace_back(t(SurveyTextCellSize), metres(grid->maxCellSize));
      QString spacing = number(grid->spacingX, 3) + QStringLiteral(" m × ") + metres(grid->spacingY);
      if (grid->spacingExceedsMax) spacing += QStringLiteral(" (") + t(SurveyTextSpacingExceeds) + QStringLiteral(")");
      rows.emplace_back(t(SurveyTextSpacing), spacing);
      if (g.rule == GridRule::RoomIndex) rows.emplace_back(t(SurveyTextRoomIndex), number(grid->roomIndex, 2));
    }
    if (facts_.warmUpMinutes)
      rows.emplace_back(t(SurveyTextWarmUp), t(SurveyTextMinutes, q(surveyNumberText(*facts_.warmUpMinutes)).toStdString()));
    rows.emplace_back(t(SurveyTextDaylight),
                      t(facts_.daylightExcluded ? SurveyTextDaylightExcluded : SurveyTextDaylightNotExcluded));
    if (!facts_.note.empty()) rows.emplace_back(t(SurveyTextNote), q(facts_.note));
    pages_.facts(rows);
  }

  QString requiredText(const JudgedItem& item) const {
    const bool illuminance = item.quantity == JudgedQuantity::Average || item.quantity == JudgedQuantity::Minimum;
    const QString value = illuminance ? q(surveyNumberText(item.required)) + QStringLiteral(" lx")
                                      : q(surveyNumberText(item.required));
    return (item.bound == Bound::AtLeast ? QStringLiteral("≥ ") : QStringLiteral("≤ ")) + value;
  }

  QString measuredText(const JudgedItem& item) const {
    if (!item.measured) return QStringLiteral("—");
    const bool illuminance = item.quantity == JudgedQuantity::Average || item.quantity == JudgedQuantity::Minimum;
    return illuminance ? lux(*item.measured) : q(ratioText(item.measured));
  }

  void verdict(int title, const Verdict& v) {
    const bool judged = v.outcome != Outcome::None;
    const QString word = t(outcomeText(v.outcome));
    pages_.heading(t(title) + QStringLiteral(": ") + word, 2);
    if (!judged) return;
    if (o_.results.open > 0)
      pages_.paragraph(t(SurveyTextIncomplete, std::to_string(o_.results.open)), kFailColour);
    std::vector<std::vector<ReportCell>> rows;
    for (const JudgedItem& item : v.items) {
      ReportCell result = item.advisory ? ReportCell(t(SurveyTextDesirable) + QStringLiteral(" — ") +
                                                     t(item.passed ? SurveyTextPass : SurveyTextFail),
                                                 kMuted)
                                        : ReportCell(t(item.passed ? SurveyTextPass : SurveyTextFail),
                                                     item.passed ? kPassColour : kFailColour);
      rows.push_back({t(judgedQuantityText(item.quantity)), requiredText(item), measuredText(item), result});
    }
    pages_.table({{t(SurveyTextQuantity), 3}, {t(SurveyTextRequired), 1.6, Qt::AlignRight},
                  {t(SurveyTextMeasuredValue), 1.6, Qt::AlignRight}, {t(SurveyTextResult), 1.8}},
                 rows);
  }

  void requirement() {
    pages_.heading(t(SurveyTextRequirement), 2);
    if (!facts_.requirement) {
      pages_.paragraph(t(SurveyTextNoRequirement));
      return;
    }
    const Requirement& r = *facts_.requirement;
    QString name = q(request_.language == kLanguageJapanese ? r.nameJapanese : r.nameEnglish);
    if (r.modified) name += QStringLiteral(" (") + t(SurveyTextModified) + QStringLiteral(")");
    std::vector<std::pair<QString, QString>> rows{{t(SurveyTextRequirement), name}};
    const int judging = r.judging == Judging::AverageAndUniformity ? SurveyTextJudgedAverage
                        : r.judging == Judging::EveryPointMinimum  ? SurveyTextJudgedEveryPoint
                                                                   : SurveyTextJudgedSchool;
    rows.emplace_back(t(SurveyTextJudging), t(judging));
    if (!r.source.empty()) rows.emplace_back(t(SurveyTextSource), q(r.source));
    pages_.facts(rows);
    verdict(SurveyTextVerdict, o_.verdict);
    if (o_.artificialVerdict) verdict(SurveyTextVerdictArtificial, *o_.artificialVerdict);
  }

  void results() {
    pages_.heading(t(SurveyTextResults), 2);
    std::vector<const SurveyResults*> all{&o_.results};
    std::vector<ReportColumn> columns{{t(SurveyTextQuantity), 3}, {t(SurveyTextAsMeasured), 1.5, Qt::AlignRight}};
    if (o_.artificial) {
      all.push_back(&*o_.artificial);
      columns.push_back({t(SurveyTextArtificialLight), 1.5, Qt::AlignRight});
    }
    const auto luxOf = [](double SurveyResults::*field) {
      return [field](const SurveyResults& r, const SurveySection& s) {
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
    if (o_.artificial) {
      add(SurveyTextPointsWithoutLampsOff, count(&SurveyResults::withoutLampsOff));
      add(SurveyTextPointsDaylightHigh, count(&SurveyResults::daylightHigh));
    }
    pages_.table(columns, rows);
  }

  // The plan and maps are as tall as the area's proportions ask, within
  // reason (a corridor stays readable, a tall room fits the page).
  static int pictureHeight(const PlanLayout& layout, int legend) {
    const double aspect = layout.length > 0 ? layout.width / layout.length : 1;
    const double drawn = (kPictureWidth - 48 - legend) * aspect + 30;
    return int(std::clamp(drawn, 160.0, 900.0));
  }

  void pictures() {
    const PlanLayout layout = planLayout(o_.survey);
    const std::vector<PlanPoint> points = planPoints(o_.points);
    PlanOptions options;
    options.markBelow = pointMinimum(facts_.requirement);
    pages_.picture(drawSurveyPlan(layout, points, options, kPictureWidth, pictureHeight(layout, 0)), t(SurveyTextPlan));
    if (options.markBelow)
      pages_.paragraph(t(SurveyTextPlanMarked, luxText(*options.markBelow)), kMuted);
    const auto map = [&](int title, LightBasis basis) {
      pages_.picture(drawSurveyMap(layout, points, basis, kPictureWidth, pictureHeight(layout, 92),
                                   surveyText(SurveyTextNoValues, request_.language)),
                     t(title));
    };
    map(SurveyTextMap, LightBasis::Total);
    if (o_.artificial) map(SurveyTextMapArtificial, LightBasis::Artificial);
  }

  void pointTable() {
    pages_.heading(t(SurveyTextPointTable), 2);
    const bool lampsOff = o_.artificial.has_value();
    std::vector<ReportColumn> columns{{t(SurveyTextNumber), 0.7, Qt::AlignRight},
                                      {t(SurveyTextRow), 0.5, Qt::AlignRight},
                                      {t(SurveyTextColumn), 0.5, Qt::AlignRight},
                                      {t(SurveyTextX), 0.9, Qt::AlignRight},
                                      {t(SurveyTextY), 0.9, Qt::AlignRight},
                                      {t(SurveyTextState), 1.1},
                                      {t(SurveyTextReading), 1.1, Qt::AlignRight},
                                      {t(SurveyTextLux), 1.1, Qt::AlignRight}};
    if (lampsOff) {
      columns.push_back({t(SurveyTextLampsOffLux), 1.45, Qt::AlignRight});
      columns.push_back({t(SurveyTextArtificialLux), 1.45, Qt::AlignRight});
    }
    columns.push_back({t(SurveyTextTime), 1.1, Qt::AlignRight});
    const std::optional<double> minimum = pointMinimum(facts_.requirement);
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(o_.points.size());
    for (const StoredPoint& p : o_.points) {
      std::vector<ReportCell> row{QString::number(p.place.number), QString::number(p.place.row),
                                  QString::number(p.place.column), number(p.place.x, 3), number(p.place.y, 3),
                                  t(pointStateText(p.state))};
      const StoredReading* on = p.latestLampsOn ? &*p.latestLampsOn : nullptr;
      const bool counted = on && p.state == PointState::Measured;
      const bool below = counted && minimum && on->lux < *minimum;
      row.emplace_back(on ? q(on->shownText) + (on->reading.unitCode == UnitFootCandle ? QStringLiteral(" FC") : QString())
                          : QString());
      row.emplace_back(on ? ReportCell(q(luxText(on->lux)), below ? kFailColour : QColor(Qt::black)) : ReportCell());
      if (lampsOff) {
        const StoredReading* off = p.latestLampsOff ? &*p.latestLampsOff : nullptr;
        row.emplace_back(off ? q(luxText(off->lux)) : QString());
        if (on && off) {
          const ArtificialLight a = artificialLight(on->lux, off->lux);
          row.emplace_back(ReportCell(q(luxText(a.lux)), a.daylightHigh ? kFailColour : QColor(Qt::black)));
        } else {
          row.emplace_back(QString());
        }
      }
      row.emplace_back(on ? timeText(on->takenAt) : QString());
      rows.push_back(std::move(row));
    }
    pages_.table(columns, rows);
  }

  ReportPages& pages_;
  const SurveyReportRequest& request_;
  const SurveyOutcome& o_;
  const SurveyFacts& facts_;
};

void summary(ReportPages& pages, const SurveyReportRequest& request) {
  const auto t = [&](int entry) { return q(surveyText(entry, request.language)); };
  pages.heading(t(SurveyTextSummaryTitle), 1);
  std::vector<std::vector<ReportCell>> rows;
  for (const SurveyOutcome& o : request.surveys) {
    const SurveyResults& r = o.results;
    const bool any = r.measured > 0;
    const Outcome v = o.verdict.outcome;
    rows.push_back({q(o.survey.facts.areaName), QString::number(o.survey.id),
                    any ? q(luxText(r.mean)) : QStringLiteral("—"), any ? q(luxText(r.minimum)) : QStringLiteral("—"),
                    r.uniformity ? q(ratioText(r.uniformity)) : QStringLiteral("—"),
                    ReportCell(t(outcomeText(v)),
                               v == Outcome::Pass ? kPassColour : v == Outcome::Fail ? kFailColour : kMuted)});
  }
  pages.table({{t(SurveyTextArea), 3},
               {t(SurveyTextSurvey), 0.9, Qt::AlignRight},
               {q("Ē (lx)"), 1.2, Qt::AlignRight},
               {q("E_min (lx)"), 1.2, Qt::AlignRight},
               {q("U0"), 0.9, Qt::AlignRight},
               {t(SurveyTextVerdict), 1.3}},
              rows);
}

}  // namespace

QByteArray surveyReportPdf(const SurveyReportRequest& request) {
  const int language = request.language;
  const QString title = q(surveyText(SurveyTextReportTitle, language));
  return pdfInMemory(title + QStringLiteral(" — ") + q(request.workbookName), [&](PdfDocument& pdf) {
    ReportPages pages(pdf, q(surveyText(SurveyTextPage, language, "%1")),
                      q(surveyText(SurveyTextMadeBy, language, LMV_VERSION_TEXT)));
    if (!pages.ok()) return false;
    pages.heading(title, 0);
    if (request.summary) {
      pages.paragraph(q(surveyText(SurveyTextWorkbook, language)) + QStringLiteral(": ") + q(request.workbookName));
      summary(pages, request);
    }
    bool first = true;
    for (const SurveyOutcome& o : request.surveys) {
      if (!first || request.summary) pages.newPage();
      first = false;
      SurveySection(pages, request, o).write();
    }
    pages.finish();
    return true;
  });
}

std::optional<std::string> writeSurveyReport(const std::string& path, const SurveyReportRequest& request) {
  if (auto missing = missingFontMessage(request.language)) return missing;
  return writePdfFile(path, surveyReportPdf(request));
}

}  // namespace lmv::render
