// The paste-record-data dialog on real widgets: opened from the Option menu,
// linked to a real headless office through its question, capturing the
// simulated meter's readings into the sheet at the cell cursor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>

#include "base/paths.h"
#include "base/settings.h"
#include "gui_fixture.h"
#include "headless_office.h"
#include "gui/main_window_widget.h"
#include "office_probe.h"
#include "gui/qt_ui_host.h"
#include "gui/sheet/excel_open_window.h"
#include "gui/sheet/paste_window.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

// The dialog without a spreadsheet: opening, closing, languages, following.
class PasteWindowTest : public GuiTest {
 protected:
  // Casts the control with the given id in the given dialog (the paste dialog by default);
  // `qobject_cast` gives null if that control is not a button.
  QAbstractButton* button(int id, int dialog = kPasteDialog) {
    return qobject_cast<QAbstractButton*>(control(dialog, id));
  }
  // Opens the dialog through the menu action and waits until the window exists and is visible; a
  // failed ASSERT here ends only this helper, not the calling test.
  void openPasteDialog() {
    app->host().action(kMenuPasteToExcel)->trigger();
    ASSERT_TRUE(waitFor([&] { return app->pasteWindow() && app->pasteWindow()->isVisible(); }));
  }
  const PasteCapture& capture() { return app->pasteDialog().capture(); }
  // Exit through the File menu, answered Yes: the paste dialog may be the
  // active window.
  bool exitFromMenu() {
    // The Yes answer is queued before the menu action fires, so the exit confirmation is answered
    // as soon as it appears.
    boxes.script({QMessageBox::Yes});
    app->host().action(kMenuExit)->trigger();
    // True once the application has finished within the wait, false if it is still running.
    return waitFor([&] { return finished; });
  }
};

// Settings mode 0, record setting 1 and interval index 3 must show as the interval radio, a ticked
// record check and "10 sec" (in Japanese "10秒"), and must still be in the settings file after
// exit.
TEST_F(PasteWindowTest, MadeOnceClosedByEscAndShownAgainInTheNewLanguage) {
  writeSettings(false, 1000, 1, [](AppSettings& s) {
    s.pasteMode = 0;
    s.pasteUseRecordSetting = 1;
    s.pasteIntervalIndex = 3;
  });
  startApp();
  // The dialog is made lazily, so before any menu use there is no window.
  EXPECT_EQ(app->pasteWindow(), nullptr) << "made by the first use of the menu";
  openPasteDialog();
  gui::PasteWindow* window = app->pasteWindow();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Paste Record Data to Excel"));
  EXPECT_EQ(text(kPasteOpenButton, kPasteDialog), QStringLiteral("Excel\nOpen"));
  EXPECT_TRUE(button(kPasteByIntervalRadio)->isChecked());
  EXPECT_TRUE(button(kPasteUseRecordCheck)->isChecked());
  auto* interval = qobject_cast<QComboBox*>(control(kPasteDialog, kPasteIntervalCombo));
  EXPECT_EQ(interval->currentText(), QStringLiteral("10 sec"));
  EXPECT_TRUE(button(kPasteOpenButton)->isEnabled());
  // Start stays greyed until a sheet is linked through the Open step.
  EXPECT_FALSE(button(kPasteStartButton)->isEnabled());
  // The first step has the focus (and takes Enter, as a focused button does).
  EXPECT_EQ(window->focusWidget(), control(kPasteDialog, kPasteOpenButton));

  // The dialog must be active before the key click, or Escape would go to another window's focus
  // widget.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  // Closing by Escape is recorded in the shared state as one close.
  ASSERT_TRUE(waitFor([&] { return app->shared().pasteDialogClosed == 1; }));

  // Switching language while the dialog is hidden retranslates the existing widgets, including the
  // combo's entries.
  app->host().action(kMenuJapanese)->trigger();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("レコードデータExcel貼り付け"));
  EXPECT_EQ(text(kPasteByIntervalRadio, kPasteDialog), QStringLiteral("インターバルで取り込み"));
  EXPECT_EQ(interval->currentText(), QStringLiteral("10秒"));
  openPasteDialog();
  EXPECT_EQ(app->pasteWindow(), window) << "the same dialog, shown again";
  EXPECT_EQ(text(kPasteCloseButton, kPasteDialog), QStringLiteral("閉じる"));
  app->host().action(kMenuEnglish)->trigger();

  // The Close button keeps the choices in the settings file.
  button(kPasteCloseButton)->click();
  // Close hides the dialog rather than destroying it; the kept choices are checked in the file
  // written at exit.
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(exitFromMenu());
  // Reads back the file in the test's data directory that the application wrote on exit.
  const SettingsReadResult read = readSettings(settingsFilePath(dataDir.path()));
  EXPECT_EQ(read.settings.pasteMode, 0);
  EXPECT_EQ(read.settings.pasteUseRecordSetting, 1);
  EXPECT_EQ(read.settings.pasteIntervalIndex, 3);
}

