/*
 * Runs the meter connection on the user-interface thread, with 100 ms self-killing timers standing
 * in for every wait on a thread. The Monitor button starts either the connect step (USB check,
 * probe, firmware check, port opened with ":SYST:INIT" and ":SYST:LLO", measurement thread
 * started) or the stop step (measurement stop asked, polled until the thread ends, joined,
 * ":SYST:GTL", disconnect path). A dialog that needs the port gets it the same way, after a join,
 * and its done callback restarts measurement. Exit stops every thread, gives the meter back and
 * then runs endDialog. The flags stopPending_, handedOff_ and exiting_ decide which of these steps
 * may take the port.
 */
#include "app/monitor_control.h"

#include "ui/monitor_controls.h"
#include "link/identification.h"
#include "link/idn_reply.h"
#include "link/port_list.h"
#include "link/port_numbering.h"
#include "record/record_controls.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

constexpr size_t kCommandReplyCapacity = 32;

// One command and its one-line reply; the reply itself is not looked at.
LinkResult command(SerialPort& port, std::string_view text) {
  // A failed write returns SendFailed at once, with no wait for a reply.
  if (!port.writeLine(text)) return SendFailed;
  char buffer[kCommandReplyCapacity];
  return port.readLine(buffer, sizeof buffer);
}

std::string modelName(int32_t modelIndex) {
  // Only model indices 0 and 1 have a name; any other index, negative ones included, gives an
  // empty status text.
  return modelIndex == 0 || modelIndex == 1 ? kModelNames[modelIndex] : "";
}

}  // namespace

// hooks_ is declared before measurement_, so hooks_.handedOver is read after the move into hooks_.
// The poll thread's callback only sets TIMER_CONNECT, which brings the connect step onto this
// object's timer.
MonitorControl::MonitorControl(UiHost& ui, MeterSession& session, MonitorHooks hooks,
                               ZeroAdjustment::Clock zeroAdjustClock)
    : ui_(ui),
      session_(session),
      hooks_(std::move(hooks)),
      zeroDialog_(ui, session.port, std::move(zeroAdjustClock)),
      bridge_(ui),
      poll_(session, ui, [this] { setTimer(TIMER_CONNECT, &MonitorControl::connectStep); }),
      measurement_(session, ui,
                   MeasurementEvents{[this](int wParam) { onCommError(wParam); }, [this] { onBufferOver(); },
                                     hooks_.handedOver}) {}

MonitorControl::~MonitorControl() {
  // Every timer is killed first, so no tick calls into a half-destroyed object; then the bridge is
  // closed, and only then are both threads joined.
  for (int id : {TIMER_CONNECT, TIMER_DISCONNECT, kUsbCheckTimerId, TIMER_MEMORY_DOWNLOAD, TIMER_EXIT,
                 TIMER_ZERO_ADJUST})
    ui_.killTimer(id);
  bridge_.close();
  poll_.stopAndJoin();
  measurement_.stopAndJoin();
}

void MonitorControl::setTimer(int id, void (MonitorControl::*tick)()) {
  // The tick runs each 100 ms until the tick itself kills the timer; the same id set again
  // replaces the earlier tick.
  ui_.setTimer(id, kMainTimerPeriod, [this, tick] { (this->*tick)(); });
}

void MonitorControl::startUp(bool autoConnect) {
  autoConnect_ = autoConnect;
  resetMonitorPanel();
  ui_.setEnabled(kMainDialog, kZeroAdjustButton, false);
  ui_.setText(kMainDialog, kMonitorButton, languageTable()[TextMonitor]);
  if (autoConnect) {
    ui_.setVisible(kMainDialog, kMonitorButton, false);
    startPolling();
  }
}

void MonitorControl::startPolling() { poll_.start(); }

void MonitorControl::onMonitorButton() {
  // The dialog that holds the port is modal: nothing else takes it meanwhile.
  if (handedOff_ || exiting_) return;
  // The button stays disabled until the step ends; finishConnect, notConnected and disconnectPath
  // enable it again.
  ui_.setEnabled(kMainDialog, kMonitorButton, false);
  if (session_.meterConnected) {
    // Set before the stop, so handOffPort refuses any later request and a hand-off already waiting
    // is cancelled on the next line.
    stopPending_ = true;
    cancelHandOff();
    // Nothing may ask for the port while the monitor lets go of it.
    ui_.setEnabled(kMainDialog, kZeroAdjustButton, false);
    ui_.setMenuEnabled(kReadMemoryMenuCommand, false);
    measurement_.requestStop();
    setTimer(TIMER_DISCONNECT, &MonitorControl::stopMonitorTick);
  } else {
    setTimer(TIMER_CONNECT, &MonitorControl::connectStep);
  }
}

