/*
 * Drives the recording workflow against fakes: a UI host whose queue the test pumps by hand, a
 * clock the test advances, and an environment that supplies settings, meter identity, status and
 * file-state reports. Each test calls Recording's start, stop, manual, clear, connection or
 * settings entry points, then checks the record store, the paged list, the graph state and which
 * controls are enabled. A sample takes whatever the hand-over area holds at that moment, so a
 * value must be put before any run. Runs finish on a timing thread, so tests pump the host until
 * recording ends before asserting.
 */
#include "record/recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <thread>

#include "base/settings.h"
#include "fake_ui_host.h"
#include "files/record_file_io.h"
#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"
#include "record/record_controls.h"
#include "record/time_text.h"
#include "record/window_title.h"
#include "record_fakes.h"
#include "test_files.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

using test::FakeRecordClock;
using test::FakeRecordEnvironment;
using test::FakeUiHost;

// Every initialise call gets this same 400 by 300 plot, so the graph and axis numbers the tests
// expect are always measured against one size.
constexpr PixelRect kPlot{0, 0, 400, 300};

class RecordingTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so recording gets a host, clock, environment,
  // hand-over area and flags that already exist; pageRecorder is built after recording but before
  // this body runs, so attaching it here is valid.
  RecordingTest() : recording(host, handOver, clock, env, recordingFlag, startPending) {
    // Setting TZ and calling tzset fixes the zone used for local-time conversion, so the time
    // texts compared below are the same on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    recording.list().model().setObserver(&pageRecorder);
    recording.initialise(kPlot);
    // Puts a value in the hand-over area before any test runs, so a test can start a run or take a
    // manual sample without supplying one.
    putValue(100);
  }

  // The value the measurement cycle hands over, as it formats it.
  void putValue(int32_t code, int32_t range = 3, int32_t unit = UnitLux) {
    // Both copies and the raw code, range and unit come from one formatting of the same inputs, so
    // the list text, the graph counts and the over mark always agree for a sample.
    HandOverValue h;
    h.recordCopy.valueText = formatStoredValue(code, range, unit);
    h.recordCopy.unitText = std::string(rangeUnit[rangeTableIndex(range, unit)]);
    h.recordCopy.functionText = "LUX";
    h.recordCopy.rangeText = std::string(rangeLabel(range, unit));
    h.recordCopy.overMark = isOverCode(code) ? 1 : 0;
    h.pasteCopy = h.recordCopy;
    h.valueCode = code;
    h.rangeIndex = range;
    h.unitCode = unit;
    handOver.put(h);
  }

  // The ASSERTs here only return from this helper, so a failure ends the helper but the calling
  // test keeps going and reports its own mismatches.
  void recordUntilStopped() {
    recording.onStart();
    ASSERT_TRUE(recording.isRecording());
    ASSERT_TRUE(host.pumpUntil([&] { return !recording.isRecording(); }));
    host.pumpOnce();  // the posted menu states
  }

  // Sample times as seconds after 09:05:00.
  std::vector<int> sampleSeconds() const {
    // Adds 60 for each minute past five, so a run that crosses into the next minute keeps counting
    // up; minute 6, second 7 gives 67.
    std::vector<int> out;
    for (const _RECORD_DATA& r : recording.store().records) {
      out.push_back(oleDateFields(r.dtTime())->second + 60 * (oleDateFields(r.dtTime())->minute - 5));
    }
    return out;
  }
  int curveLines() const {
    // Counts the draw operations in the curve colour; a run of n samples is expected to draw n − 1
    // segments, so three samples give 2.
    int n = 0;
    for (const DrawOp& op : recording.graph().drawing().ops) n += op.color == kGraphCurve;
    return n;
  }
  bool on(int control, int dialog = kMainDialog) const { return host.enabled(control, dialog); }
  const RecordState& state() const { return recording.store().state; }

  FakeUiHost host;
  FakeRecordClock clock;
  FakeRecordEnvironment env;
  HandOverArea handOver;
  std::atomic<int32_t> recordingFlag{0};
  std::atomic<int32_t> startPending{0};
  Recording recording;
  test::PageRecorder pageRecorder;
};

