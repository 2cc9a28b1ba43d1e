#pragma once
// The recording of a mains-failure test, taken from the monitor's
// handed-over value (the test never takes the port): every new reading once,
// stamped with the millisecond at which the meter gave it, since the
// response times are judged in tenths of a second and the program's
// ordinary recordings keep whole seconds only. It is kept as a record file's
// contents (a run at the fast interval, its header naming the test), so that
// the file opens in the program, exports and reports as any other, and is
// judged as it grows.
#include <chrono>
#include <cstdint>
#include <vector>

#include "emergency/emergency_test.h"
#include "emergency/mains_failure.h"
#include "files/record_file.h"
#include "files/record_journal_format.h"
#include "link/hand_over.h"
#include "link/meter_identity.h"

namespace lmv {

// A run holds at most this many samples, as a recording does.
inline constexpr size_t kMostTestSamples = 1048576;

// The local time of a wall-clock instant as an OLE date, to the millisecond.
OleDate oleDateOfInstant(std::chrono::system_clock::time_point instant);

class TestRecording {
 public:
  // language: of the record file's memo.
  TestRecording(const TestSetup& setup, const MeterIdentity& meter, int language);

  // Takes the handed-over value when it is a reading not taken yet and not
  // older than kFreshMs at steadyNow; its time is wallNow less its age.
  // True when a sample was added.
  bool offer(const HandOverValue& value, std::chrono::steady_clock::time_point steadyNow,
             std::chrono::system_clock::time_point wallNow);
  static constexpr int64_t kFreshMs = 1000;

  const TestSetup& setup() const { return setup_; }
  const RecordArray& records() const { return contents_.records; }
  const MeterIdentity& meter() const { return contents_.identity; }
  const RecordHeader& header() const { return contents_.header; }
  MainsFailureResult result() const { return judge_.result(); }
  const MainsFailureRules& rules() const { return judge_.rules(); }
  // The duration has ended: nothing more changes the result.
  bool finished() const { return judge_.finished(); }
  bool full() const { return contents_.records.size() >= kMostTestSamples; }

  // The record file of what has been taken so far.
  std::vector<uint8_t> fileBytes() const;

 private:
  TestSetup setup_;
  RecordFileContents contents_;
  JournalReplay replay_;
  MainsFailureJudge judge_;
  uint64_t lastSequence_ = 0;
};

}  // namespace lmv
