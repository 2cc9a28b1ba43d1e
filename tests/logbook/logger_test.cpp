// Logging simulated meters on real pseudo-terminals into real logbooks: two
// meters answering at different speeds with one pulled and plugged back
// during the log; the commit cadence; and lumetrevisor-cli log killed with
// SIGKILL and started again.
#include <gtest/gtest.h>

#include <signal.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "cli_process.h"
#include "base/utc_time.h"
#include "logbook/logbook.h"
#include "logbook/logbook_logger.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv {
namespace {

using namespace std::chrono_literals;
// Upper bound on every wait in this file; it only ends a run that would otherwise hang, so a slow
// machine still passes as long as each condition comes true within it.
constexpr auto kHangGuard = 2min;

// A simulated meter whose light never changes, so each sample's value code equals the lux given
// here (1500, 150 and so on), which the tests check sample by sample.
sim::MeterConfig meterConfig(const std::string& serial, double lux) {
  sim::MeterConfig c;
  c.serialNumber = serial;
  c.source = sim::IlluminanceSource::constant(lux);
  c.range = 3;
  return c;
}

// Waits, as a failure guard only, for a condition that another thread makes true.
template <class Pred>
bool eventually(Pred pred) {
  // Polls every 10 ms until the predicate holds or kHangGuard has passed; returning false rather
  // than throwing lets the caller's ASSERT_TRUE report the timeout and end the test.
  const auto end = std::chrono::steady_clock::now() + kHangGuard;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Collects the logger's messages, which arrive on the logger's own thread, under a mutex so the
// test thread can count them while the log runs; the sink captures this, so a Messages must
// outlive the logger it feeds.
class Messages {
 public:
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& m) {
      std::lock_guard lock(mutex_);
      said_.push_back(m);
    };
  }
  // Counts messages that contain the fragment anywhere, so "connected to" matches once per meter
  // whatever name or path follows it.
  size_t count(const std::string& part) {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(said_.begin(), said_.end(), [&](const std::string& m) { return m.find(part) != std::string::npos; }));
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> said_;
};

// Asks for the full int64 range so every sample of the series is gathered; the callback's second
// argument is not needed here.
std::vector<LogSample> samplesOf(const LogSeries& series) {
  std::vector<LogSample> out;
  series.forEachSample(INT64_MIN, INT64_MAX, [&](const LogSample& s, int64_t) { out.push_back(s); });
  return out;
}