void MonitorControl::connectStep() {
  ui_.killTimer(TIMER_CONNECT);
  // With automatic connection, the poll thread's result in meterFound is taken as it stands; no
  // USB check runs.
  if (autoConnect_) {
    finishConnect();
    return;
  }
  // One identification pass, here on the user-interface thread; a poll
  // thread still finishing its pass must not share the port with it.
  poll_.stopAndJoin();
  ui_.setText(kUsbCheckDialog, kUsbCheckText, languageTable()[TextCheckingUsb]);
  ui_.openDialog(kUsbCheckDialog);
  // The probe runs on the next tick, so the check dialog and its text are on screen before
  // probeAllPorts holds up the user-interface thread.
  setTimer(kUsbCheckTimerId, &MonitorControl::usbCheckTick);
}

void MonitorControl::usbCheckTick() {
  ui_.killTimer(kUsbCheckTimerId);
  // Set before the probe and cleared on failure; finishConnect copies it into meterConnected.
  session_.meterFound = 1;
  if (!probeAllPorts(session_)) {
    ui_.showMessage({languageTable()[TextCommunicationErrorCheckUsb], MessageIcon::Information, MessageButtons::Ok,
                     MessageAnswer::Ok, kUsbCheckDialog});
    session_.meterFound = 0;
  }
  ui_.closeDialog(kUsbCheckDialog);
  finishConnect();
}

void MonitorControl::finishConnect() {
  session_.meterConnected = session_.meterFound.load();
  if (!session_.meterConnected) {
    notConnected();
    return;
  }
  const MeterIdentity identity = session_.identity();
  if (firmwareTooOld(identity.firmwareVersionText)) {
    ui_.showMessage({languageTable().format(TextFirmwareTooOld, kMinimumFirmwareVersion), MessageIcon::Information});
    session_.meterConnected = 0;
    notConnected();
    return;
  }
  // The button reads Stop before the meter is set up, so any failure below goes through
  // disconnectPath, which sets it back to Monitor.
  ui_.setText(kMainDialog, kMonitorButton, languageTable()[TextStopMonitor]);
  if (!initialiseMeter()) {
    disconnectPath();
    return;
  }
  if (!measurement_.start()) {
    reportStartFailure();
    return;
  }
  showStatusPanel(identity);
  if (hooks_.connected) hooks_.connected(identity);
  for (int control : {kZeroAdjustButton, kStartButton, kManualButton}) ui_.setEnabled(kMainDialog, control, true);
  postMemoryMenuState(false);
  ui_.setEnabled(kMainDialog, kMonitorButton, true);
}

bool MonitorControl::initialiseMeter() {
  SerialPort& port = session_.port;
  if (!port.open(currentPort)) return false;
  // Set as soon as the port is open, before ":SYST:INIT", since the command may reach the meter
  // even when its reply fails.
  owesGoToLocal_ = true;
  // ":SYST:LLO" is sent only when ":SYST:INIT" was answered.
  return command(port, ":SYST:INIT") == LineReceived && command(port, ":SYST:LLO") == LineReceived;
}

void MonitorControl::giveBackMeter() {
  // A time-out or a lost line closes the port, and with it the only way to
  // end the meter's remote operation: without this the meter would stay
  // locked to the program until it is switched off.
  SerialPort& port = session_.port;
  if (!port.isOpen()) {
    // At the meter's own speed: a search since may have left another.
    port.configure(currentBaud);
    if (!port.open(currentPort)) return;
  }
  // Without an answer owesGoToLocal_ stays true.
  if (command(port, ":SYST:GTL") == LineReceived) owesGoToLocal_ = false;
}

void MonitorControl::notConnected() {
  ui_.setText(kMainDialog, kMonitorButton, languageTable()[TextMonitor]);
  // With automatic connection the search starts again, so the meter is found when it next appears.
  if (autoConnect_) startPolling();
  ui_.setEnabled(kMainDialog, kMonitorButton, true);
}

void MonitorControl::showStatusPanel(const MeterIdentity& identity) {
  ui_.setText(kMainDialog, kModelStatus, modelName(identity.modelIndex));
  ui_.setText(kMainDialog, kSerialNumberStatus, identity.serialNumberText);
  // The port as the user knows it on this system ("ttyACM0"), not a COM number.
  ui_.setText(kMainDialog, kPortStatus, portDisplayName(currentPort));
  ui_.setText(kMainDialog, kVersionStatus, identity.firmwareVersionText);
}