TEST_F(PasteWindowTest, FollowsTheMainWindowBelowItsMonitorPanel) {
  writeSettings(false);
  startApp();
  openPasteDialog();
  gui::PasteWindow* window = app->pasteWindow();
  QWidget* client = app->window().centralWidget();
  QMenuBar* bar = app->window().menuBar();
  // The offscreen platform grows the window for the menu bar's captions only
  // with its next geometry change.
  app->window().move(app->window().pos() + QPoint(1, 1));
  ASSERT_TRUE(waitFor([&] { return bar->height() == bar->sizeHint().height(); }));
  app->window().move(app->window().pos() + QPoint(30, 20));
  // 241 dialog units below the client area's top, at its left edge.
  const auto placed = [&] { return window->pos() == client->mapToGlobal(QPoint(0, 482)); };
  ASSERT_TRUE(waitFor(placed)) << window->pos().x() << "," << window->pos().y();
  // Hidden, it stays where it is.
  button(kPasteCloseButton)->click();
  ASSERT_TRUE(waitFor([&] { return app->shared().pasteDialogClosed == 1; }));
  // The position at hiding time is the reference; the main window then moves 40 right and 10 down.
  const QPoint hiddenAt = window->pos();
  app->window().move(app->window().pos() + QPoint(40, 10));
  // Waits until the move has taken effect, with the client's left edge more than 30 pixels right
  // of the hidden dialog.
  ASSERT_TRUE(waitFor([&] { return client->mapToGlobal(QPoint(0, 0)).x() > hiddenAt.x() + 30; }));
  // Calls the follow step directly instead of waiting for its timer, so the check does not depend
  // on timer timing.
  app->pasteDialog().onFollowTimer();
  QApplication::processEvents();
  EXPECT_EQ(window->pos(), hiddenAt);
  ASSERT_TRUE(exitFromMenu());
}

// With the spreadsheet: one headless office for the suite (each start costs
// seconds), a new document for each test.
class PasteOfficeTest : public PasteWindowTest {
 protected:
  // One office process for the whole suite, shared through this static pointer and deleted once
  // after the last test.
  static void SetUpTestSuite() { office_ = new HeadlessOffice; }
  static void TearDownTestSuite() {
    delete office_;
    office_ = nullptr;
  }
  // The pipe variable is set before any test starts the application, so the application reaches
  // this suite's office; each test gets a fresh document.
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_TRUE(office_->running());
    ::setenv("LUMETREVISOR_OFFICE_PIPE", office_->pipeName().c_str(), 1);
    probe = std::make_unique<OfficeProbe>(office_->pipeName());
    probe->newDocument();
  }
  // `probe` can be null if SetUp stopped at its ASSERT before making it, hence the check before
  // closing the document.
  void TearDown() override {
    GuiTest::TearDown();
    ::unsetenv("LUMETREVISOR_OFFICE_PIPE");
    if (probe) probe->closeDocument();
  }

  // Monitoring the simulated meter, the paste dialog opened from the menu
  // and linked to the office's current document through its question.
  void startLinked(const std::function<void(AppSettings&)>& adjust) {
    // The meter starts first because the settings written next need its port number.
    startMeter();
    writeSettings(false, meter->portNumber(), 1, adjust);
    startApp();
    QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
    // Monitoring must be running with a valid status block before the dialog is linked.
    ASSERT_TRUE(waitFor([&] { return monitoring() && app->session().block.statusInvalid() == 0; }));
    openPasteDialog();
    // Open asks a modal question; accepting its default new-file choice starts the link.
    button(kPasteOpenButton)->click();
    gui::ExcelOpenWindow* question = app->excelOpenWindow();
    ASSERT_TRUE(waitFor([&] { return question->isVisible(); }));
    EXPECT_TRUE(question->isModal());
    EXPECT_TRUE(button(kNewFileRadio, kExcelOpenDialog)->isChecked());
    button(kExcelOpenOk, kExcelOpenDialog)->click();
    EXPECT_FALSE(question->isVisible());
    // Linked means the sheet is connected and the link is no longer connecting.
    ASSERT_TRUE(waitFor([&] {
      return capture().sheetConnected() && !app->pasteDialog().capture().link().connecting();
    }));
    // After linking the Open step is greyed, and no message box may have appeared.
    EXPECT_FALSE(button(kPasteOpenButton)->isEnabled());
    EXPECT_TRUE(boxes.seen().empty());
  }
  int rowNumber() { return capture().counters().rowNumber; }
  QString startText() { return text(kPasteStartButton, kPasteDialog); }
  // The numbers in the first column from start down, until an empty cell.
  std::vector<std::string> numbers(const SheetCell& start) {
    std::vector<std::string> out;
    // Walks down the rows of one column; the first empty cell ends the list, so a gap would cut it
    // short.
    for (SheetCell c = start; !probe->text(c).empty(); ++c.row) out.push_back(probe->text(c));
    return out;
  }

  static HeadlessOffice* office_;
  std::unique_ptr<OfficeProbe> probe;
};