TEST(Logger, TwoMetersAtTheirOwnPaceOnePulledAndPluggedBackDuringTheLog) {
  test::TempDir dir;
  const std::string path = dir.file("gallery.lxlg");
  auto outdoor = std::make_unique<test::SimulatedMeter>(meterConfig("O0000001", 1500));
  test::SimulatedMeter indoor(meterConfig("I0000002", 150));
  // Makes the outdoor meter answer the measurement query late, so the two meters are polled at
  // different paces within the same log.
  outdoor->simulator().addFault({sim::FaultKind::LateReply, ":MEASCNTDISP?", 300, -1});
  Messages messages;
  int64_t pulledAt = 0, backAt = 0;
  {
    auto writer = LogbookWriter::open(path);
    ASSERT_TRUE(writer) << writer.error().message();
    LoggerSettings settings;
    // The outdoor meter is given a name and the indoor one none, so below the first is found by
    // its name and the second by its serial number.
    settings.meters = {{outdoor->path(), "outdoor", ""}, {indoor.path(), "", ""}};
    settings.intervalMilliseconds = 200;
    settings.timing.retry = 100ms;
    LogbookLogger logger(*writer.value(), settings, messages.sink());
    // prepare, stop and close return an error only on failure, so an empty result means success.
    ASSERT_FALSE(logger.prepare());
    logger.start();
    // Twelve samples plus one connection message per meter show that both meters are being logged
    // before one is pulled.
    ASSERT_TRUE(eventually([&] { return logger.samplesTaken() >= 12 && messages.count("connected to") == 2; }));

    // Hanging up the terminal is the pull; the time is taken right after it so that the gap can be
    // bounded from it.
    outdoor->simulator().hangUp();
    pulledAt = utcMillisecondsNow();
    ASSERT_TRUE(eventually([&] { return messages.count("stopped answering") == 1; }));
    // Replacing the pointer destroys the old simulated terminal and opens a new one with the same
    // serial number but 1600 lx, so samples after the return can be told from those before by
    // their value.
    outdoor = std::make_unique<test::SimulatedMeter>(meterConfig("O0000001", 1600));  // a new terminal
    ASSERT_TRUE(eventually([&] { return messages.count("is back") == 1; }));
    backAt = utcMillisecondsNow();
    // Eight more samples after the return show that logging went on with the plugged-back meter,
    // not merely that its return was noticed.
    const uint64_t atReturn = logger.samplesTaken();
    ASSERT_TRUE(eventually([&] { return logger.samplesTaken() >= atReturn + 8; }));
    EXPECT_FALSE(logger.stop());
    EXPECT_FALSE(writer.value()->close());
  }
  // This log belongs to the new terminal, so its last command shows the meter was handed back to
  // local control when the logger stopped, as the indoor meter's log does.
  const auto log = outdoor->simulator().commandLog();
  EXPECT_EQ(log.back(), ":SYST:GTL");
  EXPECT_EQ(indoor.simulator().commandLog().back(), ":SYST:GTL");

  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  const Logbook& lb = *book.value();
  // Two meters, not three: the plugged-back terminal with the same serial number is recorded
  // against the existing meter.
  ASSERT_EQ(lb.meterCount(), 2u) << "the meter plugged back is the same meter";
  const size_t o = *lb.findMeter("outdoor");
  const size_t i = *lb.findMeter("I0000002");
  const auto out = samplesOf(lb.series(o));
  const auto in = samplesOf(lb.series(i));
  // Each meter's samples carry their own times: before the pull and after
  // the return for the outdoor meter, with its light of each terminal.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front().valueCode, 1500);
  EXPECT_EQ(out.back().valueCode, 1600);
  // The indoor meter went on logging through the outage and after the return, and every one of its
  // samples holds the constant 150.
  EXPECT_GT(std::count_if(in.begin(), in.end(), [&](const LogSample& s) { return s.utcMilliseconds > backAt; }), 0);
  for (const LogSample& s : in) EXPECT_EQ(s.valueCode, 150);
  std::map<std::string, int> kinds;
  std::optional<LogEvent> gap;
  for (const LogEvent& e : lb.events()) {
    ++kinds[e.kind];
    if (e.kind == "gap") gap = e;
  }
  // One start and one stop for the run, a found event per meter, and one lost and one back event,
  // which belong to the outdoor meter only.
  EXPECT_EQ(kinds["start"], 1);
  EXPECT_EQ(kinds["found"], 2);
  EXPECT_EQ(kinds["lost"], 1);
  EXPECT_EQ(kinds["back"], 1);
  EXPECT_EQ(kinds["stop"], 1);
  ASSERT_TRUE(gap) << "the outdoor meter's gap";
  EXPECT_EQ(gap->meterId, lb.series(o).meter().id);
  // From the last reading before the pull (handed over at most a pass
  // after it) to the first after the return, with none between.
  EXPECT_LE(gap->atMilliseconds, pulledAt + 1000);
  EXPECT_GE(*gap->untilMilliseconds, pulledAt);
  // No outdoor sample falls strictly inside the gap; samples exactly at its edges are allowed.
  for (const LogSample& s : out)
    EXPECT_FALSE(s.utcMilliseconds > gap->atMilliseconds && s.utcMilliseconds < *gap->untilMilliseconds);
}

