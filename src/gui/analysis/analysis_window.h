#pragma once
// Option > Analyze Records: a modeless window over the program's current
// records - following a running recording as its samples arrive, never
// touching the meter - or over a record file of its own. The graph of every
// sample zooms, pans and selects; beside it, in a panel of a fixed width
// that scrolls rather than grows, the span's start, end and duration, its
// statistics and exposure judged for a CIE 157 class, and the thresholds
// with the time above and at or below each, drawn across the graph. The
// selection goes out as CSV, as the PDF report (drawn on a thread of its
// own while the window goes on), and the graph as a picture to the
// clipboard.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/held_files.h"
#include "analysis/exposure.h"
#include "analysis/recording_series.h"
#include "analysis/span_statistics.h"
#include "files/csv_text.h"
#include "gui/kit/free_window.h"
#include "record/record_store.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTimer;

namespace lmv {
struct AppSettings;
class MeterSession;
class Preferences;
class UiBridge;
class UiHost;
}  // namespace lmv

namespace lmv::gui {

class AnalysisGraph;

class AnalysisWindow : public QWidget {
  Q_OBJECT
 public:
  AnalysisWindow(const RecordStore& live, const AppSettings& settings, MeterSession& meter, UiHost& ui,
                 Preferences* preferences, QWidget* mainWindow);
  ~AnalysisWindow() override;

  // Shows the window beside the main window (its last place the next times).
  void showWindow();
  // The character set of the CSV export.
  void setCsvEncoding(CsvEncoding encoding) { csvEncoding_ = encoding; }
  // The files the program holds: a CSV or report onto one is refused.
  void setHeldFiles(HeldFiles heldFiles) { heldFiles_ = std::move(heldFiles); }
  // How a logbook chosen here is opened (in a window of its own).
  void setLogbookOpener(std::function<void(const QString&)> opener) { logbookOpener_ = std::move(opener); }
  // The record file shown instead of the current records; empty when none.
  std::string recordFilePath() const { return file_ ? file_->recordFilePath : std::string(); }
  // The texts in the program's language.
  void applyTexts();
  // Shows the record file at path instead of the current records; says why
  // not in a message box.
  bool openRecordFile(const QString& path);
  // Back to the program's current records.
  void showCurrentRecords();
  // Writes the PDF report of the statistics' span to path on a thread of
  // its own; reportBusy() holds until it is on disk (or refused).
  void writeReport(const QString& path);
  bool reportBusy() const { return reportThread_.joinable(); }

  // For tests.
  AnalysisGraph* graph() { return graph_; }
  const RecordingSeries& series() const { return series_; }
  // The samples the statistics are of: the selection's, or all.
  SampleRange statisticsSpan() const;
  const std::vector<double>& thresholds() const { return thresholds_; }
  Responsivity responsivity() const;
  // Adds a threshold as typed; false (and the reason shown) when refused.
  bool addThreshold(const QString& typed);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CsvEncoding csvEncoding_ = CsvEncoding::Locale;
  void buildSide(QWidget* side);
  void fitSide();
  const RecordArray& records() const;
  double interval() const;
  void onStoreChanged(RecordChange change);
  void followRecords(bool rebuild);
  void refreshStatistics();
  void refreshThresholdRows(const std::vector<ThresholdTime>& times, bool lowerBound);
  // The title and the source line: the record file shown, or the current
  // records.
  void showSource();
  void refreshLevels();
  void showCursor(std::optional<double> days);
  void addTypedThreshold();
  void removeThreshold();
  void keepChoices();
  void exportCsv();
  void exportPdf();
  void reportDone(const std::optional<std::string>& error);
  void copyGraph();
  void chooseRecordFile();
  void say(const QString& message);
  std::string text(int entry) const;

  const RecordStore& live_;
  const AppSettings& settings_;
  MeterSession& meter_;
  UiHost& ui_;
  Preferences* preferences_;
  WindowPlace place_;
  int subscription_ = 0;
  // A record file of the window's own, when it shows one.
  std::optional<RecordStore> file_;
  HeldFiles heldFiles_;
  std::function<void(const QString&)> logbookOpener_;
  std::optional<RecordSettings> fileSettings_;
  RecordHeader fileHeader_;
  RecordingSeries series_;
  // The store changed since the series last followed it.
  bool replaced_ = false;
  std::vector<double> thresholds_;
  QTimer* follow_ = nullptr;
  // The report's thread reaches the window only through the bridge.
  std::unique_ptr<UiBridge> bridge_;
  std::thread reportThread_;

  QLabel* source_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* currentButton_ = nullptr;
  AnalysisGraph* graph_ = nullptr;
  QLabel* keys_ = nullptr;
  QScrollArea* sideScroll_ = nullptr;
  QWidget* side_ = nullptr;
  QGroupBox* statisticsGroup_ = nullptr;
  // Start, end, duration; mean, median, deviation, minimum, maximum,
  // exposure, annual, verdict; the cursor.
  static constexpr int kDisplays = 12;
  QLabel* captions_[kDisplays] = {};
  QLabel* values_[kDisplays] = {};
  QLabel* boundNote_ = nullptr;
  QLabel* classCaption_ = nullptr;
  QComboBox* class_ = nullptr;
  QGroupBox* thresholdsGroup_ = nullptr;
  QTableWidget* thresholdTable_ = nullptr;
  QLabel* newThresholdCaption_ = nullptr;
  QLineEdit* newThreshold_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* allButton_ = nullptr;
  QPushButton* csvButton_ = nullptr;
  QPushButton* pdfButton_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace lmv::gui
