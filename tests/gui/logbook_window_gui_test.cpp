// The logbook window over a logbook of two meters: opened as the program
// opens a file given to it, every meter a curve of its own colour that a
// box shows or hides, the statistics of each meter for the whole log and
// for a selection made by keys, as the core works them out; the selection of
// the meters shown as CSV and PDF, written off the window's thread and never
// onto a file the program holds; the language switched at run time; a file
// that is no logbook is refused with the core's words.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "analysis/report_rows.h"
#include "gui/logbook/logbook_graph_widget.h"
#include "gui/main_window_widget.h"
#include "gui/logbook/logbook_window.h"
#include "gui/logbook/note_dialog.h"
#include "logbook/logbook_notes.h"
#include "gui_fixture.h"
#include "record_gui_fixture.h"
#include "pdf_text.h"
#include "analysis/analysis_texts.h"
#include "ui/language_table.h"
#include "ui/main_window_controls.h"
#include "logbook/logbook_graph.h"
#include "logbook/logbook_writer.h"

namespace lmv::test {
namespace {

constexpr int64_t kT0 = 1767225600000;

// Three days of two meters, a sample every 10 s: daylight outdoors, lamps
// from 9 to 18 in the gallery.
std::string writeLogbook(const TempDir& dir) {
  const std::string path = dir.file("site.lxlg");
  auto writer = LogbookWriter::open(path);
  EXPECT_TRUE(writer);
  const int64_t outdoor = *writer.value()->meter({0, "W0000001", "1.00"}, "outdoor");
  const int64_t gallery = *writer.value()->meter({1, "W0000002", "1.00"}, "gallery 3");
  for (int64_t s = 0; s < 3 * 86400; s += 10) {
    const int hour = static_cast<int>(s / 3600 % 24);
    const int32_t day = hour >= 6 && hour < 18 ? static_cast<int32_t>(2000 + 1500 * ((hour * 7 + s / 60) % 5)) : 0;
    writer.value()->append(outdoor, {kT0 + s * 1000, day, 4, 0}, 10000);
    writer.value()->append(gallery, {kT0 + s * 1000 + 40, hour >= 9 && hour < 18 ? 1500 : 4, 2, 0}, 10000);
  }
  EXPECT_FALSE(writer.value()->close());
  return path;
}

int countColour(const QImage& image, Rgb colour) {
  const QRgb wanted = qRgb(colour.r, colour.g, colour.b);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == wanted;
  return n;
}

class LogbookWindowGui : public GuiTest {
 protected:
  gui::LogbookWindow* openGiven(const std::string& path) {
    app->openGivenFile(QString::fromStdString(path));
    gui::LogbookWindow* window = nullptr;
    EXPECT_TRUE(waitFor([&] {
      window = app->window().findChild<gui::LogbookWindow*>();
      return window && window->isVisible() && !window->loading();
    }));
    return window;
  }
  static QPushButton* buttonNamed(QWidget* w, const QString& name) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->accessibleName() == name) return b;
    ADD_FAILURE() << "no button " << name.toStdString();
    return nullptr;
  }
  static QByteArray contents(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(LogbookWindowGui, ShowsEveryMeterSwitchableWithEachOnesStatisticsForTheSelection) {
  writeSettings(false);
  startApp();
  TempDir dir;
  const std::string path = writeLogbook(dir);
  gui::LogbookWindow* w = openGiven(path);
  ASSERT_TRUE(w && w->logbook());
  const Logbook& book = *w->logbook();
  EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("site.lxlg")));
  ASSERT_TRUE(w->meterBox(0) && w->meterBox(1));
  EXPECT_EQ(w->meterBox(0)->text(), QStringLiteral("outdoor"));
  EXPECT_EQ(w->meterBox(1)->accessibleName(), QStringLiteral("Show \"gallery 3\""));
  QTableWidget* table = w->statistics();
  ASSERT_EQ(table->columnCount(), 2);
  for (int m = 0; m < 2; ++m) {
    const LogSummary whole = book.series(m).summary(INT64_MIN, INT64_MAX);
    EXPECT_EQ(table->item(0, m)->text().toULongLong(), whole.samples);
    EXPECT_EQ(table->item(1, m)->text().toStdString(), reportLux(whole.mean()));
  }

