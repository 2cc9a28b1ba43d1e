// The recording report as its reader gets it: the PDF's text read back with
// poppler's pdftotext, in both languages, holding the record information
// and the values the analysis computes for the span.
#include "render/recording_report.h"

#include <gtest/gtest.h>

#include "analysis/analysis_texts.h"
#include "analysis/span_statistics.h"
#include "known_records.h"
#include "pdf_read_back.h"
#include "record/time_text.h"

namespace lmv {
namespace {

using test::lineOf;
using test::readBack;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The line of the report's text that starts with label, and the text
// expected there as pdftotext gives it back (NFKC: ℃ reads as °C).
std::string line(const QString& text, const QString& label) { return lineOf(text, label).toStdString(); }
std::string read(const QString& expected) { return expected.normalized(QString::NormalizationForm_KC).toStdString(); }
std::string read(const char* expected) { return read(QString::fromUtf8(expected)); }

render::RecordingReportRequest requestOf(const RecordFileContents& file, size_t first, size_t last, int language) {
  return {{"known.lxrd", file.header, file.identity, file.settings}, file.records, first, last, {}, {}, language};
}

// The report's line of every statistic is the label, the core's value in
// lux and, for an extreme, its time.
void expectStatistics(const QString& text, const SpanStatistics& s, int language) {
  const auto label = [language](int entry) { return q(analysisText(entry, language)); };
  const std::vector<std::pair<int, QString>> values = {
      {AnalysisTextMean, q(reportLux(s.summary.mean))},
      {AnalysisTextMedian, q(reportLux(s.ranks->median))},
      {AnalysisTextDeviation, q(reportLux(s.summary.standardDeviation))},
      {AnalysisTextMinimum, q(reportLux(s.summary.minimum->lux)) + " 2026/01/02 " +
                                q(absoluteTimeText(s.summary.minimum->time).substr(11))},
      {AnalysisTextMaximum, q(reportLux(s.summary.maximum->lux)) + " 2026/01/02 " +
                                q(absoluteTimeText(s.summary.maximum->time).substr(11))},
      {AnalysisTextPercentile5, q(reportLux(s.ranks->percentile5))},
      {AnalysisTextPercentile95, q(reportLux(s.ranks->percentile95))},
      {AnalysisTextValid, QString::number(s.summary.counts.valid)},
      {AnalysisTextOver, QString::number(s.summary.counts.over)},
  };
  for (const auto& [entry, value] : values)
    EXPECT_EQ(line(text, label(entry) + " "), read(label(entry) + " " + value));
}

TEST(RecordingReport, ShowsTheRecordStatisticsAndJudgementInEnglish) {
  const RecordFileContents file = test::knownRecordFile();
  auto request = requestOf(file, 0, file.records.size(), kLanguageEnglish);
  request.thresholds = {250};
  request.responsivity = Responsivity::Medium;
  const test::Pdf pdf = readBack(render::recordingReportPdf(request));
  ASSERT_TRUE(pdf.bytes.startsWith("%PDF-"));
  const QString& t = pdf.text;
  for (const char* expected : {"Record file known.lxrd", "Company Lumen Works", "Title Gallery 3 loan", "Operator K. Ito",
                           "Date 2026/01/02", "Temp/Humid 21℃/50%rh", "Memo north wall", "Meter LX5811",
                           "Serial number SN0042", "Recording interval 1s", "Records 6",
                           "First record 2026/01/02 10:00:00", "Last record 2026/01/02 10:00:14",
                           "Span start 2026/01/02 10:00:00", "Span end 2026/01/02 10:00:14", "Samples 6"})
    EXPECT_EQ(line(t, QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC)), read(expected));
  const double thresholds[] = {250};
  const SpanStatistics s = spanStatistics(file.records, 0, file.records.size(), 1.0, thresholds);
  expectStatistics(t, s, kLanguageEnglish);
  // The hand-worked values of the same file (see the stats command's test).
  EXPECT_EQ(line(t, "Mean illuminance"), read("Mean illuminance 221.53 lx"));
  // The over-range sample counts at 2000 lx: the exposure and the time above
  // are at least what is shown, the time at or below at most.
  EXPECT_EQ(line(t, "Time above 250 lx"), read("Time above 250 lx ≥ 55.9 %"));
  EXPECT_EQ(line(t, "Time at or below 250 lx"), read("Time at or below 250 lx ≤ 44.1 %"));
  EXPECT_EQ(line(t, "Exposure H"), read("Exposure H ≥ 0.50 lx·h"));
  EXPECT_TRUE(t.simplified().contains("are at least the values shown (≥)")) << t.toStdString();
  EXPECT_EQ(line(t, "No reading (----)"), read("No reading (----) 0"));
  EXPECT_EQ(line(t, "Days of the annual limit left"), read("Days of the annual limit left at this rate ≤ 13.9 days"));
  // One day: its row and its bar.
  for (const char* words : {"Exposure per day", "Daily exposure"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words))) << words;
  EXPECT_TRUE(line(t, "2026/01/02 ").starts_with(read("2026/01/02 0.00 ≥ 0.00 221.53 400.00 ≥ 0.50 ≥ 0.50")))
      << line(t, "2026/01/02 ");
  // Projected to a year the light far exceeds the medium class's 150000 lx·h.
  EXPECT_EQ(line(t, "CIE 157 judgement"), read("CIE 157 judgement: medium responsivity"));
  EXPECT_EQ(line(t, "The projected"), read("The projected annual exposure exceeds the limit."));
  EXPECT_EQ(line(t, "Limiting illuminance"), read("Limiting illuminance 50 lx"));
  EXPECT_EQ(line(t, "Limiting annual exposure"), read("Limiting annual exposure 150000 lx·h"));
  // The graph with the threshold and the class's limit drawn across.
  for (const char* words : {"Illuminance over time", "250 lx", "limit 50 lx", "10:00:00", "over range"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words))) << words << "\n" << t.toStdString();
}

