// The analysis window over a recording made with the simulated meter: it
// follows the run as its samples arrive, zooms, pans and selects by keys
// alone, shows the statistics of the selection as the core works them out
// from the records, and speaks the program's language, switched at run time.
// Over a record file of its own: the selection goes out as CSV and PDF (drawn
// on a thread of its own), the graph to the clipboard, and the window opens
// again where it was left. Its side panel neither moves nor grows with what
// it shows, its judgement is green only when within the limit, and screen
// readers meet a window and a choice called by its caption.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "analysis/report_rows.h"
#include "analysis/span_statistics.h"
#include "gui/analysis/analysis_graph.h"
#include "gui/analysis/analysis_window.h"
#include "known_records.h"
#include "record_gui_fixture.h"

namespace lmv::test {
namespace {

class AnalysisWindowGui : public RecordGuiTest {
 protected:
  // A meter whose readings change from one to the next, recorded one a
  // second, count samples a run.
  void startRecording(int count) {
    sim::MeterConfig config;
    std::string error;
    config.source = *sim::IlluminanceSource::parse("steps:120,480,300,910,50,620,275,700,330", &error);
    startMeter(config);
    writeSettings(false, meter->portNumber(), 1, [count](AppSettings& s) {
      s.totalMode = 0;
      s.dataCount = count;
      s.intervalMode = 0;
      s.intervalHours = s.intervalMinutes = 0;
      s.intervalSeconds = 1;
    });
    startApp();
    QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return monitoring(); }));
    ASSERT_TRUE(
        waitFor([&] { return button(kStartButton)->isEnabled() && app->session().block.statusInvalid() == 0; }));
    click(kStartButton);
  }
  gui::AnalysisWindow& openWindow() {
    app->host().action(kMenuAnalyzeRecords)->trigger();
    EXPECT_TRUE(waitFor([&] { return app->analysisWindow() && app->analysisWindow()->isVisible(); }));
    return *app->analysisWindow();
  }
  QString shown(gui::AnalysisWindow& w, const QString& accessibleName) {
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->accessibleName() == accessibleName) return l->accessibleDescription();
    return QStringLiteral("(no display named %1)").arg(accessibleName);
  }
  void key(gui::AnalysisWindow& w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w.graph(), Qt::Key(k), modifiers);
  }
  QPushButton* buttonNamed(gui::AnalysisWindow& w, const char* name) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
      if (b->accessibleName() == QLatin1String(name)) return b;
    ADD_FAILURE() << "no button " << name;
    return nullptr;
  }
  static QByteArray contents(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(AnalysisWindowGui, ARecordFileOfItsOwnGoesOutAsCsvPdfAndPictureAndTheWindowKeepsItsPlace) {
  writeSettings(false);
  startApp();
  const QRect place(200, 150, 1100, 700);
  {
    gui::AnalysisWindow& w = openWindow();
    ASSERT_TRUE(w.openRecordFile(QString::fromStdString(writeKnownRecordFile(dataDir))));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("known.lxrd")));
    // 100, 300, 200, 400 lx and 10 fc: worked out by hand.
    EXPECT_EQ(shown(w, QStringLiteral("Mean")), QStringLiteral("221.53 lx"));
    EXPECT_EQ(shown(w, QStringLiteral("Minimum")), QStringLiteral("100.00 lx"));
    // The over-range sample counts at its full scale: a lower bound.
    EXPECT_EQ(shown(w, QStringLiteral("Exposure")), QStringLiteral("≥ 0.50 lx·h"));
    EXPECT_EQ(shown(w, QStringLiteral("Start")), QStringLiteral("2026/01/02 10:00:00"));
    EXPECT_EQ(shown(w, QStringLiteral("End")), QStringLiteral("2026/01/02 10:00:14"));
    EXPECT_EQ(shown(w, QStringLiteral("Duration")), QStringLiteral("0:00:14"));
    // From the middle (7 s) to the end: the last two samples.
    w.graph()->setFocus();
    for (int i = 0; i < 30; ++i) key(w, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.statisticsSpan(), (SampleRange{4, 6}));
    EXPECT_EQ(shown(w, QStringLiteral("Mean")), QStringLiteral("253.82 lx"));
    EXPECT_EQ(shown(w, QStringLiteral("Start")), QStringLiteral("2026/01/02 10:00:13"));
    EXPECT_EQ(shown(w, QStringLiteral("Duration")), QStringLiteral("0:00:01"));

    const std::string csv = dataDir.file("part.csv"), pdf = dataDir.file("part.pdf");
    FileDialogAnswers answers({QString::fromStdString(csv), QString::fromStdString(pdf)});
    buttonNamed(w, "Export CSV")->click();
    buttonNamed(w, "PDF Report")->click();
    EXPECT_EQ(answers.shown(), 2);
    // The report is drawn on a thread of its own; the window answers meanwhile.
    ASSERT_TRUE(waitFor([&] { return !w.reportBusy(); }));
    const QByteArray text = contents(csv);
    EXPECT_TRUE(text.contains("\r\n5,2026/1/2,10:00:13,")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n6,2026/1/2,10:00:14,"));
    EXPECT_FALSE(text.contains("\r\n4,"));
    EXPECT_TRUE(contents(pdf).startsWith("%PDF"));
    buttonNamed(w, "Copy Graph")->click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), w.graph()->size());

    w.setGeometry(place);
    w.close();
  }
  ASSERT_TRUE(exitApp());
  stopApp();
  startApp();
  gui::AnalysisWindow& w = openWindow();
  EXPECT_EQ(w.geometry(), place);
}

