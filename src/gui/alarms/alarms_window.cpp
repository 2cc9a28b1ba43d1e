/*
 * Builds and runs the alarms window: one tab for the monitored meter's alarm definitions and
 * active alarms, one tab holding LoggingAlarmsPanel, and a note and Close button below both.
 * Definitions live in specs_, are stored in Preferences as a count and numbered entries, and are
 * handed to watch_ on every load and save. A 250 ms timer feeds the meter's handed-over value into
 * watch_. The changes it reports become desktop notifications, plus a sound repeated every five
 * seconds while any alarm is unacknowledged, and each batch of changes ends in refresh, which
 * updates the lists.
 */
#include "gui/alarms/alarms_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "alarms/alarm_text.h"
#include "alarms/alarm_texts.h"
#include "base/preferences.h"
#include "base/utc_time.h"
#include "gui/alarms/desktop_alert.h"
#include "gui/alarms/logging_alarms_panel.h"
#include "link/meter_session.h"

namespace lmv::gui {
namespace {

constexpr char kPlaceKey[] = "alarmsWindow";
constexpr char kCountKey[] = "alarms";
constexpr int kTickMilliseconds = 250;
constexpr int kSoundEveryMilliseconds = 5000;

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QString t(int entry, std::string_view value = {}) { return q(alarmText(entry, value)); }

// Stored keys are numbered from one: index 0 is alarm1, index 2 is alarm3.
std::string specKey(size_t n) { return "alarm" + std::to_string(n + 1); }

AlarmTime now() { return alarmTimeOf(utcMillisecondsNow()); }

}  // namespace

AlarmsWindow::AlarmsWindow(MeterSession& meter, Preferences* preferences, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      meter_(meter),
      preferences_(preferences),
      place_(this, preferences, kPlaceKey, QSize(640, 480)) {
  setObjectName(QStringLiteral("alarmsWindow"));
  auto* outer = new QVBoxLayout(this);
  // The monitored meter's alarms and the logging meters' on tabs of their
  // own, so that the window fits a small screen at a large scale.
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("alarmsTabs"));
  outer->addWidget(tabs_, 1);
  auto* monitored = new QWidget(tabs_);
  auto* top = new QVBoxLayout(monitored);
  // Tab captions stay empty here; applyTexts sets them by index, 0 for this tab and 1 for the
  // logging tab added below.
  tabs_->addTab(monitored, QString());

  definedGroup_ = new QGroupBox(this);
  auto* defined = new QVBoxLayout(definedGroup_);
  auto* specRow = new QHBoxLayout;
  specCaption_ = new QLabel(definedGroup_);
  spec_ = new QLineEdit(definedGroup_);
  spec_->setObjectName(QStringLiteral("alarmSpec"));
  specCaption_->setBuddy(spec_);
  addButton_ = new QPushButton(definedGroup_);
  specRow->addWidget(specCaption_);
  specRow->addWidget(spec_, 1);
  specRow->addWidget(addButton_);
  defined->addLayout(specRow);
  hint_ = new QLabel(definedGroup_);
  hint_->setWordWrap(true);
  defined->addWidget(hint_);
  auto* listRow = new QHBoxLayout;
  defined_ = new QListWidget(definedGroup_);
  defined_->setObjectName(QStringLiteral("alarmsDefined"));
  removeButton_ = new QPushButton(definedGroup_);
  listRow->addWidget(defined_, 1);
  listRow->addWidget(removeButton_, 0, Qt::AlignTop);
  defined->addLayout(listRow);
  top->addWidget(definedGroup_, 1);

  meterLine_ = new QLabel(this);
  meterLine_->setFocusPolicy(Qt::TabFocus);
  top->addWidget(meterLine_);

  activeGroup_ = new QGroupBox(this);
  auto* activeBox = new QHBoxLayout(activeGroup_);
  active_ = new QListWidget(activeGroup_);
  active_->setObjectName(QStringLiteral("alarmsActive"));
  acknowledgeButton_ = new QPushButton(activeGroup_);
  activeBox->addWidget(active_, 1);
  activeBox->addWidget(acknowledgeButton_, 0, Qt::AlignTop);
  top->addWidget(activeGroup_, 1);

  logging_ = new LoggingAlarmsPanel(preferences, tabs_);
  tabs_->addTab(logging_, QString());
  // From here on widgets go into the outer layout below the tabs, so the note and Close button
  // show whichever tab is chosen.
  top = outer;

  note_ = new QLabel(this);
  note_->setWordWrap(true);
  note_->setFocusPolicy(Qt::TabFocus);
  note_->setObjectName(QStringLiteral("alarmsNote"));
  top->addWidget(note_);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  closeButton_ = new QPushButton(this);
  bottom->addWidget(closeButton_);
  top->addLayout(bottom);

  alert_ = new DesktopAlert(this);
  // A failed notification or sound changes what the note reports, so the note is rebuilt.
  alert_->onFailure([this] { applyNote(); });
  connect(spec_, &QLineEdit::returnPressed, this, &AlarmsWindow::add);
  connect(addButton_, &QPushButton::clicked, this, &AlarmsWindow::add);
  connect(removeButton_, &QPushButton::clicked, this, &AlarmsWindow::removeSelected);
  connect(acknowledgeButton_, &QPushButton::clicked, this, &AlarmsWindow::acknowledge);
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(defined_, &QListWidget::currentRowChanged, this, [this] { refresh(); });
  connect(active_, &QListWidget::currentRowChanged, this, [this] { refresh(); });
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &AlarmsWindow::onTick);
  soundTimer_ = new QTimer(this);
  // Repeats the sound while anything is unacknowledged and stops itself once nothing is; changed()
  // starts it again.
  connect(soundTimer_, &QTimer::timeout, this, [this] {
    if (watch_.unacknowledged()) alert_->playSound();
    else soundTimer_->stop();
  });
  setTabOrder(spec_, addButton_);
  setTabOrder(addButton_, defined_);
  setTabOrder(defined_, removeButton_);
  setTabOrder(removeButton_, active_);
  setTabOrder(active_, acknowledgeButton_);
  setTabOrder(acknowledgeButton_, closeButton_);
  // Specs are loaded before applyTexts, so its refresh works from them; watching starts only
  // through startWatching or showWindow.
  loadSpecs();
  applyTexts();
}

