#include "render/recording_report.h"

#include "analysis/analysis_texts.h"
#include "analysis/span_graph.h"
#include "analysis/span_statistics.h"
#include "render/fonts.h"
#include "render/report_pages.h"

namespace lmv::render {
namespace {

const QColor kWithinColour(0, 120, 50);
const QColor kExceedsColour(200, 20, 20);

// The graph is drawn this many units wide whatever the paper: its texts (11
// to 12 units) come out at about 8 points on A4.
constexpr int kGraphWidth = 680;
constexpr int kGraphHeight = 360;

QString q(const std::string& s) { return QString::fromStdString(s); }

class RecordingReport {
 public:
  RecordingReport(ReportPages& pages, const RecordingReportRequest& request)
      : pages_(pages),
        r_(request),
        interval_(recordIntervalSeconds(request.description.settings)),
        statistics_(spanStatistics(request.records, request.first, request.last, interval_, request.thresholds)) {}

  void write() {
    pages_.heading(t(AnalysisTextReportTitle), 0);
    pages_.heading(t(AnalysisTextRecordSection), 1);
    std::vector<std::pair<QString, QString>> facts;
    for (const ReportRow& row : recordFactRows(r_.description, r_.records, r_.first, r_.last, r_.language))
      facts.emplace_back(q(row.label), q(row.value));
    pages_.facts(facts);

    pages_.heading(t(AnalysisTextStatistics), 1);
    table(statisticsRows(statistics_, r_.language), true);

    pages_.heading(t(AnalysisTextExposure), 1);
    table(exposureRows(statistics_, r_.language), false);
    if (r_.responsivity) judgement();

    pages_.picture(graph(), t(AnalysisTextGraph));
  }

 private:
  QString t(int entry, std::string_view value = {}) const { return q(analysisText(entry, r_.language, value)); }

  void table(const std::vector<ReportRow>& rows, bool withTime) {
    std::vector<ReportColumn> columns{{t(AnalysisTextQuantity), 3}, {t(AnalysisTextValue), 1.6, Qt::AlignRight}};
    if (withTime) columns.push_back({t(AnalysisTextTime), 1.9, Qt::AlignRight});
    std::vector<std::vector<ReportCell>> cells;
    for (const ReportRow& row : rows) {
      std::vector<ReportCell> line{q(row.label), q(row.value)};
      if (withTime) line.emplace_back(q(row.time));
      cells.push_back(std::move(line));
    }
    pages_.table(columns, cells);
  }

  void judgement() {
    const ExposureJudgement j = judgeSpanExposure(r_.records, r_.first, r_.last, interval_, *r_.responsivity);
    pages_.heading(t(AnalysisTextJudgement, analysisText(responsivityText(j.responsivity), r_.language)), 2);
    const int verdict = judgementVerdict(j);
    pages_.paragraph(t(verdict), verdict == AnalysisTextExceedsLimit ? kExceedsColour
                                 : verdict == AnalysisTextWithinLimit ? kWithinColour
                                                                      : QColor(Qt::black));
    table(judgementRows(j, r_.language), false);
  }

  Drawing graph() const {
    SpanGraphRequest g;
    g.width = kGraphWidth;
    g.height = kGraphHeight;
    g.recordIntervalSeconds = interval_;
    const std::optional<double> limit =
        r_.responsivity ? cie157Limits(*r_.responsivity).limitingLux : std::nullopt;
    // A threshold at the limit is the limit's line; two labels would overlap.
    for (const double lux : r_.thresholds)
      if (lux != limit) g.levels.push_back({lux, kThresholdColour, reportLux(lux)});
    if (limit)
      g.levels.push_back({*limit, kLimitColour, analysisText(AnalysisTextLimitLine, r_.language, reportLux(*limit))});
    g.luxCaption = analysisText(AnalysisTextLuxAxis, r_.language);
    g.timeCaption = analysisText(AnalysisTextTimeAxis, r_.language);
    g.noValuesText = analysisText(AnalysisTextNoValues, r_.language);
    return drawSpanGraph(r_.records, r_.first, r_.last, g);
  }

  ReportPages& pages_;
  const RecordingReportRequest& r_;
  double interval_;
  SpanStatistics statistics_;
};

}  // namespace

QByteArray recordingReportPdf(const RecordingReportRequest& request) {
  const int language = request.language;
  const QString title = q(analysisText(AnalysisTextReportTitle, language));
  return pdfInMemory(title + QStringLiteral(" — ") + q(request.description.fileName), [&](PdfDocument& pdf) {
    ReportPages pages(pdf, q(analysisText(AnalysisTextPage, language, "%1")),
                      q(analysisText(AnalysisTextMadeBy, language, LMV_VERSION_TEXT)));
    if (!pages.ok()) return false;
    RecordingReport(pages, request).write();
    pages.finish();
    return true;
  });
}

std::optional<std::string> writeRecordingReport(const std::string& path, const RecordingReportRequest& request) {
  if (auto missing = missingFontMessage(request.language)) return missing;
  return writePdfFile(path, recordingReportPdf(request));
}

}  // namespace lmv::render
