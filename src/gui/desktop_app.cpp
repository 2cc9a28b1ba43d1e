#include "gui/desktop_app.h"

#include <QAction>

#include <QCoreApplication>
#include <QProcess>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "logbook/logbook_file.h"
#include "base/paths.h"
#include "base/preferences.h"
#include "files/held_files.h"
#include "files/record_file.h"
#include "gui/record/clear_dialog.h"
#include "gui/record/qt_file_chooser.h"
#include "record/record_clock.h"
#include "gui/record/record_pages.h"
#include "link/explicit_ports.h"
#include "link/port_list.h"
#include "record/record_controls.h"
#include "ui/language_table.h"
#include "gui/kit/widget_ids.h"
#include "gui/logbook/logbook_window.h"
#include "gui/main_window_widget.h"
#include "memory/memory_dialog.h"
#include "gui/memory_window.h"
#include "gui/meter_dialogs.h"
#include "gui/qt_ui_host.h"
#include "gui/settings_window.h"
#include "gui/analysis/analysis_window.h"
#include "gui/alarms/alarms_window.h"
#include "gui/emergency/emergency_window.h"
#include "gui/survey/survey_window.h"
#include "simulator.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"
#include "ui/window_placement.h"

namespace lmv::gui {
namespace {

// The preferences' key of the CSV files' character set.
constexpr char kCsvEncodingKey[] = "csvEncoding";

}  // namespace
namespace {

// A first start places the window this far from where the system would.
constexpr int kFirstStartOffset = 80;

}  // namespace

// The rest of the main window as the recording sees it: the live settings,
// the connected meter and the menu-state handlers. The recording is made
// before the main window's logic and the paste dialog: they are attached
// once made, and detached before they go.
class DesktopRecordEnvironment final : public RecordEnvironment {
 public:
  DesktopRecordEnvironment(MeterSession& session, const AppSettings& settings)
      : session_(session), settings_(settings) {}
  void attach(MainWindow* logic, PasteDialog* paste) {
    logic_ = logic;
    paste_ = paste;
  }
  RecordSettings recordSettings() const override { return recordSettingsOf(settings_); }
  RecordHeader recordHeader() const override { return recordHeaderOf(settings_); }
  bool statusInvalid() const override { return session_.block.statusInvalid() != 0; }
  bool meterConnected() const override { return session_.meterConnected != 0; }
  MeterIdentity connectedMeter() const override { return session_.identity(); }
  bool captureRunning() const override { return paste_ && paste_->capture().captureRunning(); }
  std::string languageText(int entry) const override { return languageTable().text(entry); }
  void memoryMenuState(int grey) override {
    if (logic_) logic_->onMemoryMenuState(grey != 0);
  }
  void fileMenuState(int grey, int leaveOpen) override {
    if (logic_) logic_->onFileMenuState(grey != 0, leaveOpen == 0);
  }

