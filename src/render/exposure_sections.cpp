/*
 * Writes the two exposure sections of a report onto a ReportPages object. judgementSection
 * measures its heading, its coloured verdict paragraph and its quantity table before drawing them,
 * so the pages can keep all three together. dailySection lists one row per day and then adds a
 * fixed-size bar chart. Every label comes from analysisText in the caller's language. Every text
 * passes through q.
 */
#include "render/exposure_sections.h"
#include "render/text_coverage.h"

#include "analysis/analysis_texts.h"
#include "analysis/daily_chart.h"
#include "analysis/report_rows.h"

namespace lmv::render {
namespace {

// Verdict colours: green within the limit, red above it, orange for within-but-unsure. Any other
// verdict prints black.
const QColor kWithinColour(0, 120, 50);
const QColor kExceedsColour(200, 20, 20);
const QColor kUnsureColour(160, 80, 0);

// Drawn this many units wide whatever the paper, as the reports' graphs.
constexpr int kChartWidth = 680;
constexpr int kDailyChartHeight = 240;

// Texts from files and options: a character the faces lack is written as
// its code, never as an empty box.
QString q(const std::string& s) { return drawableText(QString::fromStdString(s)); }

}  // namespace

// keepTogether gets the summed heights, measured by the same pages object, before anything is
// drawn. Calling it after the heading would let the table break away onto the next page.
void judgementSection(ReportPages& pages, const QString& heading, const ExposureJudgement& j, int language) {
  const auto t = [language](int entry) { return q(analysisText(entry, language)); };
  const int verdict = judgementVerdict(j);
  // The quantity column is 3 parts wide and the value column 1.6 parts wide, right-aligned.
  const std::vector<ReportColumn> columns{{t(AnalysisTextQuantity), 3}, {t(AnalysisTextValue), 1.6, Qt::AlignRight}};
  std::vector<std::vector<ReportCell>> cells;
  for (const ReportRow& row : judgementRows(j, language)) cells.push_back({q(row.label), q(row.value)});
  pages.keepTogether(pages.headingHeight(heading, 2) + pages.paragraphHeight(t(verdict)) +
                     pages.tableHeight(columns, cells));
  pages.heading(heading, 2);
  pages.paragraph(t(verdict), verdict == AnalysisTextExceedsLimit        ? kExceedsColour
                              : verdict == AnalysisTextWithinLimit       ? kWithinColour
                              : verdict == AnalysisTextWithinLimitUnsure ? kUnsureColour
                                                                         : QColor(Qt::black));
  pages.table(columns, cells);
}

void dailySection(ReportPages& pages, const QString& heading, const std::vector<DayExposure>& days, double litAboveLux,
                  const std::optional<ExposureJudgement>& judged, int language) {
  if (days.empty()) return;
  pages.heading(heading, 1);
  std::vector<ReportColumn> columns;
  const std::vector<std::string> titles = dailyColumns(litAboveLux, language);
  for (size_t c = 0; c < titles.size(); ++c)
    columns.push_back({q(titles[c]), c == 0 ? 1.3 : 1.0, c == 0 ? Qt::AlignLeft : Qt::AlignRight});
  std::vector<std::vector<ReportCell>> cells;
  for (const std::vector<std::string>& row : dailyRows(days)) {
    std::vector<ReportCell> line;
    for (const std::string& cell : row) line.emplace_back(q(cell));
    cells.push_back(std::move(line));
  }
  pages.table(columns, cells);

  DailyChartRequest chart;
  chart.width = kChartWidth;
  chart.height = kDailyChartHeight;
  // The per-day limit line is drawn only when a class was judged and that class has an annual
  // lux-hours limit. Its value is that limit divided by kDaysPerYear, and its label quotes the
  // same value.
  if (judged && judged->limits.annualLuxHours) {
    chart.dailyShareLuxHours = *judged->limits.annualLuxHours / kDaysPerYear;
    chart.shareLabel =
        analysisText(AnalysisTextDailyLimitLine, language, reportLuxHours(chart.dailyShareLuxHours, 1));
  }
  chart.valueCaption = analysisText(AnalysisTextDailyAxis, language);
  chart.overText = analysisText(AnalysisTextOverMark, language);
  pages.picture(drawDailyChart(days, chart), q(analysisText(AnalysisTextDailyChart, language)));
}

}  // namespace lmv::render
