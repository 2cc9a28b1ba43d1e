/*
 * Builds the record file contents of a test from handed-over monitor values and judges each
 * accepted sample as it arrives. The constructor fixes the settings, header and identity once.
 * offer() drops repeated and stale values, stamps the rest with the wall time at which the meter
 * gave them, and appends them through the journal replay. It also moves the run's stop time and
 * feeds the same record to the judge. fileBytes() encodes what has been taken so far.
 */
#include "emergency/test_recording.h"

#include <cmath>
#include <ctime>

#include "record/time_text.h"

namespace lmv {

OleDate oleDateOfInstant(std::chrono::system_clock::time_point instant) {
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  // This rounds toward minus infinity, so -1500 ms gives -2 s and a positive remainder of 500 ms.
  const int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  OleDate date = oleDateFromTime(static_cast<std::time_t>(seconds));
  // After the epoch of OLE dates the fraction of a day counts forwards.
  if (date.status == OleDate::Valid && date.value >= 0) date.value += static_cast<double>(ms - seconds * 1000) / 86400000.0;
  return date;
}

TestRecording::TestRecording(const TestSetup& setup, const MeterIdentity& meter, int language)
    : setup_(setup), judge_(testRules(setup)) {
  RecordSettings& s = contents_.settings;
  s.intervalMode = 1;  // fast, 100 ms
  s.fastIntervalIndex = 0;
  s.totalMode = 1;
  s.intervalHours = 0;
  s.intervalMinutes = 0;
  s.intervalSeconds = 1;
  // The duration is split into hours, minutes and seconds; 5400 s gives 1, 30 and 0.
  s.recordHours = static_cast<int32_t>(setup.durationSeconds / 3600);
  s.recordMinutes = static_cast<int32_t>(setup.durationSeconds / 60 % 60);
  s.recordSeconds = static_cast<int32_t>(setup.durationSeconds % 60);
  contents_.header = testRecordHeader(setup, language);
  contents_.identity = meter;
  contents_.graph.graphIntervalSeconds = 1;
}

bool TestRecording::offer(const HandOverValue& value, std::chrono::steady_clock::time_point steadyNow,
                          std::chrono::system_clock::time_point wallNow) {
  // The sequence check makes each reading taken once; a full recording takes nothing more.
  if (!value.newerThan(lastSequence_) || full()) return false;
  if (value.staleAt(steadyNow, std::chrono::milliseconds(kFreshMs))) return false;
  lastSequence_ = value.sequence;
  const auto age = steadyNow - value.takenAt;
  // A value taken 300 ms ago is stamped 300 ms before wallNow.
  const OleDate time = oleDateOfInstant(wallNow - std::chrono::duration_cast<std::chrono::system_clock::duration>(age));

  JournalSample sample;
  // Only the first record of the contents starts a run.
  sample.firstOfRun = contents_.records.empty();
  sample.record.nFunction = value.functionIndex;
  sample.record.nValue = value.valueCode;
  sample.record.nRange = value.rangeIndex;
  sample.record.nUnit = value.unitCode;
  sample.record.setDtTime(time);
  sample.valueText = value.recordCopy.valueText;
  sample.unitText = value.recordCopy.unitText;
  replayJournalSample(contents_, replay_, sample);
  contents_.state.runStopTime = time;
  contents_.state.runStopText = absoluteTimeText(time);
  // The judge gets the same record that went into the file.
  judge_.add(sample.record);
  return true;
}

std::vector<uint8_t> TestRecording::fileBytes() const { return encodeRecordFile(contents_, contents_.records); }

}  // namespace lmv
