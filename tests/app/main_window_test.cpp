// The main window's own flows on a recording UiHost: start-up state, exit
// sequence, menu states, keys, language switch and the manual.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/paths.h"
#include "fake_ui_host.h"
#include "link/explicit_ports.h"
#include "link/port_list.h"
#include "link/port_numbering.h"
#include "monitor_start.h"
#include "record/record_controls.h"
#include "sim_fixture.h"
#include "test_files.h"
#include "ui/language_table.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"
#include "ui/settings_controls.h"

namespace lmv::test {
namespace {

// Builds a MainWindow on a FakeUiHost and turns every hook into a counter, a vector or a fixture
// flag, so a test calls the window's handlers directly and then reads what the window asked of the
// host and the hooks. The hooks read recording, capturing, saved and returnKeyLinked at the moment
// they are called, so a test may change these flags between calls.
class MainWindowTest : public ::testing::Test {
 protected:
  // The locale is fixed and the ports environment variable removed so that results do not depend
  // on the machine running the tests. Both program places point at the temporary directory, so
  // settings, language files and manuals are all looked for there.
  void SetUp() override {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv(kPortsEnvironmentVariable);
    places = {dir.path(), dir.path()};
  }
  // The window goes before the simulated meter it may still be talking to. The process-wide port
  // list is emptied so that no port from this test stays listed for the next one.
  void TearDown() override {
    window.reset();
    meter.reset();
    portList().replace({});
  }

  // Unless automatic connection is asked for, a settings file with it switched off is written, but
  // only when none exists yet. A test that removed or prepared its own file keeps its choice. The
  // port saved in that file is the simulated meter's, or 1000 when the test has no meter. Open,
  // Save and Save As are bound to counters after construction and before startUp.
  void start(bool autoConnect = false) {
    if (!autoConnect) {
      // A settings file that switches automatic connection off.
      if (!std::filesystem::exists(settingsFilePath(dir.path()))) {
        AppSettings s;
        s.autoConnect = 0;
        s.currentPort = meter ? meter->portNumber() : 1000;
        writeSettings(settingsFilePath(dir.path()), s);
      }
    }
    MainWindowHooks hooks;
    hooks.recordingRunning = [this] { return recording; };
    hooks.captureRunning = [this] { return capturing; };
    hooks.dataSaved = [this] { return saved; };
    hooks.stopRecordThreads = [this] { ++recordThreadStops; };
    hooks.recordsGivenUp = [this] { ++givenUp; };
    // Keeps the path and the viewer-failed callback so a test can later play the desktop reporting
    // that no viewer showed the file. The hook reports success only when the file exists; its
    // content is never read.
    hooks.openDocument = [this](const std::string& path, std::function<void()> viewerFailed) {
      openedDocuments.push_back(path);
      this->viewerFailed = std::move(viewerFailed);
      return std::filesystem::exists(path);
    };
    hooks.endProgram = [this] { ++ends; };
    hooks.settingsApplied = [this](bool timeDisplayChanged) { settingsApplied.push_back(timeDisplayChanged); };
    hooks.pasteByReturnKeyActive = [this] { return returnKeyLinked; };
    hooks.pasteByReturnKey = [this] { ++returnKeyPastes; };
    hooks.createPasteDialog = [this] { ++pasteCreates; };
    hooks.showPasteDialog = [this] { ++pasteShows; };
    hooks.pasteDialogFollow = [this](int x, int y) { follows.emplace_back(x, y); };
    window = std::make_unique<MainWindow>(ui, session, shared, settings, std::move(hooks));
    window->commands().on(kMenuOpen, [this] { ++opens; });
    window->commands().on(kMenuSave, [this] { ++saves; });
    window->commands().on(kMenuSaveAs, [this] { ++saveAses; });
    window->startUp(places);
  }

  // Pumps the fake host's queue until the endProgram hook has run. Returns false if that has not
  // happened within two minutes.
  bool exitFinished() {
    return ui.pumpUntil([&] { return ends > 0; }, std::chrono::minutes(2));
  }

