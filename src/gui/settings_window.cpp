/*
 * Builds the three-page settings dialog as a fixed-size window whose controls are laid out in
 * dialog units, and passes each user action to a SettingsDialog logic object. The constructor
 * makes the tab widget, fills the pages in order (communication, record, save), then adds OK and
 * Cancel. Each control reports a click, an edit or a combo choice to logic_ with its id, so the
 * logic works with ids and plain values, not Qt types. OK and Cancel, and also Escape and the
 * frame's close button, are re-emitted as this window's own signals, so their receivers decide
 * when the window goes.
 */
#include "gui/settings_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/settings_dialog.h"
#include "gui/kit/dialog_units.h"
#include "gui/kit/widget_ids.h"
#include "gui/kit/fonts.h"
#include "gui/qt_ui_host.h"
#include "record/record_store.h"
#include "ui/settings_controls.h"

namespace lmv::gui {
namespace {

// A caption without an id of its own (units beside the edits).
QLabel* caption(QWidget* parent, const QString& text, QRect where) {
  // Parented to the page so Qt deletes it; the pointer is returned but kept by no caller here.
  auto* label = new QLabel(text, parent);
  label->setGeometry(where);
  return label;
}

}  // namespace

SettingsWindow::SettingsWindow(QWidget* parent, SettingsDialog& logic) : QDialog(parent), logic_(logic) {
  setProperty(kDialogProperty, kSettingsDialog);
  setFont(dialogFont());
  // 262 by 200 dialog units are converted to pixels by dialogSize, so the window scales with the
  // dialog font set just before.
  setFixedSize(dialogSize(262, 200));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  tabs_ = control<QTabWidget>(this, kSettingsDialog, kSettingsTab, dialogRect(7, 7, 248, 166));
  spokenAs(tabs_, "Settings pages");
  // Tabs are added in this order, so the pages are at indices 0, 1 and 2 below; the titles are
  // left empty here.
  for (int dialog : {kCommPage, kRecordPage, kSavePage}) tabs_->addTab(page(dialog), QString());
  buildCommPage(tabs_->widget(0));
  buildRecordPage(tabs_->widget(1));
  buildSavePage(tabs_->widget(2));
  // The logic gets the tab's index, which is its position in the order above.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { logic_.onTabChanged(index); });

  auto* ok = control<QPushButton>(this, kSettingsDialog, kSettingsOk, dialogRect(147, 180, 50, 14));
  ok->setText(QStringLiteral("OK"));
  spokenAs(ok, "OK");
  // As the default button, OK takes Enter pressed anywhere in the dialog.
  ok->setDefault(true);
  auto* cancel = control<QPushButton>(this, kSettingsDialog, kSettingsCancel, dialogRect(205, 180, 50, 14));
  // Connecting clicked to a signal re-emits it, so OK and Cancel go to whoever listens to this
  // window, not to logic_.
  connect(ok, &QPushButton::clicked, this, &SettingsWindow::okClicked);
  connect(cancel, &QPushButton::clicked, this, &SettingsWindow::cancelClicked);
}

// The pages go after this object: they must not report to the logic then.
SettingsWindow::~SettingsWindow() { tabs_->disconnect(this); }

QWidget* SettingsWindow::page(int dialog) {
  auto* w = new QWidget;
  w->setProperty(kDialogProperty, dialog);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, Qt::white);
  w->setPalette(palette);
  w->setAutoFillBackground(true);
  return w;
}

// Escape lands here; the dialog is not hidden, cancelClicked is only emitted.
void SettingsWindow::reject() { emit cancelClicked(); }

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // Ignored so the window stays open until a receiver of cancelClicked closes it.
  event->ignore();
  reject();
}

