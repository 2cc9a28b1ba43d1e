// The mains-failure test's report as its reader gets it: the PDF's text
// read back with poppler's pdftotext, in both languages, holding the facts,
// the requirement with its source, the verdict with its reason, the times
// the judge found and the curves' captions and marks.
#include "render/mains_failure_report.h"

#include <gtest/gtest.h>

#include "emergency/emergency_texts.h"
#include "emergency_recordings.h"
#include "pdf_read_back.h"

namespace lmv {
namespace {

using test::lineOf;
using test::readBack;

// The same NFKC lookup as in the escape report test: the expected line is its own label.
std::string line(const QString& text, const char* label) {
  return lineOf(text, QString::fromUtf8(label).normalized(QString::NormalizationForm_KC)).toStdString();
}
std::string read(const char* expected) {
  return QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC).toStdString();
}

// The preset's requirement is dereferenced as given. The duration in seconds prints as h:mm:ss,
// for example 3600 as 1:00:00 and 1800 as 0:30:00.
TestSetup setupOf(EmergencyChoice choice, int64_t durationSeconds) {
  TestSetup setup;
  setup.requirement = *emergencyRequirement(choice).requirement;
  setup.durationSeconds = durationSeconds;
  return setup;
}

// Start time and sample count come from the recording itself. At one sample per 0.1 s, 3615000 ms
// gives "Samples 36150".
TestFacts factsOf(const RecordArray& records) {
  TestFacts facts;
  facts.site = "Stair B, level 2";
  facts.operatorName = "K. Ito";
  facts.meter = MeterIdentity{1, "SN0042", "2.10"};
  facts.recordFileName = "stair-b.lxrd";
  facts.startDays = records.front().dtTimeDays;
  facts.samples = records.size();
  return facts;
}

// Trace: 500 lx drops at 10 s, so the judge puts t0 at the sample before, 9.9 s. Then 0.6 lx at
// 10.5 s gives t50 = 0.60 s and 1.5 lx at 11 s gives t100 = 1.10 s. The dip to 0.8 lx at 2410 s
// lies 2400.1 s after t0, which prints as 0:40:00.10, and E_min 0.80 < 1.00 lx misses.
TEST(MainsFailureReport, ShowsAFallBelowAtMinute40InEnglish) {
  EmergencyChoice choice;
  choice.preset = EmergencyPreset::En1838EscapeRoute;
  const TestSetup setup = setupOf(choice, 3600);
  const RecordArray records = test::recordingOf(test::lightOf(
      {{0, 500}, {10000, 0.3}, {10500, 0.6}, {11000, 1.5}, {2410000, 0.8}, {2415000, 1.5}}, 3615000));
  const MainsFailureResult result = judgeMainsFailure(records, testRules(setup));
  const test::Pdf pdf =
      readBack(render::mainsFailureReportPdf({setup, factsOf(records), records, result, kLanguageEnglish}));
  ASSERT_TRUE(pdf.bytes.startsWith("%PDF-"));
  // A curve over the whole rated duration follows the facts, so the report runs to at least two
  // pages.
  EXPECT_GE(pdf.pages(), 2);
  const QString& t = pdf.text;
  for (const char* expected :
       {"Site Stair B, level 2", "Operator K. Ito", "Date and time 2026/12/13 12:00:00.0",
        "Meter LX5811 / SN0042 / 2.10", "Record file stair-b.lxrd", "Samples 36150",
        "Requirement EN 1838 escape route (centre line)", "Source EN 1838:2013 / ISO 30061",
        "Required illuminance 1.00 lx", "Rated duration 1:00:00", "Verdict: Fail",
        "The illuminance fell below the requirement 0:40:00.10 after t0.",
        "Drop of the normal lighting (t0) — 2026/12/13 12:00:09.9",
        "Illuminance before the drop — 500.00 lx",
        "50 % of the requirement reached (t50) ≤ 5.00 s 0.60 s after t0 Met",
        "Requirement reached (t100) ≤ 60.00 s 1.10 s after t0 Met",
        "Minimum from t100 to the end (E_min) ≥ 1.00 lx 0.80 lx Missed",
        "First below the requirement — 0:40:00.10 after t0"})
    EXPECT_EQ(line(t, expected), read(expected)) << t.toStdString();
  // Captions of the two curves and the marks drawn on them; searched anywhere, since their place
  // in the text varies.
  for (const char* words : {"Response after the drop", "Illuminance over the rated duration",
                            "Illuminance (lx, logarithmic)", "t50 = 0.60 s", "t100 = 1.10 s", "required 1.00 lx"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words))) << words;
}

// The Kokuji preset with LED requires 2.00 lx. 1.2 lx at 10.5 s is over half of it, and 2.4 lx at
// 11 s gives t100 = 1.10 s after t0 at 9.9 s.
TEST(MainsFailureReport, SpeaksJapaneseForAJapaneseTest) {
  EmergencyChoice choice;
  choice.preset = EmergencyPreset::Kokuji1830;
  choice.lamp = LampType::Led;
  const TestSetup setup = setupOf(choice, 1800);
  const RecordArray records =
      test::recordingOf(test::lightOf({{0, 500}, {10000, 0.3}, {10500, 1.2}, {11000, 2.4}}, 1815000));
  const MainsFailureResult result = judgeMainsFailure(records, testRules(setup));
  // Asserted before rendering so the expected "判定: 適合" line is known to follow from the judge.
  ASSERT_EQ(result.verdict, TestVerdict::Pass);
  // A site typed with a character the faces lack is written with its code.
  TestFacts facts = factsOf(records);
  facts.site = "階段 B 🚪";
  const test::Pdf pdf = readBack(render::mainsFailureReportPdf({setup, facts, records, result, kLanguageJapanese}));
  const QString& t = pdf.text;
  for (const char* expected :
       {"測定場所 階段 B <U+1F6AA>", "測定者 K. Ito", "照度計 LX5811 / SN0042 / 2.10", "光源の種類 LED", "基準照度 2.00 lx", "定格時間 0:30:00",
        "判定: 適合", "基準照度に到達 (t100) ≤ 60.00 s t0 の 1.10 s 後 適合"})
    EXPECT_EQ(line(t, expected), read(expected)) << t.toStdString();
  // The title, the requirement's source and the captions, searched anywhere in NFKC form.
  for (const char* words : {"非常用照明 停電試験報告書", "昭和45年建設省告示第1830号", "消灯直後の応答", "照度 (lx、対数目盛)"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(words).normalized(QString::NormalizationForm_KC))) << words;
}

}  // namespace
}  // namespace lmv
