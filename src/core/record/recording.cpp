/*
 * Runs recording on the user-interface thread. Start copies the settings, raises the shared
 * recording flag and starts the timing thread, whose ticks come back as onRecordTick. Manual,
 * Clear and the disconnect path change the same store. Each sample is copied from the hand-over
 * area and counted twice: recordCount counts every record in the store, runCount the samples of
 * the current run. It is then shown in the list and information panel, appended to the store, and
 * checked against the run's total so the run can end itself. Buttons, labels, menus and the title
 * are set here to match recording_, runCount and recordCount.
 */
#include "record/recording.h"

#include <algorithm>
#include <cstdint>

#include "monitor/extremes.h"
#include "monitor/range_table.h"
#include "record/record_controls.h"
#include "record/time_text.h"
#include "record/window_title.h"

namespace lmv {
namespace {

// The graph's interval: the normal record interval in seconds.
int32_t graphIntervalOf(const RecordSettings& s) {
  // Hours, minutes and seconds are combined and clamped into int32 so an oversized setting cannot
  // wrap; 0 h 2 min 30 s gives a graph interval of 150.
  return static_cast<int32_t>(std::clamp<int64_t>(hmsSeconds(s.intervalHours, s.intervalMinutes, s.intervalSeconds),
                                                  INT32_MIN, INT32_MAX));
}

}  // namespace

// The list page gets a callback rather than a value, so it always formats times with the display
// mode of the current settings, not the one copied at Start.
Recording::Recording(UiHost& host, HandOverArea& handOver, RecordClock& clock, RecordEnvironment& environment,
                     std::atomic<int32_t>& recording, std::atomic<int32_t>& recordStartPending)
    : host_(host),
      handOver_(handOver),
      clock_(clock),
      env_(environment),
      recording_(recording),
      recordStartPending_(recordStartPending),
      list_(host, store_, [this] { return env_.recordSettings().timeDisplayMode; }),
      graph_(store_),
      info_(host),
      bridge_(host),
      timer_(host, clock) {}

// stop() clears the timer's run flag, so a tick already queued finds it false and does nothing;
// timer_ is declared last, so it is destroyed first and its destructor joins the thread before the
// members it calls into go away.
Recording::~Recording() {
  timer_.stop();
  bridge_.close();
}

void Recording::setJournal(SampleJournal* journal) {
  // Zero stands for no subscription; the old one is dropped first so a replaced journal is not
  // told of later removals.
  if (journalSubscription_) store_.unsubscribe(journalSubscription_);
  journalSubscription_ = 0;
  journal_ = journal;
  if (!journal) return;
  // Only removals are forwarded here; new samples reach the journal directly through sampleTaken
  // in onRecordTick and onManualSample.
  journalSubscription_ = store_.subscribe([journal](RecordChange change) {
    if (change == RecordChange::Removed) journal->recordsRemoved();
  });
}

void Recording::initialise(const PixelRect& plotRect) {
  list_.initialise();
  graph_.initialise(plotRect, graphIntervalOf(env_.recordSettings()));
  refreshRecordInfo();
  clearExtremeTexts();
}

void Recording::postMenuState(bool memory, int grey, int leaveOpen) {
  // Queued through bridge_ rather than called at once, so the menu handlers run later on the
  // user-interface thread.
  bridge_.post([this, memory, grey, leaveOpen] {
    if (memory) {
      env_.memoryMenuState(grey);
    } else {
      env_.fileMenuState(grey, leaveOpen);
    }
  });
}

bool Recording::confirmSameMeter() {
  // Only records bound to a file carry an identity to compare; unbound records, or the same serial
  // number, go on without a question.
  if (store_.state.fileBound != 1) return true;
  if (env_.connectedMeter().serialNumberText == store_.fileIdentity.serialNumberText) return true;
  MessageRequest box;
  box.text = env_.languageText(kSerialNumberMismatchEntry);
  box.icon = MessageIcon::Warning;
  box.buttons = MessageButtons::YesNo;
  box.defaultAnswer = MessageAnswer::No;
  // Anything but Yes (No is the default) keeps the records and cancels the command; Yes empties
  // the store and unbinds it, so the new samples start a fresh list.
  if (host_.showMessage(box) != MessageAnswer::Yes) return false;
  startNewRecordList();
  return true;
}

void Recording::onStart() {
  // No second run while one is going, and none before a valid status was read.
  if (isRecording() || env_.statusInvalid()) return;
  if (!confirmSameMeter()) return;

  host_.setEnabled(kMainDialog, kZeroAdjustButton, false);
  host_.setEnabled(kMainDialog, kStartButton, false);
  host_.setEnabled(kMainDialog, kStopButton, true);
  for (int id : {kManualButton, kCopyGraphButton, kSaveButton, kClearButton}) host_.setEnabled(kMainDialog, id, false);
  // Start is disabled now: the focus goes to Stop.
  host_.setFocus(kMainDialog, kStopButton);
  clearExtremeTexts();
  list_.disablePaging();

  // The settings are copied so a change accepted during the run leaves its interval, total and
  // time texts as they were at Start.
  runSettings_ = env_.recordSettings();
  // A run of a set number of samples gets its room at once, so the store
  // never doubles past what the run needs (a run holds up to 1048576).
  if (runSettings_.totalMode == 0 && runSettings_.dataCount > 0) {
    // Room for the records already held plus the run's count: with 500 records and a count of
    // 3000, 3500 are reserved.
    store_.records.reserve(store_.records.size() + static_cast<size_t>(std::min(runSettings_.dataCount, 1 << 20)));
  }
  // Set before the timer starts so the first tick, which checks isRecording(), is not dropped;
  // both menus are then greyed for the run.
  recording_ = 1;
  postMenuState(true, 1, 0);
  postMenuState(false, 1, 0);

  // The timer raises recordStartPending_ itself once any previous thread was joined; its ticks
  // return as onRecordTick, the first one marked firstOfRun.
  timer_.start(runSettings_, recordStartPending_, [this](const RecordTick& tick) { onRecordTick(tick); });
}

Recording::Sample Recording::takeSample(const OleDate& time) {
  const HandOverValue h = handOver_.take();  // holds the lock only while copying
  Sample s;
  s.value = h.recordCopy;
  s.record.nFunction = h.functionIndex;
  s.record.nValue = h.valueCode;
  s.record.nRange = h.rangeIndex;
  s.record.nUnit = h.unitCode;
  s.record.nReserved = h.reserved;
  s.record.setDtTime(time);
  // numbers keeps time, function, value code and range, the form handed to updateMax and updateMin
  // and kept as lastAutomaticSample_.
  s.numbers = ExtremeRecord{time, h.functionIndex, h.valueCode, h.rangeIndex};
  return s;
}

void Recording::showRecordedSample(const Sample& sample) {
  list_.addRecordRow(sample.value);
  store_.state.lastFunctionIndex = sample.record.nFunction;
  store_.state.lastRangeText = recordRangeText(sample.record.nRange, sample.record.nUnit);
  info_.showLastSample(store_.state.lastRangeText);
}

void Recording::markChanged(bool firstOfChange) {
  RecordState& st = store_.state;
  // When firstOfChange is false, as for the second and later samples of a run, only the flag is
  // cleared, so a run marks the title at most once.
  if (firstOfChange && st.fileBound == 1 && st.dataSaved == 1) {
    st.dataSaved = 0;
    host_.setWindowTitle(kMainDialog, windowTitleText(true, store_.recordFileName, true));
  }
  st.dataSaved = 0;
}

void Recording::onRecordTick(const RecordTick& tick) {
  // A tick queued before Stop, a disconnection or the run's own end arrives after recording_ was
  // cleared and is ignored.
  if (!isRecording()) return;
  RecordState& st = store_.state;
  GraphState& g = graph_.state();
  if (journal_) {
    journal_->beforeSample();
    if (tick.firstOfRun) {
      // The journal hears beforeSample ahead of every sample and, on a run's first tick, the run's
      // settings, header, meter and graph interval.
      journal_->runStarted({runSettings_, env_.recordHeader(), env_.connectedMeter(), g.graphIntervalSeconds});
    }
  }
  sampleTime_ = tick.sampleTime;
  // The run count restarts here, while recordCount keeps counting across runs and manual samples.
  if (tick.firstOfRun) {
    st.runStartTime = tick.sampleTime;
    st.runCount = 0;
  }

  Sample s = takeSample(sampleTime_);
  ++st.runCount;
  ++st.recordCount;
  info_.showDataCount(st.recordCount);
  list_.advanceForNewSample(false);
  // baseTime is the time of the store's first record; every time text is formed from a sample's
  // time, this base and the display mode.
  if (st.recordCount == 1) st.baseTime = sampleTime_;

  if (st.runCount == 1) {
    const std::string t = absoluteTimeText(st.runStartTime);
    host_.setText(kMainDialog, kRunStartLabel, t);
    st.runStartText = t;
    // runFirstRecord is the 1-based position of the run's first sample in the store: after 40
    // records, a new run's first sample makes it 41.
    g.runFirstRecord = st.recordCount;
    g.maxScale = g.minScale = s.record.nRange;
    // List and graph extremes both start over with each run, and both graph scales start at this
    // sample's range.
    listMaxFirst_ = listMinFirst_ = true;
    g.firstMaxPending = g.firstMinPending = true;
  }

  s.value.timeText = recordTimeText(sampleTime_, st.baseTime, runSettings_.timeDisplayMode);
  lastAutomaticSample_ = s.numbers;

  // Evaluated only when a graph extreme changes; it indexes rangeDecimals by the sample's range
  // and unit.
  const auto labelDecimals = [&] { return rangeDecimals[rangeTableIndex(s.record.nRange, s.record.nUnit)]; };
  if (updateMax(listMaxFirst_, listMax_, s.numbers, false)) {
    st.maxTime = sampleTime_;
    st.maxFunctionIndex = s.record.nFunction;
    st.maxText = s.value.valueText + " " + s.value.unitText;
    list_.setMaxLine(s.value.timeText, st.maxText);
  }
  if (updateMax(g.firstMaxPending, graphMax_, s.numbers, true)) {
    g.extremeUnitText = s.value.unitText;
    g.maxCount = s.record.nValue;
    g.maxScale = s.record.nRange;
    // A new maximum sets the label decimals only if its range index is not below the minimum's,
    // and the minimum branch below does the reverse, so the decimals follow whichever extreme has
    // the higher range.
    if (s.record.nRange >= g.minScale) g.labelDecimals = labelDecimals();
    g.rescalePending = 1;
  }
  if (updateMin(listMinFirst_, listMin_, s.numbers, false)) {
    st.minTime = sampleTime_;
    st.minText = s.value.valueText + " " + s.value.unitText;
    list_.setMinLine(s.value.timeText, st.minText);
  }
  if (updateMin(g.firstMinPending, graphMin_, s.numbers, true)) {
    g.minCount = s.record.nValue;
    g.minScale = s.record.nRange;
    if (s.record.nRange >= g.maxScale) g.labelDecimals = labelDecimals();
    g.rescalePending = 1;
  }

  showRecordedSample(s);
  store_.appendRecord(s.record);
  g.blankFlag = s.value.reservedFlag;
  store_.changed(RecordChange::Appended);
  graph_.sampleAppended();
  if (journal_) {
    journal_->sampleTaken({false, tick.firstOfRun, s.record, s.value.valueText, s.value.unitText, s.value.reservedFlag});
  }

  // With a time total the run ends once the span from its first sample reaches the record time: a
  // 10 s interval and 60 s time stop at the 7th sample (10 × 6 = 60). With a count total it ends
  // at dataCount, so a count of 0 or less ends after the first sample.
  const bool done = runSettings_.totalMode == 1
                        ? normalIntervalSeconds(runSettings_) * (int64_t{st.runCount} - 1) >= recordTimeSeconds(runSettings_)
                        : st.runCount >= runSettings_.dataCount;
  if (done) stop();

  // Runs after stop() too, so the run's last sample still leaves the store unsaved; only the run's
  // first sample may mark the title.
  markChanged(st.runCount == 1);
}

void Recording::onManual() {
  if (isRecording() || env_.statusInvalid()) return;
  if (!confirmSameMeter()) return;
  onManualSample();
}

void Recording::onManualSample() {
  RecordState& st = store_.state;
  if (journal_) journal_->beforeSample();
  const OleDate time = oleDateFromTime(clock_.calendarSeconds());
  Sample s = takeSample(time);
  ++st.recordCount;
  info_.showDataCount(st.recordCount);
  list_.advanceForNewSample(true);
  sampleTime_ = time;
  // The first record of an empty store makes Save and Clear usable and ungreys the File menu;
  // baseTime starts at it.
  if (st.recordCount == 1) {
    st.baseTime = sampleTime_;
    host_.setEnabled(kMainDialog, kSaveButton, true);
    host_.setEnabled(kMainDialog, kClearButton, true);
    postMenuState(false, 0, 0);
  }
  // A manual sample has no run copy of the settings, so it takes the display mode of the current
  // ones.
  s.value.timeText = recordTimeText(sampleTime_, st.baseTime, env_.recordSettings().timeDisplayMode);
  showRecordedSample(s);
  store_.appendRecord(s.record);

  // A manual sample after a run ends that run for the graph: runCount returns to 0, the graph is
  // reset and Copy Graph goes off. Without a run, runFirstRecord points past this sample.
  if (st.runCount > 0) {
    st.runCount = 0;
    graph_.resetGraph();
    host_.setEnabled(kMainDialog, kCopyGraphButton, false);
  } else {
    graph_.state().runFirstRecord = st.recordCount + 1;
  }
  // Each manual sample is a change of its own, so each may mark the title.
  markChanged(true);
  store_.changed(RecordChange::Appended);
  if (journal_) journal_->sampleTaken({true, false, s.record, s.value.valueText, s.value.unitText, s.value.reservedFlag});
}

void Recording::stop() {
  // A stop asked for by the measurement cycle may arrive after the run has
  // ended (say, by a disconnection); it must not enable Start then.
  if (!isRecording()) return;
  // The timer stops and both shared flags are cleared before any control changes, so the timing
  // thread and other readers of recording_ see the run as over.
  timer_.stop();
  recordStartPending_ = 0;
  recording_ = 0;

  const RecordState& st = store_.state;
  host_.setEnabled(kMainDialog, kZeroAdjustButton, true);
  host_.setEnabled(kMainDialog, kStartButton, true);
  host_.setEnabled(kMainDialog, kStopButton, false);
  // Stop is disabled now, whoever ended the run: the focus goes to Start.
  host_.setFocus(kMainDialog, kStartButton);
  host_.setEnabled(kMainDialog, kManualButton, true);
  // Copy Graph needs samples of a run, Save and Clear any record.
  if (st.runCount > 0) host_.setEnabled(kMainDialog, kCopyGraphButton, true);
  if (st.recordCount > 0) {
    host_.setEnabled(kMainDialog, kSaveButton, true);
    host_.setEnabled(kMainDialog, kClearButton, true);
  }
  list_.updatePageButtons(true);

  // The stop time is that of the last sample taken, not the current clock.
  store_.state.runStopTime = sampleTime_;
  store_.state.runStopText = absoluteTimeText(sampleTime_);
  host_.setText(kMainDialog, kRunStopLabel, store_.state.runStopText);
  if (journal_) journal_->runEnded();

  // The memory menu stays grey while the paste capture runs; the capture skips it while a
  // recording runs, so whichever of the two ends last ungreys it.
  if (!env_.captureRunning()) postMenuState(true, 0, 0);
  if (st.recordCount > 0) postMenuState(false, 0, 0);
}

void Recording::requestStop() {
  // stop() runs later on the user-interface thread; if the run has ended by then, stop() does
  // nothing.
  bridge_.post([this] { stop(); });
}

void Recording::stopByDisconnection() {
  if (!isRecording()) return;
  // Unlike stop(), no buttons, focus or menus change here; onMeterDisconnected sets what it needs.
  recording_ = 0;
  recordStartPending_ = 0;
  timer_.stop();
  store_.state.runStopTime = sampleTime_;
  store_.state.runStopText = absoluteTimeText(sampleTime_);
  host_.setText(kMainDialog, kRunStopLabel, store_.state.runStopText);
  if (journal_) journal_->runEnded();
}

void Recording::onMeterConnected(const MeterIdentity& meter) {
  // Records bound to a file keep the model read from that file.
  if (store_.state.fileBound != 0) return;
  store_.fileIdentity.modelIndex = meter.modelIndex;
  info_.showMeter(meter.modelIndex, meter.serialNumberText);
}

void Recording::onMeterDisconnected() {
  // The rest runs even when no run was going, so the controls match the store after any
  // disconnection.
  stopByDisconnection();
  const RecordState& st = store_.state;
  if (st.runCount > 0) host_.setEnabled(kMainDialog, kCopyGraphButton, true);
  if (st.recordCount > 0) {
    host_.setEnabled(kMainDialog, kSaveButton, true);
    host_.setEnabled(kMainDialog, kClearButton, true);
  }
  list_.updatePageButtons(true);
  if (st.recordCount > 0) postMenuState(false, 0, 0);
}

void Recording::clearRecords(bool all) {
  RecordState& st = store_.state;
  // all: every record and the shown run go, and paging starts over.
  if (all) {
    if (st.recordCount > 0) {
      st.recordCount = 0;
      RecordArray().swap(store_.records);  // releases the memory
    }
    if (st.runCount > 0) {
      st.runCount = 0;
      graph_.resetGraph();
    }
    list_.resetPaging();
  } else {
    // Only the last record goes; runCount also drops by one, and the graph is reset when no run
    // sample remains or redrawn otherwise.
    if (st.recordCount > 0) {
      --st.recordCount;
      if (!store_.records.empty()) store_.records.pop_back();
    }
    if (st.runCount > 0) {
      --st.runCount;
      if (st.runCount == 0) {
        graph_.resetGraph();
      } else {
        graph_.drawGraph();
      }
    }
    list_.removeLastRecord();
  }

  info_.showDataCount(st.recordCount);
  if (st.runCount == 0) host_.setEnabled(kMainDialog, kCopyGraphButton, false);
  // An empty store has nothing to save, so it counts as saved; the File menu is greyed but Open is
  // left usable.
  if (st.recordCount == 0) {
    st.dataSaved = 1;
    host_.setEnabled(kMainDialog, kSaveButton, false);
    host_.setEnabled(kMainDialog, kClearButton, false);
    clearExtremeTexts();
    postMenuState(false, 1, 1);
  }
  // Sent on every call, which the journal hears as recordsRemoved.
  store_.changed(RecordChange::Removed);
}

void Recording::startNewRecordList() {
  // clearRecords has already sent a removal; a second one follows once the store is unbound and
  // marked saved.
  clearRecords(true);
  host_.setWindowTitle(kMainDialog, windowTitleText(false, {}, false));
  store_.state.fileBound = 0;
  store_.state.dataSaved = 1;
  store_.changed(RecordChange::Removed);
  const MeterIdentity meter = env_.connectedMeter();
  // No file identity is left, so the panel shows the connected meter again.
  info_.showMeter(meter.modelIndex, meter.serialNumberText);
}

void Recording::clearExtremeTexts() {
  list_.clearExtremeLines();
  host_.setText(kMainDialog, kRunStartLabel, "");
  host_.setText(kMainDialog, kRunStopLabel, "");
  store_.state.maxText.clear();
  store_.state.minText.clear();
}

void Recording::refreshRecordInfo() {
  info_.refreshRecordInfo(env_.recordHeader(), env_.recordSettings(), env_.meterConnected(),
                          store_.state.fileBound == 1);
}

void Recording::onSettingsApplied(bool timeDisplayModeChanged) {
  refreshRecordInfo();
  // Only the panel and the graph interval follow at once; a running recording keeps runSettings_.
  // The list refresh gets the new mode through the callback given in the constructor.
  graph_.setGraphIntervalSeconds(graphIntervalOf(env_.recordSettings()));
  if (timeDisplayModeChanged && !store_.records.empty()) {
    list_.refreshRecordPage(list_.currentPage());
    list_.refreshMaxPanel();
    list_.refreshMinPanel();
  }
}

}  // namespace lmv