// A file the window cannot use is refused with the words File > Open uses,
// and the file it showed stays.
TEST_F(AnalysisWindowGui, ARecordFileItCannotUseIsRefusedAsFileOpenRefusesIt) {
  writeSettings(false);
  startApp();
  gui::AnalysisWindow& w = openWindow();
  const std::string known = writeKnownRecordFile(dataDir);
  ASSERT_TRUE(w.openRecordFile(QString::fromStdString(known)));
  const std::vector<uint8_t> whole = fileBytes(known);
  writeFileBytes(dataDir.file("other.lxrd"), {'P', 'K', 3, 4, 0, 0, 0, 0});
  writeFileBytes(dataDir.file("cut.lxrd"), std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  const struct {
    const char* file;
    const char* says;
  } cases[] = {{"other.lxrd", "Incorrect file format.\n\nFile created by other program, or file corrupted."},
               {"cut.lxrd", "cut.lxrd"},
               {"missing.lxrd", "missing.lxrd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    boxes.clear();
    EXPECT_FALSE(w.openRecordFile(QString::fromStdString(dataDir.file(c.file))));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_NE(boxes.seen()[0].text.indexOf(QString::fromUtf8(c.says)), -1) << boxes.seen()[0].text.toStdString();
    EXPECT_EQ(boxes.seen()[0].text.indexOf(QStringLiteral("cannot be read")), -1) << "the window's own words";
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("known.lxrd")));
  }
}