void MonitorControl::stopMonitorTick() {
  // Runs each tick until measurementThread has ended; only then is it joined and the meter given
  // back, with no thread holding the port.
  if (!measurement_.measurementThreadEnded()) return;
  ui_.killTimer(TIMER_DISCONNECT);
  measurement_.join();
  giveBackMeter();
  disconnectPath();
}

void MonitorControl::disconnectPath() {
  // The port is closed and meterConnected cleared before the hooks run, so a disconnected hook
  // sees the link already gone.
  session_.port.close();
  session_.meterConnected = 0;
  stopPending_ = false;
  resetMonitorPanel();
  session_.block.resetShown();
  ui_.setText(kMainDialog, kMonitorButton, languageTable()[TextMonitor]);
  for (int control : {kZeroAdjustButton, kStartButton, kStopButton, kManualButton})
    ui_.setEnabled(kMainDialog, control, false);
  if (hooks_.disconnected) hooks_.disconnected();
  postMemoryMenuState(true);
  ui_.setEnabled(kMainDialog, kMonitorButton, true);
  if (autoConnect_) startPolling();
}

void MonitorControl::resetMonitorPanel() {
  for (int control : {kAdValue, kAdLabel, kValueText, kUnitText, kRangeLabelText}) ui_.setText(kMainDialog, control, "");
  ui_.setText(kMainDialog, kLuxCaption, languageTable()[TextLuxLabel]);
  ui_.setComboItems(kMainDialog, kModeCombo, {});
  ui_.setComboItems(kMainDialog, kRangeCombo, {});
  session_.block.resetStatus();
  ui_.setEnabled(kMainDialog, kRangeCombo, true);
  for (int control : {kModelStatus, kVersionStatus, kPortStatus, kSerialNumberStatus})
    ui_.setText(kMainDialog, control, "");
}

void MonitorControl::postMemoryMenuState(bool grey) {
  // Posted to run later on the user-interface thread; it is skipped while the session has no
  // identified model (model index below zero).
  bridge_.post([this, grey] {
    if (session_.identity().modelIndex < 0) return;
    ui_.setMenuEnabled(kReadMemoryMenuCommand, !grey);
  });
}

void MonitorControl::handOffPort(int timerId, std::function<void(std::function<void()> done)> runDialog) {
  // Refused while disconnected, stopping, exiting, already handed off, or with a hand-off already
  // waiting, so a second click meanwhile does nothing.
  if (!session_.meterConnected || stopPending_ || exiting_ || handedOff_ || handOffTimer_ != 0) return;
  measurement_.requestStop();
  handOffTimer_ = timerId;
  handOffDialog_ = std::move(runDialog);
  setTimer(timerId, &MonitorControl::handOffTick);
}

void MonitorControl::cancelHandOff() {
  if (handOffTimer_ == 0) return;
  ui_.killTimer(handOffTimer_);
  handOffTimer_ = 0;
  handOffDialog_ = nullptr;
}

void MonitorControl::handOffTick() {
  if (!measurement_.measurementThreadEnded()) return;
  ui_.killTimer(handOffTimer_);
  handOffTimer_ = 0;
  // The dialog is taken out of the member before the checks, so a refused hand-off leaves nothing
  // behind.
  auto run = std::move(handOffDialog_);
  handOffDialog_ = nullptr;
  // The monitor may have gone meanwhile (a stop, a communication error):
  // then there is no port to hand over.
  if (!session_.meterConnected || stopPending_ || exiting_ || !run) return;
  // The join comes before the dialog runs, so the dialog is the port's only user.
  measurement_.join();
  ui_.setText(kMainDialog, kValueText, "");
  ui_.setText(kMainDialog, kUnitText, "");
  // Set before the dialog runs, so onMonitorButton and another hand-off are refused while it holds
  // the port.
  handedOff_ = true;
  run([this] { handBack(); });
}

void MonitorControl::handBack() {
  // A second done call does nothing.
  if (!handedOff_) return;
  handedOff_ = false;
  // Exiting: TIMER_EXIT takes the port back at its next tick.
  if (exiting_) return;
  startMeasurement();
}

void MonitorControl::startMeasurement() {
  if (!measurement_.start()) reportStartFailure();
}

void MonitorControl::reportStartFailure() {
  // The loop that should have ended still runs: the port has no single
  // holder any more. Let go of the meter the safe way, as after a lost line.
  ui_.showMessage({languageTable()[TextCannotSendCommand], MessageIcon::Error});
  // The loop is stopped and joined here so that disconnectPath closes a port no thread holds.
  measurement_.stopAndJoin();
  disconnectPath();
}

