// The main window on real widgets against the simulated meter.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <atomic>
#include <set>
#include <thread>

#include "gui/kit/dialog_units.h"
#include "gui/kit/fonts.h"
#include "gui_fixture.h"
#include "link/port_numbering.h"
#include "gui/main_window_widget.h"
#include "gui/meter_dialogs.h"
#include "gui/qt_ui_host.h"
#include "record/record_controls.h"
#include "ui/language_table.h"
#include "ui/main_window_controls.h"
#include "ui/ui_bridge.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// With no settings written beforehand the program runs as on a first start: the checked language
// item is the disabled one, the other stays selectable, and every command that needs a recording
// or a meter starts greyed.
TEST_F(GuiTest, FirstStartShowsTheTitleEnglishAndGreyedItems) {
  startApp();
  gui::QtUiHost& host = app->host();
  EXPECT_EQ(app->window().windowTitle(), QStringLiteral("Lumetrevisor for LX5810/LX5811  Ver1.10"));
  QAction* english = host.action(kMenuEnglish);
  QAction* japanese = host.action(kMenuJapanese);
  ASSERT_TRUE(english && japanese);
  EXPECT_TRUE(english->isChecked());
  EXPECT_FALSE(english->isEnabled());
  EXPECT_FALSE(japanese->isChecked());
  EXPECT_TRUE(japanese->isEnabled());
  EXPECT_EQ(english->text(), QStringLiteral("English(&E)"));
  EXPECT_EQ(japanese->text(), QStringLiteral("日本語(&J)"));
  // The streamed id names the command whose action was unexpectedly enabled, since the loop
  // otherwise reports failures without telling them apart.
  for (int command : {kMenuSave, kMenuSaveAs, kMenuSaveAsCsv, kMenuReadMemory})
    EXPECT_FALSE(host.action(command)->isEnabled()) << command;
  EXPECT_TRUE(host.action(kMenuOpen)->isEnabled());
  // Action texts carry the mnemonic after "&" and the shortcut after a tab, so one comparison
  // covers the caption, the access key and the shortcut shown in the menu.
  EXPECT_EQ(host.action(kMenuOpen)->text(), QStringLiteral("Open(&O)\tCtrl+O"));
  EXPECT_EQ(host.action(kMenuSaveAs)->text(), QStringLiteral("Save As...(&A)\tCtrl+Shift+S"));
  EXPECT_EQ(host.action(kMenuPdfManual)->text(), QStringLiteral("PDF Manual(&H)\tF1"));
  // The menu bar holds five top-level menus; only the first, second and last captions are checked
  // here.
  const QList<QAction*> bar = app->window().menuBar()->actions();
  ASSERT_EQ(bar.size(), 5);
  EXPECT_EQ(bar[0]->text(), QStringLiteral("File(&F)"));
  EXPECT_EQ(bar[1]->text(), QStringLiteral("Setting(&S)"));
  EXPECT_EQ(bar[4]->text(), QStringLiteral("Help(&H)"));
  // Every button of the record page starts disabled; Copy Graph is hidden as well, which the next
  // check confirms.
  for (int id : {kStartButton, kStopButton, kManualButton, kSaveButton, kClearButton, kCopyGraphButton,
                 kZeroAdjustButton})
    EXPECT_FALSE(control(kMainDialog, id)->isEnabled()) << id;
  EXPECT_FALSE(control(kMainDialog, kCopyGraphButton)->isVisible());
  EXPECT_FALSE(control(kMainDialog, kMonitorButton)->isVisible()) << "automatic connection is on at first start";
  EXPECT_EQ(app->window().pageTabs()->tabText(0), QStringLiteral("Record"));
  EXPECT_EQ(app->window().pageTabs()->tabText(1), QStringLiteral("Graph"));
  // A missing icon resource would leave a null icon here.
  EXPECT_FALSE(app->window().windowIcon().isNull());
  // Fixed size.
  EXPECT_EQ(app->window().minimumSize(), app->window().maximumSize());
}