  TempDir dir;
  ProgramPlaces places;
  FakeUiHost ui;
  MeterSession session;
  SharedState shared;
  AppSettings settings;
  // Null unless a test needs a meter. start() reads it for the saved port.
  std::unique_ptr<SimulatedMeter> meter;
  std::unique_ptr<MainWindow> window;
  bool recording = false;
  bool capturing = false;
  bool saved = true;
  int recordThreadStops = 0, opens = 0, saves = 0, saveAses = 0, givenUp = 0, ends = 0;
  std::vector<std::string> openedDocuments;
  std::function<void()> viewerFailed;
  std::vector<bool> settingsApplied;
  bool returnKeyLinked = false;
  int returnKeyPastes = 0, pasteCreates = 0, pasteShows = 0;
  std::vector<std::pair<int, int>> follows;
};

// With no settings file the defaults apply: English, and automatic connection on, which is why the
// Monitor button is hidden. The shortcut keys follow their menu items: Ctrl+O runs Open, while
// Ctrl+S does nothing because Save is greyed.
TEST_F(MainWindowTest, FirstStartIsEnglishWithSaveAndMemoryGreyed) {
  std::filesystem::remove(settingsFilePath(dir.path()));
  start(true);
  EXPECT_EQ(ui.windowTitle(), "Lumetrevisor for LX5810/LX5811  Ver1.10");
  EXPECT_TRUE(ui.menuChecked(kMenuEnglish));
  EXPECT_FALSE(ui.menuEnabled(kMenuEnglish));
  EXPECT_FALSE(ui.menuChecked(kMenuJapanese));
  EXPECT_TRUE(ui.menuEnabled(kMenuJapanese));
  for (int command : {kMenuSave, kMenuSaveAs, kMenuSaveAsCsv, kMenuReadMemory})
    EXPECT_FALSE(ui.menuEnabled(command)) << command;
  EXPECT_TRUE(ui.menuEnabled(kMenuOpen));
  // The arguments are the key, Ctrl, Shift and the focused control; 0 stands for no particular
  // control.
  window->onKeyDown(Key::O, true, false, 0);
  window->onKeyDown(Key::S, true, false, 0);
  EXPECT_EQ(opens, 1) << "Ctrl+O follows the enabled Open item";
  EXPECT_EQ(saves, 0) << "Ctrl+S follows the greyed Save item";
  for (int control : {kStartButton, kStopButton, kManualButton, kSaveButton, kClearButton, kCopyGraphButton,
                      kZeroAdjustButton})
    EXPECT_FALSE(ui.enabled(control)) << control;
  EXPECT_FALSE(ui.visible(kCopyGraphButton));
  EXPECT_FALSE(ui.visible(kHiddenButton));
  EXPECT_FALSE(ui.visible(kMonitorButton)) << "automatic connection hides the Monitor button";
  EXPECT_EQ(ui.menuBarText(kMenuBarFile), "File(&F)");
  EXPECT_EQ(ui.menuText(kMenuOpen), "Open(&O)\tCtrl+O");
  EXPECT_EQ(ui.menuText(kMenuExit), "Exit(&X)\tEsc");
  EXPECT_EQ(ui.tabText(kPageTabs, 0), "Record");
  EXPECT_EQ(ui.tabText(kPageTabs, 1), "Graph");
  EXPECT_EQ(ui.text(kMonitorGroup), "Real Time Monitor (Measured value)");
  EXPECT_EQ(ui.text(kLuxCaption), "LUX：");
  EXPECT_EQ(ui.unitFont(kUnitText), UnitFont::Upright);
  EXPECT_EQ(ui.columnHeading(kRecordList, 0, kRecordListPage), "Record Time");
  // startUp marks the shared state as initialised and starts the monitor's polling.
  EXPECT_EQ(shared.initialised, 1);
  EXPECT_TRUE(window->monitor().pollRunning());
}

// No settings file exists, so the language comes from the languages file alone.
TEST_F(MainWindowTest, JapaneseLanguageFileChoosesJapaneseAtFirstStart) {
  std::filesystem::create_directories(dir.file("Languages"));
  std::ofstream(dir.file("Languages/lang.txt")) << "Japanese\n";
  start(true);
  EXPECT_EQ(window->languageCode(), kLanguageJapanese);
  EXPECT_TRUE(ui.menuChecked(kMenuJapanese));
  EXPECT_EQ(ui.menuBarText(kMenuBarFile), "ファイル(&F)");
}

// Recording alone, and then capturing alone, each block the exit. The two calls therefore give two
// warnings, and the window stays up and is not exiting.
TEST_F(MainWindowTest, ExitIsRefusedWhileRecordingOrCapturing) {
  start();
  // Each flag is cleared again after its call, so the second call sees capturing and nothing else.
  for (bool* flag : {&recording, &capturing}) {
    *flag = true;
    window->onCancelCommand();
    *flag = false;
  }
  const auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, "Please stop record before closing the app!");
    EXPECT_EQ(box.icon, MessageIcon::Warning);
  }
  EXPECT_FALSE(window->exiting());
  EXPECT_TRUE(ui.windowVisible());
}

