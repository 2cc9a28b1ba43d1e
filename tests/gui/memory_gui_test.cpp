// Option > Read Memory Data on real widgets against the simulated meter:
// the download itself, compared with lumetrevisor-cli memory, the refused
// names, the question before a file is replaced, Cancel, Browse, the values
// kept in the settings file, and the exit while the dialog holds the port.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "base/settings.h"
#include "cli_run.h"
#include "gui_fixture.h"
#include "memory/memory_controls.h"
#include "gui/memory_window.h"
#include "gui/qt_ui_host.h"
#include "ui/language_table.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

// Adds to the GUI fixture the steps for reaching the memory dialog with a connected meter, typing
// into its edits and waiting for the port to go back to the monitor.
class MemoryGuiTest : public GuiTest {
 protected:
  // A meter with readings in slots 3 and 7 only, monitored; the Option menu
  // item is usable.
  void startConnected() {
    // The meter and settings are made only once per test, so calling this again after stopApp
    // restarts the program against the same meter and saved settings.
    if (!meter) {
      startMeter();
      // The memory is cleared first so exactly two slots hold readings, which gives the "2 / 2"
      // count and two CSV rows checked later.
      meter->simulator().withMeter([](sim::MeterModel& m) {
        m.clearMemory();
        m.setSlot(3, sim::MemoryRecord{0, 1, 123, 0});
        m.setSlot(7, sim::MemoryRecord{0, 4, 123, 0});
      });
      writeSettings(false, meter->portNumber());
    }
    startApp();
    QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
    // Waiting for a valid status block as well makes sure the first full reading has arrived, not
    // just that monitoring began.
    ASSERT_TRUE(waitFor([&] { return monitoring() && app->session().block.statusInvalid() == 0; }));
    ASSERT_TRUE(waitFor([&] { return app->host().action(kMenuReadMemory)->isEnabled(); }));
  }
  gui::MemoryWindow& window() { return app->memoryWindow(); }
  void openMemory() {
    app->host().action(kMenuReadMemory)->trigger();
    ASSERT_TRUE(waitFor([&] { return window().isVisible(); }));
    // Opening the dialog takes the port away from the measurement thread, which must be reflected
    // at once.
    EXPECT_TRUE(app->logic().monitor().portHandedOff());
  }
  // Selecting all and deleting first empties the edit, so the typed text replaces any remembered
  // folder or name instead of being appended to it.
  void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  void enter(const QString& folder, const QString& name) {
    type(window().folderEdit(), folder);
    type(window().fileNameEdit(), name);
  }
  QString memoryText(int id) { return text(id, kMemoryDialog); }
  // The dialog is gone and the measurement thread owns the port again.
  bool monitorBack() {
    return !window().isVisible() && !app->logic().monitor().portHandedOff() &&
           app->logic().monitor().measurementRunning() && monitoring();
  }
  QString folder() { return QString::fromStdString(dataDir.path()); }
  std::string csvPath(const std::string& name) { return dataDir.file(name + ".csv"); }
  // OK with a good name, answered until the dialog has closed.
  void download(const QString& name) {
    enter(folder(), name);
    QTest::mouseClick(window().okButton(), Qt::LeftButton);
    // ASSERT inside a void helper only leaves the helper; callers that must stop use
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(waitFor([&] { return monitorBack(); }));
  }
};

