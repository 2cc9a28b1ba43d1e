// Several meters at once against simulated meters on real pseudo-terminals:
// two meters answering at different speeds, a meter pulled and plugged in
// again, a meter of the wrong serial number, a port given twice, a meter
// read through someone else's session; every meter given back at the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "meters/meter_set.h"
#include "meters/reading_merge.h"
#include "cli_run.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv {
namespace {

using namespace std::chrono_literals;
// Hang guard of every wait: far beyond anything a working program needs.
constexpr auto kHangGuard = 2min;

sim::MeterConfig meterConfig(const std::string& serial, double lux) {
  sim::MeterConfig c;
  c.serialNumber = serial;
  c.source = sim::IlluminanceSource::constant(lux);
  c.range = 3;
  return c;
}

// What the set reports, collected for the test thread to wait on.
class Recorder {
 public:
  ChannelObserver observer() {
    ChannelObserver o;
    o.reading = [this](size_t meter, const HandOverValue& v) {
      std::lock_guard lock(mutex_);
      readings_[meter].push_back(v);
      changed_.notify_all();
    };
    o.event = [this](const ChannelEvent& e) {
      std::lock_guard lock(mutex_);
      events_.push_back(e);
      changed_.notify_all();
    };
    return o;
  }
  template <class Pred>
  bool waitFor(Pred pred) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHangGuard, [&] { return pred(); });
  }
  size_t readingCount(size_t meter) const { return readings_.count(meter) ? readings_.at(meter).size() : 0; }
  size_t eventCount(size_t meter, ChannelEventKind kind) const {
    return static_cast<size_t>(std::count_if(events_.begin(), events_.end(), [&](const ChannelEvent& e) {
      return e.meter == meter && e.kind == kind;
    }));
  }
  std::vector<HandOverValue> readings(size_t meter) {
    std::lock_guard lock(mutex_);
    return readings_[meter];
  }
  std::vector<ChannelEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<size_t, std::vector<HandOverValue>> readings_;
  std::vector<ChannelEvent> events_;
};

bool givenBack(test::SimulatedMeter& meter) {
  const auto log = meter.simulator().commandLog();
  return !log.empty() && log.back() == ":SYST:GTL";
}

TEST(MeterSet, TwoMetersAnsweringAtTheirOwnPaceAreReadSideBySideAndGivenBack) {
  test::SimulatedMeter slow(meterConfig("A0000001", 150));
  test::SimulatedMeter quick(meterConfig("B0000002", 1200));
  // The slow meter takes 400 ms over every reading.
  slow.simulator().addFault({sim::FaultKind::LateReply, ":MEASCNTDISP?", 400, -1});
  Recorder recorder;
  {
    MeterSet set(recorder.observer());
    ASSERT_FALSE(set.add({slow.path(), "gallery 3", ""}));
    ASSERT_FALSE(set.add({quick.path(), "", ""}));
    set.start();
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.readingCount(0) >= 4 && recorder.readingCount(1) >= 4; }));

    const MeterView a = set.view(0), b = set.view(1);
    EXPECT_EQ(a.name, "gallery 3");
    EXPECT_EQ(a.identity.serialNumberText, "A0000001");
    EXPECT_EQ(b.name, "B0000002") << "the serial number names a meter without a name";
    EXPECT_EQ(b.state, ChannelState::Connected);
    EXPECT_EQ(set.latest(1).valueCode, 1200);
    set.stop();
  }
  EXPECT_TRUE(givenBack(slow));
  EXPECT_TRUE(givenBack(quick));

  // Each meter's readings carry the PC's time, in order; merged, they come
  // out in time order, each row holding the meters read at its time.
  ReadingMerge merge(2);
  size_t total = 0;
  for (size_t m : {0u, 1u}) {
    const auto readings = recorder.readings(m);
    total += readings.size();
    for (size_t i = 1; i < readings.size(); ++i)
      EXPECT_LE(readings[i - 1].utcMilliseconds, readings[i].utcMilliseconds);
    for (const HandOverValue& v : readings) {
      EXPECT_GT(v.utcMilliseconds, 1700000000000) << "a UTC time in milliseconds";
      merge.add(m, v);
    }
  }
  const auto rows = merge.take(true);
  size_t values = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(rows[i - 1].utcMilliseconds, rows[i].utcMilliseconds);
    }
    if (rows[i].values[0]) {
      EXPECT_EQ(rows[i].values[0]->valueCode, 150);
    }
    if (rows[i].values[1]) {
      EXPECT_EQ(rows[i].values[1]->valueCode, 1200);
    }
    values += bool(rows[i].values[0]) + bool(rows[i].values[1]);
  }
  EXPECT_EQ(values, total) << "no reading lost in the merge";
}

