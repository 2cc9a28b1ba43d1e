#pragma once
// The analysis window of a logbook: its meters as curves on one time axis,
// a colour each, with a legend and a box each to show or hide it; zoom and
// selection over the whole log; beside the graph, the statistics of each
// meter shown for the selection (or the whole log). A logbook is read on a
// thread of its own, so the window answers while a year of samples opens;
// the selection's CSV and PDF report are written on a thread of their own
// too, never onto a file the program holds.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/csv_text.h"
#include "files/held_files.h"
#include "gui/kit/free_window.h"
#include "logbook/logbook.h"

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace lmv {
class Preferences;
class UiBridge;
class UiHost;
}

namespace lmv::gui {

class LogbookGraphWidget;

// What the window takes from the program: its preferences, the way back
// from its threads, the files it may not write and the CSV settings.
struct LogbookWindowContext {
  Preferences* preferences = nullptr;
  UiHost* ui = nullptr;
  HeldFiles heldFiles;
  // The program's CSV settings as they are when a CSV is written.
  std::function<CsvSymbols()> csvSymbols;
  std::function<CsvEncoding()> csvEncoding;
};

class LogbookWindow : public QWidget {
  Q_OBJECT
 public:
  LogbookWindow(LogbookWindowContext context, QWidget* mainWindow);
  ~LogbookWindow() override;

  void showWindow();
  void applyTexts();
  // Reads the logbook at path (on its own thread); the window shows it
  // once read, or says in a message box why it cannot.
  void openLogbook(const QString& path);
  bool loading() const { return loading_; }
  // The logbook shown ("" while none).
  std::string logbookPath() const { return book_ ? path_.toStdString() : std::string(); }

  // The selection (or everything) of the meters shown, as CSV or as the PDF
  // report, written on a thread of their own; a failure is said in a box.
  void writeCsv(const QString& path);
  void writeReport(const QString& path);
  bool exportBusy() const { return exportThread_.joinable(); }

  // For tests.
  const Logbook* logbook() const { return book_.get(); }
  LogbookGraphWidget* graph() { return graph_; }
  QCheckBox* meterBox(size_t meter) { return meter < boxes_.size() ? boxes_[meter] : nullptr; }
  QTableWidget* statistics() { return table_; }
  QListWidget* notes() { return notes_; }

  // A note at the selection (over its span), else at the cursor, else now:
  // the note dialog, then the note kept in the logbook (also while a log
  // writes it). The dialog is given to prepare (tests fill it in) before it
  // runs.
  void addNote();
  // The note of the list's current row: its text edited, or it deleted
  // after a question.
  void editNote();
  void removeNote();
  // Tests answer the dialogs through these.
  std::function<void(QDialog*)> prepareDialog;

 signals:
  // A logbook was read (or refused: ok false).
  void logbookLoaded(bool ok);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void chooseLogbook();
  void take(std::unique_ptr<Logbook> book, const QString& path);
  void buildMeters();
  void refreshStatistics();
  void exportCsv();
  void exportPdf();
  // The meters shown and the span of the selection (or everything).
  std::vector<size_t> shownMeters() const;
  std::pair<int64_t, int64_t> span() const;
  void startExport(const QString& busyText, std::function<std::optional<std::string>()> job);
  void exportDone(const std::optional<std::string>& error);
  void updateButtons();
  void showCursor(std::optional<int64_t> utcMilliseconds);
  void refreshNotes();
  // The notes were changed: read again and shown; a failure said.
  void notesChanged();
  const LogEvent* currentNote() const;
  bool runDialog(QDialog* dialog);
  std::string text(int entry, std::string_view value = {}) const;

  LogbookWindowContext context_;
  WindowPlace place_;
  std::unique_ptr<UiBridge> bridge_;
  std::thread exportThread_;
  std::unique_ptr<Logbook> book_;
  QString path_;
  std::thread loader_;
  bool loading_ = false;

  QLabel* source_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* allButton_ = nullptr;
  QPushButton* csvButton_ = nullptr;
  QPushButton* pdfButton_ = nullptr;
  QLabel* status_ = nullptr;
  LogbookGraphWidget* graph_ = nullptr;
  QLabel* keys_ = nullptr;
  QGroupBox* metersGroup_ = nullptr;
  QVBoxLayout* metersLayout_ = nullptr;
  std::vector<QCheckBox*> boxes_;
  QGroupBox* notesGroup_ = nullptr;
  QListWidget* notes_ = nullptr;
  QPushButton* addNoteButton_ = nullptr;
  QPushButton* editNoteButton_ = nullptr;
  QPushButton* removeNoteButton_ = nullptr;
  QLabel* noteKeys_ = nullptr;
  QGroupBox* statisticsGroup_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* cursorCaption_ = nullptr;
  QLabel* cursor_ = nullptr;
};

// Opens the logbook at path in a window of its own over mainWindow (which
// owns it; it goes when closed).
LogbookWindow* openLogbookWindow(const QString& path, LogbookWindowContext context, QWidget* mainWindow);

}  // namespace lmv::gui