AlarmsWindow::~AlarmsWindow() = default;

void AlarmsWindow::loadSpecs() {
  specs_.clear();
  if (!preferences_) return;
  // A missing or non-numeric count reads as 0. At most 100 entries are read, and an entry that
  // does not parse is skipped, so specs_ may be shorter than the count; the next save renumbers
  // the kept ones from alarm1.
  const int count = std::atoi(preferences_->value(kCountKey, "0").c_str());
  for (int n = 0; n < count && n < 100; ++n) {
    std::string error;
    if (auto spec = parseAlarmSpec(preferences_->value(specKey(static_cast<size_t>(n))), error))
      specs_.push_back(std::move(*spec));
  }
  watch_.setAlarms(specs_);
}

void AlarmsWindow::saveSpecs() {
  // watch_ gets the new list even when there are no preferences; entries past the new count are
  // left in place, and loadSpecs never reads beyond the count.
  watch_.setAlarms(specs_);
  if (!preferences_) return;
  for (size_t n = 0; n < specs_.size(); ++n) preferences_->setValue(specKey(n), alarmSpecText(specs_[n]));
  preferences_->setValue(kCountKey, std::to_string(specs_.size()));
}

void AlarmsWindow::startWatching() {
  // Calling this again while the timer runs does nothing, so showWindow and add may both call it.
  if (!timer_->isActive()) timer_->start(kTickMilliseconds);
}

void AlarmsWindow::showWindow() {
  place_.show();
  startWatching();
  // The logging tab watches only while the window is open; closeEvent turns it off, but it leaves
  // this window's own timer running.
  logging_->setWatching(true);
  spec_->setFocus();
}

void AlarmsWindow::applyTexts() {
  setWindowTitle(t(AlarmTextWindowTitle));
  definedGroup_->setTitle(t(AlarmTextDefinedGroup));
  specCaption_->setText(t(AlarmTextSpecField));
  spec_->setAccessibleName(spoken(specCaption_->text()));
  spec_->setPlaceholderText(QStringLiteral("above=5,set=2m,latch"));
  addButton_->setText(t(AlarmTextAdd));
  removeButton_->setText(t(AlarmTextRemove));
  acknowledgeButton_->setText(t(AlarmTextAcknowledge));
  closeButton_->setText(t(AlarmTextClose));
  for (QPushButton* b : {addButton_, removeButton_, acknowledgeButton_, closeButton_})
    b->setAccessibleName(spoken(b->text()));
  defined_->setAccessibleName(t(AlarmTextDefinedList));
  activeGroup_->setTitle(t(AlarmTextActiveGroup));
  active_->setAccessibleName(t(AlarmTextActiveList));
  logging_->applyTexts();
  tabs_->setTabText(0, t(AlarmTextMonitoredTab));
  tabs_->setTabText(1, t(AlarmTextLoggingTab));
  refresh();
}