void MonitorControl::onZeroAdjustButton() {
  handOffPort(TIMER_ZERO_ADJUST, [this](std::function<void()> done) {
    zeroDialog_.open([this, done](ZeroAdjustOutcome outcome) {
      // done runs before zeroAdjustClosed, so measurement has started again by the time the hook
      // sees the outcome.
      lastZeroOutcome_ = outcome;
      done();
      if (hooks_.zeroAdjustClosed) hooks_.zeroAdjustClosed(outcome);
    });
  });
}

void MonitorControl::onReadMemoryCommand() {
  handOffPort(TIMER_MEMORY_DOWNLOAD, [this](std::function<void()> done) {
    if (hooks_.runMemoryDownload) {
      hooks_.runMemoryDownload(done);
    } else {
      // Without a download hook the port comes straight back and measurement restarts.
      done();
    }
  });
}

void MonitorControl::onRangeSelected(int32_t selection) {
  // A running recording is stopped only when the block accepted the new range, and only if the
  // session hands out a stop action.
  if (!session_.block.selectRange(selection) || !session_.recordingRunning()) return;
  if (auto stop = session_.recordingStop()) stop();
}

void MonitorControl::onModeSelected(int32_t selection) { session_.block.selectMode(selection); }

void MonitorControl::onCommError(int wParam) {
  if (hooks_.stopRecordingThreads) hooks_.stopRecordingThreads();
  // The stop path runs only while meterConnected is set; otherwise this only re-enables nothing
  // and starts the connect step.
  onMonitorButton();
  if (autoConnect_) return;
  // wParam 0 gives the cannot-send text, any other value the no-response text; with automatic
  // connection no message is shown.
  ui_.showMessage({languageTable()[wParam == 0 ? TextCannotSendCommand : TextNoResponse], MessageIcon::Error});
}

void MonitorControl::onBufferOver() { ui_.showMessage({languageTable()[TextBufferOver], MessageIcon::Error}); }

void MonitorControl::onDeviceChange() {
  // Set before the list is rebuilt, so an identification pass under way ends instead of probing a
  // list that has changed.
  session_.probeAbortRequested = 1;
  enumeratePorts();
}

void MonitorControl::applySettings(std::optional<int32_t> chosenPort, bool autoConnect, int32_t baudIndex) {
  // An empty port list or no chosen port leaves currentPort as it is.
  if (!portList().empty() && chosenPort) {
    // Moving to another port while monitoring first stops the recording threads and runs the stop
    // path.
    if (session_.meterConnected && *chosenPort != currentPort) {
      if (hooks_.stopRecordingThreads) hooks_.stopRecordingThreads();
      onMonitorButton();
    }
    currentPort = *chosenPort;
  }
  autoConnect_ = autoConnect;
  if (autoConnect) {
    ui_.setVisible(kMainDialog, kMonitorButton, false);
    // Polling starts only when no meter is connected and the poll thread is not already running.
    if (!session_.meterConnected && !poll_.running()) startPolling();
  } else {
    ui_.setVisible(kMainDialog, kMonitorButton, true);
    poll_.requestStop();
  }
  // A baud index outside 0 and 1 leaves currentBaud unchanged.
  if (baudIndex >= 0 && baudIndex < 2) currentBaud = kBaudTable[baudIndex];
}

void MonitorControl::exit(std::function<void()> endDialog) {
  exiting_ = true;
  // A hand-off still waiting is dropped; one whose dialog is open is waited for in exitTick.
  cancelHandOff();
  poll_.requestStop();
  session_.probeAbortRequested = 1;
  measurement_.requestStop();
  endDialog_ = std::move(endDialog);
  // With no meter connected there is nothing to give back, so the exit ends at once.
  if (session_.meterConnected) {
    setTimer(TIMER_EXIT, &MonitorControl::exitTick);
  } else {
    finishExit();
  }
}

void MonitorControl::exitTick() {
  // A dialog that holds the port finishes first; its hand-back comes here.
  if (handedOff_ || !measurement_.measurementThreadEnded()) return;
  ui_.killTimer(TIMER_EXIT);
  measurement_.join();
  giveBackMeter();
  // The port closes only after ":SYST:GTL" has had its chance.
  session_.port.close();
  session_.meterConnected = 0;
  finishExit();
}

void MonitorControl::finishExit() {
  poll_.stopAndJoin();
  // endDialog is moved out first, so it runs at most once.
  if (auto end = std::move(endDialog_)) end();
}

}  // namespace lmv
