// What a new user ran into in the desktop program: the window's place kept
// across starts and on the screen, the record list as one stop of the focus
// chain, the settings dialog's states after Cancel and with the fast
// interval, its fields' names, the memory dialog's focus when reopened, the
// record file dialogs' folder, and the graph drawn for fine screens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <optional>

#include "base/paths.h"
#include "base/settings.h"
#include "files/record_file_commands.h"
#include "gui/memory_window.h"
#include "gui/record/graph_page_widget.h"
#include "render/graph_painter.h"
#include "gui/record/record_pages.h"
#include "record_gui_fixture.h"
#include "gui/settings_window.h"
#include "ui/language_table.h"
#include "ui/settings_controls.h"

namespace lmv::test {
namespace {

class WindowFixes : public RecordGuiTest {
 protected:
  void openSettings() {
    app->host().action(kMenuSetting)->trigger();
    ASSERT_TRUE(waitFor([&] { return app->settingsWindow().isVisible(); }));
  }
  void closeSettings(int button) {
    qobject_cast<QAbstractButton*>(control(kSettingsDialog, button))->click();
    ASSERT_TRUE(waitFor([&] { return !app->settingsWindow().isVisible(); }));
  }
  QWidget* recordControl(int id) { return control(kRecordPage, id); }
  // Exit with Esc, answered Yes, and the unsaved records given up.
  bool exitDiscarding() {
    boxes.script({QMessageBox::Yes, QMessageBox::No});
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &app->window() ? focus : &app->window(), Qt::Key_Escape);
    return waitFor([&] { return finished; });
  }
  bool focusOn(QWidget* w) {
    app->window().activateWindow();
    w->setFocus(Qt::TabFocusReason);
    return waitFor([&] { return QApplication::focusWidget() == w; }, std::chrono::seconds(20));
  }
};

TEST_F(WindowFixes, TheWindowComesBackWhereItWasLeftAndNeverOffTheScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect available = screen->availableGeometry();
  // The place comes back as it was left: the window's own rectangle is
  // stored and restored, start after start (it used to climb by the title
  // bar's height each time).
  writeSettings(false, 1000, 1, [&](AppSettings& s) {
    s.windowRect = {available.left() + 30, available.top() + 40, available.left() + 31, available.top() + 41};
  });
  std::optional<QPoint> first;
  for (int start = 0; start < 3; ++start) {
    startApp();
    const QPoint at = app->window().geometry().topLeft();
    if (!first) {
      first = at;
      // Where the window fits there, that is the stored place itself.
      const QRect wanted(available.topLeft() + QPoint(30, 40), app->window().size());
      const QRect f = app->window().frameGeometry();
      const QRect g = app->window().geometry();
      const QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
      ASSERT_TRUE(available.contains(wanted.marginsAdded(frame))) << "the test's screen is too small";
      EXPECT_EQ(at, wanted.topLeft());
    }
    EXPECT_EQ(at, *first) << "start " << start;
    ASSERT_TRUE(exitApp());
    stopApp();
    const IntRect stored = readSettings(settingsFilePath(dataDir.path())).settings.windowRect;
    EXPECT_EQ(QPoint(stored.left, stored.top), *first) << "start " << start;
  }
  // A place that crept above the screen (or lies beyond its right edge) is
  // moved onto it, size kept.
  for (const IntRect off : {IntRect{75, -300, 76, -299}, IntRect{available.right() - 10, 40, available.right(), 50}}) {
    writeSettings(false, 1000, 1, [&](AppSettings& s) { s.windowRect = off; });
    startApp();
    const QRect frame = app->window().frameGeometry();
    EXPECT_GE(frame.top(), available.top());
    EXPECT_GE(frame.left(), available.left());
    ASSERT_LE(frame.width(), available.width()) << "the test's screen is too small";
    EXPECT_LE(frame.right(), available.right());
    stopApp();
  }
}

TEST_F(WindowFixes, TabLeavesTheRecordListAndTheRowStays) {
  startConnected(3);
  recordRun(3);
  auto* list = qobject_cast<QTableView*>(control(kRecordListPage, kRecordList));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(focusOn(list));
  list->selectRow(1);
  const QModelIndexList before = list->selectionModel()->selectedRows();
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}};
  for (const auto& k : keys) {
    ASSERT_TRUE(focusOn(list));
    QTest::keyClick(list, k.key, k.modifiers);
    EXPECT_NE(QApplication::focusWidget(), list) << k.key;
    EXPECT_EQ(list->selectionModel()->selectedRows(), before) << k.key;
  }
  // The arrow keys still move within it.
  ASSERT_TRUE(focusOn(list));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex().row(), 2);
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_TRUE(exitDiscarding());
}