// A constant 1234 lx source on range 3, and settings with automatic connection off plus the
// meter's port, so the Monitor button is shown and nothing connects until it is clicked.
TEST_F(GuiTest, MonitorShowsTheMetersValueUnitRangeAndStatus) {
  sim::MeterConfig config;
  // Range index 3 is the one that both the range label and the range combo show as "2000" further
  // down.
  config.range = 3;
  config.source = sim::IlluminanceSource::constant(1234);
  startMeter(config);
  writeSettings(false, meter->portNumber());
  startApp();
  EXPECT_TRUE(control(kMainDialog, kMonitorButton)->isVisible());
  EXPECT_EQ(text(kMonitorButton), QStringLiteral("Monitor"));
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  // ASSERT rather than EXPECT, because every later check reads displays that only fill once
  // readings arrive.
  ASSERT_TRUE(waitFor([&] { return monitoring(); }));
  // The manual connection went through the USB check dialog.
  EXPECT_EQ(text(kUsbCheckText, kUsbCheckDialog), QStringLiteral("Checking USB connection ...."));
  // The check dialog keeps its last text after it is hidden, which is how the test sees that the
  // manual connection passed through it.
  EXPECT_FALSE(app->host().window(kUsbCheckDialog)->isVisible());
  EXPECT_EQ(text(kValueText), QStringLiteral("1234"));
  EXPECT_EQ(text(kUnitText), QStringLiteral("lx"));
  EXPECT_FALSE(static_cast<QLabel*>(control(kMainDialog, kUnitText))->font().italic());
  EXPECT_EQ(text(kRangeLabelText), QStringLiteral("2000"));
  EXPECT_EQ(text(kModelStatus), QStringLiteral("LX5810"));
  EXPECT_EQ(text(kSerialNumberStatus), QStringLiteral("10000123"));
  EXPECT_EQ(text(kVersionStatus), QStringLiteral("1.00"));
  EXPECT_EQ(text(kPortStatus), q(portDisplayName(meter->portNumber())));
  EXPECT_EQ(text(kMonitorButton), QStringLiteral("Stop Monitor"));
  EXPECT_EQ(static_cast<QComboBox*>(control(kMainDialog, kRangeCombo))->currentText(), QStringLiteral("2000"));
  // Value displays tell screen readers what they show.
  EXPECT_EQ(control(kMainDialog, kValueText)->accessibleDescription(), text(kValueText));
  EXPECT_EQ(control(kMainDialog, kValueText)->accessibleName(), QStringLiteral("LUX"));
  // The connection picture, group caption and clock change on timers after monitoring starts, so
  // they are polled rather than read once.
  ASSERT_TRUE(waitFor([&] { return pictures(kConnectionPicture) == QStringList{QStringLiteral("LX5810")}; }));
  EXPECT_TRUE(waitFor([&] { return text(kConnectionGroup) == QStringLiteral("Communicating..."); }));
  EXPECT_TRUE(waitFor([&] { return !text(kClockText).isEmpty(); }));
  // Read Memory becomes usable once a meter is connected, in contrast to its greyed state on first
  // start.
  EXPECT_TRUE(app->host().action(kMenuReadMemory)->isEnabled());
  // A clean connection raises no message box at all.
  EXPECT_TRUE(boxes.seen().empty());
}

// With foot-candles the unit reads "FC" and switches to an italic face smaller than the normal
// unit font.
TEST_F(GuiTest, FootCandlesShowInTheItalicUnitFont) {
  sim::MeterConfig config;
  config.range = 3;
  config.footCandle = true;
  startMeter(config);
  writeSettings(false, meter->portNumber());
  startApp();
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  // The unit text is only filled from readings, so the test waits for it instead of reading it
  // straight after the click.
  ASSERT_TRUE(waitFor([&] { return text(kUnitText) == QStringLiteral("FC"); }));
  const QFont font = static_cast<QLabel*>(control(kMainDialog, kUnitText))->font();
  EXPECT_TRUE(font.italic());
  EXPECT_LT(font.pixelSize(), gui::unitFont().pixelSize()) << "the foot-candle face is the smaller one";
}

TEST_F(GuiTest, PicturesFollowTheStatus) {
  sim::MeterConfig config;
  config.range = 1;  // 20 lx: 500 lx is over range
  config.source = sim::IlluminanceSource::constant(500);
  config.buzzer = true;
  startMeter(config);
  writeSettings(false, meter->portNumber());
  startApp();
  // A meter port but no connection: the two "uu" pictures take turns.
  std::set<QString> seen;
  ASSERT_TRUE(waitFor([&] {
    seen.insert(pictures(kConnectionPicture).value(0));
    return seen.count(QStringLiteral("uu_a_LX5810")) && seen.count(QStringLiteral("uu_b_LX5810"));
  }));
  EXPECT_EQ(text(kConnectionGroup), QStringLiteral("UUT Unconnected"));
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitoring(); }));
  // Over range blinks; the buzzer is lit.
  std::set<QString> over;
  ASSERT_TRUE(waitFor([&] {
    // The indicator strip holds over-range at index 0, output at 1 and buzzer at 2; over-range
    // blinks, so both its frames must turn up.
    over.insert(pictures(kIndicatorStrip).value(0));
    return over.count(QStringLiteral("st_over_on")) && over.count(QStringLiteral("st_over_off"));
  }));
  // The buzzer and output pictures are steady, so a single read is enough for them.
  EXPECT_EQ(pictures(kIndicatorStrip).value(2), QStringLiteral("st_buzz_on"));
  EXPECT_EQ(pictures(kIndicatorStrip).value(1), QStringLiteral("st_output_off"));
}