TEST_F(MemoryGuiTest, DownloadsThroughTheMenuAsTheCommandLineDoes) {
  startConnected();
  openMemory();
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Read Memory Data form LX5810/LX5811"));
  EXPECT_EQ(memoryText(kMemoryStatusText), QString());
  // Every widget tagged with a control id must expose a non-empty accessible name; the streamed id
  // names any that lack one.
  for (QWidget* w : window().findChildren<QWidget*>()) {
    if (!w->property(gui::kControlProperty).isValid()) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(iface, nullptr);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << w->property(gui::kControlProperty).toInt();
  }
  EXPECT_EQ(window().folderEdit()->accessibleName(), QStringLiteral("Folder name"));
  // What the user sees while the completion message is up.
  QString statusUnderBox;
  bool okUnderBox = false;
  bool cancelUnderBox = true;
  bool dialogUnderBox = false;
  QString countUnderBox;
  bool escapeIgnored = false;
  // The callback runs while the completion box is still up, before it is answered, so it captures
  // what the user sees behind the message.
  boxes.beforeAnswer([&](const SeenBox&) {
    statusUnderBox = memoryText(kMemoryStatusText);
    countUnderBox = memoryText(kMemoryCountText);
    okUnderBox = window().okButton()->isEnabled();
    cancelUnderBox = window().cancelButton()->isEnabled();
    dialogUnderBox = window().isVisible();
    // Without Cancel, neither Esc nor the close box ends the dialog.
    QTest::keyClick(&window(), Qt::Key_Escape);
    window().close();
    // Both the widget and the dialog logic must still be open after Esc and close, or the captured
    // flag is false.
    escapeIgnored = window().isVisible() && app->memoryDialog().isOpen();
  });
  download(QStringLiteral("gui"));
  ASSERT_EQ(boxes.seen().size(), 1u);
  const SeenBox& box = boxes.seen().front();
  EXPECT_EQ(box.text, QStringLiteral("Completed reading data from LX5810/LX5811."));
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(box.caption, QStringLiteral("LX5810appli"));
  EXPECT_EQ(statusUnderBox, box.text);
  // Two of two readings, matching the two filled slots 3 and 7.
  EXPECT_EQ(countUnderBox, QStringLiteral("2 / 2"));
  EXPECT_TRUE(okUnderBox);
  EXPECT_FALSE(cancelUnderBox);
  EXPECT_TRUE(dialogUnderBox);
  EXPECT_TRUE(escapeIgnored);
  EXPECT_EQ(window().progressBar()->value(), 2);
  EXPECT_EQ(window().progressBar()->maximum(), 2);
  // A successful download stores the folder and file name in the settings.
  EXPECT_EQ(app->logic().settings().memoryFolder, dataDir.path());
  EXPECT_EQ(app->logic().settings().memoryFileName, "gui");
  // The live texts are their controls' descriptions.
  EXPECT_EQ(control(kMemoryDialog, kMemoryCountText)->accessibleDescription(), QStringLiteral("2 / 2"));
  EXPECT_EQ(control(kMemoryDialog, kMemoryStatusText)->accessibleName(), QStringLiteral("Status"));
  EXPECT_EQ(window().fileNameEdit()->accessibleName(), QStringLiteral("File name"));

  // The same meter through the command line, once the program has let go of it.
  ASSERT_TRUE(exitApp());
  // The command line runs in the data folder, so "cli.csv" lands beside the GUI's file; the
  // missing "none.ini" settings file is passed for its settings.
  const CliRun run = runCli({"memory", "--port", meter->path(), "--csv", "cli.csv", "--lang", "en", "--settings",
                             dataDir.file("none.ini")},
                            dataDir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string fromGui = wholeFile(csvPath("gui"));
  // The last two rows are those of slots 3 and 7, and the whole GUI file must match the command
  // line's byte for byte.
  EXPECT_TRUE(fromGui.ends_with("\r\n3,200,12.3,lx,\r\n7,200000,12300,lx,\r\n")) << fromGui;
  EXPECT_EQ(fromGui, wholeFile(csvPath("cli")));
}

// One refused file name: the test-name suffix, the text typed into the name edit and the exact
// error message expected.
struct RefusedName {
  const char* name;
  const char* fileName;
  const char* message;
};

class MemoryNameRefused : public MemoryGuiTest, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(MemoryNameRefused, ItsMessageThenTheFocusInTheName) {
  startConnected();
  openMemory();
  enter(folder(), QString::fromUtf8(GetParam().fileName));
  // Enter in the folder edit is OK, the default button.
  window().folderEdit()->setFocus();
  QTest::keyClick(window().folderEdit(), Qt::Key_Return);
  // The box is raised during the key click itself, so its count is checked without waiting.
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen().front().text, QString::fromUtf8(GetParam().message));
  EXPECT_EQ(boxes.seen().front().icon, QMessageBox::Critical);
  EXPECT_TRUE(window().isVisible());
  // After the message the focus is put into the file name edit so the user can correct it straight
  // away.
  EXPECT_EQ(window().focusWidget(), window().fileNameEdit());
  EXPECT_TRUE(window().okButton()->isEnabled());
  // A refused name keeps the dialog open and the port still handed off from the monitor.
  EXPECT_TRUE(app->logic().monitor().portHandedOff());
  // Esc is Cancel: the monitor gets the port back.
  QTest::keyClick(&window(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return monitorBack(); }));
}