// The window's exit confirmation has No as its default button, so the unscripted answer refuses
// the exit before any record thread is stopped.
TEST_F(MainWindowTest, ExitConfirmationPreselectsNoAndNoKeepsRunning) {
  start();
  window->onCancelCommand();  // the script is empty: the preselected button answers
  const auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "This will exit the application.  \nDo you want to proceed?");
  EXPECT_EQ(boxes[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(boxes[0].defaultAnswer, MessageAnswer::No);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
  EXPECT_FALSE(window->exiting());
  EXPECT_EQ(recordThreadStops, 0);
}

// The first Yes confirms the exit and the second answers the save question, so Save As runs once
// and nothing is given up. The settings file is removed after start, so finding it again proves
// the exit wrote it.
TEST_F(MainWindowTest, ExitWithUnsavedDataAsksToSaveThenHidesAndWritesSettings) {
  start();
  saved = false;
  std::filesystem::remove(settingsFilePath(dir.path()));
  ui.scriptAnswers({MessageAnswer::Yes, MessageAnswer::Yes});
  window->onCancelCommand();
  ASSERT_TRUE(exitFinished());
  const auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Save data?");
  EXPECT_EQ(saveAses, 1);
  EXPECT_EQ(givenUp, 0) << "records the user saves are not given up";
  EXPECT_EQ(recordThreadStops, 1);
  EXPECT_FALSE(ui.windowVisible());
  EXPECT_TRUE(std::filesystem::exists(settingsFilePath(dir.path())));
}

// Answering No to the save question skips Save As and calls the recordsGivenUp hook once.
TEST_F(MainWindowTest, ExitWithUnsavedDataAnsweredNoLosesThem) {
  start();
  saved = false;
  ui.scriptAnswers({MessageAnswer::Yes, MessageAnswer::No});
  window->onCancelCommand();
  ASSERT_TRUE(exitFinished());
  EXPECT_EQ(saveAses, 0);
  EXPECT_EQ(givenUp, 1);
}

// The data directory names a folder that does not exist, so writing the settings at exit fails.
// The data counts as saved, so the only other box is the exit confirmation.
TEST_F(MainWindowTest, ExitReportsSystemErrorWhenTheSettingsCannotBeWritten) {
  places.dataDirectory = dir.file("gone");
  start();
  ui.scriptAnswers({MessageAnswer::Yes});
  window->onCancelCommand();
  ASSERT_TRUE(exitFinished());
  const auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "System Error");
  EXPECT_EQ(boxes[1].icon, MessageIcon::Error);
}

// The window hides at once, but the end waits until the meter has been sent its last command and
// the session reports no connection.
TEST_F(MainWindowTest, ExitWhileMonitoringSendsGoToLocalBeforeTheEnd) {
  meter = std::make_unique<SimulatedMeter>();
  start();
  ASSERT_TRUE(startMonitoring(ui, window->monitor(), session));
  ui.scriptAnswers({MessageAnswer::Yes});
  window->onCancelCommand();
  EXPECT_FALSE(ui.windowVisible()) << "the window goes at once";
  ASSERT_TRUE(exitFinished());
  const auto log = meter->simulator().commandLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), ":SYST:GTL");
  EXPECT_EQ(session.meterConnected, 0);
}