  // Both curves are drawn in their colours; a box hides one, and its column.
  QImage both = w->graph()->picture();
  EXPECT_GT(countColour(both, meterColour(0)), 100);
  EXPECT_GT(countColour(both, meterColour(1)), 60);
  w->meterBox(1)->click();
  EXPECT_TRUE(table->isColumnHidden(1));
  QImage one = w->graph()->picture();
  EXPECT_GT(countColour(one, meterColour(0)), 100);
  EXPECT_EQ(countColour(one, meterColour(1)), 0) << "neither its curve nor its place in the legend";
  w->meterBox(1)->click();
  EXPECT_FALSE(table->isColumnHidden(1));

  // Zoom in and select by keys: the statistics are the selection's.
  w->graph()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(w->graph(), Qt::Key_Plus);
  for (int i = 0; i < 4; ++i) QTest::keyClick(w->graph(), Qt::Key_Right, Qt::ShiftModifier);
  const auto selection = w->graph()->selection();
  ASSERT_TRUE(selection);
  EXPECT_EQ(w->findChildren<QGroupBox*>().back()->title(), QStringLiteral("Selection"));
  for (int m = 0; m < 2; ++m) {
    const LogSummary part = book.series(m).summary(selection->first, selection->second);
    EXPECT_GT(part.samples, 0u);
    EXPECT_LT(part.samples, book.series(m).sampleCount());
    EXPECT_EQ(table->item(0, m)->text().toULongLong(), part.samples);
    EXPECT_EQ(table->item(5, m)->text().toStdString(), reportLux(part.maximum->lux));
  }
  // Esc clears the selection, then closes the window.
  QTest::keyClick(w->graph(), Qt::Key_Escape);
  EXPECT_FALSE(w->graph()->selection());
  EXPECT_EQ(w->findChildren<QGroupBox*>().back()->title(), QStringLiteral("Whole log"));
  QPointer<gui::LogbookWindow> alive(w);
  QTest::keyClick(w->graph(), Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
}

TEST_F(LogbookWindowGui, TheSelectionOfTheMetersShownGoesOutAsCsvAndPdfOffTheWindowsThread) {
  writeSettings(false);
  startApp();
  TempDir dir;
  const std::string path = writeLogbook(dir);
  gui::LogbookWindow* w = openGiven(path);
  ASSERT_TRUE(w && w->logbook());
  const auto logbookBefore = fileBytes(path);
  // The gallery alone, over a selection made by keys.
  w->meterBox(0)->click();
  w->graph()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(w->graph(), Qt::Key_Plus);
  for (int i = 0; i < 4; ++i) QTest::keyClick(w->graph(), Qt::Key_Right, Qt::ShiftModifier);
  const auto selection = w->graph()->selection();
  ASSERT_TRUE(selection);
  const LogSummary part = w->logbook()->series(1).summary(selection->first, selection->second);

  // Onto the logbook itself (replacing it, the file dialog is told): refused
  // with the reason, nothing written.
  {
    boxes.script({QMessageBox::Yes, QMessageBox::Ok});
    FileDialogAnswers answers({QString::fromStdString(path)});
    buttonNamed(w, QStringLiteral("Export CSV"))->click();
    ASSERT_TRUE(waitFor([&] { return boxes.seen().size() == 2u; }, std::chrono::seconds(60)));
    EXPECT_TRUE(boxes.seen().back().text.contains(QStringLiteral("a logbook open in a logbook window")))
        << boxes.seen().back().text.toStdString();
    EXPECT_FALSE(w->exportBusy());
    EXPECT_EQ(fileBytes(path), logbookBefore);
  }
  const std::string csv = dir.file("part.csv"), pdf = dir.file("part.pdf");
  {
    FileDialogAnswers answers({QString::fromStdString(csv)});
    buttonNamed(w, QStringLiteral("Export CSV"))->click();
    EXPECT_EQ(answers.shown(), 1);
  }
  ASSERT_TRUE(waitFor([&] { return !w->exportBusy(); }, std::chrono::seconds(60)));
  {
    FileDialogAnswers answers({QString::fromStdString(pdf)});
    buttonNamed(w, QStringLiteral("PDF Report"))->click();
    EXPECT_TRUE(w->exportBusy() || QFile::exists(QString::fromStdString(pdf)));
  }
  ASSERT_TRUE(waitFor([&] { return !w->exportBusy(); }, std::chrono::seconds(60)));
  // The CSV: the gallery's column alone, a row per sample of the selection.
  const QList<QByteArray> lines = contents(csv).split('\n');
  qsizetype rows = 0;
  for (const QByteArray& line : lines) rows += !line.isEmpty() && line[0] >= '0' && line[0] <= '9';
  EXPECT_EQ(static_cast<uint64_t>(rows), part.samples);
  EXPECT_TRUE(contents(csv).contains("gallery 3 [lx]"));
  EXPECT_FALSE(contents(csv).contains("outdoor"));
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("gallery 3"), std::string::npos);
  EXPECT_NE(text.find(reportLux(part.maximum->lux)), std::string::npos) << text;
  EXPECT_EQ(text.find("outdoor"), std::string::npos);
  EXPECT_EQ(boxes.seen().size(), 2u) << "no failure said";

