/*
 * Runs the main window. The constructor routes menu commands through a CommandDispatcher. startUp
 * reads the settings and sets up menus, texts, controls, the monitor and the clock thread.
 * Behaviour that other windows and the record files own comes in through MainWindowHooks, where
 * ask and run treat an unset hook as a fallback value or as nothing to do. openAllowed_ and
 * saveAllowed_ mirror the File menu's enabled state so that keys and text refreshes respect it.
 * Exiting runs from onCancelCommand to monitor_->exit and then to finishExit, which writes the
 * settings once.
 */
#include "app/main_window.h"

#include "analysis/analysis_texts.h"
#include "base/paths.h"
#include "alarms/alarm_texts.h"
#include "emergency/emergency_texts.h"
#include "files/file_messages.h"
#include "link/port_list.h"
#include "record/record_controls.h"
#include "record/time_text.h"
#include "record/window_title.h"
#include "survey/survey_texts.h"
#include "ui/language_choice.h"
#include "ui/language_table.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv {
namespace {

// Indexed by language code in setUpMenus and onLanguageCommand, so the entries must follow the
// codes that normalizeLanguageCode returns.
constexpr int kLanguageCommands[kLanguageCount] = {kMenuJapanese, kMenuEnglish};

// Record list page buttons and edit box that start disabled.
constexpr int kListPageControls[] = {kPreviousButton, kNextButton, kJumpButton, kPageNumberEdit};


// An unset hook answers with fallback.
bool ask(const std::function<bool()>& f, bool fallback) { return f ? f() : fallback; }

void run(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

MainWindow::MainWindow(UiHost& ui, MeterSession& session, SharedState& shared, AppSettings& settings,
                       MainWindowHooks hooks, MonitorHooks monitorHooks, ZeroAdjustment::Clock zeroAdjustClock)
    : ui_(ui),
      session_(session),
      shared_(shared),
      hooks_(std::move(hooks)),
      settings_(settings),
      monitor_(std::make_unique<MonitorControl>(ui, session, std::move(monitorHooks), std::move(zeroAdjustClock))),
      settingsDialog_(std::make_unique<SettingsDialog>(ui, settings_, shared)),
      bridge_(ui) {
  // The Exit menu and Escape both reach onCancelCommand, so both get the same checks and
  // confirmation.
  commands_.on(kMenuExit, [this] { onCancelCommand(); });
  // language is captured by value, so each handler keeps its own command id.
  for (int language : {kMenuJapanese, kMenuEnglish})
    commands_.on(language, [this, language] { onLanguageCommand(language); });
  commands_.on(kMenuPdfManual, [this] { onManualCommand(); });
  commands_.on(kMenuAbout, [this] { onAboutCommand(); });
  commands_.on(kMenuSetting, [this] { onSettingCommand(); });
  commands_.on(kMenuReadMemory, [this] { monitor_->onReadMemoryCommand(); });
  commands_.on(kMenuPasteToExcel, [this] { onPasteCommand(); });
  commands_.on(kMenuLightingSurvey, [this] {
    if (hooks_.showSurveyWindow) hooks_.showSurveyWindow();
  });
  commands_.on(kMenuAnalyzeRecords, [this] {
    if (hooks_.showAnalysisWindow) hooks_.showAnalysisWindow();
  });
  commands_.on(kMenuEmergencyTest, [this] {
    if (hooks_.showEmergencyWindow) hooks_.showEmergencyWindow();
  });
  commands_.on(kMenuAlarms, [this] {
    if (hooks_.showAlarmsWindow) hooks_.showAlarmsWindow();
  });
}

void MainWindow::onCommand(int command) { commands_.dispatch(command); }

MainWindow::~MainWindow() {
  // The threads stop before what they read goes away.
  if (clock_) clock_->stopAndJoin();
  // The monitor is destroyed only after the clock thread has stopped.
  monitor_.reset();
}

void MainWindow::startUp(const ProgramPlaces& places) {
  ui_.setWindowTitle(kMainDialog, kProgramTitle);
  shared_.reset();
  // The paste dialog counts as closed at start, so the first paste command opens it.
  shared_.pasteDialogClosed = 1;
  session_.block.resetShown();

  session_.probeAbortRequested = 1;
  const std::vector<_COM_LIST> ports = enumeratePorts();

  places_ = places;
  const SettingsReadResult read = readSettings(settingsFilePath(places_.dataDirectory));
  shared_.settingsFromOtherVersion = read.settingsFromOtherVersion ? 1 : 0;
  settings_ = read.settings;
  // The saved window rectangle is used only when the settings loaded; otherwise the defaults are
  // applied and the window is placed with no rectangle.
  if (read.settingsLoaded) {
    if (hooks_.placeWindow) hooks_.placeWindow(settings_.windowRect);
  } else {
    applyStartupDefaults(settings_, firstPortOrNone(ports), places_.dataDirectory);
    if (hooks_.placeWindow) hooks_.placeWindow(std::nullopt);
  }
  // These members hold the port and baud while the program runs; writeSettingsFile copies them
  // back into the settings.
  currentPort = settings_.currentPort;
  currentBaud = settings_.currentBaud;
  session_.setModelIndex(settings_.modelIndex);
  {
    // Only the serial number text is cleared; the rest of the identity is kept.
    MeterIdentity identity = session_.identity();
    identity.serialNumberText.clear();
    session_.setIdentity(identity);
  }

  // The language is chosen after the settings are read; setUpMenus then normalises it before using
  // it as an index.
  settings_.language = chooseStartupLanguage(read.settingsLoaded, read.settingsFromOtherVersion,
                                             settings_.language, places_.programDirectory);
  setUpMenus();

  ui_.setUnitFont(kMainDialog, kUnitText, UnitFont::Upright);

  // Placeholder tab captions, which applyMainWindowTexts replaces with the table's texts.
  ui_.setTabText(kMainDialog, kPageTabs, 0, "レコード");
  ui_.setTabText(kMainDialog, kPageTabs, 1, "グラフ");
  onTabSelected(0);
  for (int control : kListPageControls) ui_.setEnabled(kRecordListPage, control, false);
  for (int control : {kStartButton, kStopButton, kManualButton, kSaveButton, kClearButton, kCopyGraphButton})
    ui_.setEnabled(kMainDialog, control, false);
  ui_.setVisible(kMainDialog, kCopyGraphButton, false);
  run(hooks_.initialisePages);

  ui_.setText(kMainDialog, kStatusLine, "");
  // Date mode 0 shows today's date.
  if (settings_.dateMode == 0) {
    settings_.dateText = todayDateText();
    ui_.setText(kRecordInfoPage, kInfoDate, settings_.dateText);
  }
  ui_.setVisible(kMainDialog, kHiddenButton, false);

  // The table must be filled before applyMainWindowTexts reads it.
  FillLanguageTable(settings_.language);
  applyMainWindowTexts();

  // Monitor panel reset, zero adjustment off, Monitor button hidden with
  // automatic connection, usbPollThread; then clockThread.
  monitor_->startUp(settings_.autoConnect == 1);
  // The clock thread is created last; the destructor and finishExit stop and join it.
  clock_ = std::make_unique<ClockThread>(ui_, session_, places_.programDirectory);
  clock_->start();

  // The flag is set only once everything above is in place.
  shared_.initialised = 1;
}

void MainWindow::setUpMenus() {
  for (int command : {kMenuSave, kMenuSaveAs, kMenuSaveAsCsv}) ui_.setMenuEnabled(command, false);
  openAllowed_ = true;
  saveAllowed_ = false;
  ui_.setMenuEnabled(kMenuReadMemory, false);
  settings_.language = normalizeLanguageCode(settings_.language);
  for (int code = 0; code < kLanguageCount; ++code) {
    // The current language is checked and disabled, and every other language is unchecked and
    // enabled.
    ui_.setMenuChecked(kLanguageCommands[code], code == settings_.language);
    ui_.setMenuEnabled(kLanguageCommands[code], code != settings_.language);
  }
}

void MainWindow::applyMainWindowTexts() {
  const LanguageTable& t = languageTable();
  const bool monitoring = session_.meterConnected == 1;
  // Missing hooks count as not running.
  const bool recording = ask(hooks_.recordingRunning, false);
  const bool capturing = ask(hooks_.captureRunning, false);

  ui_.setMenuBarText(kMenuBarFile, t[TextMenuFile]);
  ui_.setMenuBarText(kMenuBarSetting, t[TextMenuSetting]);
  ui_.setMenuBarText(kMenuBarOption, t[TextMenuOption]);
  ui_.setMenuBarText(kMenuBarLanguage, t[TextMenuLanguage]);
  ui_.setMenuBarText(kMenuBarHelp, t[TextMenuHelp]);

  ui_.setMenuText(kMenuOpen, t[TextMenuOpen]);
  ui_.setMenuText(kMenuSave, t[TextMenuSave]);
  ui_.setMenuText(kMenuSaveAs, t[TextMenuSaveAs]);
  ui_.setMenuText(kMenuSaveAsCsv, t[TextMenuSaveAsCsv]);
  ui_.setMenuText(kMenuExit, t[TextMenuExit]);
  // The File items are re-enabled from the remembered flags, not from the menu.
  ui_.setMenuEnabled(kMenuOpen, openAllowed_);
  for (int command : {kMenuSave, kMenuSaveAs, kMenuSaveAsCsv}) ui_.setMenuEnabled(command, saveAllowed_);

  ui_.setMenuText(kMenuReadMemory, t[TextMenuReadMemory]);
  ui_.setMenuText(kMenuPasteToExcel, t[TextMenuPasteToExcel]);
  ui_.setMenuText(kMenuLightingSurvey, std::string(surveyTexts().text(SurveyTextMenuSurvey)));
  ui_.setMenuText(kMenuAnalyzeRecords, std::string(analysisTexts().text(AnalysisTextMenu)));
  ui_.setMenuText(kMenuEmergencyTest, std::string(emergencyTexts().text(EmergencyTextMenu)));
  ui_.setMenuText(kMenuAlarms, std::string(alarmTexts().text(AlarmTextMenu)));
  // Read memory is allowed only while monitoring and while neither recording nor capturing.
  ui_.setMenuEnabled(kMenuReadMemory, monitoring && !recording && !capturing);

  ui_.setMenuText(kMenuPdfManual, t[TextMenuPdfManual]);
  ui_.setMenuText(kMenuAbout, t[TextMenuAbout]);

  const std::pair<int, int> captions[] = {
      {kMonitorGroup, TextRealTimeMonitor},
      {kLuxCaption, TextLuxLabel},
      {kModeCaption, TextModeLabel},
      {kRangeCaption, TextRangeLabel},
      {kMonitorButton, monitoring ? TextStopMonitor : TextMonitor},
      {kConnectionGroup, monitoring ? TextCommunicating : TextUutUnconnected},
      {kStatusGroup, TextStatus},
      {kModelCaption, TextModelLabel},
      {kVersionCaption, TextVersionLabel},
      {kPortCaption, TextPortLabel},
      {kTimeCaption, TextTimeLabel},
  };
  for (auto [control, entry] : captions) ui_.setText(kMainDialog, control, t[entry]);

  ui_.setTabText(kMainDialog, kPageTabs, 0, t[TextTabRecord]);
  ui_.setTabText(kMainDialog, kPageTabs, 1, t[TextTabGraph]);

  const std::pair<int, int> infoCaptions[] = {
      {kInfoCompanyCaption, TextCompany}, {kInfoModelCaption, TextModel},     {kInfoFunctionCaption, TextFunction},
      {kInfoRangeCaption, TextRange},     {kInfoDateCaption, TextDate},       {kInfoOperatorCaption, TextOperator},
      {kInfoTempHumidCaption, TextTempHumid}, {kInfoIntervalCaption, TextInterval},
      {kInfoBufferCaption, TextBuffer},   {kInfoMemoCaption, TextMemo},
  };
  for (auto [control, entry] : infoCaptions) ui_.setText(kRecordInfoPage, control, t[entry]);

  ui_.setColumnHeading(kRecordListPage, kRecordList, 0, t[TextRecordTimeHeading]);
  ui_.setColumnHeading(kRecordListPage, kRecordList, 1, t[TextLux]);
  ui_.setColumnHeading(kRecordListPage, kRecordList, 2, t[TextListColumn2]);
  ui_.setText(kRecordListPage, kPreviousButton, t[TextPrevious]);
  ui_.setText(kRecordListPage, kNextButton, t[TextNext]);
  ui_.setText(kRecordListPage, kJumpButton, t[TextJump]);
  ui_.setText(kRecordListPage, kRecordListLuxLabel, t[TextLux]);
  ui_.setTabText(kGraphPage, kGraphTabs, 0, t[TextLux]);

  const std::pair<int, int> recordControls[] = {
      {kStartCaption, TextStartLabel}, {kStopCaption, TextStopLabel},     {kStartButton, TextStartButton},
      {kStopButton, TextStopButton},   {kManualButton, TextManual},       {kCopyGraphButton, TextCopyGraph},
      {kSaveButton, TextSaveButton},   {kClearButton, TextClearButton},
  };
  for (auto [control, entry] : recordControls) ui_.setText(kMainDialog, control, t[entry]);

  // The mode combo is refilled only while a meter is monitored.
  if (monitoring) {
    ui_.setComboItems(kMainDialog, kModeCombo, {"LUX"});
    ui_.setComboSelection(kMainDialog, kModeCombo, session_.block.modeSelection());
  }
  run(hooks_.applyPageTexts);
}

void MainWindow::onCancelCommand() {
  // exiting_ makes repeated exit requests, whether from the menu or Escape, do nothing once
  // exiting has begun.
  if (exiting_) return;
  const LanguageTable& t = languageTable();
  // Exit is refused while recording or capturing runs.
  if (ask(hooks_.recordingRunning, false) || ask(hooks_.captureRunning, false)) {
    ui_.showMessage({t[TextStopRecordBeforeExit], MessageIcon::Warning});
    return;
  }
  // The default answer is No, so anything but Yes keeps the program running.
  if (ui_.showMessage({t[TextConfirmExit], MessageIcon::Information, MessageButtons::YesNo, MessageAnswer::No}) !=
      MessageAnswer::Yes)
    return;
  exiting_ = true;
  run(hooks_.stopRecordThreads);
  // A missing dataSaved hook counts as saved. Save As goes through the dispatcher to whatever
  // handler the record files set.
  if (!ask(hooks_.dataSaved, true)) {
    if (ui_.showMessage({t[TextSaveData], MessageIcon::Information, MessageButtons::YesNo, MessageAnswer::Yes}) ==
        MessageAnswer::Yes) {
      commands_.dispatch(kMenuSaveAs);
    } else {
      run(hooks_.recordsGivenUp);
    }
  }
  // The window rectangle is taken while the window is still shown, before it is hidden.
  if (hooks_.windowRect) settings_.windowRect = hooks_.windowRect();
  ui_.setWindowVisible(kMainDialog, false);
  // finishExit runs when the monitor has finished exiting.
  monitor_->exit([this] { finishExit(); });
}

void MainWindow::finishExit() {
  // ended_ makes the settings write and endProgram happen only once.
  if (ended_) return;
  ended_ = true;
  if (clock_) clock_->stopAndJoin();
  writeSettingsFile();
  run(hooks_.endProgram);
}

void MainWindow::writeSettingsFile() {
  settings_.currentPort = currentPort;
  settings_.currentBaud = currentBaud;
  settings_.autoConnect = monitor_->autoConnect() ? 1 : 0;
  // A negative model index from the identity leaves the saved index unchanged.
  settings_.modelIndex = session_.identity().modelIndex < 0 ? settings_.modelIndex : session_.identity().modelIndex;
  const SettingsWriteResult result = writeSettings(settingsFilePath(places_.dataDirectory), settings_);
  // Only these two outcomes show an error; other outcomes are silent.
  if (result.outcome == SettingsWriteOutcome::DataDirectoryMissing ||
      result.outcome == SettingsWriteOutcome::WriteFailed)
    ui_.showMessage({languageTable()[TextSystemError], MessageIcon::Error});
}

// With includeOpen false, the Open item and openAllowed_ are left as they were.
void MainWindow::onFileMenuState(bool grey, bool includeOpen) {
  if (includeOpen) {
    ui_.setMenuEnabled(kMenuOpen, !grey);
    openAllowed_ = !grey;
  }
  for (int command : {kMenuSave, kMenuSaveAs, kMenuSaveAsCsv}) ui_.setMenuEnabled(command, !grey);
  saveAllowed_ = !grey;
}

void MainWindow::onMemoryMenuState(bool grey) {
  // Nothing happens while no model is identified.
  if (session_.identity().modelIndex < 0) return;
  ui_.setMenuEnabled(kMenuReadMemory, !grey);
}

// Returns true only for Escape, and for Enter when paste-by-return is active or the focus is on
// the mode or range combo; the Ctrl shortcuts and F1 return false even when they run a command.
bool MainWindow::onKeyDown(Key key, bool ctrl, bool shift, int focusedControl) {
  switch (key) {
    case Key::Enter:
      if (ask(hooks_.pasteByReturnKeyActive, false)) {
        if (session_.meterConnected == 1) {
          // The paste is posted through the bridge, so it runs after the key handling instead of
          // inside it.
          bridge_.post([this] { run(hooks_.pasteByReturnKey); });
        } else {
          ui_.setFocus(kMainDialog, kMonitorButton);
          ui_.showMessage({languageTable()[TextMonitorStoppedReturnKey], MessageIcon::Information});
        }
        return true;
      }
      return focusedControl == kModeCombo || focusedControl == kRangeCombo;
    case Key::Escape:
      commands_.dispatch(kMenuExit);
      return true;
    case Key::O:
      if (ctrl && openAllowed_) commands_.dispatch(kMenuOpen);
      return false;
    case Key::S:
      // Ctrl+Shift+S runs Save As, and Ctrl+S runs Save.
      if (ctrl && saveAllowed_) commands_.dispatch(shift ? kMenuSaveAs : kMenuSave);
      return false;
    case Key::F1:
      commands_.dispatch(kMenuPdfManual);
      return false;
    case Key::Other:
      return false;
  }
  return false;
}

void MainWindow::onPasteCommand() {
  // 0 means the dialog is open, so a repeated command does nothing.
  if (shared_.pasteDialogClosed == 0) return;
  shared_.pasteDialogClosed = 0;
  // The dialog is created on first use only.
  if (!pasteDialogMade_) {
    run(hooks_.createPasteDialog);
    pasteDialogMade_ = true;
  }
  run(hooks_.showPasteDialog);
}

void MainWindow::onPasteDialogClosed() { shared_.pasteDialogClosed = 1; }

void MainWindow::onWindowMoved(int x, int y) {
  // The paste dialog follows the window only while it is open.
  if (shared_.pasteDialogClosed == 0 && hooks_.pasteDialogFollow) hooks_.pasteDialogFollow(x, y);
}

void MainWindow::onLanguageCommand(int command) {
  // Commands other than the two languages are ignored.
  if (command != kMenuJapanese && command != kMenuEnglish) return;
  const int old = normalizeLanguageCode(settings_.language);
  ui_.setMenuChecked(kLanguageCommands[old], false);
  ui_.setMenuEnabled(kLanguageCommands[old], true);
  settings_.language = command == kMenuJapanese ? kLanguageJapanese : kLanguageEnglish;
  ui_.setMenuChecked(kLanguageCommands[settings_.language], true);
  ui_.setMenuEnabled(kLanguageCommands[settings_.language], false);
  FillLanguageTable(settings_.language);
  applyMainWindowTexts();
  ui_.setWindowVisible(kMainDialog, false);
  ui_.setWindowVisible(kMainDialog, true);
}

std::string MainWindow::manualPath() const {
  // The suffix comes from the language table, so each language opens its own manual file.
  return places_.programDirectory + "/Manuals/LX5810appli_UsersManual" + languageTable()[TextManualFileSuffix];
}

void MainWindow::onManualCommand() {
  const std::string path = manualPath();
  // No viewer, or one that gave up: the user learns where the manual is.
  const auto viewerFailed = [this, path] {
    MessageRequest box;
    box.text = fileProblemMessage(FileProblem::NoViewer, path, {}, languageTable().language());
    box.icon = MessageIcon::Warning;
    ui_.showMessage(box);
  };
  // A missing hook, or one that returns false, shows the shell error. A viewer that fails later
  // calls viewerFailed instead.
  if (hooks_.openDocument && hooks_.openDocument(path, viewerFailed)) return;
  ui_.showMessage({languageTable()[TextShellError]});
}

void MainWindow::onAboutCommand() { run(hooks_.showAbout); }

void MainWindow::onTabSelected(int item) {
  ui_.setVisible(kMainDialog, kRecordInfoPage, false);
  ui_.setVisible(kMainDialog, kRecordInfoPage, true);
  // Item 0 is the record list with the Manual button, and item 1 is the graph with the Copy Graph
  // button.
  ui_.setVisible(kMainDialog, kRecordListPage, item == 0);
  ui_.setVisible(kMainDialog, kManualButton, item == 0);
  ui_.setVisible(kMainDialog, kGraphPage, item == 1);
  ui_.setVisible(kMainDialog, kCopyGraphButton, item == 1);
}

void MainWindow::onDeviceChange() {
  monitor_->onDeviceChange();
  // The port list is refreshed only when both the shared flag and the dialog say it is open.
  if (shared_.settingsDialogOpen.load() != 0 && settingsDialog_->isOpen()) {
    settingsDialog_->refreshPortList(portList().snapshot(), currentPort);
  }
}

void MainWindow::onSettingCommand() {
  if (settingsDialog_->isOpen()) return;
  // The mode is remembered so that onSettingsOk can report whether the time display mode changed.
  timeDisplayModeAtOpening_ = settings_.timeDisplayMode;
  settingsDialog_->open(portList().snapshot(), currentPort, ask(hooks_.recordingRunning, false));
}

void MainWindow::onSettingsCancel() { settingsDialog_->onCancel(); }

void MainWindow::onSettingsOk() {
  // When the dialog's onOk returns false, nothing is applied.
  if (!settingsDialog_->onOk()) return;
  monitor_->applySettings(settingsDialog_->selectedPortNumber(), settings_.autoConnect != 0, settings_.baudIndex);
  if (hooks_.settingsApplied) hooks_.settingsApplied(settings_.timeDisplayMode != timeDisplayModeAtOpening_);
}

}  // namespace lmv