// Stays null outside the suite's lifetime.
HeadlessOffice* PasteOfficeTest::office_ = nullptr;

// One-second intervals and a data count of 3 make the capture stop by itself after three rows.
TEST_F(PasteOfficeTest, RecordSettingWritesThreeRowsThenTheCaptureEndsByItself) {
  probe->moveCursor({0, 2, 4});
  startLinked([](AppSettings& s) {
    s.pasteMode = 0;
    s.pasteUseRecordSetting = 1;
    s.intervalMode = 0;
    s.intervalHours = 0;
    s.intervalMinutes = 0;
    s.intervalSeconds = 1;
    s.totalMode = 0;
    s.dataCount = 3;
  });
  EXPECT_TRUE(button(kPasteStartButton)->isEnabled());
  // With the record setting in use its interval applies, so the dialog's own interval choice is
  // greyed.
  EXPECT_FALSE(control(kPasteDialog, kPasteIntervalCombo)->isEnabled()) << "the record setting's interval";
  EXPECT_EQ(app->pasteWindow()->focusWidget(), control(kPasteDialog, kPasteStartButton));
  button(kPasteStartButton)->click();
  EXPECT_EQ(startText(), QStringLiteral("Stop"));
  EXPECT_FALSE(button(kPasteByReturnKeyRadio)->isEnabled());
  // Memory reading is greyed only while a capture runs and returns after it ends.
  EXPECT_TRUE(waitFor([&] { return !app->host().action(kMenuReadMemory)->isEnabled(); })) << "greyed while capturing";
  ASSERT_TRUE(waitFor([&] { return !capture().captureRunning(); }));
  EXPECT_EQ(startText(), QStringLiteral("Start"));
  EXPECT_TRUE(button(kPasteByReturnKeyRadio)->isEnabled());
  // Starting at row 4, the numbers 1, 2, 3 fill rows 4 to 6 in the cursor's column.
  EXPECT_EQ(numbers({0, 2, 4}), (std::vector<std::string>{"1", "2", "3"}));
  for (int row = 4; row <= 6; ++row) {
    EXPECT_EQ(probe->text({0, 3, row}).size(), 10u) << "date";
    EXPECT_EQ(probe->text({0, 7, row}), "lx");
    // A row takes seven cells, columns 2 to 8, so column 9 stays empty.
    EXPECT_EQ(probe->text({0, 9, row}), "") << "seven cells";
  }
  // The cursor ends one row below the last written row: 4 + 3 = 7, back in the start column.
  EXPECT_EQ(probe->cursor(), (SheetCell{0, 2, 7}));
  EXPECT_TRUE(waitFor([&] { return app->host().action(kMenuReadMemory)->isEnabled(); }));
  ASSERT_TRUE(exitFromMenu());
}

TEST_F(PasteOfficeTest, EnterInTheMainWindowWritesOneRow) {
  probe->moveCursor({0, 1, 1});
  // Mode 1 captures one row per Return key, so Start stays greyed.
  startLinked([](AppSettings& s) { s.pasteMode = 1; });
  EXPECT_FALSE(button(kPasteStartButton)->isEnabled());
  EXPECT_EQ(app->pasteWindow()->focusWidget(), control(kPasteDialog, kPasteByReturnKeyRadio));
  EXPECT_TRUE(qobject_cast<QPushButton*>(button(kPasteCloseButton))->isDefault());

  QWidget* monitorButton = control(kMainDialog, kMonitorButton);
  app->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
  monitorButton->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == monitorButton; }));
  // Return on the focused Monitor button makes a capture instead of pressing the button, so
  // monitoring goes on.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return rowNumber() == 1; }));
  QApplication::processEvents();
  EXPECT_EQ(numbers({0, 1, 1}), std::vector<std::string>{"1"});
  // Each captured row moves the cursor one row down, here from row 1 to row 2.
  EXPECT_EQ(probe->cursor(), (SheetCell{0, 1, 2}));
  EXPECT_TRUE(monitoring()) << "the key went to the capture only";

  // In the dialog too, Enter is a capture and does not close it.
  gui::PasteWindow* window = app->pasteWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // Though Close is the default button, Return in the dialog captures a row and leaves the dialog
  // open.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return rowNumber() == 2; }));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(numbers({0, 1, 1}), (std::vector<std::string>{"1", "2"}));
  ASSERT_TRUE(exitFromMenu());
}

