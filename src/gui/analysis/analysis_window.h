#pragma once
// Option > Analyze Records: a modeless window over the program's current
// records - following a running recording as its samples arrive, never
// touching the meter - or over a record file of its own. The graph of every
// sample zooms, pans and selects; beside it, the statistics and exposure of
// the selection (or of everything) judged for a CIE 157 class, and the
// thresholds drawn across the graph. The selection goes out as CSV, as the
// PDF report, and the graph as a picture to the clipboard.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "files/csv_text.h"
#include "files/held_files.h"
#include "gui/kit/free_window.h"
#include "analysis/exposure.h"
#include "analysis/recording_series.h"
#include "analysis/span_statistics.h"
#include "record/record_store.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace lmv {
struct AppSettings;
class MeterSession;
class Preferences;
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
  // The texts in the program's language.
  // The character set of the CSV export.
  void setCsvEncoding(CsvEncoding encoding) { csvEncoding_ = encoding; }
  // The files the program holds: a CSV or report onto one is refused.
  void setHeldFiles(HeldFiles heldFiles) { heldFiles_ = std::move(heldFiles); }
  // The record file shown instead of the current records; empty when none.
  std::string recordFilePath() const { return file_ ? file_->recordFilePath : std::string(); }
  void applyTexts();
  // Shows the record file at path instead of the current records; says why
  // not in a message box.
  bool openRecordFile(const QString& path);
  // Back to the program's current records.
  void showCurrentRecords();

  // For tests.
  AnalysisGraph* graph() { return graph_; }
  const RecordingSeries& series() const { return series_; }
  // The samples the statistics are of: the selection's, or all.
  SampleRange statisticsSpan() const;
  const std::vector<double>& thresholds() const { return thresholds_; }
  Responsivity responsivity() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CsvEncoding csvEncoding_ = CsvEncoding::Locale;
  void buildSide(QWidget* side);
  const RecordArray& records() const;
  double interval() const;
  void onStoreChanged(RecordChange change);
  void followRecords(bool rebuild);
  void refreshStatistics();
  // The title and the source line: the record file shown, or the current
  // records.
  void showSource();
  void refreshLevels();
  void showCursor(std::optional<double> days);
  void addThreshold();
  void removeThreshold();
  void keepChoices();
  void exportCsv();
  void exportPdf();
  void copyGraph();
  void chooseRecordFile();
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
  std::optional<RecordSettings> fileSettings_;
  RecordHeader fileHeader_;
  RecordingSeries series_;
  // The store changed since the series last followed it.
  bool replaced_ = false;
  std::vector<double> thresholds_;
  QTimer* follow_ = nullptr;

  QLabel* source_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* currentButton_ = nullptr;
  AnalysisGraph* graph_ = nullptr;
  QLabel* keys_ = nullptr;
  QGroupBox* statisticsGroup_ = nullptr;
  // Mean, median, deviation, minimum, maximum, exposure, annual, verdict.
  static constexpr int kDisplays = 8;
  QLabel* captions_[kDisplays] = {};
  QLabel* values_[kDisplays] = {};
  QLabel* shares_ = nullptr;
  QLabel* cursorCaption_ = nullptr;
  QLabel* cursor_ = nullptr;
  QLabel* classCaption_ = nullptr;
  QComboBox* class_ = nullptr;
  QGroupBox* thresholdsGroup_ = nullptr;
  QListWidget* thresholdList_ = nullptr;
  QLabel* newThresholdCaption_ = nullptr;
  QLineEdit* newThreshold_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* allButton_ = nullptr;
  QPushButton* csvButton_ = nullptr;
  QPushButton* pdfButton_ = nullptr;
  QPushButton* copyButton_ = nullptr;
};

}  // namespace lmv::gui