 private:
  MeterSession& session_;
  const AppSettings& settings_;
  MainWindow* logic_ = nullptr;
  PasteDialog* paste_ = nullptr;
};

namespace {

std::string executableBaseName() {
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return name.isEmpty() ? std::string("lumetrevisor") : name.toStdString();
}

}  // namespace

DesktopApp::DesktopApp(DesktopOptions options) : options_(std::move(options)) {
  PathEnvironment environment = currentPathEnvironment();
  // Pictures, Manuals and Languages: beside the executable, or in the files
  // folder of an installed program.
  if (options_.programDirectory.empty()) {
    options_.programDirectory = programFilesDirectory(environment);
  } else {
    environment.programDirectory = options_.programDirectory;
  }
  if (options_.dataDirectory.empty()) options_.dataDirectory = dataDirectory(environment);
  if (options_.applicationName.empty()) options_.applicationName = executableBaseName();

  host_ = std::make_unique<QtUiHost>(QString::fromStdString(options_.applicationName));
  bridge_ = std::make_unique<UiBridge>(*host_);
  recordEnvironment_ = std::make_unique<DesktopRecordEnvironment>(session_, settings_);
  recording_ = std::make_unique<Recording>(*host_, session_.handOver, recordClock(), *recordEnvironment_,
                                           shared_.recording, shared_.recordStartPending);
  window_ = std::make_unique<MainWindowWidget>();
  pages_ = std::make_unique<RecordPages>(*recording_, window_.get());
  pages_->placeIn(window_->page(kRecordInfoPage), window_->page(kRecordListPage), window_->page(kGraphPage));
  chooser_ = std::make_unique<QtFileChooser>(window_.get());

  usbCheck_ = new UsbCheckWindow(window_.get());
  zeroAdjust_ = new ZeroAdjustWindow(window_.get());
  about_ = new AboutWindow(window_.get());
  host_->setMenuBar(window_->menuBar());

  logic_ = std::make_unique<MainWindow>(*host_, session_, shared_, settings_, mainWindowHooks(), monitorHooks());
  files_ = std::make_unique<RecordFileCommands>(*host_, *chooser_, *recording_, *recordEnvironment_, settings_,
                                                languageTable());
  journal_ = std::make_unique<RecordJournal>(journalFilePath(options_.dataDirectory), settings_, *recording_);
  recording_->setJournal(journal_.get());
  files_->setJournal(journal_.get());
  preferences_ = std::make_unique<Preferences>(preferencesFilePath(options_.dataDirectory));
  files_->setPreferences(preferences_.get());
  files_->setHeldFiles([this] { return heldFiles(); });
  session_.setRecordingHooks({[this] { return shared_.recording.load() != 0; }, [this] { recording_->stop(); }});
  paste_ = std::make_unique<PasteFeature>(services(), pasteHooks(), [this] { logic_->onPasteDialogClosed(); });
  recordEnvironment_->attach(logic_.get(), &paste_->dialog());
  settingsWindow_ = new SettingsWindow(window_.get(), logic_->settingsDialog());
  connect(settingsWindow_, &SettingsWindow::okClicked, this, [this] { logic_->onSettingsOk(); });
  connect(settingsWindow_, &SettingsWindow::cancelClicked, this, [this] { logic_->onSettingsCancel(); });

  // Menus and keys alike run their commands through the window's dispatcher.
  CommandDispatcher& commands = logic_->commands();
  commands.on(kMenuOpen, [this] { files_->onOpen(); });
  commands.on(kMenuSave, [this] { files_->onSave(); });
  commands.on(kMenuSaveAs, [this] { files_->onSaveAs(); });
  commands.on(kMenuSaveAsCsv, [this] { files_->onSaveAsCsv(); });
  connect(window_.get(), &MainWindowWidget::commandTriggered, this, [this](int command) { logic_->onCommand(command); });
  connect(window_.get(), &MainWindowWidget::buttonClicked, this, &DesktopApp::onButton);
  connect(window_.get(), &MainWindowWidget::modeActivated, this,
          [this](int index) { logic_->monitor().onModeSelected(index); });
  connect(window_.get(), &MainWindowWidget::rangeActivated, this,
          [this](int index) { logic_->monitor().onRangeSelected(index); });
  connect(window_.get(), &MainWindowWidget::tabSelected, this, [this](int index) { logic_->onTabSelected(index); });
  connect(window_.get(), &MainWindowWidget::closeRequested, this, [this] { logic_->onCancelCommand(); });
  memory_ = std::make_unique<MemoryFeature>(services());
  memory_->dialog().setHeldFiles([this] { return heldFiles(); });
  // The CSV character set of the last run (a word the program does not know
  // gives the locale's, as always).
  logic_->settingsDialog().setCsvEncoding(
      csvEncodingFromWord(preferences_->value(kCsvEncodingKey)).value_or(CsvEncoding::Locale));
  applyCsvEncoding(false);
  connect(window_.get(), &MainWindowWidget::moved, this, [this](int x, int y) { logic_->onWindowMoved(x, y); });
  connect(zeroAdjust_, &ZeroAdjustWindow::tryAgainClicked, this,
          [this] { logic_->monitor().zeroAdjustDialog().onTryAgain(); });
  connect(zeroAdjust_, &ZeroAdjustWindow::cancelClicked, this,
          [this] { logic_->monitor().zeroAdjustDialog().onCancel(); });
  window_->setKeyHandler(
      [this](Key key, bool ctrl, bool shift, int focused) { return logic_->onKeyDown(key, ctrl, shift, focused); });
}

DesktopApp::~DesktopApp() {
  // A viewer still open stays open: only the xdg-open that waits for it goes.
  for (QProcess* viewer : viewers_) {
    viewer->disconnect();
    viewer->kill();
    viewer->waitForFinished(1000);
    delete viewer;
  }
  viewers_.clear();
  if (watcherSubscription_) watcher_.unsubscribe(watcherSubscription_);
  watcher_.stop();
  bridge_->close();
  // The settings window works on the logic's dialog: it goes first.
  delete settingsWindow_;
  settingsWindow_ = nullptr;
  // The paste windows work on the paste dialog's logic; its capture and
  // connect threads are joined before the session and the host go. The
  // office and the user's documents stay open.
  recordEnvironment_->attach(logic_.get(), nullptr);
  paste_.reset();
  session_.setRecordingHooks({});
  recording_->stop();
  recording_->setJournal(nullptr);
  files_->setJournal(nullptr);
  files_->setPreferences(nullptr);
  // A download still running is stopped and joined while the port, the
  // window and the host it reports to are all there.
  memory_.reset();
  recordEnvironment_->attach(nullptr, nullptr);
  logic_.reset();
  if (demo_) {
    ExplicitPorts::instance().remove(demo_->slavePath());
    demo_->stop();
  }
}

MonitorHooks DesktopApp::monitorHooks() {
  MonitorHooks hooks;
  hooks.stopRecordingThreads = [this] {
    recording_->stopTimer();
    if (paste_) paste_->dialog().capture().stopCapture();
  };
  hooks.connected = [this](const MeterIdentity& meter) { recording_->onMeterConnected(meter); };
  hooks.disconnected = [this] {
    if (paste_) paste_->dialog().capture().onMonitorStopped();
    recording_->onMeterDisconnected();
  };
  hooks.runMemoryDownload = [this](std::function<void()> done) { memory_->run(std::move(done)); };
  return hooks;
}

DesktopServices DesktopApp::services() {
  return {*host_, session_, settings_, languageTable(), *chooser_, window_.get(), recordClock()};
}

RecordClock& DesktopApp::recordClock() { return options_.recordClock ? *options_.recordClock : systemRecordClock(); }

PasteHooks DesktopApp::pasteHooks() {
  PasteHooks hooks;
  hooks.meterConnected = [this] { return session_.meterConnected != 0; };
  hooks.recordingRunning = [this] { return recording_->isRecording(); };
  hooks.memoryMenuState = [this](int grey) { logic_->onMemoryMenuState(grey != 0); };
  hooks.focusMonitorButton = [this] {
    window_->activateWindow();
    host_->setFocus(kMainDialog, kMonitorButton);
  };
  return hooks;
}

void DesktopApp::applyPasteRecordSettings() {
  paste_->dialog().capture().setRecordSettings(recordSettingsOf(settings_));
}

MainWindowHooks DesktopApp::mainWindowHooks() {
  MainWindowHooks hooks;
  hooks.recordingRunning = [this] { return recording_->isRecording(); };
  hooks.captureRunning = [this] { return paste_ && paste_->dialog().capture().captureRunning(); };
  hooks.dataSaved = [this] { return recording_->store().state.dataSaved != 0; };
  hooks.stopRecordThreads = [this] {
    recording_->stop();
    if (paste_) paste_->dialog().capture().stopCapture();
  };
  hooks.pasteByReturnKeyActive = [this] { return paste_ && paste_->dialog().capture().capturesByReturnKey(); };
  hooks.pasteByReturnKey = [this] { paste_->dialog().capture().onPasteByReturnKey(); };
  hooks.createPasteDialog = [this] { paste_->createWindows(); };
  hooks.showPasteDialog = [this] { paste_->dialog().show(); };
  hooks.pasteDialogFollow = [this](int x, int y) { paste_->dialog().onMainWindowMoved(x, y); };
  hooks.recordsGivenUp = [this] { journal_->discard(); };
  // The pages have their fixed sizes: the graph is laid out on its plot.
  hooks.initialisePages = [this] { recording_->initialise(pages_->plotRect()); };
  hooks.applyPageTexts = [this] {
    qtTranslation_.apply(programLanguage().get());
    pages_->applyTexts(languageTable());
    if (paste_) paste_->dialog().applyTexts();
    if (survey_) survey_->applyTexts();
    if (analysis_) analysis_->applyTexts();
    if (emergency_) emergency_->applyTexts();
    if (alarms_) alarms_->applyTexts();
    for (LogbookWindow* logbook : window_->findChildren<LogbookWindow*>()) logbook->applyTexts();
    // Every window of the program is the main window's child.
    renameSpoken(window_.get());
  };
  hooks.showSurveyWindow = [this] { showSurveyWindow(); };
  hooks.showAnalysisWindow = [this] { showAnalysisWindow(); };
  hooks.showEmergencyWindow = [this] { showEmergencyWindow(); };
  hooks.showAlarmsWindow = [this] { showAlarmsWindow(); };
  hooks.settingsApplied = [this](bool timeDisplayModeChanged) {
    recording_->onSettingsApplied(timeDisplayModeChanged);
    applyPasteRecordSettings();
    applyCsvEncoding(true);
  };
  hooks.openDocument = [this](const std::string& path, std::function<void()> viewerFailed) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) return false;
    openWithViewer(file, std::move(viewerFailed));
    return true;
  };
  hooks.showAbout = [this] {
    about_->setWindowTitle(QString::fromStdString(languageTable()[TextAboutTitle]));
    about_->exec();
  };
  // The stored rectangle is the window's own, without the frame the window
  // manager adds, and it is put back as such: mixing the two made the
  // window creep by the title bar's height at every start.
  hooks.placeWindow = [this](std::optional<IntRect> rect) { placeMainWindow(rect); };
  hooks.windowRect = [this] {
    const QRect r = window_->geometry();
    return IntRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  };
  hooks.endProgram = [this] {
    window_->allowClose();
    window_->close();
    emit finished();
  };
  return hooks;
}