TEST_F(AnalysisWindowGui, FollowsARunAndShowsTheStatisticsOfASelectionMadeByKeys) {
  ASSERT_NO_FATAL_FAILURE(startRecording(10));
  ASSERT_TRUE(waitFor([&] { return records() >= 2; }));
  gui::AnalysisWindow& w = openWindow();
  // The window takes the samples in as they come, while the run goes on.
  const size_t opened = w.series().size();
  ASSERT_TRUE(waitFor([&] { return w.series().size() > opened && app->recording().isRecording(); }));
  ASSERT_TRUE(waitFor([&] { return !app->recording().isRecording(); }));
  ASSERT_TRUE(waitFor([&] { return w.series().size() == size_t(records()); }));
  ASSERT_EQ(records(), 10);
  const TimeView& view = w.graph()->view();
  EXPECT_TRUE(view.showsEverything());
  EXPECT_EQ(
      shown(w, QStringLiteral("Mean")),
      QString::fromStdString(reportLux(spanStatistics(app->recording().store().records, 0, 10, 1.0).summary.mean)));

  // + zooms in about the centre, ← pans by an eighth of the view.
  w.graph()->setFocus();
  const double whole = view.end() - view.start();
  key(w, Qt::Key_Plus);
  EXPECT_NEAR(view.end() - view.start(), whole * TimeView::kKeyZoom, 1e-9);
  const double start = view.start();
  key(w, Qt::Key_Left);
  EXPECT_NEAR(view.start(), start - (view.end() - view.start()) * TimeView::kPanShare, 1e-9);
  // Shift+→ twenty times: a selection of a few samples from the centre.
  for (int i = 0; i < 20; ++i) key(w, Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_TRUE(view.selection());
  const RecordArray& records = app->recording().store().records;
  size_t first = 0, last = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].dtTimeDays < view.selection()->first) first = i + 1;
    if (records[i].dtTimeDays <= view.selection()->second) last = i + 1;
  }
  ASSERT_GE(last - first, 2u);
  ASSERT_LT(last - first, records.size());
  const SampleRange span = w.statisticsSpan();
  EXPECT_EQ(span.first, first);
  EXPECT_EQ(span.last, last);
  const SpanStatistics s = spanStatistics(records, first, last, 1.0);
  EXPECT_EQ(shown(w, QStringLiteral("Mean")), QString::fromStdString(reportLux(s.summary.mean)));
  EXPECT_EQ(shown(w, QStringLiteral("Median")), QString::fromStdString(reportLux(s.ranks->median)));
  EXPECT_EQ(shown(w, QStringLiteral("Standard deviation")),
            QString::fromStdString(reportLux(s.summary.standardDeviation)));
  EXPECT_EQ(shown(w, QStringLiteral("Minimum")), QString::fromStdString(reportLux(s.summary.minimum->lux)));
  EXPECT_EQ(shown(w, QStringLiteral("Maximum")), QString::fromStdString(reportLux(s.summary.maximum->lux)));
  EXPECT_EQ(shown(w, QStringLiteral("Exposure")), QString::number(s.summary.exposure.luxHours, 'f', 2) + " lx·h");
  ASSERT_TRUE(s.projectedAnnualLuxHours);
  EXPECT_EQ(shown(w, QStringLiteral("Projected annual exposure")),
            QString::number(*s.projectedAnnualLuxHours, 'f', 0) + " lx·h");
  // Esc clears the selection: the statistics are of everything again.
  key(w, Qt::Key_Escape);
  EXPECT_FALSE(view.selection());
  EXPECT_EQ(w.statisticsSpan().size(), records.size());

  for (const char* name : {"Open Record File", "Export CSV", "PDF Report", "Copy Graph"}) {
    bool found = false;
    for (QPushButton* b : w.findChildren<QPushButton*>()) found = found || b->accessibleName() == QLatin1String(name);
    EXPECT_TRUE(found) << name;
  }
  // The window speaks the program's language, switched at run time.
  const QString mean = shown(w, QStringLiteral("Mean"));
  app->host().action(kMenuJapanese)->trigger();
  EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("レコードデータ解析")));
  EXPECT_EQ(shown(w, QStringLiteral("平均")), mean);
}

// The panel keeps its width whatever it shows - the cursor's text, a
// judgement, nine thresholds - so the graph keeps its size and the window
// does not grow; what does not fit scrolls.
TEST_F(AnalysisWindowGui, ThePanelNeitherMovesNorGrowsWithWhatItShows) {
  writeSettings(false);
  startApp();
  gui::AnalysisWindow& w = openWindow();
  ASSERT_TRUE(w.openRecordFile(QString::fromStdString(writeKnownRecordFile(dataDir))));
  w.resize(1000, 620);
  QApplication::processEvents();
  const QSize graph = w.graph()->size(), window = w.size();
  // The cursor over the graph, then off it.
  const int y = w.graph()->height() / 2;
  for (const int x : {w.graph()->width() / 2, 5}) QTest::mouseMove(w.graph(), QPoint(x, y));
  QTest::mouseMove(w.graph(), QPoint(w.graph()->width() / 2, y));
  EXPECT_NE(shown(w, QStringLiteral("Cursor")), QStringLiteral("—"));
  for (const char* lux : {"50", "60", "70", "80", "90", "100", "110", "120", "130"})
    ASSERT_TRUE(w.addThreshold(QString::fromLatin1(lux)));
  app->host().action(kMenuJapanese)->trigger();
  app->host().action(kMenuEnglish)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(w.graph()->size(), graph);
  EXPECT_EQ(w.size(), window);
  // Small enough for a screen of 800 by 500 (1600 by 1000 at scale 2).
  EXPECT_LE(w.minimumSizeHint().width(), 800);
  EXPECT_LE(w.minimumSizeHint().height(), 500);
}

