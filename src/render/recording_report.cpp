/*
 * Draws the report of one recording into PDF bytes and writes it to a file. The constructor
 * derives the record interval from the settings, the readings from the records and the statistics
 * over first..last with the thresholds; write() then lays out the record's facts, the statistics
 * and exposure tables, the judgement when a responsivity is given, the daily section and the
 * graph. recordingReportPdf titles the document with the recording's file name and runs the report
 * inside pdfInMemory. writeRecordingReport checks the fonts before drawing, and writePdfFile
 * treats empty bytes as a report that could not be drawn.
 */
#include "render/recording_report.h"

#include "analysis/analysis_texts.h"
#include "analysis/daily_exposure.h"
#include "analysis/span_graph.h"
#include "analysis/span_statistics.h"
#include "render/exposure_sections.h"
#include "render/fonts.h"
#include "render/report_pages.h"
#include "render/text_coverage.h"

namespace lmv::render {
namespace {

// The graph is drawn this many units wide whatever the paper: its texts (11
// to 12 units) come out at about 8 points on A4.
constexpr int kGraphWidth = 680;
constexpr int kGraphHeight = 360;

// Texts from files and options: a character the faces lack is written as
// its code, never as an empty box.
QString q(const std::string& s) { return drawableText(QString::fromStdString(s)); }

class RecordingReport {
 public:
  // The initializers run in member declaration order (interval_, readings_, statistics_), and each
  // one uses those before it, so that order must be kept.
  RecordingReport(ReportPages& pages, const RecordingReportRequest& request)
      : pages_(pages),
        r_(request),
        interval_(recordIntervalSeconds(request.description.settings)),
        readings_(timedReadings(request.records, interval_)),
        statistics_(spanStatistics(readings_, request.first, request.last, interval_, request.thresholds)) {}

  void write() {
    pages_.heading(t(AnalysisTextReportTitle), 0);
    pages_.heading(t(AnalysisTextRecordSection), 1);
    std::vector<std::pair<QString, QString>> facts;
    for (const ReportRow& row : recordFactRows(r_.description, r_.records, r_.first, r_.last, r_.language))
      facts.emplace_back(q(row.label), q(row.value));
    pages_.facts(facts);

    pages_.heading(t(AnalysisTextStatistics), 1);
    // Only the statistics table has a time column. Whether tenths are shown depends on the
    // interval.
    table(statisticsRows(statistics_, r_.language, showsTenths(interval_)), true);

    pages_.heading(t(AnalysisTextExposure), 1);
    table(exposureRows(statistics_, r_.language), false);
    // The note is added when the exposure is only a lower bound.
    if (statistics_.summary.exposure.lowerBound) pages_.paragraph(t(AnalysisTextLowerBoundNote));
    // The judgement is computed only with a responsivity, and the daily section gets it (or
    // nullopt) to judge each day.
    std::optional<ExposureJudgement> judged;
    if (r_.responsivity) {
      judged = judgeSpanExposure(readings_, r_.first, r_.last, interval_, *r_.responsivity);
      judgement(*judged);
    }
    daily(judged);

    pages_.picture(graph(), t(AnalysisTextGraph));
  }

 private:
  // value is put into the text's placeholder, for example the responsivity's name in the judgement
  // heading.
  QString t(int entry, std::string_view value = {}) const { return q(analysisText(entry, r_.language, value)); }

  // The relative widths are 3 : 1.6, plus 1.9 for the time column, with values and times
  // right-aligned.
  std::vector<ReportColumn> tableColumns(bool withTime) const {
    std::vector<ReportColumn> columns{{t(AnalysisTextQuantity), 3}, {t(AnalysisTextValue), 1.6, Qt::AlignRight}};
    if (withTime) columns.push_back({t(AnalysisTextTime), 1.9, Qt::AlignRight});
    return columns;
  }

  // Rows and columns must agree on withTime, or a row would have more or fewer cells than the
  // header.
  static std::vector<std::vector<ReportCell>> tableCells(const std::vector<ReportRow>& rows, bool withTime) {
    std::vector<std::vector<ReportCell>> cells;
    for (const ReportRow& row : rows) {
      std::vector<ReportCell> line{q(row.label), q(row.value)};
      if (withTime) line.emplace_back(q(row.time));
      cells.push_back(std::move(line));
    }
    return cells;
  }

  void table(const std::vector<ReportRow>& rows, bool withTime) {
    pages_.table(tableColumns(withTime), tableCells(rows, withTime));
  }

  void judgement(const ExposureJudgement& j) {
    judgementSection(pages_, t(AnalysisTextJudgement, analysisText(responsivityText(j.responsivity), r_.language)), j,
                     r_.language);
  }

  // Hours count as lit above litAboveLux, and that same value is given to the section for its
  // table.
  void daily(const std::optional<ExposureJudgement>& judged) {
    dailySection(pages_, t(AnalysisTextDaily),
                 dailyExposure(readings_, r_.first, r_.last, interval_, r_.litAboveLux), r_.litAboveLux, judged,
                 r_.language);
  }

  Drawing graph() const {
    SpanGraphRequest g;
    g.width = kGraphWidth;
    g.height = kGraphHeight;
    g.recordIntervalSeconds = interval_;
    // Without a responsivity the limits are empty, so no limit line is drawn.
    const ResponsivityLimits limits = r_.responsivity ? cie157Limits(*r_.responsivity) : ResponsivityLimits{};
    // Every threshold and the limit have a line and a label of their own; the
    // labels stand apart in the margin.
    for (const double lux : r_.thresholds) g.levels.push_back({lux, kThresholdColour, shortLux(lux)});
    if (limits.limitingLux) {
      const double lux = *limits.limitingLux;
      g.levels.push_back({lux, kLimitColour, analysisText(AnalysisTextLimitLine, r_.language, shortLux(lux))});
    }
    g.luxCaption = analysisText(AnalysisTextLuxAxis, r_.language);
    g.timeCaption = analysisText(AnalysisTextTimeAxis, r_.language);
    g.noValuesText = analysisText(AnalysisTextNoValues, r_.language);
    g.overText = analysisText(AnalysisTextOverMark, r_.language);
    // The graph is drawn at a fixed size, and the page scales it.
    return drawSpanGraph(readings_, r_.first, r_.last, g);
  }

  ReportPages& pages_;
  const RecordingReportRequest& r_;
  double interval_;
  std::vector<TimedReading> readings_;  // every sample's, placed from the first
  SpanStatistics statistics_;
};

}  // namespace

QByteArray recordingReportPdf(const RecordingReportRequest& request) {
  const int language = request.language;
  const QString title = q(analysisText(AnalysisTextReportTitle, language));
  // The title is the report's title and the recording's file name, joined by a dash.
  return pdfInMemory(title + QStringLiteral(" — ") + q(request.description.fileName), [&](PdfDocument& pdf) {
    ReportPages pages(pdf, q(analysisText(AnalysisTextPage, language, "%1")),
                      q(analysisText(AnalysisTextMadeBy, language, LMV_VERSION_TEXT)));
    // Returning false makes the bytes empty.
    if (!pages.ok()) return false;
    RecordingReport(pages, request).write();
    pages.finish();
    return true;
  });
}

std::optional<std::string> writeRecordingReport(const std::string& path, const RecordingReportRequest& request) {
  // A missing face is reported before anything is drawn.
  if (auto missing = missingFontMessage(request.language)) return missing;
  return writePdfFile(path, recordingReportPdf(request));
}

}  // namespace lmv::render