TEST(Logger, CommitsAtLeastOnceASecondAndAtEveryTickOfASecondOrMore) {
  test::TempDir dir;
  test::SimulatedMeter meter(meterConfig("C0000003", 700));
  // Two intervals test both rules: at 100 ms commits are batched to one per second, and at 2000 ms
  // every tick commits.
  for (const int64_t interval : {100, 2000}) {
    auto writer = LogbookWriter::open(dir.file("cadence-" + std::to_string(interval) + ".lxlg"));
    ASSERT_TRUE(writer);
    Messages messages;
    LoggerSettings settings;
    settings.meters = {{meter.path(), "", ""}};
    settings.intervalMilliseconds = interval;
    LogbookLogger logger(*writer.value(), settings, messages.sink());
    ASSERT_FALSE(logger.prepare());
    logger.start(false);  // the test turns the log itself, on a clock of its own
    // t is the test's own clock in milliseconds, advanced by one interval per step, so the commit
    // timing checked below does not depend on real time.
    int64_t t = 0;
    ASSERT_TRUE(eventually([&] {
      logger.step(t += interval);
      return messages.count("connected to") == 1;
    }));
    // The meter's news was committed at t.
    const uint64_t before = logger.commits();
    if (interval < LogbookLogger::kCommitMilliseconds) {
      // At 100 ms, k runs from 1 to 9: steps at t+100 through t+900 commit nothing, and the step
      // at t+1000 commits exactly once.
      for (int64_t k = 1; k * interval < LogbookLogger::kCommitMilliseconds; ++k) {
        logger.step(t + k * interval);
        EXPECT_EQ(logger.commits(), before) << "no commit within the second, at " << k * interval << " ms";
      }
      logger.step(t + LogbookLogger::kCommitMilliseconds);
      EXPECT_EQ(logger.commits(), before + 1);
    } else {
      // At 2000 ms, each of the steps at t+2000, t+4000 and t+6000 adds one commit.
      for (int k = 1; k <= 3; ++k) {
        logger.step(t + k * interval);
        EXPECT_EQ(logger.commits(), before + static_cast<uint64_t>(k));
      }
    }
    EXPECT_FALSE(logger.stop());
    EXPECT_FALSE(writer.value()->close());
  }
}

// The command itself, killed as a power cut would end it, then started again.
TEST(LogCli, KilledAndStartedAgainLosesNothingButTheLastSecond) {
  test::TempDir dir;
  const std::string path = dir.file("year.lxlg");
  test::SimulatedMeter a(meterConfig("K0000004", 300));
  test::SimulatedMeter b(meterConfig("K0000005", 900));
  // The late replies on meter a make the two meters answer at different paces while the command
  // runs.
  a.simulator().addFault({sim::FaultKind::LateReply, ":MEASCNTDISP?", 200, -1});
  // Both runs use the same arguments, so the second run reopens the first run's logbook with the
  // same ports and names.
  const std::vector<std::string> args = {"log", path, "--port", a.path() + "=east", "--port", b.path() + "=west",
                                         "--fast", "2"};
  // What a reader of the running log sees committed.
  const auto committed = [&]() -> std::pair<uint64_t, int64_t> {
    auto book = Logbook::open(path);
    // Until both meters are registered, the reader counts nothing as committed and returns zeros.
    if (!book || book.value()->meterCount() < 2) return {0, 0};
    uint64_t n = 0;
    // The sample total over both series, together with the latest time, is a measure that must
    // never go down after the kill.
    for (size_t m = 0; m < 2; ++m) n += book.value()->series(m).sampleCount();
    return {n, book.value()->lastMilliseconds().value_or(0)};
  };
  std::pair<uint64_t, int64_t> seen;
  std::string said;
  {
    test::CliProcess log(args);
    ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging into the new logbook")) << log.errorText();
    // seen keeps the last state that a separate reader found committed before the kill.
    ASSERT_TRUE(eventually([&] { return (seen = committed()).first >= 20; }));
    // SIGKILL gives the command no chance to clean up; the helper reports a death by signal as
    // minus one minus the signal number.
    log.signal(SIGKILL);
    ASSERT_EQ(log.wait(), -1 - SIGKILL);
  }
  const auto afterKill = committed();
  EXPECT_GE(afterKill.first, seen.first) << "every sample a reader saw committed is there";
  EXPECT_GE(afterKill.second, seen.second);
  {
    test::CliProcess log(args);
    // The second run's first line shows that it found the existing logbook and went on in it,
    // rather than starting a new one.
    ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging on in the logbook")) << log.errorText();
    ASSERT_TRUE(eventually([&] { return committed().first >= afterKill.first + 20; }));
    // SIGINT is the orderly stop, expected to give exit code 0, a closing "Stopped after" line,
    // and meters released to local control.
    log.signal(SIGINT);
    ASSERT_EQ(log.wait(), 0) << log.errorText();
    EXPECT_TRUE(log.readLine().value_or("(no line)").starts_with("Stopped after")) << log.errorText();
    said = log.errorText();
  }
  EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << "a stopped log leaves one file";
  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  ASSERT_EQ(book.value()->meterCount(), 2u) << "the same two meters, known by their serial numbers";
  std::map<std::string, int> kinds;
  for (const LogEvent& e : book.value()->events()) ++kinds[e.kind];
  // Two runs give two start events; only the second, stopped by SIGINT, wrote a stop event.
  EXPECT_EQ(kinds["start"], 2);
  EXPECT_EQ(kinds["stop"], 1) << "the killed log never stopped";
  for (size_t m = 0; m < 2; ++m) {
    const auto samples = samplesOf(book.value()->series(m));
    // Each meter keeps samples from before the kill, at or before the last time a reader saw
    // committed.
    EXPECT_GT(std::count_if(samples.begin(), samples.end(),
                            [&](const LogSample& s) { return s.utcMilliseconds <= seen.second; }),
              0);
    // Within each meter, samples from both runs stay in time order.
    for (size_t k = 1; k < samples.size(); ++k) ASSERT_LE(samples[k - 1].utcMilliseconds, samples[k].utcMilliseconds);
  }
  for (test::SimulatedMeter* m : {&a, &b}) {
    const auto commands = m->simulator().commandLog();
    std::string last;
    // Collects the last 16 commands, or all of them when there are fewer, for the failure message.
    for (size_t k = commands.size() > 16 ? commands.size() - 16 : 0; k < commands.size(); ++k) last += commands[k] + " ";
    // The killed run could not release the meters, so this shows that the second run's stop did.
    EXPECT_EQ(commands.back(), ":SYST:GTL") << last << "\n" << said;
  }
}