// With a count of five, the run takes samples at seconds 4 through 8, and the run's start and stop
// texts are the times of the first and last sample.
TEST_F(RecordingTest, DataCountFiveTakesFiveSamplesAndStopsInTheFifthTick) {
  env.settings.dataCount = 5;
  std::vector<int> recordingWhenShown;
  recordUntilStopped();
  // Started at 09:05:03.5: the first sample at the next whole second.
  EXPECT_EQ(sampleSeconds(), (std::vector<int>{4, 5, 6, 7, 8}));
  EXPECT_EQ(state().recordCount, 5);
  EXPECT_EQ(state().runCount, 5);
  EXPECT_EQ(state().runStartText, "2014/07/07,09:05:04");
  EXPECT_EQ(state().runStopText, "2014/07/07,09:05:08");
  EXPECT_EQ(host.text(kRunStartLabel), "2014/07/07,09:05:04");
  EXPECT_EQ(host.text(kRunStopLabel), "2014/07/07,09:05:08");
  EXPECT_EQ(startPending.load(), 0);

  // The timing thread has ended: no sixth sample however long we wait.
  clock.advance(10000);
  // Pumping for 30 ms gives any tick still queued a chance to run; none may add a record.
  host.pumpFor(std::chrono::milliseconds(30));
  EXPECT_EQ(state().recordCount, 5);

  EXPECT_TRUE(on(kStartButton));
  EXPECT_FALSE(on(kStopButton));
  for (int id : {kManualButton, kCopyGraphButton, kSaveButton, kClearButton, kZeroAdjustButton}) EXPECT_TRUE(on(id));
  // The exact order of state reports the environment received across the run is checked, so an
  // extra or missing report fails the test.
  EXPECT_EQ(env.memoryStates, (std::vector<int>{1, 0}));
  EXPECT_EQ(env.fileStates, (std::vector<std::pair<int, int>>{{1, 0}, {0, 0}}));
  EXPECT_EQ(host.text(kInfoDataCount, kRecordInfoPage), "5");
  EXPECT_EQ(host.text(kInfoRange, kRecordInfoPage), "2000 lx");
  // Freshly recorded samples have not been saved, so the saved flag must be 0.
  EXPECT_EQ(state().dataSaved, 0);
}

// Controls are checked right after onStart, before any pump, while the run is still going; the
// pump afterwards lets the three-sample run finish so the timing thread ends before the fixture is
// destroyed.
TEST_F(RecordingTest, WhileRecordingOnlyStopIsOn) {
  env.settings.dataCount = 3;
  recording.onStart();
  EXPECT_EQ(recordingFlag.load(), 1);
  EXPECT_FALSE(on(kStartButton));
  EXPECT_TRUE(on(kStopButton));
  for (int id : {kManualButton, kCopyGraphButton, kSaveButton, kClearButton, kZeroAdjustButton}) EXPECT_FALSE(on(id));
  for (int id : {kPreviousButton, kNextButton, kPageNumberEdit, kJumpButton}) EXPECT_FALSE(on(id, kRecordListPage));
  ASSERT_TRUE(host.pumpUntil([&] { return !recording.isRecording(); }));
}

TEST_F(RecordingTest, RecordTimeCountsTheIntervalBetweenSamples) {
  struct Case {
    int interval, recordTime;
    std::vector<int> seconds;
  };
  // With interval 2 and record time 10 the run stops after five intervals, so six samples fall 0,
  // 2, …, 10 s apart; with interval 3 and record time 3 one interval is enough, so only two
  // samples are taken.
  for (const Case& c : {Case{2, 10, {4, 6, 8, 10, 12, 14}}, Case{3, 3, {4, 7}}}) {
    // Clearing everything between cases makes record and run counts start from zero for each case.
    recording.clearRecords(true);
    env.settings.totalMode = 1;
    env.settings.intervalSeconds = c.interval;
    env.settings.recordSeconds = c.recordTime;
    env.settings.recordHours = env.settings.recordMinutes = 0;
    const int64_t startSecond = clock.now() / 1000;
    recordUntilStopped();
    std::vector<int> relative;
    for (const _RECORD_DATA& r : recording.store().records) {
      // Record times are stored in days, so the difference from the first record is multiplied by
      // 86400 and rounded to whole seconds.
      relative.push_back(static_cast<int>(std::llround((r.dtTimeDays - recording.store().records[0].dtTimeDays) * 86400)));
    }
    std::vector<int> expected;
    for (int s : c.seconds) expected.push_back(s - c.seconds[0]);
    EXPECT_EQ(relative, expected) << c.interval;
    // Taking the second of the day modulo 86400 checks that the first sample is no earlier than
    // the whole second after the start.
    EXPECT_GE(static_cast<int64_t>(std::llround(recording.store().records[0].dtTimeDays * 86400)) % 86400,
              (startSecond + 1) % 86400);
  }
}