// Settings without a port number give the program no meter port, so the unplugged pair of pictures
// alternates.
TEST_F(GuiTest, NoMeterPortShowsTheUnpluggedPicturesInTurn) {
  writeSettings(false);
  startApp();
  std::set<QString> seen;
  ASSERT_TRUE(waitFor([&] {
    // The guard keeps an empty QString out of the set when no picture is shown, so the size check
    // below counts only real frames.
    if (!pictures(kConnectionPicture).isEmpty()) seen.insert(pictures(kConnectionPicture).value(0));
    return seen.count(QStringLiteral("cf_a")) && seen.count(QStringLiteral("cf_b"));
  }));
  // Exactly the two unplugged frames alternate, and no other picture appears in between.
  EXPECT_EQ(seen.size(), 2u);
}

// With automatic connection off, losing the meter mid-monitor is reported in a critical box and
// the button falls back to "Monitor".
TEST_F(GuiTest, MeterGoneWithoutAutomaticConnectionIsReported) {
  startMeter();
  writeSettings(false, meter->portNumber());
  startApp();
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitoring(); }));
  meter->simulator().hangUp();
  // Both conditions are awaited, so the box check below does not run before the session has marked
  // the meter disconnected.
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty() && app->session().meterConnected == 0; }));
  const SeenBox box = boxes.seen().front();
  // Both candidate texts come from the language table, so the check follows the current language;
  // either is accepted and the streamed text shows what came otherwise.
  EXPECT_TRUE(box.text == q(languageTable()[TextNoResponse]) || box.text == q(languageTable()[TextCannotSendCommand]))
      << box.text.toStdString();
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.caption, QStringLiteral("LX5810appli"));
  EXPECT_TRUE(waitFor([&] { return text(kMonitorButton) == QStringLiteral("Monitor"); }));
}

// With automatic connection on, the same loss raises no box and the program reconnects by itself
// once a meter is back.
TEST_F(GuiTest, MeterGoneWithAutomaticConnectionIsSilentAndComesBack) {
  startMeter();
  writeSettings(true, meter->portNumber());
  startApp();
  ASSERT_TRUE(waitFor([&] { return monitoring(); }));
  meter->simulator().hangUp();
  ASSERT_TRUE(waitFor([&] { return app->session().meterConnected == 0; }));
  // Dropping the simulated meter and notifying the device watcher mimics unplugging; starting a
  // new meter and notifying again mimics plugging it back in.
  meter.reset();
  app->deviceWatcher().notifyChange();
  startMeter();
  app->deviceWatcher().notifyChange();
  ASSERT_TRUE(waitFor([&] { return monitoring(); }));
  EXPECT_TRUE(boxes.seen().empty());
  // With automatic connection on the Monitor button stays hidden even after reconnecting.
  EXPECT_FALSE(control(kMainDialog, kMonitorButton)->isVisible());
}

// Esc asks before exiting, with No preselected; the test expects the program to remain running
// after that answer.
TEST_F(GuiTest, EscAsksWithNoPreselectedAndNoKeepsTheProgram) {
  writeSettings(false);
  startApp();
  QTest::keyClick(&app->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  const SeenBox box = boxes.seen().front();
  EXPECT_EQ(box.text, QStringLiteral("This will exit the application.  \nDo you want to proceed?"));
  EXPECT_EQ(box.defaultButton, QMessageBox::No);
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(box.caption, QStringLiteral("LX5810appli"));
  // The answer was handled before the key click returned; whatever it
  // queued runs now.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // Neither the finished flag nor a hidden window may follow a No answer.
  EXPECT_FALSE(finished);
  EXPECT_TRUE(app->window().isVisible());
}

// Ending while monitoring sends the meter back to local operation as the last command and clears
// the connection.
TEST_F(GuiTest, EscWhileMonitoringReturnsTheMeterToLocalBeforeTheEnd) {
  startMeter();
  writeSettings(false, meter->portNumber());
  startApp();
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitoring(); }));
  // exitApp is the fixture's way of confirming the exit question; ASSERT because the log check
  // needs the program to have finished talking to the meter.
  ASSERT_TRUE(exitApp());
  EXPECT_FALSE(app->window().isVisible());
  const auto log = meter->simulator().commandLog();
  ASSERT_FALSE(log.empty());
  // Only the final entry of the command log is checked, so the return to local must be the last
  // command sent.
  EXPECT_EQ(log.back(), ":SYST:GTL");
  EXPECT_EQ(app->session().meterConnected, 0);
}