void SettingsWindow::buildCommPage(QWidget* p) {
  const int d = kCommPage;
  auto* autoConnect = control<QCheckBox>(p, d, kAutoConnectCheck, dialogRect(10, 10, 200, 10));
  // clicked fires only on a user's click, not on setChecked, so the logic can set controls without
  // its own change being reported back; the same holds for activated and textEdited below.
  connect(autoConnect, &QCheckBox::clicked, this, [this](bool on) { logic_.onClicked(kAutoConnectCheck, on); });
  control<QGroupBox>(p, d, kPortChoiceGroup, dialogRect(10, 28, 220, 60));
  auto* portLabel = control<QLabel>(p, d, kPortLabel, dialogRect(20, 46, 70, 10));
  auto* ports = control<QComboBox>(p, d, kPortCombo, dialogRect(94, 44, 120, 13));
  // The label's mnemonic moves the focus to its combo.
  portLabel->setBuddy(ports);
  connect(ports, &QComboBox::activated, this, [this](int index) { logic_.onComboSelected(kPortCombo, index); });
  auto* baudLabel = control<QLabel>(p, d, kBaudLabel, dialogRect(20, 66, 70, 10));
  auto* baud = control<QComboBox>(p, d, kBaudCombo, dialogRect(94, 64, 120, 13));
  baudLabel->setBuddy(baud);
}

void SettingsWindow::buildRecordPage(QWidget* p) {
  const int d = kRecordPage;
  // Only the chosen button reports, with true; its QButtonGroup unchecks the others of the group
  // without reporting them.
  auto radio = [&](int id, QRect where, QButtonGroup* group) {
    auto* r = control<QRadioButton>(p, d, id, where);
    group->addButton(r);
    connect(r, &QRadioButton::clicked, this, [this, id] { logic_.onClicked(id, true); });
    return r;
  };
  // maxLength caps what the user can type; the text reaches the logic as UTF-8 via toStdString.
  auto edit = [&](int id, QRect where, int maxLength) {
    auto* e = control<QLineEdit>(p, d, id, where);
    e->setMaxLength(maxLength);
    connect(e, &QLineEdit::textEdited, this, [this, id](const QString& t) { logic_.onTextEdited(id, t.toStdString()); });
    return e;
  };
  // Three edits 34 units apart, each with its unit 24 units to its right; at x 72 the edits sit at
  // 72, 106 and 140 and the units at 96, 130 and 164.
  auto timeFields = [&](const int (&edits)[3], const int (&labels)[3], int x, int y) {
    const char* units[] = {"h", "m", "s"};
    for (int i = 0; i < 3; ++i) {
      edit(edits[i], dialogRect(x + i * 34, y, 22, 12), 8);
      control<QLabel>(p, d, labels[i], dialogRect(x + i * 34 + 24, y + 2, 8, 10))->setText(QString::fromLatin1(units[i]));
    }
  };

  control<QGroupBox>(p, d, kIntervalGroup, dialogRect(6, 4, 234, 46));
  // Separate groups keep the interval choice and the total choice each exclusive on their own;
  // both are owned by the page.
  auto* intervalGroup = new QButtonGroup(p);
  radio(kNormalIntervalRadio, dialogRect(12, 16, 56, 10), intervalGroup);
  timeFields({kIntervalHoursEdit, kIntervalMinutesEdit, kIntervalSecondsEdit},
             {kIntervalHoursLabel, kIntervalMinutesLabel, kIntervalSecondsLabel}, 72, 14);
  radio(kFastIntervalRadio, dialogRect(12, 32, 56, 10), intervalGroup);
  control<QComboBox>(p, d, kFastIntervalCombo, dialogRect(72, 30, 60, 13));

  control<QGroupBox>(p, d, kSumGroup, dialogRect(6, 54, 234, 46));
  auto* totalGroup = new QButtonGroup(p);
  radio(kByDataCountRadio, dialogRect(12, 66, 60, 10), totalGroup);
  edit(kDataCountEdit, dialogRect(76, 64, 50, 12), 16);
  // The range is fixed text, not taken from the logic.
  control<QLabel>(p, d, kDataCountLabel, dialogRect(130, 66, 60, 10))->setText(QStringLiteral("(1-1048576)"));
  radio(kByRecordTimeRadio, dialogRect(12, 82, 60, 10), totalGroup);
  timeFields({kRecordHoursEdit, kRecordMinutesEdit, kRecordSecondsEdit},
             {kRecordHoursLabel, kRecordMinutesLabel, kRecordSecondsLabel}, 76, 80);

  auto* modeLabel = control<QLabel>(p, d, kTimeDisplayLabel, dialogRect(8, 112, 90, 10));
  auto* mode = control<QComboBox>(p, d, kTimeDisplayCombo, dialogRect(100, 110, 110, 13));
  modeLabel->setBuddy(mode);
  connect(mode, &QComboBox::activated, this, [this](int index) { logic_.onComboSelected(kTimeDisplayCombo, index); });
}