// The simulated meter is set to report in foot candles; the unit text must turn to FC and use the
// FootCandle font.
TEST_F(MainWindowTest, FootCandlesShowInTheItalicUnitFont) {
  sim::MeterConfig config;
  config.footCandle = true;
  config.range = 3;
  meter = std::make_unique<SimulatedMeter>(config);
  start();
  ASSERT_TRUE(startMonitoring(ui, window->monitor(), session));
  ASSERT_TRUE(ui.pumpUntil([&] { return ui.text(kUnitText) == "FC"; }));
  EXPECT_EQ(ui.unitFont(kUnitText), UnitFont::FootCandle);
}

// grey and includeOpen are the arguments passed to onFileMenuState; openEnabled and saveEnabled
// are the item states expected afterwards. In the cases, grey with includeOpen leaves Open greyed.
// Grey without includeOpen leaves Open as it was. Not greying enables everything.
struct FileMenuCase {
  bool grey;
  bool includeOpen;
  bool openEnabled;
  bool saveEnabled;
};

class FileMenuState : public MainWindowTest, public ::testing::WithParamInterface<FileMenuCase> {};

TEST_P(FileMenuState, GreysOrEnablesTheItemsAndTheirFlags) {
  const FileMenuCase& c = GetParam();
  start();
  // Everything is enabled first, so a call that leaves Open alone shows Open enabled.
  window->onFileMenuState(false, true);  // everything on first
  window->onFileMenuState(c.grey, c.includeOpen);
  EXPECT_EQ(ui.menuEnabled(kMenuOpen), c.openEnabled);
  for (int command : {kMenuSave, kMenuSaveAs, kMenuSaveAsCsv}) EXPECT_EQ(ui.menuEnabled(command), c.saveEnabled);
  // The keys follow the items.
  window->onKeyDown(Key::O, true, false, 0);
  window->onKeyDown(Key::S, true, false, 0);
  window->onKeyDown(Key::S, true, true, 0);
  EXPECT_EQ(opens, c.openEnabled ? 1 : 0);
  EXPECT_EQ(saves, c.saveEnabled ? 1 : 0);
  EXPECT_EQ(saveAses, c.saveEnabled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, FileMenuState,
                         ::testing::Values(FileMenuCase{true, true, false, false},
                                           FileMenuCase{true, false, true, false},
                                           FileMenuCase{false, true, true, true},
                                           FileMenuCase{false, false, true, true}));

// Passing false enables Read Memory, as the first check shows. Once the session has no model
// (index -1), a request to grey the item changes nothing.
TEST_F(MainWindowTest, MemoryMenuStateIsIgnoredWithoutAModel) {
  start();
  window->onMemoryMenuState(false);
  EXPECT_TRUE(ui.menuEnabled(kMenuReadMemory));
  session.setModelIndex(-1);
  window->onMemoryMenuState(true);
  EXPECT_TRUE(ui.menuEnabled(kMenuReadMemory));
}

// Enter on the mode or range combo is taken and runs nothing, while Enter on the Monitor button is
// passed on. Ctrl+S is passed on while Save is greyed. Esc is taken and raises the exit
// confirmation, the only box in this test.
TEST_F(MainWindowTest, KeysWithoutTheirCommandDoNothing) {
  start();
  EXPECT_TRUE(window->onKeyDown(Key::Enter, false, false, kModeCombo));
  EXPECT_TRUE(window->onKeyDown(Key::Enter, false, false, kRangeCombo));
  EXPECT_FALSE(window->onKeyDown(Key::Enter, false, false, kMonitorButton));
  EXPECT_FALSE(window->onKeyDown(Key::O, false, false, 0)) << "O without Ctrl goes on";
  EXPECT_EQ(opens, 1 - 1);
  EXPECT_FALSE(window->onKeyDown(Key::S, true, false, 0));
  EXPECT_EQ(saves, 0) << "saveAllowed is 0 after start-up";
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(window->onKeyDown(Key::Escape, false, false, 0)) << "Esc is the exit command";
  EXPECT_EQ(ui.messages().size(), 1u);
}

// F1 asks the openDocument hook for the English manual under Manuals. The file is missing, so the
// hook fails and the window shows a box with no icon.
TEST_F(MainWindowTest, F1WithoutAManualShowsShellError) {
  start();
  window->onKeyDown(Key::F1, false, false, 0);
  ASSERT_EQ(openedDocuments.size(), 1u);
  EXPECT_EQ(openedDocuments[0], dir.path() + "/Manuals/LX5810appli_UsersManual_Eng.pdf");
  const auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Shell Error ");
  EXPECT_EQ(boxes[0].icon, MessageIcon::None);
  // With the manual there, nothing is reported.
  std::filesystem::create_directories(dir.file("Manuals"));
  // Only the file's existence matters to the hook.
  std::ofstream(dir.file("Manuals/LX5810appli_UsersManual_Eng.pdf")) << "%PDF-1.4\n";
  window->onManualCommand();
  EXPECT_EQ(ui.messages().size(), 1u);
  // Until the desktop says that no viewer showed it: then the user learns
  // where the manual is, in the program's language.
  ASSERT_TRUE(viewerFailed);
  // The callback stored by the latest openDocument call, here the one from onManualCommand.
  viewerFailed();
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[1].text, "The file " + dir.path() +
                                       "/Manuals/LX5810appli_UsersManual_Eng.pdf could not be shown: no program to "
                                       "show it was found, or it failed. Open it with a PDF viewer of your choice.");
  EXPECT_EQ(ui.messages()[1].icon, MessageIcon::Warning);
  // The Japanese manual is created before the switch, so the open succeeds and only the viewer
  // failure raises a box. Its text is in Japanese and names the Jpn file.
  std::ofstream(dir.file("Manuals/LX5810appli_UsersManual_Jpn.pdf")) << "%PDF-1.4\n";
  window->onLanguageCommand(kMenuJapanese);
  window->onManualCommand();
  viewerFailed();
  ASSERT_EQ(ui.messages().size(), 3u);
  EXPECT_EQ(ui.messages()[2].text, "ファイル " + dir.path() +
                                       "/Manuals/LX5810appli_UsersManual_Jpn.pdf を表示できませんでした。表示する"
                                       "プログラムが見つからないか、開けませんでした。お使いの PDF ビューアーで開いて"
                                       "ください。");
}

