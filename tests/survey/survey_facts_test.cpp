// What a verification report states beside the values: the client, the
// site, the meter with its calibration and accuracy class, the time zone;
// the meter kept by the first capture; input refused with its reason; the
// texts of presets and times in both languages.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "survey/survey_outcome.h"
#include "survey/survey_texts.h"
#include "ui/language_table.h"
#include "workbook_files.h"

namespace lmv {
namespace {

using namespace test;

// Writes the facts inside an inner scope, so the book from createOrFail is destroyed before the
// same path is reopened read-only. The checks below then see what was stored, not what was held in
// memory.
TEST(SurveyFacts, AreKeptAsAReportStatesThem) {
  TempDir dir;
  const std::string path = dir.file("site.lxsv");
  int64_t id = 0;
  {
    auto book = createOrFail(path);
    ASSERT_TRUE(book);
    SurveyFacts f = officeFacts(0);
    f.client = "ACME Facilities — Building 3";
    f.siteAddress = "1-2-3 Marunouchi, Chiyoda-ku, Tokyo";
    f.calibrationDate = "2026-03-01";
    f.certificateNumber = "K-2026-0042";
    f.accuracyClass = AccuracyClass::B;
    // 540 minutes puts the survey nine hours ahead of UTC. The date check at the end of this test
    // depends on it.
    f.utcOffsetMinutes = 540;
    // Copies the requirement out of the preset found by this key. The English and Japanese source
    // texts checked below come from that preset.
    f.requirement = requirementFromPreset(*findRequirementPreset("jp-office-ordinance-10-general"));
    id = *book->addSurvey(f);
  }
  const auto book = openOrFail(path, WorkbookAccess::Read);
  ASSERT_TRUE(book);
  const StoredSurvey s = *book->survey(id).value();
  EXPECT_EQ(s.facts.client, "ACME Facilities — Building 3");
  EXPECT_EQ(s.facts.siteAddress, "1-2-3 Marunouchi, Chiyoda-ku, Tokyo");
  EXPECT_EQ(s.facts.calibrationDate, "2026-03-01");
  EXPECT_EQ(s.facts.certificateNumber, "K-2026-0042");
  EXPECT_EQ(s.facts.accuracyClass, AccuracyClass::B);
  EXPECT_EQ(s.facts.utcOffsetMinutes, 540);
  ASSERT_TRUE(s.facts.requirement);
  EXPECT_EQ(s.facts.requirement->source, "Japanese ordinance, in force since 2022-12-01");
  EXPECT_EQ(s.facts.requirement->sourceJapanese, "事務所衛生基準規則（2022年12月1日施行）");
  // Asking requirementSource for the Japanese language returns the Japanese text, not the English
  // one.
  EXPECT_EQ(requirementSource(*s.facts.requirement, kLanguageJapanese), "事務所衛生基準規則（2022年12月1日施行）");
  // Times in the zone the survey was taken in, whatever the reader's.
  EXPECT_EQ(surveyZone(s.facts), 540);
  // The text is cut to minutes. 17:00 in UTC+09:00 means the survey started at 08:00 UTC. The same
  // moment must read 17:00 whatever zone the reader is in.
  EXPECT_EQ(surveyDateText(s.facts.startedAt, surveyZone(s.facts)), "2026-12-09 17:00");
}

// The same first capture goes to two surveys: one with no meter stated and one whose facts already
// name a meter. Only the survey with no meter takes the capture's meter.
TEST(SurveyFacts, TheMeterOfTheFirstCaptureIsKeptWhenTheSurveyHasNone) {
  TempDir dir;
  auto book = createOrFail(dir.file("site.lxsv"));
  ASSERT_TRUE(book);
  SurveyFacts without = officeFacts(0);
  // The chained assignment blanks all three meter fields at once.
  without.meterModel = without.meterSerial = without.meterFirmware = "";
  const int64_t bare = *book->addSurvey(without);
  const int64_t stated = *book->addSurvey(officeFacts(0));
  Capture c = lux(480, 3, kStart);
  c.meter = MeterFacts{"LX5810", "10000123", "1.00"};
  // A result that tests false means the capture was accepted. Each survey takes point 1 with meter
  // LX5810.
  for (const int64_t survey : {bare, stated}) ASSERT_FALSE(book->capture(survey, 1, c));
  c.meter = MeterFacts{"LX5811", "99", "2.00"};  // another meter later: the first stays
  // Point 2 on the bare survey carries a different meter. It must not replace the meter recorded
  // from point 1.
  ASSERT_FALSE(book->capture(bare, 2, c));
  const SurveyFacts first = book->survey(bare).value()->facts;
  EXPECT_EQ(first.meterModel + "/" + first.meterSerial + "/" + first.meterFirmware, "LX5810/10000123/1.00");
  const SurveyFacts kept = book->survey(stated).value()->facts;
  // The survey that stated its meter keeps its own serial and firmware, even though its capture
  // named LX5810. The model here only happens to match the later meter's.
  EXPECT_EQ(kept.meterModel + "/" + kept.meterSerial + "/" + kept.meterFirmware, "LX5811/SN0042/1.03");
}

// The second survey uses the same area as the first, so no new area is made. The stored area is 6
// by 5 afterwards.
TEST(SurveyFacts, AnAreaSurveyedAgainTakesTheNewDimensions) {
  TempDir dir;
  auto book = createOrFail(dir.file("site.lxsv"));
  ASSERT_TRUE(book);
  SurveyFacts f = officeFacts(0);
  ASSERT_TRUE(book->addSurvey(f).ok());
  f.grid.length = 6;
  f.grid.width = 5;
  ASSERT_TRUE(book->addSurvey(f).ok());
  const auto areas = book->areas();
  ASSERT_EQ(areas->size(), 1u);
  EXPECT_EQ(areas->at(0).length, 6);
  EXPECT_EQ(areas->at(0).width, 5);
}

// Each case turns one field of otherwise valid office facts into a bad value. It expects a given
// problem and a piece of text that the English message must contain.
struct InputCase {
  const char* name;
  std::function<void(SurveyFacts&)> change;
  SurveyProblem problem;
  const char* named;  // in the message
};

// Makes gtest print the case name in failure output instead of the struct's raw bytes.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class RefusedInput : public testing::TestWithParam<InputCase> {};

// Checks that a refused survey is reported with its kind, that both messages quote the bad value,
// and that nothing was written to the book.
TEST_P(RefusedInput, NamesItsValueAndKeepsNothing) {
  TempDir dir;
  auto book = createOrFail(dir.file("site.lxsv"));
  ASSERT_TRUE(book);
  SurveyFacts f = officeFacts(0);
  GetParam().change(f);
  const auto added = book->addSurvey(f);
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().problem, GetParam().problem) << added.error().message();
  EXPECT_NE(added.error().message().find(GetParam().named), std::string::npos) << added.error().message();
  const std::string japanese = added.error().message(kLanguageJapanese);
  // values.at(0) throws if the error carries no value. gtest then reports the test as failed.
  EXPECT_NE(japanese.find(added.error().values.at(0)), std::string::npos) << japanese;
  // Refusal must happen before any write: neither an area nor a survey is left behind.
  EXPECT_TRUE(book->areas()->empty());
  EXPECT_TRUE(book->surveys()->empty());
}

// The last argument names each instance after its case, for example Cases/RefusedInput.Tab. The
// expected texts show that messages quote names and escape a tab or line break as \t or \n.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    testing::Values(
        // Names that break the command line's tab-separated lists, or read
        // as another area's.
        InputCase{"BlankName", [](SurveyFacts& f) { f.areaName = "  "; }, SurveyProblem::AreaNameInvalid, "\"  \""},
        InputCase{"EmptyName", [](SurveyFacts& f) { f.areaName = ""; }, SurveyProblem::AreaNameInvalid, "\"\""},
        InputCase{"LeadingSpace", [](SurveyFacts& f) { f.areaName = " Office"; }, SurveyProblem::AreaNameInvalid,
                  "\" Office\""},
        InputCase{"TrailingSpace", [](SurveyFacts& f) { f.areaName = "Office "; }, SurveyProblem::AreaNameInvalid,
                  "Office \""},
        InputCase{"Tab", [](SurveyFacts& f) { f.areaName = "Office\t1"; }, SurveyProblem::AreaNameInvalid,
                  "Office\\t1"},
        InputCase{"LineBreak", [](SurveyFacts& f) { f.areaName = "Office\n1"; }, SurveyProblem::AreaNameInvalid,
                  "Office\\n1"},
        InputCase{"PlaneTooHigh", [](SurveyFacts& f) { f.planeHeight = 150; }, SurveyProblem::PlaneHeightInvalid,
                  "150"},
        InputCase{"PlaneBelowTheFloor", [](SurveyFacts& f) { f.planeHeight = -0.8; },
                  SurveyProblem::PlaneHeightInvalid, "-0.8"},
        InputCase{"LuminairesTooHigh",
                  [](SurveyFacts& f) {
                    f.grid.rule = GridRule::RoomIndex;
                    f.grid.luminaireHeight = 120;
                  },
                  SurveyProblem::LuminaireHeightInvalid, "120"},
        // 1 m less two borders of 0.48 m: a strip of 4 cm.
        InputCase{"BorderLeavesAStrip",
                  [](SurveyFacts& f) {
                    // The message must give 0.04, the strip that remains, not the 0.48 border that
                    // was entered.
                    f.grid.length = 1;
                    f.grid.width = 1;
                    f.grid.border = 0.48;
                  },
                  SurveyProblem::BorderLeavesTooLittle, "0.04"},
        InputCase{"NoDay", [](SurveyFacts& f) { f.calibrationDate = "2026-02-30"; },
                  SurveyProblem::CalibrationDateInvalid, "2026-02-30"},
        InputCase{"NoDate", [](SurveyFacts& f) { f.calibrationDate = "last spring"; },
                  SurveyProblem::CalibrationDateInvalid, "last spring"},
        InputCase{"ClientTooLong", [](SurveyFacts& f) { f.client = std::string(300, 'c'); },
                  SurveyProblem::TextTooLong, "300"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each zone is added to 11:04:22 UTC. With −210 that gives 07:34:22. With +780 it passes midnight
// into 2026-12-10. Zero offset prints a bare "UTC"; other offsets print a sign with hours and
// minutes.
TEST(SurveyTexts, GiveTimesWithTheirDateAndZone) {
  const SurveyTime t = kStart + std::chrono::seconds(3 * 3600 + 4 * 60 + 22);  // 11:04:22 UTC
  const struct {
    int zone;
    const char* time;
    const char* offset;
  } cases[] = {{0, "2026-12-09 11:04:22", "UTC"},
               {540, "2026-12-09 20:04:22", "UTC+09:00"},
               {-210, "2026-12-09 07:34:22", "UTC-03:30"},
               {780, "2026-12-10 00:04:22", "UTC+13:00"}};
  // Every zone is checked twice: once for the shifted time and once for the offset label.
  for (const auto& c : cases) {
    EXPECT_EQ(surveyTimeText(t, c.zone), c.time);
    EXPECT_EQ(utcOffsetText(c.zone), c.offset);
  }
}

// The texts are compared whole, including separators, parentheses and symbols, because a report
// prints them as they are.
TEST(SurveyTexts, StatePresetValuesInEitherLanguage) {
  const struct {
    const char* key;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"en12464-2021-office-writing", "E_avg >= 500 lx (modified 1000 lx), U0 >= 0.6",
       "平均照度 ≥ 500 lx（修正値 1000 lx）、均斉度 U0 ≥ 0.6"},
      {"jp-office-ordinance-10-general", "every point >= 300 lx", "全測定点 ≥ 300 lx"},
      {"jp-school-classroom", "E_min >= 300 lx (500 lx desirable), E_max/E_min <= 20 (10 desirable)",
       "最低照度 ≥ 300 lx（望ましい値 500 lx）、最大／最小照度比 ≤ 20（望ましい値 10）"},
  };
  for (const auto& c : cases) {
    const RequirementPreset* p = findRequirementPreset(c.key);
    // Stops this test before a missing preset would be dereferenced.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(presetValuesText(*p, kLanguageEnglish), c.english);
    EXPECT_EQ(presetValuesText(*p, kLanguageJapanese), c.japanese);
  }
  // Every preset, not only the three above, must carry a Japanese source text for Japanese
  // reports.
  for (const RequirementPreset& p : requirementPresets()) EXPECT_FALSE(p.sourceJapanese.empty()) << p.key;
}

}  // namespace
}  // namespace lmv