  // The window speaks the program's language, switched at run time.
  app->host().action(kMenuJapanese)->trigger();
  EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("照度ログ")));
  bool japanese = false;
  for (QPushButton* b : w->findChildren<QPushButton*>())
    japanese = japanese || b->text() == QString::fromStdString(analysisText(AnalysisTextExportCsv, kLanguageJapanese));
  EXPECT_TRUE(japanese);
  EXPECT_EQ(w->findChildren<QGroupBox*>().back()->title(), QStringLiteral("選択範囲"));
  app->host().action(kMenuEnglish)->trigger();
  EXPECT_TRUE(buttonNamed(w, QStringLiteral("PDF Report")));
}

TEST_F(LogbookWindowGui, AFileThatIsNoLogbookIsRefusedWithTheCoresWords) {
  writeSettings(false);
  startApp();
  TempDir dir;
  const std::string path = writeLogbook(dir);
  {
    // A logbook of a newer layout: refused, unchanged.
    std::vector<uint8_t> bytes = fileBytes(path);
    bytes[63] = 7;
    writeFileBytes(path, bytes);
  }
  const auto before = fileBytes(path);
  gui::LogbookWindow* w = openGiven(path);
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_TRUE(boxes.seen().back().text.contains(QStringLiteral("newer version"))) << boxes.seen().back().text.toStdString();
  EXPECT_EQ(w->logbook(), nullptr);
  EXPECT_EQ(fileBytes(path), before);
}