TEST_F(WindowFixes, CancelPutsBackTheRecordPagesEnabledStates) {
  writeSettings(false);
  startApp();
  openSettings();
  EXPECT_TRUE(recordControl(kDataCountEdit)->isEnabled());
  qobject_cast<QAbstractButton*>(recordControl(kByRecordTimeRadio))->click();
  EXPECT_FALSE(recordControl(kDataCountEdit)->isEnabled());
  EXPECT_TRUE(recordControl(kRecordHoursEdit)->isEnabled());
  closeSettings(kSettingsCancel);
  openSettings();
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(recordControl(kByDataCountRadio))->isChecked());
  EXPECT_TRUE(recordControl(kDataCountEdit)->isEnabled());
  for (int id : {kRecordHoursEdit, kRecordMinutesEdit, kRecordSecondsEdit}) EXPECT_FALSE(recordControl(id)->isEnabled());
  for (int id : {kIntervalHoursEdit, kIntervalMinutesEdit, kIntervalSecondsEdit})
    EXPECT_TRUE(recordControl(id)->isEnabled());
  closeSettings(kSettingsCancel);
  EXPECT_TRUE(exitApp());
}

TEST_F(WindowFixes, TheFastIntervalIsShownAsRecordedAndNormalSwitchesBack) {
  // Settings as a record file made at the fast interval leaves them.
  writeSettings(false, 1000, 1, [](AppSettings& s) {
    s.intervalMode = 1;
    s.fastIntervalIndex = 0;
    s.intervalHours = 0;
    s.intervalMinutes = 0;
    s.intervalSeconds = 1;
  });
  startApp();
  EXPECT_EQ(text(kInfoInterval, kRecordInfoPage), QStringLiteral("100ms"));
  openSettings();
  auto* fast = qobject_cast<QRadioButton*>(recordControl(kFastIntervalRadio));
  auto* normal = qobject_cast<QRadioButton*>(recordControl(kNormalIntervalRadio));
  // Shown on its page (the page itself is behind the first tab).
  EXPECT_FALSE(fast->isHidden());
  EXPECT_TRUE(fast->isChecked());
  EXPECT_TRUE(fast->isEnabled());
  EXPECT_FALSE(normal->isChecked());
  auto* combo = qobject_cast<QComboBox*>(recordControl(kFastIntervalCombo));
  EXPECT_FALSE(combo->isHidden());
  EXPECT_EQ(combo->currentText(), QStringLiteral("100ms"));
  EXPECT_FALSE(recordControl(kIntervalSecondsEdit)->isEnabled());
  normal->click();
  EXPECT_TRUE(recordControl(kIntervalSecondsEdit)->isEnabled());
  closeSettings(kSettingsOk);
  EXPECT_EQ(app->logic().settings().intervalMode, 0);
  EXPECT_EQ(text(kInfoInterval, kRecordInfoPage), QStringLiteral("1s"));
  EXPECT_TRUE(exitApp());
}

TEST_F(WindowFixes, SettingsFieldsAreNamedByWhatTheyHoldInBothLanguages) {
  writeSettings(false);
  startApp();
  const struct {
    int page;
    int id;
    const char* english;
    const char* japanese;
  } fields[] = {{kRecordPage, kIntervalHoursEdit, "Interval hours", "インターバル（時間）"},
                {kRecordPage, kIntervalMinutesEdit, "Interval minutes", "インターバル（分）"},
                {kRecordPage, kIntervalSecondsEdit, "Interval seconds", "インターバル（秒）"},
                {kRecordPage, kDataCountEdit, "Buffer size", "バッファサイズ"},
                {kRecordPage, kRecordHoursEdit, "Record time hours", "レコード時間（時間）"},
                {kRecordPage, kRecordMinutesEdit, "Record time minutes", "レコード時間（分）"},
                {kRecordPage, kRecordSecondsEdit, "Record time seconds", "レコード時間（秒）"},
                {kSavePage, kCompanyEdit, "Company", "会社名"},
                {kSavePage, kTemperatureEdit, "Temperature", "温度"}};
  for (const bool japanese : {false, true}) {
    if (japanese) app->host().action(kMenuJapanese)->trigger();
    openSettings();
    for (const auto& f : fields) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(f.page, f.id));
      ASSERT_NE(iface, nullptr);
      EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(japanese ? f.japanese : f.english)) << f.id;
    }
    closeSettings(kSettingsCancel);
  }
  EXPECT_TRUE(exitApp());
}

