#pragma once
// One mains-failure test as the user sets it up: the requirement, the rated
// duration it is followed for, and the facts the report states beside the
// values (where, who, which meter). A test's recording keeps them in its
// record file's header items (title: the site, operator, date, memo: the
// requirement), so that a test judged again from its file keeps its facts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "emergency/emergency_requirement.h"
#include "emergency/mains_failure.h"
#include "link/meter_identity.h"
#include "record/record_store.h"

namespace lmv {

struct TestSetup {
  EmergencyRequirement requirement;
  int64_t durationSeconds = 0;
  std::string site;
  std::string operatorName;
};

MainsFailureRules testRules(const TestSetup& setup);

// The facts of a test for its report. They are what the report's facts
// block (client, site, meter and calibration, signature) will hold for
// every kind of report; a test knows these.
struct TestFacts {
  std::string site;
  std::string operatorName;
  std::optional<MeterIdentity> meter;
  std::string recordFileName;
  std::optional<double> startDays;  // the first sample's time
  size_t samples = 0;
};

// The record file's header items of a test, the memo in the language.
RecordHeader testRecordHeader(const TestSetup& setup, int language);
// The facts a record file's header and meter give back.
TestFacts testFactsOf(const RecordHeader& header, const MeterIdentity& meter, const std::string& fileName,
                      const RecordArray& records);

}  // namespace lmv