TEST_F(GuiTest, LanguageSwitchChangesEveryCaptionAndIsKeptAfterARestart) {
  writeSettings(false);
  startApp();
  const std::vector<int> captions{kMonitorGroup, kLuxCaption,   kModeCaption,  kRangeCaption, kMonitorButton,
                                  kConnectionGroup, kStatusGroup, kModelCaption, kPortCaption, kTimeCaption,
                                  kStartCaption, kStopCaption,  kStartButton,  kStopButton,   kManualButton,
                                  kCopyGraphButton, kSaveButton, kClearButton};
  std::vector<QString> english;
  for (int id : captions) english.push_back(text(id));
  // Triggering the menu action changes the language at once; waiting for a known Japanese caption
  // marks the switch as applied before the others are compared.
  app->host().action(kMenuJapanese)->trigger();
  ASSERT_TRUE(waitFor([&] { return text(kMonitorButton) == QStringLiteral("モニタ開始"); }));
  // Each caption must differ from its English text, which catches any control the language switch
  // left untouched.
  for (size_t i = 0; i < captions.size(); ++i) {
    if (captions[i] == kVersionCaption) continue;  // "Ver：" in both
    EXPECT_NE(text(captions[i]), english[i]) << captions[i];
  }
  EXPECT_EQ(app->window().menuBar()->actions()[0]->text(), QStringLiteral("ファイル(&F)"));
  EXPECT_EQ(app->host().action(kMenuExit)->text(), QStringLiteral("終了(&X)\tEsc"));
  EXPECT_EQ(app->window().pageTabs()->tabText(0), QStringLiteral("レコード"));
  EXPECT_TRUE(app->host().action(kMenuJapanese)->isChecked());
  EXPECT_FALSE(app->host().action(kMenuJapanese)->isEnabled());
  EXPECT_TRUE(app->host().action(kMenuEnglish)->isEnabled());
  // Switching language must not enable Save, which still has nothing to save.
  EXPECT_FALSE(app->host().action(kMenuSave)->isEnabled());
  // The connection caption is set on a timer, so it is polled.
  EXPECT_TRUE(waitFor([&] { return text(kConnectionGroup) == QStringLiteral("本体未接続"); }));
  EXPECT_TRUE(app->window().isVisible());

  // Exit and stop so the next start reads the language from the saved settings.
  ASSERT_TRUE(exitApp());
  stopApp();
  // Refilling the in-process table with English means any Japanese seen after the restart can only
  // come from the saved settings.
  FillLanguageTable(kLanguageEnglish);
  startApp();
  EXPECT_EQ(text(kMonitorGroup), QStringLiteral("リアルタイムモニタ(測定値)"));
  EXPECT_TRUE(app->host().action(kMenuJapanese)->isChecked());
}

// F1 opens the PDF manual; without the manual file the program shows a warning box whose text is
// the fixed "Shell Error " string.
TEST_F(GuiTest, F1WithoutTheManualShowsShellError) {
  writeSettings(false);
  startApp();
  QTest::keyClick(&app->window(), Qt::Key_F1);
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_EQ(boxes.seen().front().text, QStringLiteral("Shell Error "));
  EXPECT_EQ(boxes.seen().front().icon, QMessageBox::Warning);
  EXPECT_EQ(boxes.seen().front().caption, QStringLiteral("LX5810appli"));
}