// A name with a slash and an empty name, each with the message its refusal shows.
INSTANTIATE_TEST_SUITE_P(
    Names, MemoryNameRefused,
    ::testing::Values(RefusedName{"Slash", "a/b",
                                  "The following character(s) cannot be used in filename.  \n\n        \\ / : , ; * ? "
                                  "\" < > |"},
                      RefusedName{"Empty", "", "Enter a filename for saving.  "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryGuiTest, ItsDisplaysAreNamedInTheProgramsLanguage) {
  // startConnected uses ASSERT inside a void helper, which only returns from the helper, so this
  // wrapper stops the test when it fails.
  ASSERT_NO_FATAL_FAILURE(startConnected());
  const struct {
    int control;
    const char* english;
    const char* japanese;
  } displays[] = {{kMemoryCountText, "Count", "件数"},
                  {kMemoryRemainText, "Remaining time", "残り時間"},
                  {kMemoryProgressBar, "Readings read", "読み込んだデータ"},
                  {kMemoryFolderEdit, "Folder name", "フォルダー名"}};
  // Japanese goes first because the program starts in English, so each trigger is a real change of
  // language.
  for (const auto& [action, language] : {std::pair{kMenuJapanese, 0}, std::pair{kMenuEnglish, 1}}) {
    app->host().action(action)->trigger();
    for (const auto& d : displays) {
      // Controls are looked up again after each switch in case the dialog rebuilt them.
      const QWidget* w = control(kMemoryDialog, d.control);
      ASSERT_NE(w, nullptr) << d.english;
      EXPECT_EQ(w->accessibleName(), QString::fromUtf8(language == 0 ? d.japanese : d.english)) << d.english;
    }
  }
}

TEST_F(MemoryGuiTest, NoKeepsAnExistingFileAndTheDialogOpen) {
  startConnected();
  { std::ofstream(csvPath("kept"), std::ios::binary) << "mine"; }
  openMemory();
  enter(folder(), QStringLiteral("kept"));
  // The scripted answer No is given to the overwrite question.
  boxes.script({QMessageBox::No});
  QTest::mouseClick(window().okButton(), Qt::LeftButton);
  ASSERT_EQ(boxes.seen().size(), 1u);
  const SeenBox& box = boxes.seen().front();
  EXPECT_EQ(box.text, QStringLiteral("A file with the designated filename already exists.  \n\nOverwrite?"));
  // Yes and No are offered with No preselected, so pressing Enter keeps the file.
  EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.defaultButton, QMessageBox::No);
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  // No leaves the file untouched and the dialog usable; Cancel afterwards must not write it
  // either.
  EXPECT_EQ(wholeFile(csvPath("kept")), "mine");
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(window().okButton()->isEnabled());
  EXPECT_TRUE(window().cancelButton()->isEnabled());
  QTest::mouseClick(window().cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitorBack(); }));
  EXPECT_EQ(wholeFile(csvPath("kept")), "mine");
}

// Cancel brings back the last confirmed folder and name, and those values reach the settings file
// and survive a restart.
TEST_F(MemoryGuiTest, CancelPutsBackTheConfirmedValuesWhichOutliveTheProgram) {
  startConnected();
  openMemory();
  download(QStringLiteral("first"));
  openMemory();
  EXPECT_EQ(window().folderText(), folder());
  EXPECT_EQ(window().fileNameText(), QStringLiteral("first"));
  // Nothing of the last download is left in the dialog.
  EXPECT_EQ(window().progressBar()->value(), 0);
  EXPECT_EQ(memoryText(kMemoryCountText), QString());
  // The typed folder and name are dropped by Esc, so the next opening shows the first download's
  // values again.
  enter(QStringLiteral("/elsewhere"), QStringLiteral("second"));
  QTest::keyClick(&window(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return monitorBack(); }));
  openMemory();
  EXPECT_EQ(window().folderText(), folder());
  EXPECT_EQ(window().fileNameText(), QStringLiteral("first"));
  QTest::keyClick(&window(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return monitorBack(); }));

  ASSERT_TRUE(exitApp());
  // The settings file is read straight from disk, showing the values were written out on exit and
  // not only held in memory.
  const SettingsReadResult saved = readSettings(settingsFilePath(dataDir.path()));
  EXPECT_EQ(saved.settings.memoryFolder, dataDir.path());
  EXPECT_EQ(saved.settings.memoryFileName, "first");
  stopApp();
  // The meter still exists, so this only restarts the program with the saved settings and
  // reconnects.
  startConnected();
  openMemory();
  EXPECT_EQ(window().folderText(), folder());
  EXPECT_EQ(window().fileNameText(), QStringLiteral("first"));
  QTest::keyClick(&window(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return monitorBack(); }));
}

// Answers the next folder chooser: with a folder, or cancelled.
class FolderChooserAnswer : public QObject {
 public:
  // The folder chooser is modal and the Browse click blocks until it closes, so a 10 ms timer is
  // what reaches the dialog while it is open.
  explicit FolderChooserAnswer(QString folder) : folder_(std::move(folder)) {
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start(10);
  }
  bool shown() const { return shown_; }
  QString title;
  QString preselected;
  bool directoriesOnly = false;