void AlarmsWindow::applyNote() {
  QStringList notes;
  // The note joins up to three lines: the last refused spec, failed notifications and failed
  // sound. When it is empty, the note is hidden.
  if (!problem_.isEmpty()) notes << problem_;
  if (alert_->notificationsFailed()) notes << t(AlarmTextNoNotifications);
  if (alert_->soundFailed()) notes << t(AlarmTextNoSound);
  const QString text = notes.join(QLatin1Char('\n'));
  note_->setText(text);
  note_->setAccessibleName(text);
  note_->setVisible(!text.isEmpty());
}

void AlarmsWindow::add() {
  const QString text = spec_->text().trimmed();
  if (text.isEmpty()) return;
  std::string error;
  auto spec = parseAlarmSpec(text.toStdString(), error);
  // A spec that parses but names a meter is turned into a refusal with its own error text and is
  // then handled like a parse failure below.
  if (spec && !spec->meter.empty()) {
    // The monitored meter is the only one here: a meter named is refused.
    spec.reset();
    error = "alarm '" + text.toStdString() + "': the window's alarms watch the monitored meter; write no METER:";
  }
  if (!spec) {
    problem_ = t(AlarmTextSpecInvalid, error);
    applyNote();
    spec_->setFocus();
    spec_->selectAll();
    return;
  }
  problem_.clear();
  // Names must be unique: a duplicate is refused with just the quoted name as the reason, and the
  // text stays in the field.
  for (const AlarmSpec& other : specs_)
    if (other.name == spec->name) {
      problem_ = t(AlarmTextSpecInvalid, "'" + spec->name + "'");
      applyNote();
      return;
    }
  specs_.push_back(std::move(*spec));
  // saveSpecs hands the new list to watch_ before the timer is started, so the first tick already
  // checks the new alarm.
  saveSpecs();
  spec_->clear();
  startWatching();
  refresh();
  // Selects the last row, where the added alarm's text was appended.
  defined_->setCurrentRow(defined_->count() - 1);
}

void AlarmsWindow::removeSelected() {
  const int row = defined_->currentRow();
  if (row < 0 || row >= static_cast<int>(specs_.size())) return;
  specs_.erase(specs_.begin() + row);
  // The entry at the old last index is blanked, since saveSpecs rewrites only the entries that
  // remain; removing one of three writes alarm3 empty, then alarm1 and alarm2, then count 2.
  if (preferences_) preferences_->setValue(specKey(specs_.size()), "");
  saveSpecs();
  refresh();
  // Keeps the same row selected, or the last row when the removed one was last; with nothing left,
  // row 0 is the "no alarms" line, which the bounds check above ignores.
  defined_->setCurrentRow(std::min(row, defined_->count() - 1));
}

void AlarmsWindow::acknowledge() {
  std::optional<size_t> which;
  // Rows carry their alarm's index in UserRole. The "none active" row has no such data, so with it
  // selected, or nothing selected, which stays empty and no single alarm is named to watch_.
  if (QListWidgetItem* item = active_->currentItem(); item && item->data(Qt::UserRole).isValid())
    which = item->data(Qt::UserRole).toULongLong();
  changed(watch_.acknowledge(which, now()));
}

void AlarmsWindow::onTick() {
  // A sequence of 0 is treated like no reading, so the line says "not monitoring" even while a
  // meter is connected.
  const bool monitoring = meter_.meterConnected != 0;
  const HandOverValue value = meter_.handOver.take();
  const QString live = monitoring && value.sequence > 0
                           ? q(value.recordCopy.valueText + " " + value.recordCopy.unitText)
                           : t(AlarmTextNotMonitoring);
  const QString line = monitoring && value.sequence > 0 ? t(AlarmTextMeterLine, live.toStdString()) : live;
  // The label is set only when its text changes, so an unchanged reading does not reset its text
  // and accessible name on every tick.
  if (meterLine_->text() != line) {
    meterLine_->setText(line);
    meterLine_->setAccessibleName(line);
  }
  // watch_ is asked on every tick, also when not monitoring, with the flag telling it which case
  // applies.
  changed(watch_.look(value, monitoring, now()));
}

