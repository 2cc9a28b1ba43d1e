/*
 * Links a test setup to what judging and the record file need. It gives the rules in milliseconds,
 * the header items written with a recording, and the report facts read back from a file's header,
 * meter and records.
 */
#include "emergency/emergency_test.h"

#include "emergency/emergency_report.h"
#include "emergency/emergency_texts.h"
#include "record/time_text.h"

namespace lmv {

MainsFailureRules testRules(const TestSetup& setup) {
  MainsFailureRules rules;
  rules.requiredLux = setup.requirement.requiredLux;
  rules.halfLimitMs = setup.requirement.halfResponseLimitMs;
  rules.fullLimitMs = setup.requirement.fullResponseLimitMs;
  // Seconds to milliseconds: a rated hour of 3600 s gives 3600000 ms.
  rules.durationMs = setup.durationSeconds * 1000;
  return rules;
}

RecordHeader testRecordHeader(const TestSetup& setup, int language) {
  RecordHeader header;
  header.titleText = setup.site;
  header.operatorText = setup.operatorName;
  header.dateText = todayDateText();
  // No comma: the CSV export writes the memo as it stands.
  header.memoText = emergencyText(EmergencyTextReportTitle, language) + ": " +
                    emergencyText(presetText(setup.requirement.choice.preset), language) + " / " +
                    testLuxText(setup.requirement.requiredLux) + " / " + testDurationText(setup.durationSeconds);
  return header;
}

TestFacts testFactsOf(const RecordHeader& header, const MeterIdentity& meter, const std::string& fileName,
                      const RecordArray& records) {
  TestFacts facts;
  facts.site = header.titleText;
  facts.operatorName = header.operatorText;
  facts.meter = meter;
  facts.recordFileName = fileName;
  for (const _RECORD_DATA& r : records) {
    // The start is the first sample with a valid time. Samples before it without a valid time are
    // skipped, and when no sample has one, startDays stays empty.
    if (r.dtTimeStatus == OleDate::Valid) {
      facts.startDays = r.dtTimeDays;
      break;
    }
  }
  // Counts every record, including those without a valid time.
  facts.samples = records.size();
  return facts;
}

}  // namespace lmv