// Switching to Japanese swaps which language item is checked and which is greyed. Captions change
// on every page while Save keeps its grey state. The manual path moves to the Jpn file.
TEST_F(MainWindowTest, LanguageSwitchChangesEveryCaptionAndIsKeptAfterARestart) {
  start();
  window->onLanguageCommand(kMenuJapanese);
  EXPECT_TRUE(ui.menuChecked(kMenuJapanese));
  EXPECT_FALSE(ui.menuEnabled(kMenuJapanese));
  EXPECT_FALSE(ui.menuChecked(kMenuEnglish));
  EXPECT_TRUE(ui.menuEnabled(kMenuEnglish));
  EXPECT_FALSE(ui.menuEnabled(kMenuSave)) << "replacing the caption keeps the grey state";
  EXPECT_EQ(ui.menuBarText(kMenuBarHelp), "ヘルプ(&H)");
  EXPECT_EQ(ui.menuText(kMenuPdfManual), "PDFマニュアル(&H)\tF1");
  EXPECT_EQ(ui.text(kMonitorButton), "モニタ開始");
  EXPECT_EQ(ui.text(kConnectionGroup), "本体未接続");
  EXPECT_EQ(ui.tabText(kPageTabs, 0), "レコード");
  EXPECT_EQ(ui.text(kInfoMemoCaption, kRecordInfoPage), "メモ");
  EXPECT_TRUE(ui.windowVisible());
  EXPECT_EQ(window->manualPath(), dir.path() + "/Manuals/LX5810appli_UsersManual_Jpn.pdf");

  ui.scriptAnswers({MessageAnswer::Yes});
  window->onCancelCommand();
  ASSERT_TRUE(exitFinished());
  window.reset();
  // Resets the process-wide language table, so the second window cannot take Japanese from memory;
  // its choice must come from what the exit wrote into the program places.
  FillLanguageTable(kLanguageEnglish);

  FakeUiHost second;
  MeterSession session2;
  SharedState shared2;
  AppSettings settings2;
  // Built without hooks, on a fresh host, session, shared state and settings.
  MainWindow again(second, session2, shared2, settings2);
  again.startUp(places);
  EXPECT_EQ(again.languageCode(), kLanguageJapanese);
  EXPECT_TRUE(second.menuChecked(kMenuJapanese));
  EXPECT_EQ(second.text(kMonitorGroup), "リアルタイムモニタ(測定値)");
}

}  // namespace
}  // namespace lmv::test