TEST(RecordingReport, SpeaksJapaneseForASpan) {
  const RecordFileContents file = test::knownRecordFile();
  // The last two samples: 400 lx and 10.0 fc.
  auto request = requestOf(file, 4, 6, kLanguageJapanese);
  request.thresholds = {300};
  const test::Pdf pdf = readBack(render::recordingReportPdf(request));
  const QString& t = pdf.text;
  for (const char* expected : {"会社名 Lumen Works", "照度計 LX5811", "集計期間の開始 2026/01/02 10:00:13",
                           "集計期間の終了 2026/01/02 10:00:14", "データ数 2"})
    EXPECT_EQ(line(t, QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC)), read(expected));
  const double thresholds[] = {300};
  const SpanStatistics s = spanStatistics(file.records, 4, 6, 1.0, thresholds);
  expectStatistics(t, s, kLanguageJapanese);
  EXPECT_EQ(line(t, QString::fromUtf8("300 lx を超えた時間の割合")),
            read(QString::fromUtf8("300 lx を超えた時間の割合 ") + q(reportShare(s.thresholds[0].shareAbove))));
  EXPECT_EQ(line(t, QString::fromUtf8("300 lx 以下の時間の割合")),
            read(QString::fromUtf8("300 lx 以下の時間の割合 ") + q(reportShare(s.thresholds[0].shareAtOrBelow))));
  EXPECT_FALSE(t.contains(QString::fromUtf8("≥"))) << "no over range in the span, no bound";
  for (const char* words : {"照度記録報告書", "露光量 H", "照度の推移", "照度 (lx)", "日ごとの露光量"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words).normalized(QString::NormalizationForm_KC)))
        << words << "\n" << t.toStdString();
  EXPECT_FALSE(t.contains("CIE 157")) << "no class, no judgement";
}

}  // namespace
}  // namespace lmv

namespace lmv {
namespace {

// However long the statistics before it, the judgement's heading, verdict
// and table share one page.
TEST(RecordingReport, KeepsTheJudgementOnOnePage) {
  const RecordFileContents file = test::knownRecordFile();
  int straddles = 0;
  for (int n = 0; n < 34; n += 1) {
    auto request = requestOf(file, 0, file.records.size(), kLanguageEnglish);
    for (int k = 0; k < n; ++k) request.thresholds.push_back(10.0 * (k + 1));
    request.responsivity = Responsivity::High;
    const test::Pdf pdf = readBack(render::recordingReportPdf(request));
    const QStringList pages = pdf.text.split(QChar('\f'));
    int heading = -1, last = -1;
    for (int p = 0; p < pages.size(); ++p) {
      if (pages[p].contains("CIE 157 judgement")) heading = p;
      if (pages[p].contains("Days of the annual limit left")) last = p;
    }
    ASSERT_GE(heading, 0) << n;
    EXPECT_EQ(heading, last) << n << " thresholds";
    // Where the judgement starts a page, the statistics ran to the page before.
    straddles += heading > 0 && !pages[heading].contains("Exposure H");
  }
  EXPECT_GT(straddles, 0) << "no count of thresholds brought the judgement to a page's foot";
}

// A fast recording's times show tenths of a second: the peak in mid-second.
TEST(RecordingReport, AFastRecordingsTimesShowTenths) {
  RecordFileContents file = test::knownRecordFile();
  file.settings.intervalMode = 1;  // 100 ms
  file.records.clear();
  for (int i = 0; i < 30; ++i) file.records.push_back(test::knownSample(i == 15 ? 1500 : 100, 3, 0, i / 10));
  const test::Pdf pdf = readBack(render::recordingReportPdf(requestOf(file, 0, file.records.size(), kLanguageEnglish)));
  EXPECT_EQ(line(pdf.text, "Maximum illuminance"), read("Maximum illuminance 1500.00 lx 2026/01/02 10:00:01.5"));
  EXPECT_EQ(line(pdf.text, "Recording interval"), read("Recording interval 100ms"));
}

}  // namespace
}  // namespace lmv