// Six rows 15 units apart, a check box at x 6 and its field at x 74, the edit 2 units above its
// box.
void SettingsWindow::buildSavePage(QWidget* p) {
  const int d = kSavePage;
  auto check = [&](int id, int y) {
    auto* c = control<QCheckBox>(p, d, id, dialogRect(6, y, 66, 10));
    connect(c, &QCheckBox::clicked, this, [this, id](bool on) { logic_.onClicked(id, on); });
  };
  auto radio = [&](int id, QRect where, QButtonGroup* group) {
    auto* r = control<QRadioButton>(p, d, id, where);
    group->addButton(r);
    connect(r, &QRadioButton::clicked, this, [this, id] { logic_.onClicked(id, true); });
  };
  auto edit = [&](int id, QRect where, int maxLength) {
    auto* e = control<QLineEdit>(p, d, id, where);
    e->setMaxLength(maxLength);
    connect(e, &QLineEdit::textEdited, this, [this, id](const QString& t) { logic_.onTextEdited(id, t.toStdString()); });
  };

  check(kCompanyCheck, 6);
  edit(kCompanyEdit, dialogRect(74, 4, 164, 12), kHeaderTextLimit);
  check(kTitleCheck, 21);
  edit(kTitleEdit, dialogRect(74, 19, 164, 12), kHeaderTextLimit);
  check(kOperatorCheck, 36);
  edit(kOperatorEdit, dialogRect(74, 34, 164, 12), kHeaderTextLimit);
  check(kDateCheck, 51);
  // The date row puts two exclusive radio buttons between its check box and its edit.
  auto* dateGroup = new QButtonGroup(p);
  radio(kAutoDateRadio, dialogRect(74, 51, 56, 10), dateGroup);
  radio(kTypedDateRadio, dialogRect(132, 51, 34, 10), dateGroup);
  edit(kDateEdit, dialogRect(168, 49, 70, 12), kDateTextLimit);
  check(kTempHumidCheck, 66);
  edit(kTemperatureEdit, dialogRect(74, 64, 44, 12), kTempHumidTextLimit);
  // Unit captions have no id, so the logic never reaches them.
  caption(p, QStringLiteral("℃"), dialogRect(120, 66, 10, 10));
  edit(kHumidityEdit, dialogRect(134, 64, 44, 12), kTempHumidTextLimit);
  caption(p, QStringLiteral("% rh"), dialogRect(180, 66, 20, 10));
  check(kMemoCheck, 81);
  edit(kMemoEdit, dialogRect(74, 79, 164, 12), kMemoTextLimit);

  // The symbols' groups a little lower than they once were tall, so that
  // the character set fits below them on the page.
  control<QGroupBox>(p, d, kCsvGroup, dialogRect(6, 96, 234, 53));
  // Decimal mark and separator are group boxes inside the CSV group, each with its own
  // QButtonGroup, so one of each can be chosen.
  control<QGroupBox>(p, d, kDecimalGroup, dialogRect(12, 105, 108, 28));
  control<QGroupBox>(p, d, kSeparatorGroup, dialogRect(126, 105, 108, 28));
  auto* decimalGroup = new QButtonGroup(p);
  radio(kPeriodDecimalRadio, dialogRect(16, 118, 50, 10), decimalGroup);
  radio(kCommaDecimalRadio, dialogRect(68, 118, 50, 10), decimalGroup);
  auto* separatorGroup = new QButtonGroup(p);
  radio(kCommaSeparatorRadio, dialogRect(130, 118, 50, 10), separatorGroup);
  radio(kSemicolonSeparatorRadio, dialogRect(182, 118, 50, 10), separatorGroup);
  // The character set, kept beside the settings file rather than in it.
  auto* encodingLabel = control<QLabel>(p, d, kCsvEncodingLabel, dialogRect(14, 136, 54, 10));
  // Only a user's pick from the list reaches the logic, with the item's index.
  auto* encoding = control<QComboBox>(p, d, kCsvEncodingCombo, dialogRect(70, 134, 164, 13));
  encodingLabel->setBuddy(encoding);
  connect(encoding, &QComboBox::activated, this,
          [this](int index) { logic_.onComboSelected(kCsvEncodingCombo, index); });
}

}  // namespace lmv::gui