namespace lmv::test {
namespace {

// Combo items are a space followed by the port's display name. Returns the item's index, or -1 if
// the port is not listed.
int portIndexOf(const std::vector<std::string>& items, int portNumber) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == " " + portDisplayName(portNumber)) return static_cast<int>(i);
  }
  return -1;
}

// Cancel drops the edit: no settingsApplied call, and the time display stays 0. An interval of 0
// makes OK fail and keeps the dialog open. A valid OK reports true because the time display
// changed, and an OK with no change reports false.
TEST_F(MainWindowTest, SettingsCancelAppliesNothingAndOkReportsTheTimeDisplayChange) {
  start();
  window->onSettingCommand();
  ASSERT_TRUE(ui.dialogOpen(kSettingsDialog));
  window->settingsDialog().onComboSelected(kTimeDisplayCombo, 1);
  window->onSettingsCancel();
  EXPECT_FALSE(ui.dialogOpen(kSettingsDialog));
  EXPECT_TRUE(settingsApplied.empty());
  EXPECT_EQ(window->settings().timeDisplayMode, 0);

  window->onSettingCommand();
  window->settingsDialog().onTextEdited(kIntervalSecondsEdit, "0");
  window->onSettingsOk();
  EXPECT_TRUE(ui.dialogOpen(kSettingsDialog)) << "a refused OK leaves the dialog up";
  EXPECT_TRUE(settingsApplied.empty());
  window->settingsDialog().onTextEdited(kIntervalSecondsEdit, "2");
  window->settingsDialog().onComboSelected(kTimeDisplayCombo, 1);
  window->onSettingsOk();
  EXPECT_FALSE(ui.dialogOpen(kSettingsDialog));
  EXPECT_EQ(settingsApplied, std::vector<bool>{true});
  EXPECT_EQ(window->settings().timeDisplayMode, 1);
  EXPECT_EQ(window->settings().intervalSeconds, 2);
  EXPECT_EQ(shared.settingsDialogOpen.load(), 0);

  window->onSettingCommand();
  window->onSettingsOk();
  EXPECT_EQ(settingsApplied, (std::vector<bool>{true, false}));
}

// With one simulated meter the port combo lists one port. A device change while the dialog is open
// lists the new meter too and keeps the selection on the first meter's port. The last device
// change comes with the dialog closed.
TEST_F(MainWindowTest, DeviceChangeWhileTheSettingsAreOpenRefreshesThePortList) {
  meter = std::make_unique<SimulatedMeter>();
  start();
  window->onSettingCommand();
  EXPECT_EQ(ui.comboItems(kPortCombo, kCommPage).size(), 1u);
  SimulatedMeter second;
  window->onDeviceChange();
  const auto items = ui.comboItems(kPortCombo, kCommPage);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(ui.comboSelection(kPortCombo, kCommPage), portIndexOf(items, meter->portNumber()));
  window->onSettingsCancel();
  window->onDeviceChange();
}

