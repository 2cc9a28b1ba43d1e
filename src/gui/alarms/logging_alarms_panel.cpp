/*
 * Edits the alarm lines of a log's settings file and shows the running log's alarm states in a
 * group box. openConfig reads the file into config_ and remembers the path. add, changeSelected
 * and removeSelected each copy config_->alarms, change the copy and pass it to write. write stores
 * the copy in the file, reads the file back and sends SIGHUP to the log found through its logbook.
 * While setWatching is on, a timer calls refreshActive to read the logbook's alarm states, and
 * acknowledge sends SIGUSR1. Notes are kept in said_ as a text entry plus a value, so showSaid can
 * render them again in whatever language is current.
 */
#include "gui/alarms/logging_alarms_panel.h"

#include <signal.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "alarms/alarm_text.h"
#include "alarms/alarm_texts.h"
#include "base/preferences.h"
#include "base/utc_time.h"
#include "gui/kit/free_window.h"
#include "logbook/log_alarm_states.h"
#include "logbook/logbook_log_process.h"

namespace lmv::gui {
namespace {

// Preference key holding the last path whose file was read successfully; an unreadable file is
// shown but not remembered.
constexpr char kConfigKey[] = "alarmsLogConfig";
// The logbook is read again this often while the window shows.
constexpr int kLookMilliseconds = 2000;

// q and u convert between UTF-8 std strings and QString; t looks up an alarm text entry, filling
// in an optional value.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QString t(int entry, std::string_view value = {}) { return q(alarmText(entry, value)); }
std::string u(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

LoggingAlarmsPanel::LoggingAlarmsPanel(Preferences* preferences, QWidget* parent)
    : QGroupBox(parent), preferences_(preferences) {
  setObjectName(QStringLiteral("loggingAlarms"));
  auto* top = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout;
  configCaption_ = new QLabel(this);
  configPath_ = new QLineEdit(this);
  configPath_->setReadOnly(true);
  configPath_->setObjectName(QStringLiteral("logConfigPath"));
  configCaption_->setBuddy(configPath_);
  chooseButton_ = new QPushButton(this);
  fileRow->addWidget(configCaption_);
  fileRow->addWidget(configPath_, 1);
  fileRow->addWidget(chooseButton_);
  top->addLayout(fileRow);
  meters_ = new QLabel(this);
  meters_->setWordWrap(true);
  meters_->setFocusPolicy(Qt::TabFocus);
  top->addWidget(meters_);

  auto* specRow = new QHBoxLayout;
  specCaption_ = new QLabel(this);
  spec_ = new QLineEdit(this);
  spec_->setObjectName(QStringLiteral("logAlarmSpec"));
  spec_->setPlaceholderText(QStringLiteral("hall:above=5,set=2m,latch"));
  specCaption_->setBuddy(spec_);
  addButton_ = new QPushButton(this);
  changeButton_ = new QPushButton(this);
  specRow->addWidget(specCaption_);
  specRow->addWidget(spec_, 1);
  specRow->addWidget(addButton_);
  specRow->addWidget(changeButton_);
  top->addLayout(specRow);

  auto* lists = new QGridLayout;
  definedCaption_ = new QLabel(this);
  activeCaption_ = new QLabel(this);
  defined_ = new QListWidget(this);
  defined_->setObjectName(QStringLiteral("logAlarmsDefined"));
  removeButton_ = new QPushButton(this);
  active_ = new QListWidget(this);
  active_->setObjectName(QStringLiteral("logAlarmsActive"));
  acknowledgeButton_ = new QPushButton(this);
  definedCaption_->setBuddy(defined_);
  activeCaption_->setBuddy(active_);
  lists->addWidget(definedCaption_, 0, 0);
  lists->addWidget(defined_, 1, 0);
  lists->addWidget(removeButton_, 1, 1, Qt::AlignTop);
  lists->addWidget(activeCaption_, 2, 0);
  lists->addWidget(active_, 3, 0);
  lists->addWidget(acknowledgeButton_, 3, 1, Qt::AlignTop);
  top->addLayout(lists, 1);
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  note_->setFocusPolicy(Qt::TabFocus);
  note_->setObjectName(QStringLiteral("logAlarmsNote"));
  top->addWidget(note_);

  connect(chooseButton_, &QPushButton::clicked, this, &LoggingAlarmsPanel::choose);
  connect(spec_, &QLineEdit::returnPressed, this, &LoggingAlarmsPanel::add);
  connect(addButton_, &QPushButton::clicked, this, &LoggingAlarmsPanel::add);
  connect(changeButton_, &QPushButton::clicked, this, &LoggingAlarmsPanel::changeSelected);
  connect(removeButton_, &QPushButton::clicked, this, &LoggingAlarmsPanel::removeSelected);
  connect(acknowledgeButton_, &QPushButton::clicked, this, &LoggingAlarmsPanel::acknowledge);
  // An alarm chosen in the list is put in the field, to be changed.
  connect(defined_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Only the user's choice: the field keeps what is being typed.
    if (defined_->hasFocus() && config_ && row >= 0 && row < static_cast<int>(config_->alarms.size()))
      spec_->setText(q(alarmSpecText(config_->alarms[static_cast<size_t>(row)])));
    // Change and Remove need a row that is a real alarm. With no alarms, the list holds only a
    // placeholder at row 0, which lies past the end of config_->alarms, so both stay off.
    changeButton_->setEnabled(row >= 0 && config_ && row < static_cast<int>(config_->alarms.size()));
    removeButton_->setEnabled(changeButton_->isEnabled());
  });
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &LoggingAlarmsPanel::refreshActive);
  setTabOrder(configPath_, chooseButton_);
  setTabOrder(chooseButton_, spec_);
  setTabOrder(spec_, addButton_);
  setTabOrder(addButton_, changeButton_);
  setTabOrder(changeButton_, defined_);
  setTabOrder(defined_, removeButton_);
  setTabOrder(removeButton_, active_);
  setTabOrder(active_, acknowledgeButton_);
  // A path kept from an earlier run is opened before applyTexts, so the first texts and lists
  // already reflect that file.
  if (preferences_) {
    const std::string kept = preferences_->value(kConfigKey);
    if (!kept.empty()) openConfig(q(kept));
  }
  applyTexts();
}

QWidget* LoggingAlarmsPanel::firstControl() const { return configPath_; }
QWidget* LoggingAlarmsPanel::lastControl() const { return acknowledgeButton_; }

void LoggingAlarmsPanel::applyTexts() {
  setTitle(t(AlarmTextLogGroup));
  configCaption_->setText(t(AlarmTextLogConfigField));
  configPath_->setAccessibleName(spoken(configCaption_->text()));
  specCaption_->setText(t(AlarmTextLogSpecField));
  spec_->setAccessibleName(spoken(specCaption_->text()));
  chooseButton_->setText(t(AlarmTextLogChoose));
  addButton_->setText(t(AlarmTextLogAdd));
  changeButton_->setText(t(AlarmTextLogChange));
  removeButton_->setText(t(AlarmTextLogRemove));
  acknowledgeButton_->setText(t(AlarmTextLogAcknowledge));
  for (QPushButton* b : {chooseButton_, addButton_, changeButton_, removeButton_, acknowledgeButton_})
    b->setAccessibleName(spoken(b->text()));
  defined_->setAccessibleName(t(AlarmTextLogDefinedList));
  active_->setAccessibleName(t(AlarmTextLogActiveList));
  definedCaption_->setText(t(AlarmTextLogDefinedList));
  activeCaption_->setText(t(AlarmTextLogActiveList));
  fillDefined();
  refreshActive();
}

// Turning watching on while the timer already runs does nothing. Repeated calls therefore neither
// read the logbook twice nor push the next tick back.
void LoggingAlarmsPanel::setWatching(bool on) {
  if (on && !timer_->isActive()) {
    refreshActive();
    timer_->start(kLookMilliseconds);
  } else if (!on) {
    timer_->stop();
  }
}

void LoggingAlarmsPanel::choose() {
  // Where the log's systemd unit takes its settings from, when it is there.
  QString start = QDir::homePath() + QStringLiteral("/.config/lumetrevisor/log");
  // With a file open, the dialog starts in that file's folder. Otherwise it starts in the log's
  // settings folder if that exists, and in the home folder if not.
  if (config_) start = QFileInfo(q(config_->path)).absolutePath();
  else if (!QFileInfo(start).isDir()) start = QDir::homePath();
  const QString path =
      QFileDialog::getOpenFileName(this, spoken(t(AlarmTextLogConfigField)), start, t(AlarmTextLogFileFilter));
  // A cancelled dialog leaves the open file as it was.
  if (path.isEmpty()) return;
  openConfig(path);
  spec_->setFocus();
}

void LoggingAlarmsPanel::openConfig(const QString& path) {
  std::string error;
  // On failure config_ becomes empty and error says why. The path is still shown, but it is stored
  // only when the file could be read.
  config_ = readLogConfigAlarms(u(path), error);
  if (preferences_ && config_) preferences_->setValue(kConfigKey, u(path));
  configPath_->setText(path);
  // Any note left from the previous file is dropped. The read error, or the first problem the
  // reader reported, replaces it.
  said_.reset();
  if (!config_) said_ = {AlarmTextLogProblem, error};
  else if (!config_->problems.empty()) said_ = {AlarmTextLogProblem, config_->problems.front()};
  fillDefined();
  refreshActive();
}

std::string LoggingAlarmsPanel::logbookPath() const {
  if (!config_ || config_->logbook.empty()) return {};
  // A relative logbook is of the folder the log runs in (the home folder
  // for its systemd unit); while no log of the file runs, the file's own.
  const QString logbook = q(config_->logbook);
  // Example: logbook "day.lxlg" with a log of this file running in /srv/log gives
  // /srv/log/day.lxlg. With no such log running and the file in /etc/lm, it gives
  // /etc/lm/day.lxlg.
  if (QFileInfo(logbook).isAbsolute()) return config_->logbook;
  if (auto folder = logFolderOfConfig(config_->path)) return u(QDir(q(*folder)).filePath(logbook));
  return u(QFileInfo(q(config_->path)).absoluteDir().filePath(logbook));
}

void LoggingAlarmsPanel::fillDefined() {
  // The current row is taken before the list is cleared, then clamped to the new count. A refill
  // therefore keeps the selection where it can, and a row past the end falls back to the last
  // alarm.
  const int row = defined_->currentRow();
  defined_->clear();
  QStringList names;
  if (config_) {
    for (const std::string& m : config_->meters) names << q(m);
    for (const AlarmSpec& spec : config_->alarms) defined_->addItem(q(alarmSpecText(spec)));
  }
  meters_->setText(config_ ? t(AlarmTextLogMeters, u(names.join(QStringLiteral(", ")))) : t(AlarmTextLogNoFile));
  meters_->setAccessibleName(meters_->text());
  // An empty list shows one placeholder line, which is not an alarm. any stays false, so that line
  // is not selected and Change and Remove stay off.
  if (defined_->count() == 0) defined_->addItem(t(AlarmTextNoAlarms));
  const bool any = config_ && !config_->alarms.empty();
  if (any) defined_->setCurrentRow(std::clamp(row, 0, defined_->count() - 1));
  // Typing and adding are possible only with a file to write into.
  for (QWidget* w : std::initializer_list<QWidget*>{spec_, addButton_}) w->setEnabled(config_.has_value());
  changeButton_->setEnabled(any && defined_->currentRow() >= 0);
  removeButton_->setEnabled(changeButton_->isEnabled());
  showSaid();
}

std::optional<AlarmSpec> LoggingAlarmsPanel::typedSpec() {
  std::string error;
  // A text that does not parse is reported with the parser's reason and left selected, so the next
  // keystroke replaces it. Callers check config_ beforehand, since it is dereferenced below.
  auto spec = parseAlarmSpec(u(spec_->text().trimmed()), error);
  if (!spec) {
    say(AlarmTextSpecInvalid, error);
    spec_->setFocus();
    spec_->selectAll();
    return std::nullopt;
  }
  // An alarm naming no meter is accepted only when the file names exactly one meter; with none or
  // several, it is refused.
  if (spec->meter.empty() && config_->meters.size() != 1) {
    say(AlarmTextLogNeedsMeter);
    spec_->setFocus();
    return std::nullopt;
  }
  return spec;
}

void LoggingAlarmsPanel::add() {
  // An empty field adds nothing and says nothing, so Return in a blank field stays quiet.
  if (!config_ || spec_->text().trimmed().isEmpty()) return;
  auto spec = typedSpec();
  if (!spec) return;
  std::vector<AlarmSpec> alarms = config_->alarms;
  // Alarm names are unique within the file: a duplicate name is refused and the file is not
  // written.
  for (const AlarmSpec& other : alarms)
    if (other.name == spec->name) return say(AlarmTextSpecInvalid, "'" + spec->name + "'");
  alarms.push_back(std::move(*spec));
  write(alarms);
  // write has refilled the list, so its last row is the alarm just appended.
  defined_->setCurrentRow(defined_->count() - 1);
}

void LoggingAlarmsPanel::changeSelected() {
  const int row = defined_->currentRow();
  if (!config_ || row < 0 || row >= static_cast<int>(config_->alarms.size())) return;
  auto spec = typedSpec();
  if (!spec) return;
  std::vector<AlarmSpec> alarms = config_->alarms;
  // The alarm's own row is skipped, so changing an alarm's text while keeping its name is allowed.
  for (size_t k = 0; k < alarms.size(); ++k)
    if (static_cast<int>(k) != row && alarms[k].name == spec->name)
      return say(AlarmTextSpecInvalid, "'" + spec->name + "'");
  alarms[static_cast<size_t>(row)] = std::move(*spec);
  write(alarms);
  defined_->setCurrentRow(row);
}

void LoggingAlarmsPanel::removeSelected() {
  const int row = defined_->currentRow();
  if (!config_ || row < 0 || row >= static_cast<int>(config_->alarms.size())) return;
  std::vector<AlarmSpec> alarms = config_->alarms;
  alarms.erase(alarms.begin() + row);
  write(alarms);
  // Selects the row that moved into the removed one's place, or the new last row. After removing
  // the only alarm, that is the placeholder at row 0, which leaves Change and Remove off.
  defined_->setCurrentRow(std::min(row, defined_->count() - 1));
}

void LoggingAlarmsPanel::write(const std::vector<AlarmSpec>& alarms) {
  // writeLogConfigAlarms returns a reason when it refuses; config_ then keeps what was read
  // before.
  if (auto refused = writeLogConfigAlarms(*config_, alarms)) {
    // The file stays as it was; what the window shows is read again.
    say(AlarmTextLogProblem, *refused);
    return;
  }
  const QString path = q(config_->path);
  std::string error;
  // The file is read back so the lists show what it now holds.
  config_ = readLogConfigAlarms(config_->path, error);
  const std::string logbook = logbookPath();
  // Without a logbook the running log cannot be found, so the note says the change is not taken
  // yet. Otherwise the log is sent SIGHUP, and any refusal text goes into the note.
  const auto notTaken = logbook.empty() ? std::optional<std::string>(u(t(AlarmTextLogNotRunning)))
                                        : signalLogbookLog(logbook, SIGHUP, u(path));
  said_ = notTaken ? Said{AlarmTextLogWrittenNotTaken, *notTaken} : Said{AlarmTextLogWrittenTaken, u(path)};
  // A failed read-back overrides the note above. config_ is then empty, and fillDefined disables
  // typing and adding.
  if (!config_) said_ = {AlarmTextLogProblem, error};
  spec_->clear();
  fillDefined();
}

void LoggingAlarmsPanel::acknowledge() {
  const std::string logbook = logbookPath();
  if (logbook.empty()) return;
  // The signal goes to the log that writes this logbook. Any refusal is shown; otherwise the note
  // confirms it was sent.
  const auto refused = signalLogbookLog(logbook, SIGUSR1);
  if (refused) say(AlarmTextLogProblem, *refused);
  else say(AlarmTextLogAcknowledgeSent);
}

void LoggingAlarmsPanel::refreshActive() {
  QStringList rows;
  bool acknowledgeable = false;
  const std::string logbook = logbookPath();
  if (logbook.empty()) {
    rows << (config_ ? t(AlarmTextLogNotRunning) : t(AlarmTextLogNoFile));
  } else if (auto states = readLogAlarmStates(logbook); !states) {
    rows << t(AlarmTextLogProblem, states.error().message(alarmTexts().language().get()));
  } else if (!states.value().running || !logbookLogRunning(logbook)) {
    rows << t(AlarmTextLogNotRunning);
  } else {
    for (const LogAlarmState& a : states.value().alarms) {
      rows << q(a.name) + QStringLiteral(" — ") + t(alarmStateText(a.state)) + QStringLiteral(", ") +
                  t(AlarmTextSince, localTimeText(a.atMilliseconds));
      // Acknowledge is offered only while at least one alarm is active or latched.
      acknowledgeable = acknowledgeable || a.state == AlarmState::Active || a.state == AlarmState::Latched;
    }
    if (rows.empty()) rows << t(AlarmTextNoneActive);
  }
  QStringList shown;
  for (int r = 0; r < active_->count(); ++r) shown << active_->item(r)->text();
  // The list is rebuilt only when some row's text changed. The timed refresh therefore leaves the
  // selection and scroll position alone while nothing changes.
  if (rows != shown) {
    active_->clear();
    active_->addItems(rows);
  }
  acknowledgeButton_->setEnabled(acknowledgeable);
}

// Every note goes through said_, so applyTexts can show it again after the language changes.
void LoggingAlarmsPanel::say(int entry, const std::string& value) {
  said_ = {entry, value};
  showSaid();
}

void LoggingAlarmsPanel::showSaid() {
  const QString text = said_ ? t(said_->entry, said_->value) : QString();
  note_->setText(text);
  note_->setAccessibleName(text);
  // An empty note hides the label, so it takes no room.
  note_->setVisible(!text.isEmpty());
}

void LoggingAlarmsPanel::keyPressEvent(QKeyEvent* event) {
  // Delete removes the chosen alarm only while the alarm list has focus; any other key goes on to
  // the group box.
  if (event->key() == Qt::Key_Delete && defined_->hasFocus()) {
    removeSelected();
    event->accept();
    return;
  }
  QGroupBox::keyPressEvent(event);
}

}  // namespace lmv::gui