// Notes made in the window: N over a selection (a span, on the meter chosen)
// and at the cursor (every meter), kept in the file, listed, marked on the
// graph with their text on hovering, then edited and deleted from the list.
TEST_F(LogbookWindowGui, NotesAreAddedAtTheSelectionOrCursorEditedAndDeleted) {
  writeSettings(false);
  startApp();
  TempDir dir;
  const std::string path = writeLogbook(dir);
  gui::LogbookWindow* w = openGiven(path);
  ASSERT_TRUE(w && w->logbook());
  // Each dialog is answered as a user would: a text (and a meter), OK; Yes.
  std::string typed;
  int meterRow = 0;
  w->prepareDialog = [&](QDialog* d) {
    if (auto* note = qobject_cast<gui::NoteDialog*>(d)) {
      note->textEdit()->setPlainText(QString::fromStdString(typed));
      note->meterChoice()->setCurrentIndex(meterRow);
      QTest::keyClick(note->textEdit(), Qt::Key_Return, Qt::ControlModifier);
    } else if (auto* box = qobject_cast<QMessageBox*>(d)) {
      box->button(QMessageBox::Yes)->click();
    }
  };
  const auto kept = [&] {
    std::vector<LogEvent> notes;
    const auto book = Logbook::open(path);
    for (const LogEvent& e : book.value()->events())
      if (isNote(e)) notes.push_back(e);
    return notes;
  };
  w->graph()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(w->graph(), Qt::Key_Plus);
  for (int i = 0; i < 2; ++i) QTest::keyClick(w->graph(), Qt::Key_Right, Qt::ShiftModifier);
  const auto selection = w->graph()->selection();
  ASSERT_TRUE(selection);
  typed = "lamp 3 replaced\n<b>not bold</b> 🌞";
  meterRow = 2;  // "gallery 3"
  QTest::keyClick(w->graph(), Qt::Key_N);
  auto notes = kept();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, typed);
  EXPECT_EQ(notes[0].atMilliseconds, selection->first);
  EXPECT_EQ(notes[0].untilMilliseconds, selection->second);
  EXPECT_EQ(notes[0].meterId, w->logbook()->series(1).meter().id);
  ASSERT_EQ(w->notes()->count(), 1);
  EXPECT_TRUE(w->notes()->item(0)->text().contains(QStringLiteral("[gallery 3]")));
  // On the graph: a mark whose tip is the note's text, as it stands.
  QString tip;
  for (int x = 0; x < w->graph()->width() && tip.isEmpty(); ++x) tip = w->graph()->noteTipAt(x);
  EXPECT_TRUE(tip.contains(QStringLiteral("<b>not bold</b> 🌞"))) << tip.toStdString();
  EXPECT_GT(countColour(w->graph()->picture(), meterColour(1)), 0);

  // At the cursor, on every meter: the mouse over the plot, no selection.
  QTest::keyClick(w->graph(), Qt::Key_Escape);
  ASSERT_FALSE(w->graph()->selection());
  const QPoint over(w->graph()->width() / 3, w->graph()->height() / 2);
  QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(w->graph()->mapToGlobal(over)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w->graph(), &move);
  ASSERT_TRUE(w->graph()->cursorTime().has_value());
  const int64_t cursor = *w->graph()->cursorTime();
  typed = "blinds closed";
  meterRow = 0;
  QTest::keyClick(w->graph(), Qt::Key_N);
  notes = kept();
  ASSERT_EQ(notes.size(), 2u);
  const auto blinds = std::find_if(notes.begin(), notes.end(), [](const LogEvent& e) { return e.text == "blinds closed"; });
  ASSERT_NE(blinds, notes.end());
  EXPECT_EQ(blinds->atMilliseconds, cursor);
  EXPECT_FALSE(blinds->meterId);
  EXPECT_FALSE(blinds->untilMilliseconds);
  EXPECT_EQ(w->notes()->count(), 2);

  // Edited (Enter on the list's row) and deleted (Delete, Yes).
  for (int row = 0; row < w->notes()->count(); ++row)
    if (w->notes()->item(row)->text().contains(QStringLiteral("blinds closed"))) w->notes()->setCurrentRow(row);
  w->notes()->setFocus();
  typed = "blinds closed at 15:00";
  QTest::keyClick(w->notes(), Qt::Key_Return);
  notes = kept();
  ASSERT_EQ(std::count_if(notes.begin(), notes.end(), [](const LogEvent& e) { return e.text == "blinds closed at 15:00"; }),
            1);
  for (int row = 0; row < w->notes()->count(); ++row)
    if (w->notes()->item(row)->text().contains(QStringLiteral("lamp 3"))) w->notes()->setCurrentRow(row);
  QTest::keyClick(w->notes(), Qt::Key_Delete);
  notes = kept();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, "blinds closed at 15:00");
  EXPECT_EQ(w->notes()->count(), 1);
  EXPECT_EQ(w->logbook()->series(0).sampleCount(), Logbook::open(path).value()->series(0).sampleCount());
}

}  // namespace
}  // namespace lmv::test