TEST(MeterSet, AMeterPulledAndPluggedInElsewhereIsFoundAgainByItsSerialNumber) {
  auto meter = std::make_unique<test::SimulatedMeter>(meterConfig("C0000003", 300));
  test::SimulatedMeter other(meterConfig("D0000004", 700));
  Recorder recorder;
  MeterSet set(recorder.observer(), ChannelTiming{100ms});
  ASSERT_FALSE(set.add({meter->path(), "outdoor", ""}));
  ASSERT_FALSE(set.add({other.path(), "indoor", ""}));
  set.start();
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.readingCount(0) >= 2 && recorder.readingCount(1) >= 2; }));

  meter->simulator().hangUp();
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.eventCount(0, ChannelEventKind::Lost) == 1; }));
  EXPECT_EQ(recorder.eventCount(1, ChannelEventKind::Lost), 0u) << "the other meter goes on";
  const size_t indoorAtLoss = recorder.readingCount(1);
  // Plugged in again: a new terminal of another name.
  meter = std::make_unique<test::SimulatedMeter>(meterConfig("C0000003", 310));
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.eventCount(0, ChannelEventKind::Back) == 1; }));
  EXPECT_EQ(set.view(0).device, meter->path());
  EXPECT_EQ(set.view(0).name, "outdoor");
  const size_t before = recorder.readingCount(0);
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.readingCount(0) > before; }));
  EXPECT_EQ(set.latest(0).valueCode, 310);
  EXPECT_GT(recorder.readingCount(1), indoorAtLoss);
  set.stop();
  EXPECT_TRUE(givenBack(*meter));
  EXPECT_TRUE(givenBack(other));
}

TEST(MeterSet, AMeterThatStopsAnsweringIsGivenBackBeforeItIsLookedForAgain) {
  // One reply that never comes: the pass times out, the port is closed and
  // the meter counts as lost, though it is still there and still locked.
  test::SimulatedMeter meter(meterConfig("M0000013", 300));
  Recorder recorder;
  MeterSet set(recorder.observer(), ChannelTiming{100ms});
  ASSERT_FALSE(set.add({meter.path(), "", ""}));
  set.start();
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.readingCount(0) >= 1; }));
  meter.simulator().addFault({sim::FaultKind::NoReply, ":STAT?", -1, 1});
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.eventCount(0, ChannelEventKind::Back) == 1; }));
  set.stop();
  const auto log = meter.simulator().commandLog();
  // After the first :SYST:LLO, the next lock comes only after a give-back.
  const auto firstLock = std::find(log.begin(), log.end(), ":SYST:LLO");
  ASSERT_NE(firstLock, log.end());
  const auto secondLock = std::find(firstLock + 1, log.end(), ":SYST:LLO");
  ASSERT_NE(secondLock, log.end());
  EXPECT_NE(std::find(firstLock, secondLock, ":SYST:GTL"), secondLock) << "locked twice without a give-back";
  EXPECT_EQ(log.back(), ":SYST:GTL");
}