// As the systemd unit starts it: every setting from a configuration file,
// stopped with SIGINT.
TEST(LogCli, RunsFromItsConfigurationFile) {
  test::TempDir dir;
  test::SimulatedMeter meter(meterConfig("U0000006", 420));
  const std::string path = dir.file("unit.lxlg");
  const std::string config = dir.file("gallery.conf");
  test::writeFileBytes(config, {});
  {
    std::ofstream out(config);
    // The file mixes a comment line, a blank line, leading spaces, a CRLF line end and a meter
    // name with spaces and a non-ASCII character, and all of it must still be read as settings.
    out << "# the gallery's log\n\n  logbook = " << path << "\nport = " << meter.path()
        << "=gallery 3 ☀\r\nfast = 3\nlang = ja\n";
  }
  // Only --config is given, so the logbook, port, pace and language all come from the file.
  test::CliProcess log({"log", "--config", config});
  ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging into the new logbook")) << log.errorText();
  ASSERT_TRUE(eventually([&] {
    auto book = Logbook::open(path);
    return book && book.value()->meterCount() == 1 && book.value()->series(0).sampleCount() >= 5;
  }));
  log.signal(SIGINT);
  ASSERT_EQ(log.wait(), 0) << log.errorText();
  // The Japanese message names the meter by the name given in the file, which shows that both lang
  // and the port's name were taken.
  EXPECT_NE(log.errorText().find("gallery 3 ☀: LX5810（シリアル番号 U0000006）に"), std::string::npos) << log.errorText();
  auto book = Logbook::open(path);
  ASSERT_TRUE(book);
  // The stored name matches exactly, so the CR of the CRLF line end was not kept as part of it.
  EXPECT_EQ(book.value()->series(0).meter().name, "gallery 3 ☀");
  EXPECT_EQ(meter.simulator().commandLog().back(), ":SYST:GTL");

  // A mistake in the file is a usage error, which the unit does not retry.
  for (const char* bad : {"logbook = a.lxlg\nport = /dev/null\nspeed = 3\n", "just words\n",
                          "port = /dev/null=\ttab\n"}) {
    std::ofstream(config, std::ios::trunc) << bad;
    test::CliProcess wrong({"log", "--config", config});
    // Exit code 2 marks a usage error and keeps it apart from runtime failures, which exit with 1.
    EXPECT_EQ(wrong.wait(), 2) << bad;
  }
}

}  // namespace
}  // namespace lmv