// With the sensor cap off the zero-adjust dialog shows the cap message with Try Again and Cancel
// and no progress bar; Cancel closes it and monitoring resumes.
TEST_F(GuiTest, ZeroAdjustmentWithTheCapOffOffersTryAgainAndCancel) {
  sim::MeterConfig config;
  config.capOn = false;
  startMeter(config);
  writeSettings(false, meter->portNumber());
  startApp();
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  // Zero-adjust is enabled only while monitoring, so both conditions are awaited before clicking.
  ASSERT_TRUE(waitFor([&] { return monitoring() && control(kMainDialog, kZeroAdjustButton)->isEnabled(); }));
  QTest::mouseClick(control(kMainDialog, kZeroAdjustButton), Qt::LeftButton);
  gui::ZeroAdjustWindow& dialog = app->zeroAdjustWindow();
  ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
  // The cap message arrives after the meter answers, so it is polled rather than read on opening.
  ASSERT_TRUE(waitFor([&] { return text(kZeroAdjustMessage, kZeroAdjustDialog) == q(languageTable()[TextSensorCapNotFitted]); }));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zero-Adjustment"));
  EXPECT_TRUE(dialog.tryAgainButton()->isVisible() && dialog.tryAgainButton()->isEnabled());
  EXPECT_TRUE(dialog.cancelButton()->isVisible() && dialog.cancelButton()->isEnabled());
  EXPECT_EQ(dialog.tryAgainButton()->text(), QStringLiteral("Try Again"));
  EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
  EXPECT_FALSE(dialog.progressBar()->isVisible());
  QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
  EXPECT_TRUE(waitFor([&] { return monitoring(); })) << "readings resume";
  EXPECT_TRUE(boxes.seen().empty());
}

// A 500 ms zero adjustment keeps the dialog up long enough to see its busy state before it closes
// on its own.
TEST_F(GuiTest, ZeroAdjustmentWithTheCapOnClosesAndReadingsResume) {
  sim::MeterConfig config;
  config.zeroAdjustTime = std::chrono::milliseconds(500);
  startMeter(config);
  writeSettings(false, meter->portNumber());
  startApp();
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitoring() && control(kMainDialog, kZeroAdjustButton)->isEnabled(); }));
  QTest::mouseClick(control(kMainDialog, kZeroAdjustButton), Qt::LeftButton);
  gui::ZeroAdjustWindow& dialog = app->zeroAdjustWindow();
  ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
  EXPECT_TRUE(dialog.progressBar()->isVisible());
  // A maximum of 0 makes Qt draw a busy marquee instead of a percentage.
  EXPECT_EQ(dialog.progressBar()->maximum(), 0) << "a marquee bar";
  EXPECT_FALSE(dialog.cancelButton()->isVisible());
  ASSERT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
  EXPECT_TRUE(waitFor([&] { return monitoring(); }));
  const auto log = meter->simulator().commandLog();
  // The log must contain the zero-adjust command somewhere; its position is not fixed.
  EXPECT_NE(std::find(log.begin(), log.end(), ":0ADJUST"), log.end());
}

// The About window is modal, so trigger() blocks; the single-shot timer queued beforehand runs
// inside the dialog's event loop, finds the visible About window, records its texts and accepts it
// so trigger() returns.
TEST_F(GuiTest, AboutShowsTheProgramsNameAndVersion) {
  writeSettings(false);
  startApp();
  QString title, name;
  QTimer::singleShot(0, [&] {
    waitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<gui::AboutWindow*>(w); about && about->isVisible()) {
          title = about->windowTitle();
          // Control 1 of the About dialog is the label holding the program name and version.
          name = qobject_cast<QLabel*>(app->host().widget(kAboutDialog, 1))->text();
          about->accept();
          return true;
        }
      return false;
    });
  });
  app->host().action(kMenuAbout)->trigger();
  EXPECT_EQ(title, QStringLiteral("About"));
  EXPECT_EQ(name, QStringLiteral("Lumetrevisor for LX5810/LX5811  Ver1.10"));
}

// No fixture is used: a bare host and bridge show that send() from a worker thread runs its
// function on the GUI thread and blocks until it is done.
TEST(QtUiHostThreads, AWorkersBridgedSendRunsOnTheGuiThreadAndWaits) {
  gui::QtUiHost host(QStringLiteral("test"));
  UiBridge bridge(host);
  std::atomic<bool> returned{false};
  QThread* ranOn = nullptr;
  std::thread worker([&] {
    EXPECT_TRUE(bridge.send([&] { ranOn = QThread::currentThread(); }));
    returned = true;
  });
  // The GUI thread must keep processing events inside waitFor, or the worker's send could never
  // run and the join below would hang.
  ASSERT_TRUE(waitFor([&] { return returned.load(); }));
  worker.join();
  // The function ran on the thread that owns the host, here the test's main thread.
  EXPECT_EQ(ranOn, QThread::currentThread());

  // post is queued: it runs only when events are processed.
  bool posted = false;
  // post returns before running its function, so posted is still false until events are processed.
  host.post([&] { posted = true; });
  EXPECT_FALSE(posted);
  EXPECT_TRUE(waitFor([&] { return posted; }));
}

}  // namespace
}  // namespace lmv::test