std::vector<HeldFile> DesktopApp::heldFiles() const {
  const std::string& data = options_.dataDirectory;
  const RecordStore& store = recording_->store();
  std::vector<HeldFile> held = {
      {HeldFileKind::SettingsFile, settingsFilePath(data)},
      {HeldFileKind::Preferences, preferencesFilePath(data)},
      {HeldFileKind::Journal, journalFilePath(data)},
      {HeldFileKind::RecordFile, store.state.fileBound == 1 ? store.recordFilePath : std::string()},
      {HeldFileKind::Workbook, survey_ ? survey_->workbookPath() : std::string()},
      {HeldFileKind::AnalysisRecordFile, analysis_ ? analysis_->recordFilePath() : std::string()},
      {HeldFileKind::EmergencyTestFile, emergency_ ? emergency_->testFilePath() : std::string()},
  };
  for (const LogbookWindow* logbook : window_->findChildren<LogbookWindow*>())
    held.push_back({HeldFileKind::Logbook, logbook->logbookPath()});
  return held;
}

void DesktopApp::openLogbook(const QString& path) {
  LogbookWindowContext context;
  context.preferences = preferences_.get();
  context.ui = host_.get();
  context.heldFiles = [this] { return heldFiles(); };
  context.csvSymbols = [this] { return csvSymbols(settings_.decimalSymbol, settings_.listSeparator); };
  context.csvEncoding = [this] { return logic_->settingsDialog().csvEncoding(); };
  openLogbookWindow(path, std::move(context), window_.get());
}