// Ticks of a fast run, as milliseconds of the fake clock when each was taken.
class TickTimes final : public RecordPageObserver {
 public:
  // Stores the fake clock's time at each appended row; the test treats each row as one tick, and
  // ignores the other notifications.
  explicit TickTimes(FakeRecordClock& clock) : clock_(clock) {}
  std::vector<int64_t> times;
  void rowsReset() override {}
  void rowAppended(int) override { times.push_back(clock_.now()); }
  void rowRemoved(int) override {}
  void selectionChanged(int) override {}

 private:
  FakeRecordClock& clock_;
};

TEST_F(RecordingTest, FastModeTicksEveryHundredMillisecondsTimesFastIndex) {
  // Index 0 should give ticks 100 ms apart and index 4 ticks 500 ms apart, since the gap checked
  // below is 100 × (index + 1).
  for (int index : {0, 4}) {
    recording.clearRecords(true);
    TickTimes ticks(clock);
    recording.list().model().setObserver(&ticks);
    env.settings.intervalMode = 1;
    env.settings.fastIntervalIndex = index;
    env.settings.dataCount = 10;
    const int64_t started = clock.now();
    recordUntilStopped();
    ASSERT_EQ(ticks.times.size(), 10u);
    // The thread takes its reference 1 ms after Start; the first tick follows one unit later.
    EXPECT_EQ(ticks.times[0] - started, 101);
    for (size_t i = 1; i < ticks.times.size(); ++i) EXPECT_EQ(ticks.times[i] - ticks.times[i - 1], 100 * (index + 1));
    // Ten ticks span about 0.9 s at index 0 and about 4.5 s at index 4, which bounds how many
    // distinct sample times the store may hold.
    std::set<double> seconds;
    for (const _RECORD_DATA& r : recording.store().records) seconds.insert(r.dtTimeDays);
    EXPECT_LE(seconds.size(), index == 0 ? 2u : 6u);
    // The observer is a local that is destroyed at the end of each pass, so it must be detached
    // before the next pass runs.
    recording.list().model().setObserver(nullptr);
  }
}

TEST_F(RecordingTest, FastModeRecordTimeStillCountsTheNormalInterval) {
  // Fast mode at index 0 ticks every 100 ms, yet the stop condition counts normal one-second
  // intervals per sample, so the three-second limit is reached after only a few fast ticks.
  env.settings.intervalMode = 1;
  env.settings.totalMode = 1;
  env.settings.intervalSeconds = 1;
  env.settings.recordHours = env.settings.recordMinutes = 0;
  env.settings.recordSeconds = 3;
  recordUntilStopped();
  EXPECT_EQ(state().recordCount, 4);  // 1 x (4 - 1) >= 3, after 400 ms
}

TEST_F(RecordingTest, SecondRunAppendsKeepsTheBaseTimeAndGraphsOnlyItself) {
  env.settings.dataCount = 3;
  recordUntilStopped();
  const OleDate base = state().baseTime;
  EXPECT_EQ(curveLines(), 2);

  // A minute later a different value, 150, is put, so the second run's samples can be told apart
  // from the first run's.
  clock.advance(60000);
  putValue(150);
  env.settings.dataCount = 2;
  recordUntilStopped();
  EXPECT_EQ(state().recordCount, 5);
  EXPECT_EQ(state().runCount, 2);
  EXPECT_EQ(state().baseTime, base);
  EXPECT_EQ(recording.store().records[0].dtTime(), base);
  // Three records come before the second run, and runFirstRecord is expected to be 4; the graph
  // then draws only the second run's two samples as one segment.
  EXPECT_EQ(recording.graph().state().runFirstRecord, 4);
  EXPECT_EQ(recording.graph().runSamples(), 2);
  EXPECT_EQ(curveLines(), 1);
  EXPECT_EQ(recording.list().model().rowCount(), 5);
  EXPECT_EQ(host.text(kRunStartLabel), "2014/07/07,09:06:07");
}