// While monitoring on the first meter, choosing the second meter's port and pressing OK stores
// that port as current and drops the connection.
TEST_F(MainWindowTest, PortChangeWhileMonitoringDisconnectsAndTakesTheNewPort) {
  meter = std::make_unique<SimulatedMeter>();
  SimulatedMeter second;
  start();
  window->monitor().onMonitorButton();
  ASSERT_TRUE(ui.pumpUntil([&] { return session.meterConnected != 0; }, std::chrono::minutes(2)));
  window->onSettingCommand();
  const int index = portIndexOf(ui.comboItems(kPortCombo, kCommPage), second.portNumber());
  ASSERT_GE(index, 0);
  window->settingsDialog().onComboSelected(kPortCombo, index);
  window->onSettingsOk();
  EXPECT_EQ(currentPort.load(), second.portNumber());
  EXPECT_TRUE(ui.pumpUntil([&] { return session.meterConnected == 0; }, std::chrono::minutes(2)));
}

// After start-up the paste dialog counts as closed. The first command creates and shows it. A
// second command while it is shown does nothing. After it closes, the command shows it again
// without creating it anew.
TEST_F(MainWindowTest, PasteMenuMakesTheDialogOnceAndShowsItOnlyWhenHidden) {
  start();
  EXPECT_EQ(shared.pasteDialogClosed, 1);
  EXPECT_EQ(pasteCreates, 0);
  window->onPasteCommand();
  EXPECT_EQ(pasteCreates, 1);
  EXPECT_EQ(pasteShows, 1);
  EXPECT_EQ(shared.pasteDialogClosed, 0);
  window->onPasteCommand();
  EXPECT_EQ(pasteShows, 1) << "shown already: nothing happens";
  window->onPasteDialogClosed();
  EXPECT_EQ(shared.pasteDialogClosed, 1);
  window->onPasteCommand();
  EXPECT_EQ(pasteCreates, 1);
  EXPECT_EQ(pasteShows, 2);
}

// The flag is already 1 before start-up. Only the move made while the dialog is shown, (30, 40),
// reaches pasteDialogFollow; the moves before showing and after closing are dropped.
TEST_F(MainWindowTest, MovesAreHandedToThePasteDialogOnlyWhileItIsShown) {
  EXPECT_EQ(shared.pasteDialogClosed, 1) << "a window moved before the start-up";
  start();
  window->onWindowMoved(10, 20);
  window->onPasteCommand();
  window->onWindowMoved(30, 40);
  window->onPasteDialogClosed();
  window->onWindowMoved(50, 60);
  EXPECT_EQ(follows, (std::vector<std::pair<int, int>>{{30, 40}}));
}

// linked and monitoring set the scene. consumed is what onKeyDown must return, pastes is how many
// captures must run, and toldToStartTheMonitor says whether a box must ask for the monitor.
struct EnterCase {
  const char* name;
  bool linked;  // the spreadsheet linked in return-key mode
  bool monitoring;
  bool consumed;
  int pastes;
  bool toldToStartTheMonitor;
};

class EnterKeyPaste : public MainWindowTest, public ::testing::WithParamInterface<EnterCase> {};