TEST(MeterSet, AStaleReplyAheadOfTheIdentificationIsNoOldMeter) {
  // The meter still answers a command of a program that was killed: that
  // late reply comes in ahead of the answer to the first "QPID", so every
  // reply after it is one behind and "*IDN?" gets the model's name.
  test::PtyPeer peer;
  std::atomic<bool> done{false};
  std::atomic<int> identifications{0};
  std::thread meter([&] {
    bool first = true;
    while (!done) {
      const std::string line = peer.receiveLine();
      if (line == "QPID\r\n") {
        peer.send(first ? "1234,1234,2\r\nLX5810\r\n" : "LX5810\r\n");
        first = false;
      } else if (line == "*IDN?\r\n") {
        ++identifications;
        peer.send("TAVEK,LX5810,P0000014,Ver 1.00\r\n");
      } else if (line == ":STAT?\r\n") {
        peer.send("000010010000\r\n");
      } else if (line == ":MEASCNTDISP?\r\n") {
        peer.send("1234,1234,2\r\n");
      } else if (line == ":SYST:RANGE?\r\n") {
        peer.send("2k\r\n");
      } else if (!line.empty()) {
        peer.send("OK\r\n");
      }
    }
  });
  Recorder recorder;
  {
    MeterSet set(recorder.observer(), ChannelTiming{100ms});
    ASSERT_FALSE(set.add({peer.path(), "", ""}));
    set.start();
    EXPECT_TRUE(recorder.waitFor([&] { return recorder.eventCount(0, ChannelEventKind::Connected) == 1; }));
    EXPECT_EQ(recorder.eventCount(0, ChannelEventKind::Refused), 0u) << "taken for a meter of no firmware";
    EXPECT_EQ(set.view(0).identity.serialNumberText, "P0000014");
    // Whether the lines out of step are passed over or the meter is asked
  // again, the identity is the meter's own.
  EXPECT_GE(identifications.load(), 1);
    set.stop();
  }
  done = true;
  meter.join();
}

TEST(MeterSet, AMeterOfAnotherSerialNumberIsNotTakenForTheOneAskedFor) {
  test::SimulatedMeter meter(meterConfig("E0000005", 300));
  Recorder recorder;
  MeterSet set(recorder.observer(), ChannelTiming{100ms});
  ASSERT_FALSE(set.add({meter.path(), "", "F0000006"}));
  set.start();
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.eventCount(0, ChannelEventKind::WrongMeter) >= 1; }));
  EXPECT_FALSE(set.connected(0));
  EXPECT_EQ(set.view(0).name, "F0000006");
  set.stop();
  const auto log = meter.simulator().commandLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), ":SYST:LLO"), 0) << "the wrong meter is never locked";
}

TEST(MeterSet, APortHasOneUser) {
  test::TempDir dir;
  test::SimulatedMeter meter(meterConfig("G0000007", 300));
  const std::string link = dir.file("meter-link");
  std::filesystem::create_symlink(meter.path(), link);
  MeterSet set;
  ASSERT_FALSE(set.add({meter.path(), "", ""}));
  const struct {
    MeterSpec spec;
    const char* refusal;
  } cases[] = {
      {{meter.path(), "", ""}, "given twice"},
      {{link, "", ""}, "given twice"},
      {{"/dev/null", "a\tb", ""}, "cannot be used"},
      {{"/dev/null", "", ""}, nullptr},
  };
  for (const auto& c : cases) {
    const auto refused = set.add(c.spec);
    if (c.refusal) {
      ASSERT_TRUE(refused) << c.spec.device;
      EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
    } else {
      EXPECT_FALSE(refused) << *refused;
    }
  }
  // A meter the main window's monitor holds joins through its session and
  // is never opened a second time.
  MeterSession mainWindow;
  mainWindow.setIdentity({1, "H0000008", "1.10"});
  mainWindow.meterConnected = 1;
  HandOverValue v;
  v.valueCode = 4321;
  mainWindow.handOver.put(v);
  MeterSet withShared;
  ASSERT_FALSE(withShared.addShared(mainWindow, "", meter.path()));
  EXPECT_TRUE(withShared.add({meter.path(), "", ""})) << "the shared meter's port is taken";
  withShared.start();
  EXPECT_EQ(withShared.view(0).name, "H0000008");
  EXPECT_TRUE(withShared.view(0).shared);
  EXPECT_EQ(withShared.latest(0).valueCode, 4321);
  withShared.stop();
  EXPECT_TRUE(meter.simulator().commandLog().empty());
}