// A threshold is a number of lux, 0 or more, given once; the window says so
// and keeps what it had. Each has its shares above and at or below, which add
// up to the whole covered time.
TEST_F(AnalysisWindowGui, ThresholdsAreRefusedWithAReasonAndTheirSharesAddUp) {
  writeSettings(false);
  startApp();
  gui::AnalysisWindow& w = openWindow();
  ASSERT_TRUE(w.openRecordFile(QString::fromStdString(writeKnownRecordFile(dataDir))));
  ASSERT_TRUE(w.addThreshold(QStringLiteral("250")));
  for (const char* bad : {"-5", "nan", "abc", "250", "250.0", "2,5e2"}) {
    EXPECT_FALSE(w.addThreshold(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(shown(w, QStringLiteral("Message")).isEmpty()) << bad << ": says why";
  }
  EXPECT_EQ(w.thresholds(), std::vector<double>{250});
  auto* table = w.findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("≥ 55.9 %"));
  EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("≤ 44.1 %"));
}

TEST_F(AnalysisWindowGui, AJudgementThatCannotBeMadeIsNotGreenAndScreenReadersMeetAWindow) {
  writeSettings(false);
  startApp();
  gui::AnalysisWindow& w = openWindow();
  ASSERT_TRUE(w.openRecordFile(QString::fromStdString(writeKnownRecordFile(dataDir))));
  auto* choice = w.findChild<QComboBox*>();
  ASSERT_NE(choice, nullptr);
  QAccessibleInterface* named = QAccessible::queryAccessibleInterface(choice);
  EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("CIE 157 class"));
  EXPECT_EQ(named->role(), QAccessible::ComboBox);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&w)->role(), QAccessible::Window);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&w)->text(QAccessible::Name), w.windowTitle());

  // Chosen by the keys, as a user does.
  choice->setCurrentIndex(choice->findData(QStringLiteral("medium")));
  QTest::keyClick(choice, Qt::Key_Down);
  ASSERT_EQ(w.responsivity(), Responsivity::High);
  EXPECT_EQ(named->text(QAccessible::Value), QStringLiteral("high responsivity"));
  QLabel* verdict = nullptr;
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->accessibleName() == QLatin1String("Judgement")) verdict = l;
  ASSERT_NE(verdict, nullptr);
  // The whole file: beyond the limit, in red.
  EXPECT_TRUE(verdict->styleSheet().contains(QStringLiteral("#c81414"))) << verdict->styleSheet().toStdString();
  // The over-range sample alone covers no time: nothing to judge, not green.
  TimeView& view = w.graph()->view();
  const auto xAt = [&](double seconds) {
    const double t = oleDateFromFields({2026, 1, 2, 10, 0, 0}).value + seconds / 86400;
    return (t - view.timeAt(0)) / (view.timeAt(1) - view.timeAt(0));
  };
  view.selectPixels(xAt(2.5), xAt(3.5));
  emit w.graph()->selectionChanged();
  ASSERT_EQ(w.statisticsSpan().size(), 1u);
  EXPECT_EQ(verdict->accessibleDescription(), QStringLiteral("No time is covered: nothing to judge."));
  EXPECT_TRUE(verdict->styleSheet().isEmpty()) << verdict->styleSheet().toStdString();
}

// The report is drawn on a thread of its own: writeReport returns at once,
// and the window learns through its bridge that the file is whole.
TEST_F(AnalysisWindowGui, ThePdfOfASelectionIsDrawnOffTheWindowsThread) {
  writeSettings(false);
  startApp();
  gui::AnalysisWindow& w = openWindow();
  ASSERT_TRUE(w.openRecordFile(QString::fromStdString(writeKnownRecordFile(dataDir))));
  const std::string pdf = dataDir.file("thread.pdf");
  w.writeReport(QString::fromStdString(pdf));
  EXPECT_TRUE(w.reportBusy());
  EXPECT_FALSE(buttonNamed(w, "PDF Report")->isEnabled());
  EXPECT_EQ(shown(w, QStringLiteral("Message")), QStringLiteral("Writing the PDF report..."));
  ASSERT_TRUE(waitFor([&] { return !w.reportBusy(); }));
  EXPECT_TRUE(contents(pdf).startsWith("%PDF"));
  EXPECT_TRUE(buttonNamed(w, "PDF Report")->isEnabled());
  EXPECT_TRUE(shown(w, QStringLiteral("Message")).isEmpty());
  // A report the thread cannot write is said, not lost.
  w.writeReport(QString::fromStdString(dataDir.file("no/such/folder/r.pdf")));
  ASSERT_TRUE(waitFor([&] { return !w.reportBusy(); }));
  ASSERT_EQ(boxes.seen().size(), 1u);
}

}  // namespace
}  // namespace lmv::test