TEST_F(RecordingTest, ExtremesGoToTheMaxAndMinLinesAndScaleTheGraph) {
  env.settings.timeDisplayMode = 1;
  env.settings.dataCount = 5;
  // Values are fed one per sample: the first before Start, each later one from the row-appended
  // callback, so the fifth sample takes 200.
  std::vector<int32_t> values{300, CodeOver, 100, CodeNoValue, 200};
  size_t next = 0;
  // Each row appended means a sample was taken; the next value is handed over then.
  struct Feeder final : RecordPageObserver {
    std::function<void()> onRow;
    void rowsReset() override {}
    void rowAppended(int) override { onRow(); }
    void rowRemoved(int) override {}
    void selectionChanged(int) override {}
  } feeder;
  feeder.onRow = [&] {
    if (++next < values.size()) putValue(values[next]);
  };
  // Attaching the feeder replaces pageRecorder as the model's observer for this test; it is
  // detached again at the end.
  recording.list().model().setObserver(&feeder);
  putValue(values[0]);
  recordUntilStopped();

  // The over-range sample is the list's maximum but never the graph's.
  EXPECT_EQ(host.text(kMaxLine, kRecordListPage), "00:00:01     2000 lx");
  EXPECT_EQ(host.text(kMinLine, kRecordListPage), "00:00:02     100 lx");
  EXPECT_EQ(state().maxText, "2000 lx");
  EXPECT_EQ(state().minText, "100 lx");
  const GraphState& g = recording.graph().state();
  // The graph's extremes ignore the over and no-value samples, so its range comes only from 300
  // and 100.
  EXPECT_EQ(g.maxCount, 300);
  EXPECT_EQ(g.minCount, 100);
  EXPECT_EQ(g.labelDecimals, 0);
  EXPECT_EQ(g.extremeUnitText, "lx");
  EXPECT_EQ(g.axisTop, 340);
  EXPECT_EQ(g.axisBottom, 50);  // 59.99999 lowered to the step of 10
  EXPECT_EQ(recording.lastAutomaticSample().valueCode, 200);
  EXPECT_EQ(recording.list().model().rows()[1], (RecordRow{"00:00:01", "2000 lx", "OVER"}));
  EXPECT_EQ(recording.list().model().rows()[3].valueText, "---- lx");
  recording.list().model().setObserver(nullptr);
}

TEST_F(RecordingTest, FirstSampleAtRangeOneScalesTheAxis) {
  putValue(1234, 1);
  env.settings.dataCount = 1;
  recordUntilStopped();
  const GraphState& g = recording.graph().state();
  // Code 1234 at range 1 is shown with two decimals as 12.34; the axis spans counts 1231 to 1236,
  // and one label is drawn for each count, from top to bottom.
  EXPECT_EQ(g.axisTop, 1236);
  EXPECT_EQ(g.axisBottom, 1231);
  EXPECT_EQ(g.labelDecimals, 2);
  std::vector<std::string> labels;
  for (const DrawOp& op : recording.graph().drawing().ops) {
    if (op.kind == DrawKind::Text && op.font == GraphFont::ValueLabel) labels.push_back(op.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"12.36", "12.35", "12.34", "12.33", "12.32", "12.31"}));
}

TEST_F(RecordingTest, ManualSampleAfterARunResetsTheGraph) {
  env.settings.dataCount = 3;
  recordUntilStopped();
  EXPECT_TRUE(on(kCopyGraphButton));
  clock.advance(5000);
  // After a finished run, a manual sample is expected to reset the graph: no run samples, no
  // curve, the default axis top and Copy Graph disabled.
  recording.onManual();
  EXPECT_EQ(state().recordCount, 4);
  EXPECT_EQ(state().runCount, 0);
  EXPECT_EQ(curveLines(), 0);
  EXPECT_EQ(recording.graph().state().axisTop, 2000);
  EXPECT_FALSE(on(kCopyGraphButton));
  EXPECT_EQ(recording.store().records.size(), 4u);
  EXPECT_EQ(recording.sampleTime(), recording.store().records.back().dtTime());

  // A second manual sample moves the start of the (empty) run past itself.
  recording.onManual();
  // With five records, the second manual sample moves the run start to 6, one past the last
  // record, so the run is empty.
  EXPECT_EQ(recording.graph().state().runFirstRecord, 6);
  EXPECT_EQ(recording.graph().runSamples(), 0);
}

