#pragma once
// The analysis window of a logbook: its meters as curves on one time axis,
// a colour each, with a legend and a box each to show or hide it; zoom and
// selection over the whole log; beside the graph, the statistics of each
// meter shown for the selection (or the whole log). A logbook is read on a
// thread of its own, so the window answers while a year of samples opens.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/kit/free_window.h"
#include "logbook/logbook.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace lmv {
class Preferences;
}

namespace lmv::gui {

class LogbookGraphWidget;

class LogbookWindow : public QWidget {
  Q_OBJECT
 public:
  LogbookWindow(Preferences* preferences, QWidget* mainWindow);
  ~LogbookWindow() override;

  void showWindow();
  void applyTexts();
  // Reads the logbook at path (on its own thread); the window shows it
  // once read, or says in a message box why it cannot.
  void openLogbook(const QString& path);
  bool loading() const { return loading_; }

  // For tests.
  const Logbook* logbook() const { return book_.get(); }
  LogbookGraphWidget* graph() { return graph_; }
  QCheckBox* meterBox(size_t meter) { return meter < boxes_.size() ? boxes_[meter] : nullptr; }
  QTableWidget* statistics() { return table_; }

 signals:
  // A logbook was read (or refused: ok false).
  void logbookLoaded(bool ok);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void chooseLogbook();
  void take(std::unique_ptr<Logbook> book, const QString& path);
  void buildMeters();
  void refreshStatistics();
  void showCursor(std::optional<int64_t> utcMilliseconds);
  std::string text(int entry, std::string_view value = {}) const;

  Preferences* preferences_;
  WindowPlace place_;
  std::unique_ptr<Logbook> book_;
  QString path_;
  std::thread loader_;
  bool loading_ = false;

  QLabel* source_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* allButton_ = nullptr;
  LogbookGraphWidget* graph_ = nullptr;
  QLabel* keys_ = nullptr;
  QGroupBox* metersGroup_ = nullptr;
  QVBoxLayout* metersLayout_ = nullptr;
  std::vector<QCheckBox*> boxes_;
  QGroupBox* statisticsGroup_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* cursorCaption_ = nullptr;
  QLabel* cursor_ = nullptr;
};

// Opens the logbook at path in a window of its own over mainWindow (which
// owns it; it goes when closed).
LogbookWindow* openLogbookWindow(const QString& path, Preferences* preferences, QWidget* mainWindow);

}  // namespace lmv::gui
