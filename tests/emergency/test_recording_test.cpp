// A test's recording taken from the handed-over value: each reading once,
// at the millisecond the meter gave it, kept as a record file that the
// program reads as any other; and the checkpoints that keep it on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

#include "emergency/file_checkpoint.h"
#include "emergency/test_recording.h"
#include "files/record_file.h"
#include "test_files.h"
#include "ui/text_table.h"

namespace lmv::test {
namespace {

using namespace std::chrono_literals;

TestSetup escapeRouteSetup() {
  TestSetup setup;
  EmergencyChoice choice;
  choice.preset = EmergencyPreset::En1838EscapeRoute;
  setup.requirement = *emergencyRequirement(choice).requirement;
  setup.durationSeconds = 60;
  setup.site = "Stair B, level 2 🚪";
  setup.operatorName = "A. Inspector";
  return setup;
}

HandOverValue reading(uint64_t sequence, int32_t code, std::chrono::steady_clock::time_point takenAt) {
  HandOverValue v;
  v.sequence = sequence;
  v.takenAt = takenAt;
  v.valueCode = code;
  v.rangeIndex = 1;  // 20 lx: hundredths
  // Writes the code as hundredths, as the 20 lx range shows it: 150 becomes "1.50", 30 becomes
  // "0.30" and 50000 becomes "500.00".
  v.recordCopy.valueText = std::to_string(code / 100) + "." + std::to_string(code % 100 / 10) + std::to_string(code % 10);
  v.recordCopy.unitText = "lx";
  return v;
}

TEST(TestRecording, TakesEachFreshReadingOnceAtTheMillisecondItWasGiven) {
  const MeterIdentity meter{0, "10000123", "1.00"};
  TestRecording recording(escapeRouteSetup(), meter, kLanguageEnglish);
  const auto steady = std::chrono::steady_clock::now();
  // A whole second of the wall clock, and its local time of day.
  const std::time_t second = 1797163200;  // 2026-12-13 12:00:00 UTC
  const auto wall = std::chrono::system_clock::from_time_t(second);
  std::tm local{};
  ASSERT_TRUE(localtime_r(&second, &local));
  // Records hold local time as the fraction of a day, so the expected values are taken from the
  // local time of day.
  const int64_t dayMs = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * int64_t{1000};

  // A default value carries no reading, so nothing is recorded.
  EXPECT_FALSE(recording.offer(HandOverValue{}, steady, wall)) << "nothing handed over yet";
  // Recorded at the time the meter gave it: takenAt is 250 ms before the offer, so the record
  // lands at wall - 250 ms.
  EXPECT_TRUE(recording.offer(reading(7, 150, steady - 250ms), steady, wall));
  // Same sequence number: already taken.
  EXPECT_FALSE(recording.offer(reading(7, 150, steady - 250ms), steady + 100ms, wall + 100ms)) << "the same reading";
  // A new sequence number, but taken 2 s before the offer, so it is refused.
  EXPECT_FALSE(recording.offer(reading(8, 150, steady - 2s), steady, wall)) << "a reading left behind";
  // Taken 40 ms after steady and offered 100 ms after it with wall + 100 ms, so it lands at wall +
  // 100 - 60 = wall + 40 ms.
  EXPECT_TRUE(recording.offer(reading(9, 30, steady + 40ms), steady + 100ms, wall + 100ms));
  ASSERT_EQ(recording.records().size(), 2u);

  // Milliseconds within the day, from the fraction of dtTimeDays, rounded to the nearest ms.
  const auto msOfDay = [](const _RECORD_DATA& r) {
    return std::llround((r.dtTimeDays - std::floor(r.dtTimeDays)) * 86400000.0);
  };
  EXPECT_EQ(msOfDay(recording.records()[0]), dayMs - 250);
  EXPECT_EQ(msOfDay(recording.records()[1]), dayMs + 40);
  EXPECT_EQ(recording.records()[1].nValue, 30);
  EXPECT_EQ(recording.records()[1].nRange, 1);
}

TEST(TestRecording, IsARecordFileOfTheFastIntervalThatNamesTheTest) {
  const MeterIdentity meter{1, "20000456", "2.10"};
  TestRecording recording(escapeRouteSetup(), meter, kLanguageJapanese);
  const auto steady = std::chrono::steady_clock::now();
  const auto wall = std::chrono::system_clock::now();
  // 50 readings 100 ms apart: the first 19 at 500.00 lx, then 0.30 lx from the 20th on, which
  // gives the judge a drop.
  for (uint64_t i = 1; i <= 50; ++i)
    recording.offer(reading(i, i < 20 ? 50000 : 30, steady + std::chrono::milliseconds(100 * i)),
                    steady + std::chrono::milliseconds(100 * i), wall + std::chrono::milliseconds(100 * i));

  const RecordFileDecodeResult read = decodeRecordFile(recording.fileBytes());
  ASSERT_EQ(read.outcome, RecordFileOutcome::Read);
  // The decoder would flag a file whose counts or extremes it had to repair.
  EXPECT_FALSE(read.corrected) << "the bookkeeping fits the records";
  const RecordFileContents& c = read.contents;
  EXPECT_EQ(c.records, recording.records());
  EXPECT_EQ(c.state.recordCount, 50);
  EXPECT_EQ(c.state.runCount, 50);
  // Interval mode 1 with fast-interval index 0, the setting a recording taken at the meter's own
  // pace is stored under.
  EXPECT_EQ(c.settings.intervalMode, 1);
  EXPECT_EQ(c.settings.fastIntervalIndex, 0);
  EXPECT_EQ(c.identity.serialNumberText, "20000456");
  EXPECT_EQ(c.header.titleText, "Stair B, level 2 🚪");
  EXPECT_EQ(c.header.operatorText, "A. Inspector");
  EXPECT_NE(c.header.memoText.find("EN 1838"), std::string::npos) << c.header.memoText;
  // Max and min come from the recorded values: 50000 and 30 as hundredths.
  EXPECT_EQ(c.state.maxText, "500.00 lx");
  EXPECT_EQ(c.state.minText, "0.30 lx");

  // Judged from the file as it was judged while it grew.
  const MainsFailureResult live = recording.result();
  // Judging the decoded records with the same rules must find the same t0 and verdict as the live
  // judge found sample by sample.
  const MainsFailureResult again = judgeMainsFailure(c.records, recording.rules());
  EXPECT_TRUE(live.dropFound);
  EXPECT_EQ(again.t0Index, live.t0Index);
  EXPECT_EQ(again.verdict, live.verdict);
}

// submit hands over the whole bytes of a file; finish waits for the writes and returns an error
// text, empty when all went well.
TEST(FileCheckpoint, KeepsTheNewestWholeFileAndSaysWhyAWriteFailed) {
  TempDir dir;
  const std::string path = dir.file("test.lxrd");
  {
    FileCheckpoint checkpoint(path);
    checkpoint.submit({1, 2, 3});
    checkpoint.submit({4, 5, 6, 7});
    EXPECT_EQ(checkpoint.finish(), "");
    // Only the newest submission is kept, never a mix of the two.
    EXPECT_EQ(fileBytes(path), (std::vector<uint8_t>{4, 5, 6, 7}));
    checkpoint.submit({8});  // written before the checkpoint ends
  }
  // The destructor still writes what was submitted last.
  EXPECT_EQ(fileBytes(path), std::vector<uint8_t>{8});

  bool diskFull = true;
  // An injected write call that fails with ENOSPC while diskFull is set.
  FileCheckpoint failing(path, [&diskFull](int fd, const void* data, size_t size) -> ssize_t {
    if (diskFull) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  });
  failing.submit({9, 9});
  // The failure comes back as a non-empty reason.
  EXPECT_NE(failing.finish(), "");
  // The old file is replaced only by a complete write.
  EXPECT_EQ(fileBytes(path), std::vector<uint8_t>{8}) << "the file before stays whole";
  diskFull = false;
  failing.submit({10});
  EXPECT_EQ(failing.finish(), "");
  EXPECT_EQ(fileBytes(path), std::vector<uint8_t>{10});
}

}  // namespace
}  // namespace lmv::test
