/*
 * Drives the paste dialog, which writes meter readings as rows through link_, either at each Enter
 * key or at a fixed interval. Opening the sheet runs synchronously or in the background, and only
 * a successful link turns on the mode controls and Start. In interval mode startThread launches
 * run(), which times captures in calendar seconds and hands each to the user-interface thread
 * through bridge_; onPasteByInterval writes it and may stop the capture when the record total is
 * reached. stopCapture and onSheetClosed end the thread through stopThread, which closes bridge_
 * to release it, joins it and reopens the bridge. The memory menu is shared with a running
 * recording.
 */
#include "sheet/paste_capture.h"

#include <utility>

#include "record/time_text.h"

namespace lmv {

std::vector<std::string> captureIntervalTexts(const LanguageTable& texts) {
  std::vector<std::string> items;
  for (const int32_t seconds : kCaptureIntervals) {
    // Below a minute the entry is shown in seconds, otherwise in whole minutes by integer
    // division: 30 gives "30" and 120 gives "2", each followed by its unit text.
    items.push_back(seconds < 60 ? std::to_string(seconds) + texts.text(TextSecondUnit)
                                 : std::to_string(seconds / 60) + texts.text(TextMinuteUnit));
  }
  return items;
}

bool recordTotalReached(const RecordSettings& settings, int32_t capturedSinceStart) {
  // Same stop rule as a recording run: with a time total the span interval × (count − 1) must
  // reach the record time; with a count total the count must reach dataCount, so a count of 0 or
  // less is reached at once.
  if (settings.totalMode == 1)
    return normalIntervalSeconds(settings) * (int64_t{capturedSinceStart} - 1) >= recordTimeSeconds(settings);
  return capturedSinceStart >= settings.dataCount;
}

PasteCapture::PasteCapture(std::unique_ptr<SheetOffice> office, UiHost& ui, const LanguageTable& texts,
                           HandOverArea& handOver, RecordClock& clock, PasteHooks hooks)
    : ui_(ui),
      texts_(texts),
      handOver_(handOver),
      clock_(clock),
      hooks_(std::move(hooks)),
      link_(std::move(office), ui, texts, SheetLink::Hooks{[this] { stopCapture(); }, [this] { onSheetClosed(); }}),
      bridge_(ui) {}

// The thread is told to end and bridge_ is closed, which ends a wait or send it is blocked in;
// only then is it joined, so a close does not wait out a capture interval.
PasteCapture::~PasteCapture() {
  runFlag_ = false;
  bridge_.close();
  if (thread_.joinable()) thread_.join();
}

void PasteCapture::initialise(const PasteSettings& settings) {
  settings_ = settings;
  // A settings file may hold anything: the radios and the check box show
  // one of their two states, and the logic follows what they show.
  settings_.pasteMode = settings_.pasteMode == int32_t(PasteMode::ByReturnKey) ? 1 : 0;
  settings_.pasteUseRecordSetting = settings_.pasteUseRecordSetting != 0 ? 1 : 0;
  // An out-of-range index falls back to the first entry, so startThread never indexes
  // kCaptureIntervals outside its size.
  if (settings_.pasteIntervalIndex < 0 || settings_.pasteIntervalIndex >= int32_t(kCaptureIntervals.size()))
    settings_.pasteIntervalIndex = 0;
  applyTexts();
  ui_.setChecked(kPasteDialog, kPasteByReturnKeyRadio, settings_.pasteMode == 1);
  ui_.setChecked(kPasteDialog, kPasteByIntervalRadio, settings_.pasteMode == 0);
  ui_.setChecked(kPasteDialog, kPasteUseRecordCheck, settings_.pasteUseRecordSetting == 1);
  // No sheet is linked yet, so only Open stays usable until finishOpen.
  enableModeControls(false);
  ui_.setEnabled(kPasteDialog, kPasteStartButton, false);
  ui_.setEnabled(kPasteDialog, kPasteOpenButton, true);
  counters_ = {};
}

void PasteCapture::applyTexts() {
  ui_.setWindowTitle(kPasteDialog, texts_.text(TextPasteTitle));
  ui_.setText(kPasteDialog, kPasteOpenButton, texts_.text(TextExcelOpenButton));
  ui_.setText(kPasteDialog, kPasteByReturnKeyRadio, texts_.text(TextByReturnKey));
  ui_.setText(kPasteDialog, kPasteByIntervalRadio, texts_.text(TextByTimeInterval));
  ui_.setText(kPasteDialog, kPasteUseRecordCheck, texts_.text(TextUseRecordSetting));
  ui_.setText(kPasteDialog, kPasteIntervalLabel, texts_.text(TextIntervalShort));
  ui_.setText(kPasteDialog, kPasteCloseButton, texts_.text(TextClose));
  // The Start caption follows captureRunning_, so reapplying the texts during a capture keeps
  // Stop.
  ui_.setText(kPasteDialog, kPasteStartButton, texts_.text(captureRunning_ ? TextPasteStop : TextPasteStart));
  ui_.setComboItems(kPasteDialog, kPasteIntervalCombo, captureIntervalTexts(texts_));
  ui_.setComboSelection(kPasteDialog, kPasteIntervalCombo, settings_.pasteIntervalIndex);
}

// Radios, check box, interval choice and Start, as connected and idle in the
// current mode; all off when !enabled.
void PasteCapture::enableModeControls(bool enabled) {
  // The check box is usable only in interval mode, and the combo and its label only there with the
  // record setting unchecked.
  const bool byInterval = enabled && settings_.pasteMode == int32_t(PasteMode::ByTimeInterval);
  ui_.setEnabled(kPasteDialog, kPasteByReturnKeyRadio, enabled);
  ui_.setEnabled(kPasteDialog, kPasteByIntervalRadio, enabled);
  ui_.setEnabled(kPasteDialog, kPasteUseRecordCheck, byInterval);
  ui_.setEnabled(kPasteDialog, kPasteIntervalCombo, byInterval && settings_.pasteUseRecordSetting == 0);
  ui_.setEnabled(kPasteDialog, kPasteIntervalLabel, byInterval && settings_.pasteUseRecordSetting == 0);
}

void PasteCapture::enableIntervalChoice() {
  const bool free = settings_.pasteUseRecordSetting == 0;
  ui_.setEnabled(kPasteDialog, kPasteIntervalCombo, free);
  ui_.setEnabled(kPasteDialog, kPasteIntervalLabel, free);
}

bool PasteCapture::onOpen(OpenMode mode, const std::string& path) {
  // A second open while one is connecting is refused.
  if (link_.connecting()) return false;
  beginOpen();
  return finishOpen(link_.connect(mode, path));
}

void PasteCapture::openInBackground(OpenMode mode, const std::string& path, std::function<void(bool)> done) {
  if (link_.connecting()) return;
  beginOpen();
  // finishOpen runs before the caller's done, so the controls are already set when done sees the
  // result.
  link_.connectInBackground(mode, path, [this, done = std::move(done)](bool linked) {
    finishOpen(linked);
    if (done) done(linked);
  });
}

// Nothing but Close can be used until the link is there: a capture could
// not be written before.
void PasteCapture::beginOpen() {
  ui_.setEnabled(kPasteDialog, kPasteOpenButton, false);
  enableModeControls(false);
  ui_.setEnabled(kPasteDialog, kPasteStartButton, false);
}

bool PasteCapture::finishOpen(bool linked) {
  // On failure only Open comes back, with the focus, so the user can try again.
  if (!linked) {
    ui_.setEnabled(kPasteDialog, kPasteOpenButton, true);
    ui_.setFocus(kPasteDialog, kPasteOpenButton);
    return false;
  }
  enableModeControls(true);
  const bool byInterval = settings_.pasteMode == int32_t(PasteMode::ByTimeInterval);
  // Return-key mode needs no Start, since Enter itself captures; the focus goes to the radio
  // instead.
  ui_.setEnabled(kPasteDialog, kPasteStartButton, byInterval);
  ui_.setFocus(kPasteDialog, byInterval ? kPasteStartButton : kPasteByReturnKeyRadio);
  return true;
}

void PasteCapture::onByReturnKey() {
  if (captureRunning_) return;  // the radios are disabled while capturing
  settings_.pasteMode = int32_t(PasteMode::ByReturnKey);
  ui_.setEnabled(kPasteDialog, kPasteUseRecordCheck, false);
  ui_.setEnabled(kPasteDialog, kPasteIntervalCombo, false);
  ui_.setEnabled(kPasteDialog, kPasteIntervalLabel, false);
  ui_.setEnabled(kPasteDialog, kPasteStartButton, false);
}

void PasteCapture::onByInterval() {
  if (captureRunning_) return;
  settings_.pasteMode = int32_t(PasteMode::ByTimeInterval);
  ui_.setEnabled(kPasteDialog, kPasteUseRecordCheck, true);
  ui_.setEnabled(kPasteDialog, kPasteStartButton, true);
  enableIntervalChoice();
}

void PasteCapture::onUseRecordSetting(bool checked) {
  if (captureRunning_) return;
  settings_.pasteUseRecordSetting = checked ? 1 : 0;
  enableIntervalChoice();
}

void PasteCapture::onIntervalSelected(int index) {
  // An index outside the table, or a choice made while capturing, is ignored.
  if (captureRunning_ || index < 0 || index >= int(kCaptureIntervals.size())) return;
  settings_.pasteIntervalIndex = index;
}

void PasteCapture::onStartStop() {
  // A missing hook counts as not connected; the focus move is posted so it runs after showMessage
  // has returned.
  if (!hooks_.meterConnected || !hooks_.meterConnected()) {
    MessageRequest request;
    request.ownerDialog = kPasteDialog;
    request.text = texts_.text(TextMonitorStoppedCapture);
    request.icon = MessageIcon::Information;
    ui_.showMessage(request);
    if (hooks_.focusMonitorButton) bridge_.post(hooks_.focusMonitorButton);
    return;
  }
  if (captureRunning_) {
    stopCapture();
    return;
  }
  // Without a linked sheet Start does nothing.
  if (!link_.sheetConnected()) return;
  ui_.setEnabled(kPasteDialog, kPasteByReturnKeyRadio, false);
  ui_.setEnabled(kPasteDialog, kPasteByIntervalRadio, false);
  ui_.setEnabled(kPasteDialog, kPasteUseRecordCheck, false);
  ui_.setEnabled(kPasteDialog, kPasteIntervalCombo, false);
  captureRunning_ = true;
  ui_.setText(kPasteDialog, kPasteStartButton, texts_.text(TextPasteStop));
  // The memory menu is greyed after the thread starts, and only if no recording runs.
  startThread();
  postMemoryMenuState(1);
}

void PasteCapture::stopCapture() {
  // With no capture running, any thread left over is still ended, so the link's stop hook can call
  // this at any time.
  if (!captureRunning_) {
    stopThread();
    return;
  }
  ui_.setEnabled(kPasteDialog, kPasteByReturnKeyRadio, true);
  ui_.setEnabled(kPasteDialog, kPasteByIntervalRadio, true);
  ui_.setEnabled(kPasteDialog, kPasteUseRecordCheck, true);
  ui_.setEnabled(kPasteDialog, kPasteIntervalCombo, settings_.pasteUseRecordSetting == 0);
  captureRunning_ = false;
  ui_.setText(kPasteDialog, kPasteStartButton, texts_.text(TextPasteStart));
  stopThread();
  postMemoryMenuState(0);
}

void PasteCapture::postMemoryMenuState(int grey) {
  // A running recording keeps the memory menu grey itself, so nothing is posted then.
  if (hooks_.recordingRunning && hooks_.recordingRunning()) return;
  if (hooks_.memoryMenuState) bridge_.post([menu = hooks_.memoryMenuState, grey] { menu(grey); });
}

bool PasteCapture::onEnterKey(bool inDialog) {
  // false leaves Enter to the caller; true means it was used here.
  if (!capturesByReturnKey()) return false;
  if (hooks_.meterConnected && hooks_.meterConnected()) {
    // Posted so the row is written after the key handler returns.
    bridge_.post([this] { onPasteByReturnKey(); });
    return true;
  }
  // Outside the dialog the focus moves before the message; inside it, through the bridge after the
  // message.
  if (!inDialog && hooks_.focusMonitorButton) hooks_.focusMonitorButton();
  MessageRequest request;
  request.ownerDialog = inDialog ? kPasteDialog : kMainDialog;
  request.text = texts_.text(TextMonitorStoppedReturnKey);
  request.icon = MessageIcon::Information;
  ui_.showMessage(request);
  if (inDialog && hooks_.focusMonitorButton) bridge_.post(hooks_.focusMonitorButton);
  return true;
}

void PasteCapture::writeCapture(const OleDate& captureTime) {
  // The paste copy is taken at write time, so the row holds the latest reading, with the capture
  // time as an absolute text.
  MeasuredValue value = handOver_.take().pasteCopy;
  value.timeText = absoluteTimeText(captureTime);
  const RowWrite result = link_.writeRow(value, captureTime, counters_);
  if (hooks_.rowDone) hooks_.rowDone(result);
}

void PasteCapture::onPasteByInterval(const CaptureTick& tick) {
  // A capture handed over just before a stop is not written.
  if (!captureRunning_) return;
  // The first capture after Start restarts the count that the record-setting total is checked
  // against.
  if (tick.firstOfStart) counters_.capturedSinceStart = 0;
  writeCapture(tick.captureTime);
  // The total is checked only while the capture still runs and only when the record setting chose
  // the interval.
  if (captureRunning_ && settings_.pasteUseRecordSetting != 0 &&
      recordTotalReached(recordSettings_, counters_.capturedSinceStart))
    stopCapture();
}

void PasteCapture::onPasteByReturnKey() { writeCapture(oleDateFromTime(clock_.calendarSeconds())); }

void PasteCapture::onMonitorStopped() {
  // The row numbering restarts for the next capture.
  counters_.rowNumber = 0;
  if (captureRunning_) stopCapture();
}

void PasteCapture::onSheetClosed() {
  // The thread ends first; then Open is the only one of these controls left usable until a sheet
  // is linked again.
  stopThread();
  enableModeControls(false);
  ui_.setEnabled(kPasteDialog, kPasteStartButton, false);
  ui_.setEnabled(kPasteDialog, kPasteOpenButton, true);
  ui_.setFocus(kPasteDialog, kPasteOpenButton);
  counters_.capturedSinceStart = 0;
  const bool wasRunning = captureRunning_;
  captureRunning_ = false;
  ui_.setText(kPasteDialog, kPasteStartButton, texts_.text(TextPasteStart));
  // The memory menu is ungreyed only if a capture was greying it.
  if (wasRunning) postMemoryMenuState(0);
}

void PasteCapture::startThread() {
  // Any previous thread is joined first, so at most one runs.
  stopThread();
  // With the record setting the normal record interval is used, otherwise the chosen entry, whose
  // index initialise and onIntervalSelected keep in range.
  const int64_t interval = settings_.pasteUseRecordSetting != 0
                               ? normalIntervalSeconds(recordSettings_)
                               : kCaptureIntervals[size_t(settings_.pasteIntervalIndex)];
  // Raised before the thread exists; the thread takes it on its first pass and times from that
  // second.
  captureStartRequested_ = 1;
  runFlag_ = true;
  thread_ = std::thread(&PasteCapture::run, this, int64_t{1}, interval);
}

void PasteCapture::stopThread() {
  // Without a thread nothing is done, not even clearing runFlag_.
  if (!thread_.joinable()) return;
  runFlag_ = false;
  bridge_.close();  // captures still queued are dropped
  thread_.join();
  // Reopened after the join so the next thread and later posts can use the bridge again.
  bridge_.reopen();
}

void PasteCapture::run(int64_t firstWait, int64_t laterWait) {
  std::time_t base = 0;
  int64_t wait = firstWait;
  bool first = false;
  bool referenced = false;
  for (;;) {
    // Until the next capture is due; a stop closes the bridge, which ends the wait.
    if (referenced) {
      clock_.waitForSecond(base + static_cast<std::time_t>(wait), bridge_);
    } else {
      clock_.sleepMilliseconds(1);
    }
    // Checked after every wait, so a closed bridge ends the thread within one pass.
    if (!runFlag_) return;
    const std::time_t now = clock_.calendarSeconds();
    // exchange takes the request once; until a request comes, the loop polls every millisecond.
    if (captureStartRequested_.exchange(0) == 1) {
      base = now;
      wait = firstWait;
      first = true;
      referenced = true;
    }
    // With the start taken at second T and laterWait 10, the first capture is due at T + 1; base
    // then moves there and the next is due at T + 11.
    if (!referenced || now - base < wait) continue;
    base = now;
    const CaptureTick tick{oleDateFromTime(now), first};
    if (first) {
      wait = laterWait;
      first = false;
    }
    // Like the sent capture message: the next capture is timed once this
    // one was handed on; a stop releases the wait and drops the capture.
    bridge_.send([this, tick] {
      // The send only posts the write, so the thread resumes once it is queued; the write runs
      // later and is skipped there if the capture has ended.
      if (runFlag_) bridge_.post([this, tick] { onPasteByInterval(tick); });
    });
  }
}

}  // namespace lmv