void AlarmsWindow::changed(const AlarmChanges& changes) {
  if (changes.empty()) return;
  for (const auto& [index, change] : changes) {
    const AlarmSpec& spec = watch_.alarms()[index].machine.spec();
    const QString key = q(spec.name);
    const QString title = t(AlarmTextNotificationTitle, spec.name);
    // The lux shown is OVER for an over-range reading, otherwise the formatted value with " lx",
    // and empty when the change carries no reading.
    QString lux = change.over ? QStringLiteral("OVER") : change.lux ? q(alarmLuxText(*change.lux)) + " lx" : QString();
    // Only Set and Repeat changes notify, and a Lost alarm's set text names no value; other kinds
    // only reach the sound check and refresh.
    if (change.kind == AlarmChangeKind::Set) {
      alert_->notify(key, title,
                     spec.condition == AlarmCondition::Lost ? t(AlarmTextNotificationLost)
                                                            : t(AlarmTextNotificationSet, lux.toStdString()));
    } else if (change.kind == AlarmChangeKind::Repeat) {
      alert_->notify(key, title, t(AlarmTextNotificationRepeat));
    }
  }
  // The sound plays at once on the first unacknowledged change and then from soundTimer_; a timer
  // that is already running keeps its rhythm.
  if (watch_.unacknowledged() && !soundTimer_->isActive()) {
    alert_->playSound();
    soundTimer_->start(kSoundEveryMilliseconds);
  }
  refresh();
}

void AlarmsWindow::refresh() {
  // The definitions.
  if (defined_->count() != static_cast<int>(specs_.size())) {
    const int row = defined_->currentRow();
    defined_->clear();
    for (const AlarmSpec& spec : specs_) defined_->addItem(q(alarmSpecText(spec)));
    if (specs_.empty()) defined_->addItem(t(AlarmTextNoAlarms));
    // The old row is clamped into the new list: row 3 with two specs left selects row 1.
    if (!specs_.empty()) defined_->setCurrentRow(std::clamp(row, 0, defined_->count() - 1));
  }
  hint_->setText(t(AlarmTextSpecHint));
  removeButton_->setEnabled(!specs_.empty() && defined_->currentRow() >= 0);

  // The active ones: every alarm not normal, with its state and since when.
  std::vector<std::pair<size_t, QString>> rows;
  // Each alarm that is not Normal gets a row holding its index into watch_.alarms(), which
  // acknowledge reads back.
  for (size_t a = 0; a < watch_.alarms().size(); ++a) {
    const WatchedAlarm& w = watch_.alarms()[a];
    if (w.machine.state() == AlarmState::Normal) continue;
    QString row = q(w.machine.spec().name) + QStringLiteral(" — ") + t(alarmStateText(w.machine.state()));
    if (w.last) row += QStringLiteral(", ") + t(AlarmTextSince, localTimeText(w.last->utcMilliseconds));
    rows.emplace_back(a, row);
  }
  QStringList texts;
  for (const auto& [alarm, text] : rows) texts << text;
  if (rows.empty()) texts << t(AlarmTextNoneActive);
  QStringList shown;
  for (int r = 0; r < active_->count(); ++r) shown << active_->item(r)->text();
  // The active list is rebuilt only when its texts change, and the selected alarm is found again
  // by its stored index, so the selection survives the rebuild.
  if (texts != shown) {
    const QVariant selected = active_->currentItem() ? active_->currentItem()->data(Qt::UserRole) : QVariant();
    active_->clear();
    for (const auto& [alarm, text] : rows) {
      auto* item = new QListWidgetItem(text, active_);
      item->setData(Qt::UserRole, static_cast<qulonglong>(alarm));
      if (selected.isValid() && selected.toULongLong() == alarm) active_->setCurrentItem(item);
    }
    // The "none active" row carries no UserRole data.
    if (rows.empty()) active_->addItem(texts.front());
  }
  bool acknowledgeable = false;
  for (const WatchedAlarm& w : watch_.alarms())
    acknowledgeable = acknowledgeable || w.machine.state() == AlarmState::Active || w.machine.state() == AlarmState::Latched;
  acknowledgeButton_->setEnabled(acknowledgeable);
  applyNote();
}

void AlarmsWindow::closeEvent(QCloseEvent* event) {
  // The window's place is kept for the next show, and the logging tab stops watching.
  place_.keep();
  logging_->setWatching(false);
  // The alarms go on: the timer keeps watching while the window is closed.
  QWidget::closeEvent(event);
}

void AlarmsWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    event->accept();
    return;
  }
  // Delete removes the selected definition only while the definition list has focus, so Delete in
  // the spec field still edits text.
  if (event->key() == Qt::Key_Delete && defined_->hasFocus()) {
    removeSelected();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lmv::gui
