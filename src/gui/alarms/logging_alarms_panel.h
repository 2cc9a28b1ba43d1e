#pragma once
// The Alarms window's part for the logging meters: the alarm lines of a
// log's settings file (`log --config FILE`), added, changed and removed with
// the same text form as the monitored meter's, written back into the file
// (every other line kept) and handed to the running log (SIGHUP); the
// log's active alarms, read from its logbook every few seconds, and
// Acknowledge, which reaches the log that writes that logbook (SIGUSR1).
#include <QGroupBox>

#include <optional>
#include <string>

#include "alarms/log_config_alarms.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace lmv {
class Preferences;
}

namespace lmv::gui {

class LoggingAlarmsPanel : public QGroupBox {
  Q_OBJECT
 public:
  LoggingAlarmsPanel(Preferences* preferences, QWidget* parent);

  void applyTexts();
  // Reads the settings file (as the file dialog does).
  void openConfig(const QString& path);
  // Starts and stops the look at the logbook (while the window shows).
  void setWatching(bool on);
  QWidget* firstControl() const;
  QWidget* lastControl() const;

  // For tests.
  QLineEdit* specEdit() { return spec_; }
  QListWidget* definedList() { return defined_; }
  QListWidget* activeList() { return active_; }
  QPushButton* acknowledgeButton() { return acknowledgeButton_; }
  QLabel* noteLabel() { return note_; }
  void lookNow() { refreshActive(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void choose();
  void add();
  void changeSelected();
  void removeSelected();
  void acknowledge();
  // Writes alarms into the file and hands them to the running log.
  void write(const std::vector<AlarmSpec>& alarms);
  std::optional<AlarmSpec> typedSpec();
  void fillDefined();
  void refreshActive();
  // A note below the lists, in the language of the moment.
  void say(int entry, const std::string& value = {});
  void showSaid();
  std::string logbookPath() const;

  Preferences* preferences_;
  std::optional<LogConfigAlarms> config_;
  QTimer* timer_ = nullptr;
  struct Said {
    int entry;
    std::string value;
  };
  std::optional<Said> said_;

  QLabel* configCaption_ = nullptr;
  QLineEdit* configPath_ = nullptr;
  QPushButton* chooseButton_ = nullptr;
  QLabel* meters_ = nullptr;
  QLabel* specCaption_ = nullptr;
  QLineEdit* spec_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* changeButton_ = nullptr;
  QLabel* definedCaption_ = nullptr;
  QLabel* activeCaption_ = nullptr;
  QListWidget* defined_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QListWidget* active_ = nullptr;
  QPushButton* acknowledgeButton_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace lmv::gui
