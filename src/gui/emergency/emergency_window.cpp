/*
 * Runs a mains-failure test from a window whose checked form starts a TestRecording and a
 * FileCheckpoint on the chosen record file. A 100 ms timer drives onTick, which feeds the meter's
 * handed-over value to the recording, checkpoints it every ten seconds and ends the test when
 * finished or full. While checkpoint_ is set a write is pending and the form stays locked;
 * fileDone clears it once the writer is idle. refresh recomputes buttons and displays from state_,
 * test_ and checkpoint_, and the PDF report is written on its own thread from copies.
 */
#include "gui/emergency/emergency_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <span>

#include "base/file_io.h"
#include "base/preferences.h"
#include "emergency/emergency_curve.h"
#include "emergency/emergency_report.h"
#include "emergency/emergency_texts.h"
#include "gui/emergency/curve_view.h"
#include "gui/kit/held_file_box.h"
#include "link/meter_session.h"
#include "render/mains_failure_report.h"
#include "survey/survey_error.h"
#include "survey/survey_texts.h"
#include "survey/workbook_checks.h"
#include "survey/workbook_schema.h"

namespace lmv::gui {
namespace {

using Clock = std::chrono::steady_clock;

// The timer period of onTick, in milliseconds; each tick reads at most one handed-over value.
constexpr int kTickMilliseconds = 100;
// Steady-clock interval between intermediate writes of the record file while a test runs; the end
// of a test always writes once more.
constexpr auto kCheckpointEvery = std::chrono::seconds(10);
// Preference key of the window's place, handed to WindowPlace.
constexpr char kPlaceKey[] = "emergencyWindow";
// Preference key of the folder of the last started test, where freshFilePath proposes the next
// file.
constexpr char kFolderKey[] = "emergencyFolder";
// What the form keeps for the next test: the one who tests, the client and
// the meter's calibration (the site and the file are new each time).
constexpr char kOperatorKey[] = "emergencyOperator";
// Stored as the trimmed text of the field; restoreForm puts it back verbatim.
constexpr char kClientKey[] = "emergencyClient";
// Stored as typed; formFacts checks it is a calendar date only when not empty.
constexpr char kCalibratedKey[] = "emergencyCalibrated";
// Stored as the trimmed certificate text.
constexpr char kCertificateKey[] = "emergencyCertificate";
// Stored as the class's key string, or empty when the first (no-class) choice is selected.
constexpr char kAccuracyKey[] = "emergencyAccuracyClass";
// The durations a list offers; any other is typed.
constexpr const char* kDurations[] = {"0:30:00", "1:00:00", "3:00:00"};

QString q(const std::string& s) { return QString::fromStdString(s); }

// A number typed with either decimal symbol; nothing for anything else.
std::optional<double> luxTyped(QString text) {
  // Accepts both "1,5" and "1.5" as 1.5, and surrounding spaces; "1,5,0" becomes "1.5.0" and
  // fails.
  text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = text.toDouble(&ok);
  // Infinity and NaN parse but are refused, so a lux value is always finite.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The form's rows, in order, and the status displays.
enum FormRow { RowPreset, RowLamp, RowNormal, RowCustom, RowDuration, RowSite, RowOperator, RowFile };
// Must follow the order in which buildForm adds the rows, because applyTexts sets caption row i
// from entry i.
constexpr int kFormCaptions[] = {EmergencyTextRequirementField, EmergencyTextLampField,   EmergencyTextNormalField,
                                 EmergencyTextCustomField,      EmergencyTextDurationField, EmergencyTextSiteField,
                                 EmergencyTextOperatorField,    EmergencyTextFileField};
// In the order buildFacts adds its four rows.
constexpr int kFactCaptions[] = {EmergencyTextClientField, EmergencyTextCalibratedField, EmergencyTextCertificateField,
                                 EmergencyTextAccuracyField};
// Index into displays_ and kDisplayCaptions; buildStatus adds the rows in this order.
enum Display { ShowState, ShowLive, ShowDrop, ShowHalf, ShowFull, ShowRemaining, ShowMinimum, ShowVerdict };
// Entry i captions status row i.
constexpr int kDisplayCaptions[] = {EmergencyTextState,        EmergencyTextLive,         EmergencyTextDropField,
                                    EmergencyTextHalfField,    EmergencyTextFullField,    EmergencyTextRemainingField,
                                    EmergencyTextMinimumField, EmergencyTextVerdictField};

}  // namespace

// The parent makes it a separate top-level window that Qt deletes with the main window.
EmergencyWindow::EmergencyWindow(MeterSession& meter, Preferences* preferences, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      meter_(meter),
      preferences_(preferences),
      place_(this, preferences, kPlaceKey, QSize(1060, 660)) {
  setObjectName(QStringLiteral("emergencyWindow"));
  auto* top = new QHBoxLayout(this);

  auto* curveColumn = new QVBoxLayout;
  auto* viewRow = new QHBoxLayout;
  viewCaption_ = new QLabel(this);
  view_ = new QComboBox(this);
  viewCaption_->setBuddy(view_);
  viewRow->addWidget(viewCaption_);
  viewRow->addWidget(view_);
  viewRow->addStretch(1);
  curveColumn->addLayout(viewRow);
  // The view calls back into drawCurve, which reads view_, test_ and the form, so the callback
  // lives only as long as this window.
  curve_ = new CurveView([this](int w, int h) { return drawCurve(w, h); }, this);
  curveColumn->addWidget(curve_, 1);
  top->addLayout(curveColumn, 1);

  auto* side = new QVBoxLayout;
  formGroup_ = new QGroupBox(this);
  buildForm(formGroup_);
  side->addWidget(formGroup_);
  factsGroup_ = new QGroupBox(this);
  buildFacts(factsGroup_);
  side->addWidget(factsGroup_);
  auto* buttons = new QHBoxLayout;
  startButton_ = new QPushButton(this);
  stopButton_ = new QPushButton(this);
  reportButton_ = new QPushButton(this);
  startButton_->setDefault(true);
  for (QPushButton* b : {startButton_, stopButton_, reportButton_}) buttons->addWidget(b);
  side->addLayout(buttons);
  statusGroup_ = new QGroupBox(this);
  buildStatus(statusGroup_);
  side->addWidget(statusGroup_);
  reasons_ = new QLabel(this);
  reasons_->setWordWrap(true);
  reasons_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  reasons_->setFocusPolicy(Qt::TabFocus);
  side->addWidget(reasons_);
  side->addStretch(1);
  top->addLayout(side);

  // The curve is redrawn too because before any test the empty axes follow the form's rules.
  connect(preset_, &QComboBox::currentIndexChanged, this, [this] {
    presetChanged();
    curve_->refresh();
  });
  connect(view_, &QComboBox::currentIndexChanged, this, [this] {
    // Index 1 is the whole recording; index 0 the response after the drop.
    curve_->setAccessibleName(t(view_->currentIndex() == 1 ? EmergencyTextCurveWhole : EmergencyTextCurveResponse));
    curve_->refresh();
  });
  connect(startButton_, &QPushButton::clicked, this, &EmergencyWindow::start);
  connect(stopButton_, &QPushButton::clicked, this, &EmergencyWindow::confirmStop);
  connect(reportButton_, &QPushButton::clicked, this, &EmergencyWindow::chooseReport);
  connect(browse_, &QPushButton::clicked, this, &EmergencyWindow::chooseFile);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &EmergencyWindow::onTick);
  // Set before applyTexts so the first refresh already has a proposed file.
  file_->setText(freshFilePath());
  // applyTexts fills the combo boxes; the boxes are empty before it.
  applyTexts();
  // After applyTexts, because the accuracy index restored here needs the list filled.
  restoreForm();
  // Called by hand because applyTexts fills preset_ with its signals blocked, so the change
  // handler never ran for the initial choice.
  presetChanged();
}

EmergencyWindow::~EmergencyWindow() {
  // Saves the window's place even when it is destroyed without a close event.
  place_.keep();
  // The program ends with a test running: what it took goes to its file.
  if (state_ == State::Running && checkpoint_) checkpoint_->submit(test_->fileBytes());
  checkpoint_.reset();  // writes what waits
  // Blocks until the report thread has returned, so the PDF is complete before the window goes.
  if (reportThread_) reportThread_->wait();
}

void EmergencyWindow::buildForm(QGroupBox* group) {
  form_ = new QFormLayout(group);
  preset_ = new QComboBox(group);
  lamp_ = new QComboBox(group);
  normal_ = new QLineEdit(group);
  custom_ = new QLineEdit(group);
  duration_ = new QComboBox(group);
  duration_->setEditable(true);
  for (const char* d : kDurations) duration_->addItem(QString::fromLatin1(d));
  site_ = new QLineEdit(group);
  operator_ = new QLineEdit(group);
  auto* fileRow = new QWidget(group);
  auto* fileLayout = new QHBoxLayout(fileRow);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  file_ = new QLineEdit(fileRow);
  file_->setMinimumWidth(220);
  browse_ = new QPushButton(fileRow);
  fileLayout->addWidget(file_, 1);
  fileLayout->addWidget(browse_);
  // Order matches FormRow and kFormCaptions; the file row is a container holding the edit and the
  // browse button.
  QWidget* fields[] = {preset_, lamp_, normal_, custom_, duration_, site_, operator_, fileRow};
  for (QWidget* field : fields) {
    auto* caption = new QLabel(group);
    // The file row's caption points at the line edit so its shortcut and name reach an editable
    // widget.
    caption->setBuddy(field == fileRow ? file_ : field);
    form_->addRow(caption, field);
  }
}

void EmergencyWindow::buildFacts(QGroupBox* group) {
  factsForm_ = new QFormLayout(group);
  client_ = new QLineEdit(group);
  calibrated_ = new QLineEdit(group);
  calibrated_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
  certificate_ = new QLineEdit(group);
  accuracy_ = new QComboBox(group);
  // Same order as kFactCaptions, which applyTexts applies by row index.
  for (QWidget* field : {static_cast<QWidget*>(client_), static_cast<QWidget*>(calibrated_),
                         static_cast<QWidget*>(certificate_), static_cast<QWidget*>(accuracy_)}) {
    auto* caption = new QLabel(group);
    caption->setBuddy(field);
    factsForm_->addRow(caption, field);
  }
}

void EmergencyWindow::buildStatus(QGroupBox* group) {
  statusForm_ = new QFormLayout(group);
  // Each row's caption label is left empty here; applyTexts fills it from kDisplayCaptions.
  for (int i = 0; i < kDisplays; ++i) {
    displays_[i] = new QLabel(QStringLiteral("—"), group);
    displays_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    displays_[i]->setFocusPolicy(Qt::TabFocus);
    // Only the state display wraps, because refresh may add the saved file path on a second line.
    displays_[i]->setWordWrap(i == ShowState);
    statusForm_->addRow(new QLabel(group), displays_[i]);
  }
  // The verdict is bold; refresh also sets its colour.
  QFont big = displays_[ShowVerdict]->font();
  big.setBold(true);
  displays_[ShowVerdict]->setFont(big);
}

QString EmergencyWindow::t(int entry) const { return q(std::string(emergencyTexts().text(entry))); }

void EmergencyWindow::applyTexts() {
  setWindowTitle(t(EmergencyTextWindowTitle));
  formGroup_->setTitle(t(EmergencyTextSetupGroup));
  statusGroup_->setTitle(t(EmergencyTextStatusGroup));
  factsGroup_->setTitle(t(EmergencyTextFactsGroup));
  // Assumes row i of the form holds a QLabel caption whose buddy is the field, as buildForm and
  // buildFacts set up.
  const auto captionRows = [this](QFormLayout* form, std::span<const int> captions) {
    for (int row = 0; row < int(captions.size()); ++row) {
      auto* caption = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
      caption->setText(t(captions[size_t(row)]));
      caption->buddy()->setAccessibleName(spoken(caption->text()));
    }
  };
  captionRows(form_, kFormCaptions);
  captionRows(factsForm_, kFactCaptions);
  // Rebuilds a box's items in the new language while keeping the chosen index; signals are blocked
  // so no change handler fires, and an empty box (index -1) starts at the first item.
  const auto refill = [](QComboBox* box, const QStringList& items) {
    const int at = box->currentIndex();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(at < 0 ? 0 : at);
  };
  QStringList presets, lamps;
  for (const EmergencyPreset p : kEmergencyPresets) presets << t(presetText(p));
  for (const LampType l : kLampTypes) lamps << t(lampTypeText(l));
  refill(preset_, presets);
  refill(lamp_, lamps);
  refill(view_, {t(EmergencyTextViewResponse), t(EmergencyTextViewWhole)});
  QStringList accuracies;
  // The first accuracy choice stands for no class: formFacts and keepForm map index i > 0 to class
  // i - 1.
  for (const std::string& choice : accuracyClassChoices(emergencyTexts().language().get())) accuracies << q(choice);
  refill(accuracy_, accuracies);
  viewCaption_->setText(t(EmergencyTextViewField));
  view_->setAccessibleName(spoken(viewCaption_->text()));
  browse_->setText(t(EmergencyTextBrowse));
  startButton_->setText(t(EmergencyTextStart));
  stopButton_->setText(t(EmergencyTextStop));
  reportButton_->setText(t(EmergencyTextReport));
  for (QPushButton* b : {browse_, startButton_, stopButton_, reportButton_}) b->setAccessibleName(spoken(b->text()));
  for (int i = 0; i < kDisplays; ++i) {
    auto* caption = qobject_cast<QLabel*>(statusForm_->itemAt(i, QFormLayout::LabelRole)->widget());
    caption->setText(t(kDisplayCaptions[i]));
    displays_[i]->setAccessibleName(caption->text());
  }
  reasons_->setAccessibleName(t(EmergencyTextResultsSection));
  curve_->setAccessibleName(t(view_->currentIndex() == 1 ? EmergencyTextCurveWhole : EmergencyTextCurveResponse));
  // Both status texts and the curve's labels are in the language, so both are redone.
  refresh();
  curve_->refresh();
}

void EmergencyWindow::showWindow() {
  place_.show();
  // The timer also runs while the window is hidden, until onTick finds nothing left to do and
  // stops it.
  timer_->start(kTickMilliseconds);
}

void EmergencyWindow::presetChanged() {
  // A box with no items reports -1; clamping to 0 keeps the array index valid.
  const EmergencyPreset p = kEmergencyPresets[std::max(0, preset_->currentIndex())];
  // Only the field the preset reads is enabled: lamp type for the Kokuji preset, normal lux for EN
  // 1838 high risk, a lux value for Custom.
  lamp_->setEnabled(p == EmergencyPreset::Kokuji1830);
  normal_->setEnabled(p == EmergencyPreset::En1838HighRisk);
  custom_->setEnabled(p == EmergencyPreset::Custom);
  // The preset's rated duration, where its source names one (the lamp type
  // does not change it).
  EmergencyChoice choice;
  choice.preset = p;
  // Any lamp type serves here since the duration does not depend on it; this one only completes
  // the choice.
  if (p == EmergencyPreset::Kokuji1830) choice.lamp = LampType::Incandescent;
  const RequirementCheck check = emergencyRequirement(choice);
  const std::optional<int64_t> seconds = check.requirement ? check.requirement->defaultDurationSeconds : std::nullopt;
  // With no default the duration is cleared, and formSetup then reports it missing until one is
  // typed.
  duration_->setEditText(seconds ? q(testDurationText(*seconds)) : QString());
}

std::optional<TestSetup> EmergencyWindow::formSetup(QString& problem) const {
  const int language = emergencyTexts().language().get();
  // Sets problem in the program's language and returns nothing, so each failed check is one
  // return.
  const auto say = [&](int entry) {
    problem = q(emergencyText(entry, language));
    return std::nullopt;
  };
  EmergencyChoice choice;
  choice.preset = kEmergencyPresets[std::max(0, preset_->currentIndex())];
  // The lamp type is only read for the preset that uses it.
  if (choice.preset == EmergencyPreset::Kokuji1830) choice.lamp = kLampTypes[std::max(0, lamp_->currentIndex())];
  const struct {
    EmergencyPreset preset;
    QLineEdit* edit;
    std::optional<double>* target;
    int invalid;
  } values[] = {{EmergencyPreset::En1838HighRisk, normal_, &choice.normalLux, EmergencyTextNormalInvalid},
                {EmergencyPreset::Custom, custom_, &choice.customLux, EmergencyTextCustomInvalid}};
  for (const auto& v : values) {
    // Only the active preset's field is read, and an empty one leaves its value unset so
    // emergencyRequirement decides whether a value is required.
    if (choice.preset != v.preset || v.edit->text().trimmed().isEmpty()) continue;
    *v.target = luxTyped(v.edit->text());
    // A typed but unparsable value is refused even when the preset might not need it.
    if (!*v.target) return say(v.invalid);
  }
  const RequirementCheck check = emergencyRequirement(choice);
  if (!check.requirement) return say(requirementProblemText(check.problem));
  TestSetup setup;
  setup.requirement = *check.requirement;
  const QString duration = duration_->currentText().trimmed();
  if (duration.isEmpty()) return say(EmergencyTextDurationMissing);
  // Accepts the same forms as the duration list offers, such as "1:00:00" for 3600 seconds.
  const auto seconds = parseTestDuration(duration.toStdString());
  if (!seconds) return say(EmergencyTextDurationInvalid);
  setup.durationSeconds = *seconds;
  setup.site = site_->text().trimmed().toStdString();
  setup.operatorName = operator_->text().trimmed().toStdString();
  return setup;
}

std::optional<render::ReportFacts> EmergencyWindow::formFacts(QString& problem) {
  render::ReportFacts facts;
  facts.client = client_->text().trimmed().toStdString();
  facts.calibrationDate = calibrated_->text().trimmed().toStdString();
  facts.certificateNumber = certificate_->text().trimmed().toStdString();
  // Index 0 leaves the class unset; index 3, for example, gives class 2.
  if (const int at = accuracy_->currentIndex(); at > 0) facts.accuracyClass = static_cast<AccuracyClass>(at - 1);
  // An empty date is allowed; a non-empty one must be a real calendar date.
  if (!facts.calibrationDate.empty() && !calendarDate(facts.calibrationDate)) {
    problem = q(SurveyError{SurveyProblem::CalibrationDateInvalid, {facts.calibrationDate}}.message(
        emergencyTexts().language().get()));
    calibrated_->setFocus();
    return std::nullopt;
  }
  return facts;
}

void EmergencyWindow::keepForm() const {
  if (!preferences_) return;
  // Site and file are not kept; accuracy is kept as its key string, empty for no class.
  const std::pair<const char*, QString> values[] = {
      {kOperatorKey, operator_->text().trimmed()},       {kClientKey, client_->text().trimmed()},
      {kCalibratedKey, calibrated_->text().trimmed()},   {kCertificateKey, certificate_->text().trimmed()},
      {kAccuracyKey, accuracy_->currentIndex() > 0
                         ? q(std::string(accuracyClassKey(static_cast<AccuracyClass>(accuracy_->currentIndex() - 1))))
                         : QString()}};
  // Writes only values that differ from the stored ones.
  for (const auto& [key, value] : values)
    if (preferences_->value(key) != value.toStdString()) preferences_->setValue(key, value.toStdString());
}

void EmergencyWindow::restoreForm() {
  if (!preferences_) return;
  const std::pair<const char*, QLineEdit*> edits[] = {
      {kOperatorKey, operator_}, {kClientKey, client_}, {kCalibratedKey, calibrated_}, {kCertificateKey, certificate_}};
  // A key never stored comes back as whatever the preferences return for it, set as the field's
  // text.
  for (const auto& [key, edit] : edits) edit->setText(q(preferences_->value(key)));
  const std::optional<AccuracyClass> accuracy = accuracyClassFromKey(preferences_->value(kAccuracyKey));
  // An empty or unknown key selects the first, no-class choice.
  accuracy_->setCurrentIndex(accuracy ? int(*accuracy) + 1 : 0);
}

QString EmergencyWindow::freshFilePath() const {
  QString folder = preferences_ ? q(preferences_->value(kFolderKey)) : QString();
  // Falls back to the home folder when no folder was kept or it is no longer a directory.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  // The local time to the second makes the name, so tests started in different seconds get
  // different files.
  const QString name = QStringLiteral("emergency-%1.lxrd")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

void EmergencyWindow::start() {
  // Also refused while the previous test's last write is pending, since checkpoint_ is only one
  // writer.
  if (state_ == State::Running || checkpoint_) return;
  if (!meter_.meterConnected) {
    QMessageBox::warning(this, windowTitle(), t(EmergencyTextStateNoMeter));
    return;
  }
  QString problem;
  const std::optional<TestSetup> setup = formSetup(problem);
  // Facts are checked only when the setup is valid, so problem holds the first fault found.
  const std::optional<render::ReportFacts> facts = setup ? formFacts(problem) : std::nullopt;
  if (!setup || !facts) {
    QMessageBox::warning(this, windowTitle(), problem);
    return;
  }
  const QString path = file_->text().trimmed();
  if (path.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), t(EmergencyTextNoFile));
    file_->setFocus();
    return;
  }
  // The file of the test shown before may be written again (after the
  // question below); every other file the program holds may not.
  const HeldFiles othersHeld = [this]() -> std::vector<HeldFile> {
    std::vector<HeldFile> held = heldFiles_ ? heldFiles_() : std::vector<HeldFile>{};
    std::erase_if(held, [](const HeldFile& h) { return h.kind == HeldFileKind::EmergencyTestFile; });
    return held;
  };
  // Refused when another part of the program holds the path; the previous test's own file passes
  // here and is handled by the question that follows.
  if (refuseHeldFile(this, othersHeld, path)) return;
  // An existing file is replaced only on an explicit Yes; No is the default.
  if (QFileInfo::exists(path) &&
      QMessageBox::question(this, windowTitle(), t(EmergencyTextAskReplace).replace(QStringLiteral("%1"), path),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  // A non-empty text means the path cannot be written, and nothing is started.
  if (const std::string refusal = fileWriteRefusal(path.toStdString()); !refusal.empty()) {
    QMessageBox::warning(this, windowTitle(), t(EmergencyTextCheckpointFailed).replace(QStringLiteral("%1"), q(refusal)));
    return;
  }
  // The recording, facts and checkpoint are set before state_ becomes Running, so onTick and end
  // can use test_ and checkpoint_ unchecked while running.
  test_ = std::make_unique<TestRecording>(*setup, meter_.identity(), emergencyTexts().language().get());
  reportFacts_ = *facts;
  keepForm();
  checkpoint_.emplace(path.toStdString());
  filePath_ = path;
  lastCheckpoint_ = Clock::now();
  state_ = State::Running;
  // Remembers the folder for the next freshFilePath.
  if (preferences_) preferences_->setValue(kFolderKey, QFileInfo(path).absolutePath().toStdString());
  refresh();
  curve_->refresh();
}

bool EmergencyWindow::confirmStop() {
  // Nothing to stop counts as consent, so closeEvent can proceed.
  if (state_ != State::Running) return true;
  if (QMessageBox::question(this, windowTitle(), t(EmergencyTextAskStop), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
    return false;
  // The test may have ended by itself while the question was open.
  if (state_ == State::Running) end(State::Stopped);
  return true;
}

void EmergencyWindow::end(State state) {
  state_ = state;
  // Only reached from Running, when start has set both test_ and checkpoint_; this is the test's
  // final write.
  checkpoint_->submit(test_->fileBytes());
  refresh();
  curve_->refresh();
}

void EmergencyWindow::fileDone() {
  // The error is read before reset because the checkpoint object is destroyed.
  const std::string error = checkpoint_->error();
  checkpoint_.reset();
  if (!error.empty()) {
    // The test cannot be taken again: its samples go to a file of a fresh
    // name that no one else could have prepared.
    const char* tmp = std::getenv("TMPDIR");
    // The rescue file goes to TMPDIR when set and non-empty, else /tmp.
    std::string rescue = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumetrevisor-record-XXXXXX.lxrd";
    QString message = t(EmergencyTextCheckpointFailed).replace(QStringLiteral("%1"), q(error));
    // filePath_ points at the rescue file only when that write succeeded; otherwise it keeps the
    // failed path.
    if (writeNewUniqueFile(rescue, 5, test_->fileBytes()).ok) {
      filePath_ = q(rescue);
      message += QStringLiteral("\n\n") + t(EmergencyTextSaved).replace(QStringLiteral("%1"), filePath_);
    }
    QMessageBox::warning(this, windowTitle(), message);
  }
  // Proposes a new file so the next test does not land on this one.
  file_->setText(freshFilePath());
  refresh();
}

void EmergencyWindow::onTick() {
  const bool monitoring = meter_.meterConnected != 0;
  // Taken on every tick, even when no test runs, to keep the live display current.
  const HandOverValue value = meter_.handOver.take();
  // A sequence of 0 means no value has been handed over yet.
  const QString live = monitoring && value.sequence > 0
                           ? q(value.recordCopy.valueText + " " + value.recordCopy.unitText)
                           : QStringLiteral("—");
  // Compared with the label's accessible description so an unchanged value is not set again.
  if (displays_[ShowLive]->accessibleDescription() != live) showValue(displays_[ShowLive], live);
  // The monitoring flag of the previous tick is kept as a property of the state label, so a meter
  // connecting or dropping forces one refresh.
  bool changed = monitoring != (displays_[ShowState]->property("monitoring").toBool());
  displays_[ShowState]->setProperty("monitoring", monitoring);
  if (state_ == State::Running && monitoring &&
      test_->offer(value, Clock::now(), std::chrono::system_clock::now())) {
    changed = true;
    // Measured on the steady clock, so a change of wall-clock time neither skips nor repeats a
    // checkpoint.
    if (Clock::now() - lastCheckpoint_ >= kCheckpointEvery) {
      lastCheckpoint_ = Clock::now();
      checkpoint_->submit(test_->fileBytes());
    }
    // Ends either when the rated duration is covered or when the recording has no room left; both
    // count as Finished.
    if (test_->finished() || test_->full()) end(State::Finished);
    curve_->refresh();
  }
  // Once the test has ended and the writer has nothing waiting, the file is released and the form
  // unlocked.
  if (checkpoint_ && state_ != State::Running && checkpoint_->idle()) fileDone();
  if (changed) refresh();
  // The timer stops only when hidden, nothing is pending and no test runs; showWindow starts it
  // again.
  if (!isVisible() && !checkpoint_ && state_ != State::Running) timer_->stop();
}

void EmergencyWindow::refresh() {
  const bool running = state_ == State::Running;
  const bool monitoring = meter_.meterConnected != 0;
  formGroup_->setEnabled(!running && !checkpoint_);
  factsGroup_->setEnabled(!running && !checkpoint_);
  startButton_->setEnabled(!running && !checkpoint_);
  stopButton_->setEnabled(running);
  // The report needs at least one record, and only one report is written at a time.
  reportButton_->setEnabled(test_ && !test_->records().empty() && !reportThread_);

  int stateText = EmergencyTextStateReady;
  std::optional<MainsFailureResult> r;
  if (test_) r = test_->result();
  switch (state_) {
    case State::Idle: stateText = monitoring ? EmergencyTextStateReady : EmergencyTextStateNoMeter; break;
    case State::Running:
      // test_ is always set while Running, so r holds a result here; before the drop is found the
      // test waits for the supply to be cut.
      stateText = !monitoring ? EmergencyTextStateNoMeter : r->dropFound ? EmergencyTextStateRunning : EmergencyTextStateWaiting;
      break;
    case State::Finished: stateText = EmergencyTextStateFinished; break;
    case State::Stopped: stateText = EmergencyTextStateStopped; break;
  }
  QString state = t(stateText);
  // The saved path is shown only after the test ended and its last write finished.
  if (!running && test_ && !checkpoint_) state += QStringLiteral("\n") + t(EmergencyTextSaved).replace(QStringLiteral("%1"), filePath_);
  showValue(displays_[ShowState], state);

  const QString none = QStringLiteral("—");
  const int language = emergencyTexts().language().get();
  const bool dropped = r && r->dropFound;
  showValue(displays_[ShowDrop], dropped ? q(testClockText(r->t0Days)) : none);
  showValue(displays_[ShowHalf], r && r->t50Ms ? q(testSecondsText(*r->t50Ms)) : none);
  showValue(displays_[ShowFull], r && r->t100Ms ? q(testSecondsText(*r->t100Ms)) : none);
  QString remaining = none;
  if (r && test_) {
    // Before the drop the whole rated duration remains; after it, the duration minus the time
    // recorded since the drop.
    const int64_t left = dropped ? test_->rules().durationMs - r->recordedMs : test_->rules().durationMs;
    // Rounds milliseconds up to whole seconds: 500 ms left shows 1 second, 1000 ms shows 1, 1001
    // ms shows 2.
    remaining = q(testDurationText((left + 999) / 1000));
  }
  showValue(displays_[ShowRemaining], remaining);
  showValue(displays_[ShowMinimum], r && r->minLux ? q(testLuxText(*r->minLux)) : none);
  QString verdict = none;
  QColor colour = palette().color(QPalette::WindowText);
  if (r) {
    verdict = t(verdictText(r->verdict));
    // Pass and fail each get a fixed colour; any other verdict keeps the window's text colour.
    if (r->verdict == TestVerdict::Pass) colour = QColor(0, 120, 50);
    if (r->verdict == TestVerdict::Fail) colour = QColor(200, 20, 20);
  }
  showValue(displays_[ShowVerdict], verdict);
  QPalette p = displays_[ShowVerdict]->palette();
  p.setColor(QPalette::WindowText, colour);
  displays_[ShowVerdict]->setPalette(p);

  // Why it is not a pass: once the test has ended, or as soon as it failed.
  QStringList why;
  if (r && (!running || r->verdict == TestVerdict::Fail))
    for (const std::string& s : shortfallTexts(*r, test_->rules(), language)) why << q(s);
  // A checkpoint error is listed while the writer still exists; fileDone reports it once more in a
  // message box.
  if (checkpoint_ && !checkpoint_->error().empty())
    why << t(EmergencyTextCheckpointFailed).replace(QStringLiteral("%1"), q(checkpoint_->error()));
  reasons_->setText(why.join(QLatin1Char('\n')));
  reasons_->setAccessibleDescription(reasons_->text());
}

Drawing EmergencyWindow::drawCurve(int width, int height) const {
  const int language = emergencyTexts().language().get();
  // View index 1 is the whole recording, anything else the response view.
  const CurveSpan span = view_->currentIndex() == 1 ? CurveSpan::Whole : CurveSpan::Response;
  if (test_) {
    const MainsFailureResult result = test_->result();
    // The result is computed afresh on every redraw, so marks follow the newest samples.
    return drawMainsFailureCurve(test_->records(),
                                 testCurveRequest(span, test_->records(), result, test_->rules(), language, width, height));
  }
  // No test yet: the axes of the one the form describes.
  QString problem;
  const std::optional<TestSetup> setup = formSetup(problem);
  // A form that describes no test draws the axes of default rules.
  const MainsFailureRules rules = setup ? testRules(*setup) : MainsFailureRules{};
  return drawMainsFailureCurve({}, testCurveRequest(span, {}, MainsFailureResult{}, rules, language, width, height));
}

void EmergencyWindow::chooseFile() {
  const QString path = QFileDialog::getSaveFileName(this, spoken(t(EmergencyTextFileField)), file_->text(),
                                                    QStringLiteral("Lumetrevisor (*.lxrd)"), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  // ".lxrd" is appended when missing, so "site" becomes "site.lxrd".
  if (!path.isEmpty()) file_->setText(path.endsWith(QLatin1String(".lxrd")) ? path : path + QStringLiteral(".lxrd"));
}

void EmergencyWindow::chooseReport() {
  QString suggested = filePath_;
  // Drops the 5-character ".lxrd", so "a.lxrd" suggests "a.pdf".
  if (suggested.endsWith(QLatin1String(".lxrd"))) suggested.chop(5);
  const QString path = QFileDialog::getSaveFileName(this, spoken(t(EmergencyTextReport)), suggested + ".pdf",
                                                    QStringLiteral("PDF (*.pdf)"));
  // The report is refused onto any file the program holds, including the test's own record.
  if (!path.isEmpty() && !refuseHeldFile(this, heldFiles_, path)) saveReportTo(path);
}

void EmergencyWindow::saveReportTo(const QString& path) {
  if (!test_ || test_->records().empty() || reportThread_) return;
  // Drawn on a thread of its own from a copy of the test, while the window
  // (and a test still running) goes on.
  auto records = std::make_shared<const RecordArray>(test_->records());
  const TestFacts facts =
      testFactsOf(test_->header(), test_->meter(), QFileInfo(filePath_).fileName().toStdString(), *records);
  // Judged from the copy, so the report's verdict matches the records it draws.
  const MainsFailureResult result = judgeMainsFailure(*records, test_->rules());
  // Shared by the thread, which writes it, and the finished handler, which reads it after the
  // thread has returned.
  auto error = std::make_shared<std::optional<std::string>>();
  reportThread_ = QThread::create([setup = test_->setup(), facts, records, result, file = path.toStdString(),
                                   language = emergencyTexts().language().get(), reportFacts = reportFacts_, error] {
    *error = render::writeMainsFailureReport(file, {setup, facts, *records, result, language, reportFacts});
  });
  // With this window as context the handler runs on the window's thread after the thread ends; the
  // QThread is deleted later, not inside its own signal.
  connect(reportThread_, &QThread::finished, this, [this, error] {
    reportThread_->deleteLater();
    reportThread_ = nullptr;
    refresh();
    if (*error) QMessageBox::warning(this, windowTitle(), q(**error));
  });
  // Started after the connection so the finished signal cannot be missed.
  reportThread_->start();
  // Disables the report button now that reportThread_ is set.
  refresh();
}

void EmergencyWindow::closeEvent(QCloseEvent* event) {
  // Declining to stop a running test keeps the window open.
  if (!confirmStop()) {
    event->ignore();
    return;
  }
  place_.keep();
  QWidget::closeEvent(event);
}

void EmergencyWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter never starts while running, and start refuses on its own while a write is pending.
      if (state_ != State::Running) start();
      event->accept();
      return;
    case Qt::Key_Escape:
      if (state_ == State::Running) {
        // Esc while running only asks to stop; the window stays open either way.
        confirmStop();
      } else {
        close();
      }
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace lmv::gui