void DesktopApp::openWithViewer(const QString& file, std::function<void()> failed) {
  // xdg-open hands the file to the desktop's viewer; when it finds none it
  // ends with a status other than 0 and tells only its standard error, so
  // the program watches it (without waiting: the window goes on).
  auto* process = new QProcess(this);
  viewers_.push_back(process);
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({file});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  const auto done = [this, process] {
    viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), process), viewers_.end());
    process->deleteLater();
  };
  connect(process, &QProcess::finished, this, [failed, done](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) failed();
    done();
  });
  connect(process, &QProcess::errorOccurred, this, [failed, done](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    failed();
    done();
  });
  process->start();
}

void DesktopApp::applyCsvEncoding(bool keep) {
  const CsvEncoding encoding = logic_->settingsDialog().csvEncoding();
  files_->setCsvEncoding(encoding);
  memory_->setCsvEncoding(encoding);
  if (survey_) survey_->setCsvEncoding(encoding);
  if (analysis_) analysis_->setCsvEncoding(encoding);
  if (keep && preferences_) preferences_->setValue(kCsvEncodingKey, csvEncodingWord(encoding));
}

SurveyWindow& DesktopApp::showSurveyWindow() {
  // A child of the main window: it goes with it.
  if (!survey_) {
    survey_ = new SurveyWindow(session_, settings_, preferences_.get(), window_.get());
    survey_->setCsvEncoding(logic_->settingsDialog().csvEncoding());
    survey_->setHeldFiles([this] { return heldFiles(); });
  }
  survey_->showWindow();
  return *survey_;
}

void DesktopApp::openGivenFile(const QString& file) {
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
  if (file.isEmpty()) return;
  if (file.endsWith(QLatin1String(".lxsv"), Qt::CaseInsensitive)) {
    showSurveyWindow().openWorkbook(file);
    return;
  }
  if (isLogbookFile(file.toStdString())) {
    openLogbook(file);
    return;
  }
  files_->openGiven(file.toStdString());
}

AnalysisWindow& DesktopApp::showAnalysisWindow() {
  // A child of the main window: it goes with it.
  if (!analysis_) {
    analysis_ = new AnalysisWindow(recording_->store(), settings_, session_, *host_, preferences_.get(), window_.get());
    analysis_->setCsvEncoding(logic_->settingsDialog().csvEncoding());
    analysis_->setHeldFiles([this] { return heldFiles(); });
    analysis_->setLogbookOpener([this](const QString& path) { openLogbook(path); });
  }
  analysis_->showWindow();
  return *analysis_;
}

