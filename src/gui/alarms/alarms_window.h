#pragma once
// Option > Alarms: alarms on the monitored meter, in a modeless window. The
// alarms read the monitor's handed-over value (the window never takes the
// port) and go on while the window is closed. Each is written in the text
// form of `log --alarm` (without the meter) and kept in the preferences;
// the list of active alarms shows each one's state and since when, and
// Acknowledge acknowledges the one selected, or all of them. An alarm that
// sets or repeats is a desktop notification, and a sound plays every few
// seconds until every alarm is acknowledged; where neither exists, a note
// in the window says so. A second tab holds the alarms of the logging
// meters (see LoggingAlarmsPanel).
#include <QWidget>

#include "alarms/alarm_watch.h"
#include "gui/kit/free_window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

namespace lmv {
class MeterSession;
class Preferences;
}  // namespace lmv

namespace lmv::gui {

class DesktopAlert;
class LoggingAlarmsPanel;

class AlarmsWindow : public QWidget {
  Q_OBJECT
 public:
  AlarmsWindow(MeterSession& meter, Preferences* preferences, QWidget* mainWindow);
  ~AlarmsWindow() override;

  void showWindow();
  void applyTexts();
  // Starts watching without showing the window (alarms kept from before).
  void startWatching();
  bool hasAlarms() const { return !specs_.empty(); }

  // For tests.
  const AlarmWatch& watch() const { return watch_; }
  QLineEdit* specEdit() { return spec_; }
  QListWidget* activeList() { return active_; }
  QListWidget* definedList() { return defined_; }
  QLabel* noteLabel() { return note_; }
  LoggingAlarmsPanel* loggingPanel() { return logging_; }
  QTabWidget* tabs() { return tabs_; }
  void lookNow() { onTick(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void add();
  void removeSelected();
  void acknowledge();
  void onTick();
  void changed(const AlarmChanges& changes);
  void refresh();
  void saveSpecs();
  void loadSpecs();
  void applyNote();

  MeterSession& meter_;
  Preferences* preferences_;
  WindowPlace place_;
  AlarmWatch watch_;
  std::vector<AlarmSpec> specs_;
  DesktopAlert* alert_ = nullptr;
  QTimer* timer_ = nullptr;
  QTimer* soundTimer_ = nullptr;
  QString problem_;  // the last refused alarm text's reason

  QGroupBox* definedGroup_ = nullptr;
  QLabel* specCaption_ = nullptr;
  QLineEdit* spec_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QListWidget* defined_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QLabel* meterLine_ = nullptr;
  QGroupBox* activeGroup_ = nullptr;
  QListWidget* active_ = nullptr;
  QPushButton* acknowledgeButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QLabel* note_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  LoggingAlarmsPanel* logging_ = nullptr;
};

}  // namespace lmv::gui