// Enter on the focused Start button is passed on when not linked. When linked, it is taken: with
// the monitor stopped it shows a box and moves focus to the Monitor button, and while monitoring
// it runs one capture.
TEST_P(EnterKeyPaste, CapturesOnlyWhenLinkedAndMonitoring) {
  const EnterCase& c = GetParam();
  // Only the monitoring case needs a meter to connect to.
  if (c.monitoring) meter = std::make_unique<SimulatedMeter>();
  start();
  if (c.monitoring) {
    window->monitor().onMonitorButton();
    ASSERT_TRUE(ui.pumpUntil([&] { return session.meterConnected == 1; }));
  }
  returnKeyLinked = c.linked;
  ui.setFocus(kMainDialog, kStartButton);
  EXPECT_EQ(window->onKeyDown(Key::Enter, false, false, kStartButton), c.consumed);
  // The capture is posted: it comes once the window's queue runs.
  ui.pumpUntil([&] { return returnKeyPastes == c.pastes; });
  EXPECT_EQ(returnKeyPastes, c.pastes);
  const auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), c.toldToStartTheMonitor ? 1u : 0u);
  if (c.toldToStartTheMonitor) {
    EXPECT_EQ(boxes[0].text, "Monitor is stopping.\nPlease run after you start the monitor.");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui.focus(), (FakeUiHost::Key{kMainDialog, kMonitorButton}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterKeyPaste,
                         ::testing::Values(EnterCase{"NotLinked", false, true, false, 0, false},
                                           EnterCase{"LinkedMonitorStopped", true, false, true, 0, true},
                                           EnterCase{"LinkedMonitoring", true, true, true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wait covers both the connection and the item being enabled by it. While capturing, Read
// Memory is greyed, and a language switch that rewrites every caption keeps it greyed. After
// capturing ends and the item is re-enabled, switching back leaves it enabled.
TEST_F(MainWindowTest, MemoryItemStaysGreyAcrossALanguageSwitchWhileCapturing) {
  meter = std::make_unique<SimulatedMeter>();
  start();
  window->monitor().onMonitorButton();
  ASSERT_TRUE(ui.pumpUntil([&] { return session.meterConnected == 1 && ui.menuEnabled(kMenuReadMemory); }));
  capturing = true;
  window->onMemoryMenuState(true);
  window->onLanguageCommand(kMenuJapanese);
  EXPECT_FALSE(ui.menuEnabled(kMenuReadMemory));
  capturing = false;
  window->onMemoryMenuState(false);
  window->onLanguageCommand(kMenuEnglish);
  EXPECT_TRUE(ui.menuEnabled(kMenuReadMemory));
}

// Each command reaches its one handler exactly once, from its menu item and
// from its key alike.
TEST_F(MainWindowTest, EveryCommandReachesItsHandlerOnceFromMenusAndKeys) {
  start();
  // Enables the File items so that Ctrl+O, Ctrl+S and Ctrl+Shift+S reach their commands.
  window->onFileMenuState(false, true);  // the File keys are live
  const int ownCommands[] = {kMenuExit,    kMenuJapanese, kMenuEnglish,    kMenuPdfManual,
                             kMenuAbout,   kMenuSetting,  kMenuReadMemory, kMenuPasteToExcel};
  // The window registers its own handlers for these eight commands during construction or
  // start-up, before any test handler.
  for (int command : ownCommands) EXPECT_TRUE(window->commands().has(command)) << command;
  std::vector<int> commands(std::begin(ownCommands), std::end(ownCommands));
  commands.insert(commands.end(), {kMenuOpen, kMenuSave, kMenuSaveAs, kMenuSaveAsCsv});
  std::map<int, int> runs;
  // Each command gets a handler that counts under its own number. Comparing the whole map then
  // catches a missing run, a double run or a run of the wrong command.
  for (int command : commands) window->commands().on(command, [&runs, command] { ++runs[command]; });

  struct Way {
    std::string name;
    std::function<void()> input;
    int command;
  };
  std::vector<Way> ways;
  // One menu way per command, through onCommand. The key ways follow and must land on the same
  // handlers.
  for (int command : commands)
    ways.push_back({"menu " + std::to_string(command), [&, command] { window->onCommand(command); }, command});
  ways.push_back({"Ctrl+O", [&] { window->onKeyDown(Key::O, true, false, 0); }, kMenuOpen});
  ways.push_back({"Ctrl+S", [&] { window->onKeyDown(Key::S, true, false, 0); }, kMenuSave});
  ways.push_back({"Ctrl+Shift+S", [&] { window->onKeyDown(Key::S, true, true, 0); }, kMenuSaveAs});
  ways.push_back({"Esc", [&] { window->onKeyDown(Key::Escape, false, false, 0); }, kMenuExit});
  ways.push_back({"F1", [&] { window->onKeyDown(Key::F1, false, false, 0); }, kMenuPdfManual});
  for (const Way& way : ways) {
    // Counts are cleared so that each way is judged alone.
    runs.clear();
    way.input();
    EXPECT_EQ(runs, (std::map<int, int>{{way.command, 1}})) << way.name;
  }
}

}  // namespace
}  // namespace lmv
