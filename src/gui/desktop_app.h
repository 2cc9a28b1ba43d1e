#pragma once
// The desktop program put together: the widgets, the UiHost on them, the
// main window's logic, the device watcher and, with --demo, the built-in
// simulated meter. Every connection between them is made here.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/shared_state.h"
#include "gui/desktop_services.h"
#include "files/record_file_commands.h"
#include "files/record_journal.h"
#include "record/recording.h"
#include "link/device_watcher.h"
#include "link/meter_session.h"
#include "gui/memory_feature.h"
#include "ui/ui_bridge.h"
#include "sheet/paste_dialog.h"
#include "gui/qt_translation.h"
#include "gui/sheet/paste_feature.h"

class QProcess;

namespace lmv {
class MemoryDialog;
class Preferences;
}

namespace lmv::sim {
class Simulator;
}

namespace lmv::gui {

class AboutWindow;
class AnalysisWindow;
class EmergencyWindow;
class AlarmsWindow;
class DesktopRecordEnvironment;
class ExcelOpenWindow;
class PasteWindow;
class QtFileChooser;
class RecordPages;
class MainWindowWidget;
class MemoryWindow;
class QtUiHost;
class SettingsWindow;
class SurveyWindow;
class UsbCheckWindow;
class ZeroAdjustWindow;

struct DesktopOptions {
  // Start the built-in simulated meter and list it as a meter port.
  bool demo = false;
  // Where Pictures, Manuals and Languages are; empty: beside the executable.
  std::string programDirectory;
  // Where the settings file is; empty: as the program decides.
  std::string dataDirectory;
  // The message boxes' caption; empty: the executable's base name.
  std::string applicationName;
  // The clock the recording and the spreadsheet capture time samples by;
  // nullptr: the system's (tests drive one of their own).
  RecordClock* recordClock = nullptr;
};

class DesktopApp : public QObject {
  Q_OBJECT
 public:
  explicit DesktopApp(DesktopOptions options);
  ~DesktopApp() override;

  // Runs the start-up sequence and shows the window; false when the demo
  // meter could not be started (error says why).
  bool start(std::string* error = nullptr);

  MainWindowWidget& window() { return *window_; }
  QtUiHost& host() { return *host_; }
  MainWindow& logic() { return *logic_; }
  MeterSession& session() { return session_; }
  SharedState& shared() { return shared_; }
  ZeroAdjustWindow& zeroAdjustWindow() { return *zeroAdjust_; }
  SettingsWindow& settingsWindow() { return *settingsWindow_; }
  MemoryWindow& memoryWindow() { return memory_->window(); }
  MemoryDialog& memoryDialog() { return memory_->dialog(); }
  sim::Simulator* demoMeter() { return demo_.get(); }
  DeviceWatcher& deviceWatcher() { return watcher_; }
  Recording& recording() { return *recording_; }
  RecordPages& recordPages() { return *pages_; }
  RecordFileCommands& fileCommands() { return *files_; }
  PasteDialog& pasteDialog() { return paste_->dialog(); }
  // Made by the first Option/Paste Record Data to Excel.
  PasteWindow* pasteWindow() { return paste_->window(); }
  ExcelOpenWindow* excelOpenWindow() { return paste_->openWindow(); }
  // Made by the first Option > Lighting Survey.
  SurveyWindow* surveyWindow() { return survey_; }
  // Shows the survey window, made the first time.
  SurveyWindow& showSurveyWindow();
  // A file from outside (the command line, a second start): a survey
  // workbook opens in the survey window, anything else as File > Open
  // would open it (not while a recording runs). Empty: the window is only
  // brought to the front.
  void openGivenFile(const QString& file);
  // Made by the first Option > Analyze Records.
  AnalysisWindow* analysisWindow() { return analysis_; }
  // Desktop viewers (xdg-open) started for the manual and not yet ended.
  size_t viewersRunning() const { return viewers_.size(); }
  // Shows the analysis window, made the first time.
  AnalysisWindow& showAnalysisWindow();
  // Made by the first Option > Emergency Lighting Test.
  EmergencyWindow* emergencyWindow() { return emergency_; }
  EmergencyWindow& showEmergencyWindow();
  // Made by the first Option > Alarms, or at start-up when alarms were kept.
  AlarmsWindow* alarmsWindow() { return alarms_; }
  AlarmsWindow& showAlarmsWindow();
  Preferences& preferences() { return *preferences_; }

 signals:
  // The exit sequence has ended: the program ends.
  void finished();

 private:
  void onButton(int control);
  MainWindowHooks mainWindowHooks();
  MonitorHooks monitorHooks();
  PasteHooks pasteHooks();
  void onClearButton();
  // The main window at its stored place (nothing: the first-start place),
  // moved wholly onto the screen.
  void placeMainWindow(std::optional<IntRect> stored);
  void keepMainWindowOnScreen();
  // What the windows share, for the features.
  DesktopServices services();
  RecordClock& recordClock();
  // The paste dialog's copy of the record settings: at start-up and after
  // every Settings OK.
  void applyPasteRecordSettings();
  // The CSV character set the settings dialog confirmed, to every writer of
  // CSV files; with keep, also into the preferences for the next run.
  void applyCsvEncoding(bool keep);
  // The files the program holds now, which no save or export may write.
  // A logbook in a window of its own.
  void openLogbook(const QString& path);
  std::vector<HeldFile> heldFiles() const;
  // Shows file with the desktop's viewer; failed runs when none showed it.
  void openWithViewer(const QString& file, std::function<void()> failed);
  std::vector<QProcess*> viewers_;  // xdg-open runs still going

  DesktopOptions options_;
  // The program's settings: before everything that reads them, so that they
  // are there until the last of those has gone.
  AppSettings settings_;
  MeterSession session_;
  SharedState shared_;
  std::unique_ptr<sim::Simulator> demo_;
  std::unique_ptr<QtUiHost> host_;
  // Every sample the recording takes, on disk until it is saved; goes after
  // the recording that writes to it.
  std::unique_ptr<RecordJournal> journal_;
  // What the program keeps between runs beside the settings file.
  std::unique_ptr<Preferences> preferences_;
  // The recording outlives the window: its pages' widgets observe it.
  std::unique_ptr<DesktopRecordEnvironment> recordEnvironment_;
  std::unique_ptr<Recording> recording_;
  std::unique_ptr<MainWindowWidget> window_;
  std::unique_ptr<RecordPages> pages_;
  std::unique_ptr<QtFileChooser> chooser_;
  std::unique_ptr<RecordFileCommands> files_;
  UsbCheckWindow* usbCheck_ = nullptr;
  ZeroAdjustWindow* zeroAdjust_ = nullptr;
  AboutWindow* about_ = nullptr;
  SettingsWindow* settingsWindow_ = nullptr;
  SurveyWindow* survey_ = nullptr;
  QtTranslation qtTranslation_;
  AnalysisWindow* analysis_ = nullptr;
  EmergencyWindow* emergency_ = nullptr;
  AlarmsWindow* alarms_ = nullptr;
  std::unique_ptr<MemoryFeature> memory_;
  DeviceWatcher watcher_;
  int watcherSubscription_ = 0;
  // The device watcher's way to the user-interface thread.
  std::unique_ptr<UiBridge> bridge_;
  // Declared last: their threads stop first, the paste dialog's before the
  // main window's (its capture reads what the measurement hands over).
  std::unique_ptr<MainWindow> logic_;
  std::unique_ptr<PasteFeature> paste_;
};

}  // namespace lmv::gui