TEST_F(WindowFixes, TheMemoryDialogReopensInTheFolderWithOkTheDefault) {
  startConnected(2);
  ASSERT_TRUE(waitFor([&] { return app->host().action(kMenuReadMemory)->isEnabled(); }));
  gui::MemoryWindow& memory = app->memoryWindow();
  for (int opening = 0; opening < 2; ++opening) {
    app->host().action(kMenuReadMemory)->trigger();
    ASSERT_TRUE(waitFor([&] { return memory.isVisible(); }));
    EXPECT_EQ(memory.focusWidget(), memory.folderEdit()) << "opening " << opening;
    EXPECT_TRUE(memory.okButton()->isDefault()) << "opening " << opening;
    // The user goes to Browse and then leaves with Esc.
    QWidget* browse = control(kMemoryDialog, kMemoryBrowseButton);
    browse->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(memory.focusWidget(), browse);
    QTest::keyClick(browse, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !memory.isVisible() && !app->logic().monitor().portHandedOff(); }));
  }
  EXPECT_TRUE(exitApp());
}

// Notes the folder each file dialog starts in, and cancels it.
class DialogFolders : public QObject {
 public:
  DialogFolders() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->property("lmvSeen").toBool()) return;
      dialog->setProperty("lmvSeen", true);
      folders.push_back(QDir(dialog->directory()).canonicalPath());
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    timer_.start(10);
  }
  std::vector<QString> folders;

 private:
  QTimer timer_;
};

TEST_F(WindowFixes, RecordFileDialogsStartInTheFolderOfTheRecordFileAcrossRuns) {
  startConnected(2);
  recordRun(2);
  TempDir elsewhere;
  const QString file = QString::fromStdString(elsewhere.file("run.lxrd"));
  {
    FileDialogAnswers answers({file});
    app->window().commandTriggered(kMenuSaveAs);
    ASSERT_EQ(answers.shown(), 1);
    ASSERT_EQ(app->recording().store().state.dataSaved, 1);
  }
  const QString folder = QDir(QString::fromStdString(elsewhere.path())).canonicalPath();
  {
    DialogFolders seen;
    app->window().commandTriggered(kMenuOpen);
    app->window().commandTriggered(kMenuSaveAs);
    EXPECT_EQ(seen.folders, (std::vector<QString>{folder, folder}));
  }
  // A CSV saved elsewhere moves Qt's own memory of the last folder: the
  // record dialogs keep theirs.
  TempDir csvFolder;
  {
    FileDialogAnswers answers({QString::fromStdString(csvFolder.file("run.csv"))});
    app->window().commandTriggered(kMenuSaveAsCsv);
    ASSERT_EQ(answers.shown(), 1);
  }
  ASSERT_TRUE(exitApp());
  stopApp();
  // The next run has no record file yet: the folder last used, kept
  // between runs.
  startApp();
  DialogFolders seen;
  app->window().commandTriggered(kMenuOpen);
  EXPECT_EQ(seen.folders, std::vector<QString>{folder});
  EXPECT_TRUE(exitApp());
}

// At a device pixel ratio of 2 the plot paints the drawing at that
// resolution: not the scale-1 picture enlarged, whose pixels come in 2 x 2
// blocks of one colour.
TEST_F(WindowFixes, TheGraphIsDrawnAtTheScreensResolution) {
  startConnected(3);
  recordRun(3);
  gui::GraphPlotWidget* plot = app->recordPages().graph()->plot();
  QImage target(plot->size() * 2, QImage::Format_RGB32);
  target.setDevicePixelRatio(2.0);
  target.fill(Qt::white);
  plot->render(&target);
  const QImage expected = render::renderDrawing(plot->drawing(), 2.0);
  ASSERT_EQ(expected.size(), target.size());
  EXPECT_EQ(target.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
  bool finerThanBlocks = false;
  for (int y = 0; y + 1 < target.height() && !finerThanBlocks; y += 2)
    for (int x = 0; x + 1 < target.width() && !finerThanBlocks; x += 2)
      finerThanBlocks = target.pixel(x, y) != target.pixel(x + 1, y) || target.pixel(x, y) != target.pixel(x, y + 1);
  EXPECT_TRUE(finerThanBlocks);
  // At scale 1 it stays the exact drawing.
  QImage one(plot->size(), QImage::Format_RGB32);
  one.fill(Qt::white);
  plot->render(&one);
  EXPECT_EQ(one, render::renderDrawing(plot->drawing()));
  EXPECT_TRUE(exitDiscarding());
}

}  // namespace
}  // namespace lmv::test
