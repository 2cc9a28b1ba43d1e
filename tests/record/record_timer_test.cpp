// The timing thread waits for each sample's due moment in one wait that a
// stop ends, instead of looking at the clock every millisecond.
#include "record/record_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "fake_ui_host.h"

namespace lmv {
namespace {

// A clock that jumps to the due moment a wait asks for, and keeps the
// moments asked; plain sleeps move it by what they sleep.
class DueClock final : public RecordClock {
 public:
  std::time_t calendarSeconds() override { return static_cast<std::time_t>(ms_.load() / 1000); }
  int64_t milliseconds() override { return ms_.load(); }
  void sleepMilliseconds(int ms) override {
    ++sleeps_;
    ms_ += ms;
  }
  void waitForSecond(std::time_t second, UiBridge& stop) override { jumpTo(int64_t{second} * 1000, stop); }
  void waitForMilliseconds(int64_t ms, UiBridge& stop) override { jumpTo(ms, stop); }

  std::vector<int64_t> dues() const {
    std::lock_guard lock(mutex_);
    return dues_;
  }
  int sleeps() const { return sleeps_; }

 private:
  void jumpTo(int64_t ms, UiBridge& stop) {
    {
      std::lock_guard lock(mutex_);
      dues_.push_back(ms);
    }
    if (!stop.waitForClose(std::chrono::milliseconds(0))) ms_ = std::max(ms_.load(), ms);
  }

  std::atomic<int64_t> ms_{1404723903500};  // half a second into 09:05:03
  std::atomic<int> sleeps_{0};
  mutable std::mutex mutex_;
  std::vector<int64_t> dues_;
};

struct TimerCase {
  const char* name;
  RecordSettings settings;
  // The waits the thread asks for, in milliseconds after the clock's start:
  // one per sample, each sample taken at the moment its wait asked for.
  std::vector<int64_t> dues;
};

RecordSettings normalEvery(int seconds) {
  RecordSettings s;
  s.intervalSeconds = seconds;
  return s;
}

RecordSettings fastEvery(int index) {
  RecordSettings s;
  s.intervalMode = 1;
  s.fastIntervalIndex = index;
  return s;
}

class RecordTimerWaits : public ::testing::TestWithParam<TimerCase> {};

TEST_P(RecordTimerWaits, OneWaitPerSampleUntilItsDueMoment) {
  const TimerCase& c = GetParam();
  test::FakeUiHost host;
  DueClock clock;
  const int64_t start = clock.milliseconds();
  RecordTimer timer(host, clock);
  std::atomic<int32_t> startPending{0};
  std::vector<int64_t> taken;
  timer.start(c.settings, startPending, [&](const RecordTick&) {
    taken.push_back(clock.milliseconds() - start);
    if (taken.size() == c.dues.size()) timer.stop();
  });
  ASSERT_TRUE(host.pumpUntil([&] { return !timer.running(); }));
  timer.stop();
  std::vector<int64_t> asked;
  for (int64_t due : clock.dues()) asked.push_back(due - start);
  EXPECT_EQ(asked, c.dues);
  EXPECT_EQ(taken, c.dues);
  EXPECT_EQ(clock.sleeps(), 1) << "only the start's sleep: the thread does not poll the clock";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordTimerWaits,
    ::testing::Values(
        // The first sample at the next whole second (half a second after
        // the start), the next ones every interval.
        TimerCase{"NormalEverySecond", normalEvery(1), {500, 1500, 2500, 3500}},
        TimerCase{"NormalEveryThreeSeconds", normalEvery(3), {500, 3500, 6500, 9500}},
        // Fast: 100 ms after the thread's start (1 ms in), then every 300 ms.
        TimerCase{"FastEveryThreeHundredMs", fastEvery(2), {101, 401, 701, 1001}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv
