// The record side of the main window on real widgets against the simulated
// meter: the record buttons, the tab switch, the range combo box during a
// run, the file commands and the "Save data?" question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "gui/kit/dialog_units.h"
#include "record_gui_fixture.h"
#include "gui/main_window_widget.h"
#include "gui/qt_ui_host.h"
#include "gui/record/clear_dialog.h"
#include "record/record_controls.h"
#include "gui/record/record_pages.h"
#include "record/window_title.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

// startConnected(5) stores a data count of five with a one-second interval, so this run is
// expected to end on its own after five records, with no click on Stop.
TEST_F(RecordGuiTest, WholeRecordingThroughTheButtons) {
  startConnected(5);
  click(kStartButton);
  EXPECT_TRUE(app->recording().isRecording());
  EXPECT_FALSE(button(kStartButton)->isEnabled());
  EXPECT_TRUE(button(kStopButton)->isEnabled());
  EXPECT_TRUE(focused(kStopButton));
  // The run ends by itself after the fifth sample.
  ASSERT_TRUE(waitFor([&] { return !app->recording().isRecording(); }));
  const RecordArray& r = app->recording().store().records;
  ASSERT_EQ(r.size(), 5u);
  for (size_t i = 1; i < r.size(); ++i)
    EXPECT_EQ(std::lround((r[i].dtTimeDays - r[i - 1].dtTimeDays) * 86400.0), 1) << i;
  auto* table = app->recordPages().list()->table();
  EXPECT_EQ(table->model()->rowCount(), 5);
  EXPECT_TRUE(button(kStartButton)->isEnabled());
  EXPECT_TRUE(focused(kStartButton));
  EXPECT_FALSE(button(kStopButton)->isEnabled());
  EXPECT_TRUE(button(kManualButton)->isEnabled());
  EXPECT_TRUE(button(kSaveButton)->isEnabled());
  EXPECT_TRUE(button(kClearButton)->isEnabled());
  EXPECT_FALSE(listText(kMaxLine).isEmpty());
  EXPECT_FALSE(listText(kMinLine).isEmpty());
  EXPECT_FALSE(text(kRunStartLabel).isEmpty());
  EXPECT_FALSE(text(kRunStopLabel).isEmpty());
  // Stop gives Start the focus too; Manual adds one sample.
  click(kManualButton);
  // Five samples from the run plus the one from Manual make exactly six.
  ASSERT_TRUE(waitFor([&] { return records() == 6; }));
  // This starts a new run on top of the six records. Stop must hold the focus before it is
  // clicked, which is why this step uses ASSERT rather than EXPECT.
  click(kStartButton);
  ASSERT_TRUE(focused(kStopButton));
  click(kStopButton);
  EXPECT_FALSE(app->recording().isRecording());
  EXPECT_TRUE(focused(kStartButton));
}

TEST_F(RecordGuiTest, TheGraphTabShowsCopyGraphAndHidesManual) {
  startConnected(2);
  recordRun(2);
  // Index 1 is the graph tab, as the visibility checks below show. Index 0 brings back the list
  // page.
  app->window().pageTabs()->setCurrentIndex(1);
  EXPECT_TRUE(button(kCopyGraphButton)->isVisible());
  EXPECT_TRUE(button(kCopyGraphButton)->isEnabled());
  EXPECT_FALSE(button(kManualButton)->isVisible());
  EXPECT_TRUE(app->recordPages().graph()->isVisible());
  EXPECT_FALSE(app->recordPages().list()->isVisible());
  click(kCopyGraphButton);
  app->window().pageTabs()->setCurrentIndex(0);
  EXPECT_FALSE(button(kCopyGraphButton)->isVisible());
  EXPECT_TRUE(button(kManualButton)->isVisible());
  EXPECT_TRUE(app->recordPages().list()->isVisible());
  EXPECT_FALSE(app->recordPages().graph()->isVisible());
}

TEST_F(RecordGuiTest, ThePagesFillTheTabControl) {
  startApp();
  auto* window = &app->window();
  const gui::RecordPages& pages = app->recordPages();
  // Each page's rectangle is mapped into the central widget's coordinates and must lie inside this
  // tab area, which is given in dialog units.
  const QRect tab = gui::dialogRect(233, 1, 222, 322);
  for (QWidget* page : {static_cast<QWidget*>(pages.info()), static_cast<QWidget*>(pages.list()),
                        static_cast<QWidget*>(pages.graph())}) {
    const QRect r(page->mapTo(window->centralWidget(), QPoint(0, 0)), page->size());
    EXPECT_TRUE(tab.contains(r)) << page->accessibleName().toStdString();
  }
  const QRect info(pages.info()->mapTo(window->centralWidget(), QPoint(0, 0)), pages.info()->size());
  const QRect list(pages.list()->mapTo(window->centralWidget(), QPoint(0, 0)), pages.list()->size());
  EXPECT_FALSE(info.intersects(list));
  // The list's bottom edge plus one must equal the top of dialog row 321. This means the list ends
  // on that row with no gap and no overlap.
  EXPECT_EQ(list.bottom() + 1, gui::dialogRect(0, 321, 0, 0).top());
  // The graph was laid out on its plot.
  const PixelRect plot = pages.plotRect();
  // The recording's graph state must have the same plot width as the page's plot rectangle. This
  // shows the graph was laid out on the plot that is actually shown, and the width must be over
  // 400 pixels.
  EXPECT_EQ(app->recording().graph().state().plotRect.right - app->recording().graph().state().plotRect.left,
            plot.right - plot.left);
  EXPECT_GT(plot.right - plot.left, 400);
}

TEST_F(RecordGuiTest, ChangingTheRangeDuringARunStopsIt) {
  // With a count of 100 at one second apart, the run lasts long enough for the range change to
  // arrive while it is still running.
  startConnected(100);
  click(kStartButton);
  ASSERT_TRUE(waitFor([&] { return records() >= 1; }));
  auto* range = app->window().rangeCombo();
  ASSERT_GT(range->count(), 1);
  // This picks an index different from the current one: 2 when the current index is 1, and 1
  // otherwise. For example, a current index of 0 gives 1.
  const int other = range->currentIndex() == 1 ? 2 : 1;
  range->setCurrentIndex(other);
  // setCurrentIndex alone does not emit activated, because Qt sends that signal only for user
  // choices. The test emits it itself so the window reacts as if a user had chosen the range.
  emit range->activated(other);
  ASSERT_TRUE(waitFor([&] { return !app->recording().isRecording(); }));
  EXPECT_TRUE(button(kStartButton)->isEnabled());
  // Fewer than 100 records shows the range change cut the run short, rather than the run ending by
  // its count.
  EXPECT_LT(records(), 100);
}

// Presses a key in the next Clear dialog that comes up.
class ClearDialogKey : public QObject {
 public:
  // The timer polls every 10 ms. Because the Clear click runs the dialog's own modal event loop,
  // these ticks fire while the dialog is up.
  explicit ClearDialogKey(Qt::Key key) : key_(key) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<gui::ClearDialog*>(QApplication::activeModalWidget());
      // Once a key has been sent, the flag stops later ticks from pressing again while the dialog
      // is closing, or in a dialog that comes up afterwards.
      if (!dialog || pressed_) return;
      pressed_ = true;
      QTest::keyClick(dialog, key_);
    });
    timer_.start(10);
  }
  bool pressed() const { return pressed_; }

 private:
  Qt::Key key_;
  QTimer timer_;
  bool pressed_ = false;
};

TEST_F(RecordGuiTest, ClearDialogEnterRemovesTheLastSampleAndEscNothing) {
  startConnected(3);
  recordRun(3);
  {
    // The inner scope destroys the object at its end, which stops its timer before the next Clear
    // dialog is shown.
    ClearDialogKey esc(Qt::Key_Escape);
    click(kClearButton);
    EXPECT_TRUE(esc.pressed());
  }
  EXPECT_EQ(records(), 3);
  {
    ClearDialogKey enter(Qt::Key_Return);
    click(kClearButton);
    EXPECT_TRUE(enter.pressed());
  }
  // Enter takes away exactly one record, so 3 becomes 2, and the table's row count follows.
  EXPECT_EQ(records(), 2);
  EXPECT_EQ(app->recordPages().list()->table()->model()->rowCount(), 2);
}

TEST_F(RecordGuiTest, SaveAsThenOpenFollowsTheTitleRule) {
  startConnected(2);
  recordRun(2);
  // After a run that has no file yet, the title is the program's title alone.
  EXPECT_EQ(app->window().windowTitle(), programTitle());
  const QString path = QString::fromStdString(dataDir.file("x.lxrd"));
  {
    // The answerer names x.lxrd inside the test's data folder and accepts the dialog. A shown
    // count of 1 proves the Save click opened exactly one dialog.
    FileDialogAnswers answers({path});
    click(kSaveButton);
    EXPECT_EQ(answers.shown(), 1);
  }
  ASSERT_TRUE(std::filesystem::exists(path.toStdString()));
  EXPECT_EQ(app->window().windowTitle(), programTitle() + QStringLiteral(" - [x.lxrd]"));
  // The next sample marks the title.
  click(kManualButton);
  ASSERT_TRUE(waitFor([&] { return records() == 3; }));
  EXPECT_EQ(app->window().windowTitle(), programTitle() + QStringLiteral(" - [x.lxrd *]"));
  // Open asks "Save data?" first (No: the file keeps its two samples).
  boxes.clear();
  boxes.script({QMessageBox::No});
  {
    FileDialogAnswers answers({path});
    app->window().commandTriggered(kMenuOpen);
    EXPECT_EQ(answers.shown(), 1);
  }
  ASSERT_FALSE(boxes.seen().empty());
  EXPECT_EQ(boxes.seen().front().text, QStringLiteral("Save data?"));
  // Answering No discards the unsaved third sample, and the file is read back with its two
  // samples. The asterisk therefore leaves the title.
  EXPECT_EQ(records(), 2);
  EXPECT_EQ(app->recordPages().list()->table()->model()->rowCount(), 2);
  EXPECT_EQ(app->window().windowTitle(), programTitle() + QStringLiteral(" - [x.lxrd]"));
}

TEST_F(RecordGuiTest, EscWithUnsavedDataAsksSaveData) {
  startConnected(2);
  recordRun(2);
  // Exit: Yes; Save data?: No.
  boxes.clear();
  // The answers are used in order: Yes to the exit question, then No to "Save data?".
  boxes.script({QMessageBox::Yes, QMessageBox::No});
  QTest::keyClick(&app->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return finished; }));
  bool asked = false;
  // All seen boxes are scanned, because "Save data?" is not the first box in this sequence.
  for (const SeenBox& box : boxes.seen()) asked = asked || box.text == QStringLiteral("Save data?");
  EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace lmv::test