TEST_F(PasteOfficeTest, ClosedDuringACaptureTheRowsKeepComing) {
  probe->moveCursor({0, 1, 1});
  startLinked([](AppSettings& s) {
    s.pasteMode = 0;
    s.pasteIntervalIndex = 0;  // 1 s
  });
  button(kPasteStartButton)->click();
  ASSERT_TRUE(waitFor([&] { return rowNumber() >= 1; }));
  button(kPasteCloseButton)->click();
  EXPECT_FALSE(app->pasteWindow()->isVisible());
  const int hiddenAt = rowNumber();
  // Two more rows after hiding show that the capture runs on without its window.
  ASSERT_TRUE(waitFor([&] { return rowNumber() >= hiddenAt + 2; }));

  // No exit while a capture runs.
  boxes.clear();
  app->host().action(kMenuExit)->trigger();
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("Please stop record before closing the app!"));
  EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Warning);
  EXPECT_FALSE(finished);

  openPasteDialog();
  EXPECT_EQ(startText(), QStringLiteral("Stop"));
  button(kPasteStartButton)->click();
  // Stop ends the capture at once, without a wait.
  EXPECT_FALSE(capture().captureRunning());
  EXPECT_EQ(startText(), QStringLiteral("Start"));
  QApplication::processEvents();
  const int n = rowNumber();
  std::vector<std::string> expected;
  // Rows must be numbered 1 to n without a gap, the same count as the capture's counter.
  for (int i = 1; i <= n; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(numbers({0, 1, 1}), expected);
  ASSERT_TRUE(exitFromMenu());
}

// One way for monitoring to end while a capture runs.
struct MonitorEndCase {
  const char* name;
  bool meterGone;  // the meter stops answering: a communication error
};

class MonitorEndDuringACapture : public PasteOfficeTest, public ::testing::WithParamInterface<MonitorEndCase> {};

// Either way the capture stops, its counter returns to 0 and the written rows stay; after a
// restart numbering begins at 1 again.
TEST_P(MonitorEndDuringACapture, EndsItAndTheNumbersStartAgain) {
  probe->moveCursor({0, 1, 1});
  startLinked([](AppSettings& s) {
    s.pasteMode = 0;
    s.pasteIntervalIndex = 0;
  });
  button(kPasteStartButton)->click();
  ASSERT_TRUE(waitFor([&] { return rowNumber() >= 2; }));
  if (GetParam().meterGone) {
    // Hanging up the simulator makes the meter stop answering; otherwise the Monitor button stops
    // monitoring.
    meter->simulator().hangUp();
  } else {
    QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  }
  ASSERT_TRUE(waitFor([&] { return app->session().meterConnected == 0 && !capture().captureRunning(); }));
  EXPECT_EQ(startText(), QStringLiteral("Start"));
  EXPECT_EQ(rowNumber(), 0);
  QApplication::processEvents();
  const size_t before = numbers({0, 1, 1}).size();
  ASSERT_GE(before, 2u);
  if (GetParam().meterGone) {
    // Reported as the monitor's communication error; nothing else.
    ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
    // A lost meter gives exactly one box, a critical one, and the capture adds no box of its own.
    EXPECT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    ASSERT_TRUE(exitFromMenu());
    return;
  }
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitoring() && app->session().block.statusInvalid() == 0; }));
  button(kPasteStartButton)->click();
  ASSERT_TRUE(waitFor([&] { return rowNumber() >= 1; }));
  // Stops right after the first new row, so only one row is added.
  button(kPasteStartButton)->click();
  // The new numbering goes straight below the old rows: with rows 1 to 3 already written, the new
  // "1" is in row 4.
  EXPECT_EQ(probe->text({0, 1, static_cast<int32_t>(before) + 1}), "1");
  ASSERT_TRUE(exitFromMenu());
}

// Each case's name becomes its test name suffix, MonitorStopped or MeterGone.
INSTANTIATE_TEST_SUITE_P(Cases, MonitorEndDuringACapture,
                         ::testing::Values(MonitorEndCase{"MonitorStopped", false}, MonitorEndCase{"MeterGone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lmv::test