TEST_F(RecordingTest, FirstManualSampleEnablesSavingAndNothingWhileStatusIsInvalid) {
  // While the status is invalid, neither a manual sample nor a start may do anything.
  env.invalidStatus = true;
  recording.onManual();
  recording.onStart();
  EXPECT_EQ(state().recordCount, 0);
  EXPECT_FALSE(recording.isRecording());

  env.invalidStatus = false;
  recording.onManual();
  // Pumping once runs the posted control states, which a single manual sample is expected to turn
  // on for Save and Clear.
  host.pumpOnce();
  EXPECT_EQ(state().recordCount, 1);
  EXPECT_TRUE(on(kSaveButton));
  EXPECT_TRUE(on(kClearButton));
  EXPECT_EQ(env.fileStates, (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(state().baseTime, recording.store().records[0].dtTime());
  EXPECT_EQ(recording.list().model().rows()[0].timeText, "2014/07/07,09:05:03");
}

TEST_F(RecordingTest, ClearLastOnPageTwoFallsBackToAFullPageOne) {
  // 1001 samples put one row on page 2, which implies a page holds 1000 rows; clearing that row
  // must return to one full page.
  for (int i = 0; i < 1001; ++i) recording.onManual();
  ASSERT_EQ(recording.list().currentPage(), 2);
  ASSERT_EQ(recording.list().model().rowCount(), 1);
  recording.clearRecords(false);
  EXPECT_EQ(state().recordCount, 1000);
  EXPECT_EQ(recording.store().records.size(), 1000u);
  EXPECT_EQ(recording.list().pageCount(), 1);
  EXPECT_EQ(recording.list().currentPage(), 1);
  EXPECT_EQ(recording.list().lastPageRows(), 1000);
  EXPECT_EQ(recording.list().model().rowCount(), 1000);
  EXPECT_EQ(host.text(kPageText, kRecordListPage), "1/1");
  EXPECT_EQ(host.text(kInfoDataCount, kRecordInfoPage), "1000");
}

TEST_F(RecordingTest, ClearLastWhileAnEarlierPageIsShownJumpsToTheLastPage) {
  for (int i = 0; i < 1500; ++i) {
    // Advancing the clock before each sample gives every record a distinct time, so the last row's
    // text shows which record it is.
    clock.advance(1000);
    recording.onManual();
  }
  recording.list().onPrevious();
  host.pumpOnce();
  ASSERT_EQ(recording.list().currentPage(), 1);
  const std::string lastBefore = recording.list().model().rows().back().timeText;

  // Page 2 held 500 rows; clearing the last record while page 1 is shown must switch to page 2,
  // now holding 499 rows, with record 1498 as its last row.
  recording.clearRecords(false);
  EXPECT_EQ(recording.list().currentPage(), 2);
  EXPECT_EQ(host.text(kPageText, kRecordListPage), "2/2");
  ASSERT_EQ(recording.list().model().rowCount(), 499);
  EXPECT_EQ(recording.list().lastPageRows(), 499);
  EXPECT_EQ(recording.list().model().rows().back().timeText,
            absoluteTimeText(recording.store().records[1498].dtTime()));
  EXPECT_NE(recording.list().model().rows().back().timeText, lastBefore);
}

TEST_F(RecordingTest, ClearingTheLastRecordLeavesAnEmptySavedStore) {
  env.settings.dataCount = 1;
  recordUntilStopped();
  // Earlier file-state reports are discarded, so only the report caused by the clear is checked.
  env.fileStates.clear();
  EXPECT_NE(host.text(kMaxLine, kRecordListPage), "");
  recording.clearRecords(false);
  host.pumpOnce();
  EXPECT_EQ(state().recordCount, 0);
  EXPECT_EQ(state().runCount, 0);
  EXPECT_EQ(state().dataSaved, 1);
  EXPECT_FALSE(on(kSaveButton));
  EXPECT_FALSE(on(kClearButton));
  EXPECT_FALSE(on(kCopyGraphButton));
  for (int id : {kMaxLine, kMinLine}) EXPECT_EQ(host.text(id, kRecordListPage), "");
  for (int id : {kRunStartLabel, kRunStopLabel}) EXPECT_EQ(host.text(id), "");
  EXPECT_EQ(state().maxText, "");
  // Clearing the last record empties the run labels on screen, but the stored run start text is
  // expected to stay.
  EXPECT_EQ(state().runStartText, "2014/07/07,09:05:04");  // kept
  EXPECT_EQ(env.fileStates, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(curveLines(), 0);
  EXPECT_EQ(host.text(kInfoDataCount, kRecordInfoPage), "0");
}

TEST_F(RecordingTest, ClearLastRedrawsTheRunWithoutTheRemovedSample) {
  env.settings.dataCount = 3;
  recordUntilStopped();
  EXPECT_EQ(curveLines(), 2);
  // Removing the last of three samples redraws the run with two samples, which is one segment, and
  // Copy Graph stays enabled.
  recording.clearRecords(false);
  EXPECT_EQ(state().runCount, 2);
  EXPECT_EQ(curveLines(), 1);
  EXPECT_TRUE(on(kCopyGraphButton));
}

TEST_F(RecordingTest, AllClearKeepsTheFileBinding) {
  // The store is marked as bound to a file, with a serial number matching the meter, so the run
  // leaves the binding in place and only marks the title unsaved.
  recording.store().state.fileBound = 1;
  recording.store().recordFileName = "run.lxrd";
  env.meter.serialNumberText = recording.store().fileIdentity.serialNumberText = "SN0001";
  env.settings.dataCount = 2;
  recordUntilStopped();
  EXPECT_EQ(host.windowTitle(), "Lumetrevisor for LX5810/LX5811  Ver1.10 - [run.lxrd *]");
  recording.clearRecords(true);
  EXPECT_EQ(state().fileBound, 1);
  EXPECT_EQ(state().dataSaved, 1);
  EXPECT_EQ(recording.list().model().rowCount(), 0);
  EXPECT_EQ(host.text(kPageText, kRecordListPage), "1/1");
  // A capacity of 0 checks that clearing everything releases the record storage, not just its
  // contents.
  EXPECT_EQ(recording.store().records.capacity(), 0u);
}

// Every change of the records reaches the store's observers once it is
// complete, whichever way it came, and advances the revision.
TEST_F(RecordingTest, StoreObserversHearSamplesOpenAndClear) {
  // Each step checks the notifications heard and that the revision grew by exactly that many;
  // saving changes nothing, so it must notify nothing.
  RecordStore& store = recording.store();
  std::vector<std::pair<RecordChange, size_t>> heard;  // with the records held then
  const int id = store.subscribe([&](RecordChange c) { heard.emplace_back(c, store.records.size()); });
  uint64_t revision = store.revision();
  const auto step = [&](const char* what, std::vector<std::pair<RecordChange, size_t>> want) {
    EXPECT_EQ(heard, want) << what;
    EXPECT_EQ(store.revision(), revision + want.size()) << what;
    revision = store.revision();
    heard.clear();
  };

  env.settings.dataCount = 2;
  recordUntilStopped();
  step("run", {{RecordChange::Appended, 1}, {RecordChange::Appended, 2}});
  recording.onManual();
  step("manual", {{RecordChange::Appended, 3}});

  test::TempDir dir;
  AppSettings settings;
  const std::string path = dir.file("three.lxrd");
  ASSERT_TRUE(writeRecordFile(path, {settings, store, recording.graph().state()}, env.meter, host, languageTable()));
  step("save", {});
  recording.clearRecords(false);
  step("clear last", {{RecordChange::Removed, 2}});
  ASSERT_TRUE(readRecordFile(path, {settings, store, recording.graph().state()}, host, languageTable()));
  step("open", {{RecordChange::Replaced, 3}});
  recording.clearRecords(true);
  step("clear all", {{RecordChange::Removed, 0}});

  // After unsubscribing, a new sample still advances the revision by one, but the callback is no
  // longer called.
  store.unsubscribe(id);
  recording.onManual();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(store.revision(), revision + 1);
}

TEST_F(RecordingTest, TitleGainsTheMarkOnlyOnceWhenBoundAndSaved) {
  // A bound, saved store: the first new sample marks the title unsaved and clears the saved flag.
  recording.store().state.fileBound = 1;
  recording.store().state.dataSaved = 1;
  recording.store().recordFileName = "a.lxrd";
  env.meter.serialNumberText = recording.store().fileIdentity.serialNumberText;
  recording.onManual();
  EXPECT_EQ(host.windowTitle(), windowTitleText(true, "a.lxrd", true));
  EXPECT_EQ(state().dataSaved, 0);
  // The title is overwritten with a marker, so any rewrite by the second sample would show; the
  // store is already unsaved, so none is expected.
  host.setWindowTitle(kMainDialog, "untouched");
  recording.onManual();
  EXPECT_EQ(host.windowTitle(), "untouched");
}

TEST_F(RecordingTest, RecordsOfAnotherMeterAskBeforeStarting) {
  recording.onManual();
  recording.store().state.fileBound = 1;
  recording.store().state.dataSaved = 1;
  recording.store().recordFileName = "other.lxrd";
  // The store's identity now differs from the connected meter's, so Start and Manual must ask
  // before adding records to this list.
  recording.store().fileIdentity = MeterIdentity{1, "SN9999", "1.00"};
  env.settings.dataCount = 1;

  // Answers are scripted in order; answering No leaves the records, the binding and the idle state
  // unchanged.
  host.scriptAnswers({MessageAnswer::No});
  recording.onStart();
  ASSERT_EQ(host.messages().size(), 1u);
  const MessageRequest box = host.messages()[0];
  EXPECT_EQ(box.text, "text 158");
  EXPECT_EQ(box.icon, MessageIcon::Warning);
  EXPECT_EQ(box.buttons, MessageButtons::YesNo);
  EXPECT_EQ(box.defaultAnswer, MessageAnswer::No);
  EXPECT_FALSE(recording.isRecording());
  EXPECT_EQ(state().recordCount, 1);
  EXPECT_EQ(state().fileBound, 1);

  host.scriptAnswers({MessageAnswer::No});
  recording.onManual();
  EXPECT_EQ(state().recordCount, 1);

  // Answering Yes starts a fresh list that is no longer bound to the file, and the info panel
  // shows the connected meter.
  host.scriptAnswers({MessageAnswer::Yes});
  recordUntilStopped();
  EXPECT_EQ(state().fileBound, 0);
  EXPECT_EQ(state().recordCount, 1);  // the new list holds only the new sample
  EXPECT_EQ(host.windowTitle(), "Lumetrevisor for LX5810/LX5811  Ver1.10");
  EXPECT_EQ(host.text(kInfoModel, kRecordInfoPage), "LX5810");
  EXPECT_EQ(host.text(kInfoSerialNumber, kRecordInfoPage), "SN0001");
}

TEST_F(RecordingTest, StopBeforeTheFirstTickAddsNothing) {
  // Stopping before the first tick must take no sample; the stop text is expected to be that of a
  // zero time value, not a sample time.
  recording.onStart();
  recording.onStop();
  EXPECT_TRUE(on(kStartButton));
  host.pumpFor(std::chrono::milliseconds(20));
  EXPECT_EQ(state().recordCount, 0);
  EXPECT_EQ(state().runStopText, "1899/12/30,00:00:00");
  EXPECT_EQ(env.fileStates, (std::vector<std::pair<int, int>>{{1, 0}}));  // nothing to save
  EXPECT_FALSE(on(kSaveButton));
}

TEST_F(RecordingTest, StopByDisconnectionEndsTheRunWithoutTouchingButtons) {
  env.settings.dataCount = 100;
  recording.onStart();
  ASSERT_TRUE(host.pumpUntil([&] { return state().recordCount >= 2; }));
  // Once at least two samples exist, a disconnection ends the run at once; any tick already posted
  // must be dropped when it reaches the queue.
  recording.stopByDisconnection();
  EXPECT_FALSE(recording.isRecording());
  EXPECT_EQ(startPending.load(), 0);
  const int32_t count = state().recordCount;
  host.pumpFor(std::chrono::milliseconds(20));
  EXPECT_EQ(state().recordCount, count);  // a tick already handed over is dropped
  EXPECT_EQ(state().runStopText, absoluteTimeText(recording.sampleTime()));
  EXPECT_EQ(host.text(kRunStopLabel), state().runStopText);
  EXPECT_FALSE(on(kStartButton));  // the disconnect path sets the buttons

  // A stop the measurement cycle asked for before the disconnection comes late.
  host.setEnabled(kMainDialog, kStartButton, false);
  recording.stop();
  EXPECT_FALSE(on(kStartButton));
}

TEST_F(RecordingTest, ConnectionShowsTheMeterUnlessTheRecordsAreBoundToAFile) {
  recording.onMeterConnected(MeterIdentity{1, "SN77", "1.00"});
  EXPECT_EQ(recording.store().fileIdentity.modelIndex, 1);
  EXPECT_EQ(host.text(kInfoModel, kRecordInfoPage), "LX5811");
  EXPECT_EQ(host.text(kInfoSerialNumber, kRecordInfoPage), "SN77");

  recording.store().state.fileBound = 1;
  // Once the records are bound to a file, a newly connected meter changes neither the stored
  // identity nor the info panel.
  recording.onMeterConnected(MeterIdentity{0, "SN01", "1.00"});
  EXPECT_EQ(recording.store().fileIdentity.modelIndex, 1);
  EXPECT_EQ(host.text(kInfoSerialNumber, kRecordInfoPage), "SN77");
}

TEST_F(RecordingTest, DisconnectionWithoutARunOnlyRestoresTheRecordControls) {
  recording.onManual();
  host.pumpOnce();
  env.fileStates.clear();
  // Copy Graph is disabled by hand, so the disconnect handler is seen not to enable it when there
  // is no run.
  host.setEnabled(kMainDialog, kCopyGraphButton, false);
  recording.onMeterDisconnected();
  host.pumpOnce();
  EXPECT_TRUE(on(kSaveButton));
  EXPECT_FALSE(on(kCopyGraphButton));  // no run
  EXPECT_EQ(env.fileStates, (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(state().runStopText, "");  // no run ended
}

TEST_F(RecordingTest, StartUpFillsTheInformationPanelFromTheSettings) {
  // The fixture's recording was initialised with the default settings.
  EXPECT_EQ(host.text(kInfoInterval, kRecordInfoPage), "1s");
  // Two minutes plus the default one second shows as "2m 1s" after initialise runs again.
  env.settings.intervalMinutes = 2;
  recording.initialise(kPlot);
  EXPECT_EQ(host.text(kInfoInterval, kRecordInfoPage), "2m 1s");
}

TEST_F(RecordingTest, AcceptedSettingsRefreshThePanelTheGraphAndTheTimesOfTheList) {
  struct Case {
    const char* name;
    bool withRecords;
    bool timeModeChanged;
    bool relisted;
  };
  // The list is relisted only when records exist and the time mode changed; the other two cases
  // must leave the rows alone.
  for (const Case c : {Case{"records, mode changed", true, true, true}, Case{"records, same mode", true, false, false},
                       Case{"no records, mode changed", false, true, false}}) {
    SCOPED_TRACE(c.name);
    recording.clearRecords(true);
    env.settings.timeDisplayMode = 0;
    env.settings.intervalHours = 0;
    env.settings.intervalSeconds = 1;
    env.settings.dataCount = 3;
    if (c.withRecords) recordUntilStopped();
    // A reference to the model's rows is taken before the settings change, so it shows whatever a
    // relisting writes into them.
    const auto& rows = recording.list().model().rows();
    const std::string firstTime = c.withRecords ? rows.front().timeText : "";
    const std::string maxLine = host.text(kMaxLine, kRecordListPage);
    const int resets = pageRecorder.resets;

    env.settings.timeDisplayMode = c.timeModeChanged ? 1 : 0;
    env.settings.intervalHours = 1;
    env.settings.intervalSeconds = 30;
    env.header.operatorText = "Operator A";
    recording.onSettingsApplied(c.timeModeChanged);

    EXPECT_EQ(host.text(kInfoInterval, kRecordInfoPage), "1h 30s");
    EXPECT_EQ(host.text(kInfoOperator, kRecordInfoPage), "Operator A");
    // The graph interval is 1 h plus 30 s: 3600 + 30 = 3630.
    EXPECT_EQ(recording.graph().state().graphIntervalSeconds, 3630);
    EXPECT_EQ(pageRecorder.resets > resets, c.relisted);
    if (!c.withRecords) continue;
    if (c.relisted) {
      EXPECT_EQ(rows.front().timeText, "00:00:00");
      EXPECT_EQ(rows.back().timeText, "00:00:02");
      EXPECT_NE(host.text(kMaxLine, kRecordListPage), maxLine);
      EXPECT_EQ(host.text(kMaxLine, kRecordListPage).rfind("00:00:0", 0), 0u) << host.text(kMaxLine, kRecordListPage);
    } else {
      EXPECT_EQ(rows.front().timeText, firstTime);
      EXPECT_EQ(host.text(kMaxLine, kRecordListPage), maxLine);
    }
  }
}

TEST_F(RecordingTest, StopRequestedByAnotherThreadRunsOnTheQueue) {
  env.settings.dataCount = 100;
  recording.onStart();
  ASSERT_TRUE(host.pumpUntil([&] { return state().recordCount >= 1; }));
  // requestStop is called from another thread, which is joined before pumping; the run ends only
  // after the host queue is pumped.
  std::thread([&] { recording.requestStop(); }).join();
  EXPECT_TRUE(host.pumpUntil([&] { return !recording.isRecording(); }));
  EXPECT_TRUE(on(kStartButton));
}

TEST_F(RecordingTest, NewRunAfterAStopDuringATickDoesNotOverlap) {
  env.settings.dataCount = 1000;
  // Each run is stopped right after its own first sample; 20 records and a last run of one sample
  // show that no tick from an earlier run reached a later one.
  for (int run = 0; run < 20; ++run) {
    recording.onStart();
    ASSERT_TRUE(host.pumpUntil([&] { return state().recordCount >= run + 1; }));
    recording.onStop();
  }
  host.pumpFor(std::chrono::milliseconds(20));
  EXPECT_EQ(state().runCount, 1);  // each run stopped after its first sample
  EXPECT_EQ(state().recordCount, 20);
}

TEST_F(RecordingTest, DestroyingWhileRecordingJoinsTheTimingThread) {
  // A second Recording shares the fixture's host, clock, environment and flags; destroying it
  // while it records must stop and join its timing thread.
  auto other = std::make_unique<Recording>(host, handOver, clock, env, recordingFlag, startPending);
  other->initialise(kPlot);
  env.settings.dataCount = 1000;
  other->onStart();
  ASSERT_TRUE(host.pumpUntil([&] { return other->store().state.recordCount >= 1; }));
  other.reset();
  // The test passes if the pump finishes without a crash once the queued items find their target
  // destroyed.
  host.pumpFor(std::chrono::milliseconds(20));  // queued ticks and menu states find it gone
}

}  // namespace
}  // namespace lmv