// The merge on its own: rows by time, held until every delivering meter has
// passed them.
TEST(ReadingMerge, RowsComeOutInTimeOrderOnceEveryMeterHasPassedThem) {
  const auto at = [](int64_t ms, int32_t code) {
    HandOverValue v;
    v.utcMilliseconds = ms;
    v.valueCode = code;
    return v;
  };
  ReadingMerge merge(2);
  merge.add(0, at(1000, 1));
  merge.add(0, at(1200, 2));
  EXPECT_TRUE(merge.take().empty()) << "meter 1 has not passed 1000 yet";
  merge.add(1, at(1100, 10));
  auto rows = merge.take();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].utcMilliseconds, 1000);
  EXPECT_EQ(rows[1].values[1]->valueCode, 10);
  EXPECT_FALSE(rows[1].values[0]);
  // The same millisecond shares a row.
  merge.add(1, at(1200, 11));
  rows = merge.take();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].values[0]->valueCode, 2);
  EXPECT_EQ(rows[0].values[1]->valueCode, 11);
  // A silent meter holds a row back for at most the hold-back time.
  merge.add(0, at(1300, 3));
  EXPECT_TRUE(merge.take().empty());
  merge.add(0, at(1300 + ReadingMerge::kHoldBackMilliseconds, 4));
  EXPECT_EQ(merge.take().size(), 1u);
  // A lost meter holds nothing back.
  merge.setDelivering(1, false);
  EXPECT_EQ(merge.take().size(), 1u);
  // A reading of one meter at a time it already has goes a millisecond on.
  merge.add(0, at(5000, 5));
  merge.add(0, at(5000, 6));
  rows = merge.take(true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].utcMilliseconds, 5001);
}

}  // namespace
}  // namespace lmv

namespace lmv {
namespace {

// lumetrevisor-cli monitor with two ports, end to end.
TEST(MultiMonitorCli, PrintsOneLinePerReadingTimeWithAColumnGroupPerMeter) {
  test::TempDir dir;
  test::SimulatedMeter a(meterConfig("J0000010", 250));
  test::SimulatedMeter b(meterConfig("K0000011", 1500));
  a.simulator().addFault({sim::FaultKind::LateReply, ":MEASCNTDISP?", 250, -1});
  const test::CliRun run =
      test::runCli({"monitor", "--port", a.path() + "=desk 1 ☀", "--port", b.path(), "--count", "12"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(run.out.substr(at, end - at));
  ASSERT_EQ(lines.size(), 13u) << run.out;
  EXPECT_EQ(lines[0], "time\tdesk 1 ☀\tdesk 1 ☀ unit\tdesk 1 ☀ range\tK0000011\tK0000011 unit\tK0000011 range");
  std::string previous;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f;
    for (size_t at = 0;;) {
      const size_t tab = lines[i].find('\t', at);
      f.push_back(lines[i].substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    ASSERT_EQ(f.size(), 7u) << lines[i];
    EXPECT_EQ(f[0].size(), 23u) << "YYYY/MM/DD,hh:mm:ss.mmm: " << f[0];
    EXPECT_GT(f[0], previous) << "in time order";
    previous = f[0];
    EXPECT_TRUE((f[1] == "250" && f[2] == "lx" && f[3] == "2000") || (f[1].empty() && f[2].empty())) << lines[i];
    EXPECT_TRUE((f[4] == "1500" && f[5] == "lx") || (f[4].empty() && f[5].empty())) << lines[i];
  }
  EXPECT_TRUE(givenBack(a));
  EXPECT_TRUE(givenBack(b));
}

TEST(MultiMonitorCli, AMissingMeterEndsTheRunWithTheOthersGivenBack) {
  test::TempDir dir;
  test::SimulatedMeter a(meterConfig("L0000012", 250));
  test::PtyPeer silent;
  const test::CliRun run = test::runCli({"monitor", "--port", a.path(), "--port", silent.path()}, dir.path());
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.err.find("no meter answers on " + silent.path()), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(givenBack(a));
}

}  // namespace
}  // namespace lmv