 private:
  // Only the first modal file dialog is handled: its title, starting folder and folder-only mode
  // are recorded before it is answered.
  void tick() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || shown_) return;
    shown_ = true;
    title = dialog->windowTitle();
    preselected = dialog->directory().absolutePath();
    // Folder-only means both Directory mode and the ShowDirsOnly option are set.
    directoriesOnly = dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
    if (folder_.isEmpty()) {
      // The answer is queued so it runs from the dialog's own event loop after tick has returned.
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
      return;
    }
    dialog->setDirectory(folder_);
    dialog->selectFile(folder_);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  }

  QTimer timer_;
  QString folder_;
  bool shown_ = false;
};

// One way of answering the folder chooser, with the test-name suffix.
struct BrowseCase {
  const char* name;
  bool choose;  // a folder is chosen, else the chooser is cancelled
};

class MemoryBrowse : public MemoryGuiTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(MemoryBrowse, TheChosenFolderBecomesTheFolderText) {
  startConnected();
  const std::string chosen = dataDir.file("chosen");
  std::filesystem::create_directory(chosen);
  openMemory();
  type(window().folderEdit(), folder());
  // The answer object is built before the click, so its timer is already running when the chooser
  // opens.
  FolderChooserAnswer answer(GetParam().choose ? QString::fromStdString(chosen) : QString());
  QTest::mouseClick(window().browseButton(), Qt::LeftButton);
  // The chooser has closed by the time the click returns, so its record is read without waiting.
  ASSERT_TRUE(answer.shown());
  EXPECT_EQ(answer.title, QStringLiteral("Select destination folder"));
  EXPECT_EQ(answer.preselected, folder());
  EXPECT_TRUE(answer.directoriesOnly);
  // A cancelled chooser leaves the typed folder unchanged.
  EXPECT_EQ(window().folderText(), GetParam().choose ? QString::fromStdString(chosen) : folder());
  QTest::keyClick(&window(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return monitorBack(); }));
}

INSTANTIATE_TEST_SUITE_P(Answers, MemoryBrowse,
                         ::testing::Values(BrowseCase{"Chosen", true}, BrowseCase{"Cancelled", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One way of ending the memory dialog after an exit request, with the test-name suffix.
struct ExitCase {
  const char* name;
  bool downloadFirst;  // OK before the dialog closes, else Cancel
};

class MemoryExit : public MemoryGuiTest, public ::testing::WithParamInterface<ExitCase> {};

// The exit waits for the dialog; then the meter is returned to local
// operation and the port closed.
TEST_P(MemoryExit, WaitsForTheDialogThatHoldsThePort) {
  startConnected();
  openMemory();
  enter(folder(), QStringLiteral("atexit"));
  // Yes answers the exit question, but the program still waits for the open memory dialog.
  boxes.script({QMessageBox::Yes});
  app->host().action(kMenuExit)->trigger();
  // The question is asked during trigger(), so it is counted at once; the program has not finished
  // and the dialog still holds the port.
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(app->logic().monitor().portHandedOff());
  // OK downloads into "atexit" before closing; Esc closes the dialog without writing anything.
  if (GetParam().downloadFirst) {
    QTest::mouseClick(window().okButton(), Qt::LeftButton);
  } else {
    QTest::keyClick(&window(), Qt::Key_Escape);
  }
  // The program finishes only once the dialog has closed, after which measurement has stopped, the
  // meter is back in local operation and the port is closed.
  ASSERT_TRUE(waitFor([&] { return finished; }));
  EXPECT_FALSE(window().isVisible());
  EXPECT_FALSE(app->logic().monitor().measurementRunning());
  EXPECT_EQ(app->session().meterConnected, 0);
  EXPECT_FALSE(app->session().port.isOpen());
  const auto log = meter->simulator().commandLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), ":SYST:GTL");
  // The file exists only in the case that downloaded before closing.
  EXPECT_EQ(std::filesystem::exists(csvPath("atexit")), GetParam().downloadFirst);
  if (GetParam().downloadFirst) {
    // The final row is the one from slot 7, the last filled slot.
    EXPECT_TRUE(wholeFile(csvPath("atexit")).ends_with("\r\n7,200000,12300,lx,\r\n"));
  }
}

// One case downloads before closing, the other cancels.
INSTANTIATE_TEST_SUITE_P(Ways, MemoryExit,
                         ::testing::Values(ExitCase{"AfterTheDownload", true}, ExitCase{"AfterCancel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv::test