AlarmsWindow& DesktopApp::showAlarmsWindow() {
  // A child of the main window: it goes with it.
  if (!alarms_) alarms_ = new AlarmsWindow(session_, preferences_.get(), window_.get());
  alarms_->showWindow();
  return *alarms_;
}

EmergencyWindow& DesktopApp::showEmergencyWindow() {
  // A child of the main window: it goes with it.
  if (!emergency_) {
    emergency_ = new EmergencyWindow(session_, preferences_.get(), window_.get());
    emergency_->setHeldFiles([this] { return heldFiles(); });
  }
  emergency_->showWindow();
  return *emergency_;
}

void DesktopApp::placeMainWindow(std::optional<IntRect> stored) {
  QPoint origin(kFirstStartOffset, kFirstStartOffset);
  if (stored && stored->right > stored->left && stored->bottom > stored->top) {
    origin = QPoint(stored->left, stored->top);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    origin += screen->availableGeometry().topLeft();
  }
  // The window's own rectangle, without the frame: as windowRect reads it.
  window_->setGeometry(QRect(origin, window_->size()));
  keepMainWindowOnScreen();
}

void DesktopApp::keepMainWindowOnScreen() {
  // The window's size as it is laid out now: the menu bar gets its height
  // only once its captions are there, and the frame once the window
  // manager has framed the window; so this runs again after both.
  const QRect client = window_->geometry();
  QScreen* screen = QGuiApplication::screenAt(client.center());
  if (!screen) screen = QGuiApplication::screenAt(client.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QMargins m = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
  const IntRect inside =
      keepInside({client.left(), client.top(), client.right() + 1, client.bottom() + 1},
                 {m.left(), m.top(), m.right(), m.bottom()},
                 {available.left(), available.top(), available.right() + 1, available.bottom() + 1});
  if (inside.left != client.left() || inside.top != client.top())
    window_->setGeometry(QRect(QPoint(inside.left, inside.top), client.size()));
}

bool DesktopApp::start(std::string* error) {
  if (options_.demo) {
    sim::MeterConfig config;
    std::string sourceError;
    if (auto source = sim::IlluminanceSource::parse("sine:800:400:20", &sourceError)) config.source = *source;
    demo_ = std::make_unique<sim::Simulator>(std::move(config));
    // Some stored readings, for Option > Read Memory Data.
    demo_->withMeter([](sim::MeterModel& m) { m.fillMemory({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); });
    if (!demo_->start(error)) {
      demo_.reset();
      return false;
    }
    ExplicitPorts::instance().add(demo_->slavePath(), demo_->friendlyName());
  }
  window_->show();
  logic_->startUp({options_.programDirectory, options_.dataDirectory});
  // Laid out with its captions now; the frame may follow later.
  keepMainWindowOnScreen();
  connect(window_.get(), &MainWindowWidget::framed, this, &DesktopApp::keepMainWindowOnScreen);
  applyPasteRecordSettings();
  // Alarms kept from an earlier run watch at once, their window closed.
  if (preferences_ && std::atoi(preferences_->value("alarms", "0").c_str()) > 0) {
    alarms_ = new AlarmsWindow(session_, preferences_.get(), window_.get());
    alarms_->startWatching();
  }
  if (demo_) {
    // The demo meter is the port to use, whatever the settings named.
    if (auto port = ExplicitPorts::instance().entries(); !port.empty())
      for (const ExplicitPort& p : port)
        if (p.devicePath == demo_->slavePath()) currentPort = p.portNumber;
  }
  // Records of a run of the program that ended abnormally.
  files_->offerRecovery();
  watcherSubscription_ = watcher_.subscribe([this] {
    bridge_->post([this] { logic_->onDeviceChange(); });
  });
  watcher_.start();
  return true;
}

void DesktopApp::onButton(int control) {
  switch (control) {
    case kMonitorButton:
      logic_->monitor().onMonitorButton();
      return;
    case kZeroAdjustButton:
      logic_->monitor().onZeroAdjustButton();
      return;
    case kStartButton:
      recording_->onStart();
      return;
    case kStopButton:
      recording_->onStop();
      return;
    case kManualButton:
      recording_->onManual();
      return;
    case kCopyGraphButton:
      pages_->graph()->copyGraph();
      return;
    case kSaveButton:
      files_->onSaveAs();
      return;
    case kClearButton:
      onClearButton();
      return;
    default:
      return;
  }
}

void DesktopApp::onClearButton() {
  ClearDialog dialog(languageTable(), window_.get());
  if (const std::optional<bool> all = dialog.ask()) recording_->clearRecords(*all);
}

}  // namespace lmv::gui
