// The meters' header first: its channel has a method named as Qt's emit.
#include "meters/meter_set.h"
// clang-format off
#include "gui/survey/daylight_panel.h"
// clang-format on

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "link/port_list.h"
#include "survey/daylight_texts.h"
#include "survey/point_reading.h"
#include "survey/survey_outcome.h"
#include "survey/survey_texts.h"

namespace lmv::gui {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString t(int entry, std::initializer_list<std::string_view> values = {}) {
  return q(daylightText(entry, daylightTexts().language().get(), values));
}

// The captions of the facts' rows, in the order of DaylightPanel::factFields_.
constexpr int kFactEntries[] = {DaylightTextOutdoorClass,     DaylightTextOrientation,  DaylightTextRoomHeightField,
                                DaylightTextWindowSizesField, DaylightTextGlazing,      DaylightTextSkyField,
                                DaylightTextObstructions,     DaylightTextRoomState,    DaylightTextJudgeField,
                                DaylightTextTargetField,      DaylightTextShareField,   DaylightTextDullSkyField};

// A number typed with a decimal point or comma; none when it is no number.
std::optional<double> typedNumber(const QLineEdit* edit) {
  QString text = edit->text().trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

DaylightPanel::DaylightPanel(QFormLayout* form, QWidget* formPage, QFormLayout* live, QWidget* liveGroup) {
  port_ = new QComboBox(formPage);
  port_->setEditable(true);
  port_->setObjectName(QStringLiteral("outdoorPort"));
  name_ = new QLineEdit(formPage);
  name_->setObjectName(QStringLiteral("outdoorName"));
  overcast_ = new QCheckBox(formPage);
  typed_ = new QLineEdit(formPage);
  typed_->setObjectName(QStringLiteral("typedOutdoor"));
  QWidget* fields[] = {port_, name_, overcast_, typed_};
  for (int i = 0; i < 4; ++i) {
    captions_[i] = new QLabel(formPage);
    captions_[i]->setBuddy(fields[i]);
    // Above the preview and the start button, the form's last two rows.
    form->insertRow(std::max(0, form->rowCount() - 2), captions_[i], fields[i]);
  }
  outdoorClass_ = new QComboBox(formPage);
  judging_ = new QComboBox(formPage);
  for (QLineEdit** e : {&orientation_, &roomHeight_, &windows_, &glazing_, &sky_, &obstructions_, &roomState_,
                        &target_, &share_, &dullSky_})
    *e = new QLineEdit(formPage);
  target_->setText(QString::number(kDefaultDaylightTarget));
  share_->setText(QString::number(kDefaultDaylightAreaShare));
  dullSky_->setText(QString::number(kDefaultLowOutdoorLux));
  QWidget* rows[] = {outdoorClass_, orientation_, roomHeight_, windows_, glazing_, sky_,
                     obstructions_, roomState_,   judging_,    target_,  share_,   dullSky_};
  static_assert(std::size(rows) == kFactCount && std::size(kFactEntries) == kFactCount);
  form_ = form;
  for (int i = 0; i < kFactCount; ++i) {
    factFields_[i] = rows[i];
    factCaptions_[i] = new QLabel(formPage);
    factCaptions_[i]->setBuddy(rows[i]);
    form->insertRow(std::max(0, form->rowCount() - 2), factCaptions_[i], rows[i]);
  }
  // Tab goes through the rows in the order shown, then to the start button
  // (the form's last row), made before these fields.
  QWidget* chain[] = {port_, name_, overcast_, typed_, outdoorClass_, orientation_, roomHeight_,
                      windows_, glazing_, sky_, obstructions_, roomState_, judging_, target_, share_, dullSky_};
  for (size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  if (QLayoutItem* last = form->itemAt(form->rowCount() - 1, QFormLayout::SpanningRole); last && last->widget())
    QWidget::setTabOrder(dullSky_, last->widget());
  connect(judging_, &QComboBox::currentIndexChanged, this, &DaylightPanel::showFields);
  outdoor_ = new QLabel(liveGroup);
  factor_ = new QLabel(liveGroup);
  outdoor_->setObjectName(QStringLiteral("liveOutdoor"));
  factor_->setObjectName(QStringLiteral("liveFactor"));
  QFont bold = factor_->font();
  bold.setBold(true);
  factor_->setFont(bold);
  live->insertRow(1, outdoor_, factor_);
  // Another port for the open survey's outdoor meter: read there from now.
  connect(port_, &QComboBox::activated, this, [this] { startMeter(); });
  connect(port_->lineEdit(), &QLineEdit::editingFinished, this, [this] { startMeter(); });
  applyTexts();
  showFields();
  outdoor_->setVisible(false);
  factor_->setVisible(false);
}

DaylightPanel::~DaylightPanel() { stopMeter(); }

void DaylightPanel::showFields() {
  // A new daylight-factor survey's fields; the port also for the one open.
  const bool daylight = daylightChosen();
  const bool open = facts_.has_value();
  form_->setRowVisible(port_, daylight || open);
  form_->setRowVisible(typed_, daylight || open);
  form_->setRowVisible(name_, daylight);
  form_->setRowVisible(overcast_, daylight);
  for (QWidget* field : factFields_) form_->setRowVisible(field, daylight);
  // T and S are those of the share's judgement; the LG10 bands are fixed.
  const bool share = judging_->currentIndex() <= 0;
  target_->setEnabled(share);
  share_->setEnabled(share);
}

void DaylightPanel::applyTexts() {
  const int entries[] = {DaylightTextOutdoorPort, DaylightTextOutdoorName, DaylightTextOvercastCheck,
                         DaylightTextTypedOutdoor};
  for (int i = 0; i < 4; ++i) captions_[i]->setText(t(entries[i]));
  for (int i = 0; i < 4; ++i) captions_[i]->buddy()->setAccessibleName(t(entries[i]));
  for (int i = 0; i < kFactCount; ++i) {
    factCaptions_[i]->setText(t(kFactEntries[i]));
    factFields_[i]->setAccessibleName(t(kFactEntries[i]));
  }
  const int language = daylightTexts().language().get();
  const int chosenClass = std::max(0, outdoorClass_->currentIndex());
  outdoorClass_->clear();
  outdoorClass_->addItem(q(surveyText(SurveyTextNotStated, language)));
  for (const AccuracyClass c : {AccuracyClass::L, AccuracyClass::A, AccuracyClass::B, AccuracyClass::C})
    outdoorClass_->addItem(q(surveyTextWith(SurveyTextAccuracyValue, language,
                                            {accuracyClassName(c), std::to_string(accuracyClassPercent(c))})));
  outdoorClass_->setCurrentIndex(chosenClass);
  const int judging = std::max(0, judging_->currentIndex());
  judging_->clear();
  judging_->addItems({t(DaylightTextJudgeShareChoice), t(DaylightTextJudgeLg10Choice)});
  judging_->setCurrentIndex(judging);
  // The ports known now, the monitor's among them (the user picks another).
  const QString chosen = port_->currentText();
  port_->clear();
  for (const _COM_LIST& p : portList().snapshot()) port_->addItem(q(p.devicePath));
  port_->setEditText(chosen);
}

void DaylightPanel::setChosen(bool daylight) {
  chosen_ = daylight;
  showFields();
}

Checked<DaylightFacts> DaylightPanel::facts() const {
  DaylightFacts d;
  // Named by its name, else its port's; a survey without a port types E_out.
  d.outdoorMeter = name_->text().trimmed().toStdString();
  if (d.outdoorMeter.empty()) d.outdoorMeter = port_->currentText().trimmed().toStdString();
  d.overcastConfirmed = overcast_->isChecked();
  if (const int c = outdoorClass_->currentIndex(); c > 0) d.outdoorClass = static_cast<AccuracyClass>(c - 1);
  const std::pair<std::string*, const QLineEdit*> texts[] = {
      {&d.orientation, orientation_}, {&d.windowSizes, windows_},       {&d.glazing, glazing_},
      {&d.skyState, sky_},            {&d.obstructions, obstructions_}, {&d.roomState, roomState_}};
  for (const auto& [target, field] : texts) *target = field->text().toStdString();
  // A number field left empty takes the value used when none is given; one
  // that is no number is refused with what was typed. The workbook checks
  // the ranges as it does for the command line.
  const struct {
    const QLineEdit* field;
    double* value;
    SurveyProblem problem;
  } numbers[] = {{dullSky_, &d.lowOutdoorLux, SurveyProblem::OutdoorLuxInvalid},
                 {target_, &d.requirement.target, SurveyProblem::DaylightTargetInvalid},
                 {share_, &d.requirement.areaShare, SurveyProblem::AreaShareInvalid}};
  const bool share = judging_->currentIndex() <= 0;
  d.requirement.judging = share ? DaylightJudging::AreaShare : DaylightJudging::Lg10Bands;
  for (const auto& n : numbers) {
    if (!share && n.value != &d.lowOutdoorLux) continue;
    if (n.field->text().trimmed().isEmpty()) continue;
    const std::optional<double> v = typedNumber(n.field);
    if (!v) return SurveyError{n.problem, {n.field->text().toStdString()}};
    *n.value = *v;
  }
  d.requirement.own = share && (d.requirement.target != kDefaultDaylightTarget ||
                                d.requirement.areaShare != kDefaultDaylightAreaShare);
  if (!roomHeight_->text().trimmed().isEmpty()) {
    d.roomHeight = typedNumber(roomHeight_);
    if (!d.roomHeight) return SurveyError{SurveyProblem::RoomHeightInvalid, {roomHeight_->text().toStdString()}};
  }
  return d;
}

bool DaylightPanel::focusFault(const SurveyError& e) {
  if (!daylightChosen()) return false;
  const std::pair<SurveyProblem, QWidget*> fields[] = {{SurveyProblem::OutdoorLuxInvalid, dullSky_},
                                                       {SurveyProblem::DaylightTargetInvalid, target_},
                                                       {SurveyProblem::AreaShareInvalid, share_},
                                                       {SurveyProblem::RoomHeightInvalid, roomHeight_}};
  for (const auto& [problem, field] : fields) {
    if (e.problem != problem) continue;
    field->setFocus();
    return true;
  }
  // A text too long or with characters the report cannot draw: the field
  // that begins with the text the refusal quotes.
  if ((e.problem != SurveyProblem::TextTooLong && e.problem != SurveyProblem::TextUndrawable) || e.values.empty())
    return false;
  for (QLineEdit* field : {name_, orientation_, windows_, glazing_, sky_, obstructions_, roomState_}) {
    const std::string text = field->text().toStdString();
    if (!text.empty() && text.substr(0, e.values[0].size()) == e.values[0]) {
      field->setFocus();
      return true;
    }
  }
  return false;
}

void DaylightPanel::open(SurveyWorkbook* workbook, const StoredSurvey* survey) {
  stopMeter();
  facts_.reset();
  log_.reset();
  workbook_ = nullptr;
  outdoor_->setVisible(false);
  factor_->setVisible(false);
  if (!workbook || !survey || !survey->facts.daylight) return;
  facts_ = survey->facts.daylight;
  outdoor_->setVisible(true);
  factor_->setVisible(true);
  if (facts_->outdoorMeter.empty()) return;  // E_out typed
  auto kept = workbook->outdoorReadings(survey->id);
  log_ = std::make_unique<OutdoorLog>(*workbook, survey->id, *facts_,
                                      kept ? std::move(kept.value()) : std::vector<OutdoorReading>{});
  workbook_ = workbook;
  showFields();
  startMeter();
}

void DaylightPanel::startMeter() {
  if (!log_ || !workbook_ || !facts_) return;
  const std::string device = port_->currentText().trimmed().toStdString();
  if (meter_ && meter_->size() == 1 && sameDevice(meter_->view(0).device, device)) return;
  stopMeter();
  if (device.empty() || !workbook_->writable()) return;
  ChannelObserver observer;
  OutdoorLog* log = log_.get();
  observer.reading = [log](size_t, const HandOverValue& v) { log->add(v); };
  observer.event = [this](const ChannelEvent& e) {
    std::lock_guard lock(eventsMutex_);
    events_.push_back(e);
  };
  meter_ = std::make_unique<MeterSet>(observer);
  if (meter_->add(MeterSpec{device, facts_->outdoorMeter, facts_->outdoor.serial})) {
    meter_.reset();
    return;
  }
  meter_->start();
}

void DaylightPanel::close() {
  stopMeter();
  facts_.reset();
  log_.reset();
  workbook_ = nullptr;
  showFields();
}

void DaylightPanel::stopMeter() {
  if (meter_) meter_->stop();
  meter_.reset();
  connected_ = false;
  if (log_) log_->keep(identity_);
  identity_.reset();
  std::lock_guard lock(eventsMutex_);
  events_.clear();
}

bool DaylightPanel::tick(const std::optional<double>& indoorLux, std::optional<SurveyError>& error) {
  if (!facts_) return true;
  {
    std::lock_guard lock(eventsMutex_);
    for (const ChannelEvent& e : events_) {
      if (e.kind == ChannelEventKind::Connected || e.kind == ChannelEventKind::Back) {
        connected_ = true;
        identity_ = meterFactsOf(e.identity);
      } else if (e.kind == ChannelEventKind::Lost || e.kind == ChannelEventKind::Refused ||
                 e.kind == ChannelEventKind::WrongMeter) {
        connected_ = false;
      }
    }
    events_.clear();
  }
  std::optional<double> outdoorLux;
  if (log_) {
    if (auto e = log_->keep(identity_)) {
      error = e;
      return false;
    }
    judgedAgain_ = false;
    for (const OutdoorLog::Rejudged& r : log_->rejudge(std::chrono::system_clock::now(), error))
      judgedAgain_ = judgedAgain_ || r.changed;
    if (error) return false;
    const auto& read = log_->readings();
    if (connected_ && !read.empty()) outdoorLux = read.back().lux;
  } else {
    bool ok = false;
    const double typed = typed_->text().toDouble(&ok);
    if (ok && typed > 0) outdoorLux = typed;
  }
  outdoor_->setText(outdoorLux ? t(DaylightTextLiveOutdoor, {luxText(*outdoorLux) + " lx"})
                               : t(DaylightTextNoOutdoor));
  const std::optional<double> df =
      outdoorLux && indoorLux ? daylightFactor(*indoorLux, *outdoorLux) : std::optional<double>();
  factor_->setText(t(DaylightTextLiveFactor, {df ? factorText(*df) + " %" : std::string("—")}));
  return true;
}

bool DaylightPanel::readyFor(DaylightTime t) const {
  return !log_ || log_->readyFor(t, std::chrono::system_clock::now());
}

std::optional<std::string> DaylightPanel::pair(Capture& c, double indoorLux) const {
  if (!facts_ || c.pass != SurveyPass::LampsOn) return std::nullopt;
  const int language = daylightTexts().language().get();
  std::optional<DaylightPair> pair;
  if (log_) {
    const DaylightPairing paired = log_->pair(c.takenAt, indoorLux);
    if (!paired.pair)
      return daylightText(DaylightTextOutdoorRefused, language, {daylightText(DaylightTextNoOutdoor, language)});
    pair = paired.pair;
  } else {
    bool ok = false;
    const double typed = typed_->text().toDouble(&ok);
    pair = ok ? pairWithTypedOutdoor(indoorLux, typed, facts_->lowOutdoorLux) : std::nullopt;
    if (!pair) return daylightText(DaylightTextOutdoorRefused, language, {daylightText(DaylightTextTypedOutdoor, language)});
    c.outdoorTyped = true;
  }
  c.outdoorLux = pair->outdoorLux;
  c.doubts = pair->doubts;
  return std::nullopt;
}

void DaylightPanel::captured(int64_t readingId, int point, DaylightTime t, double indoorLux, const Capture& c) {
  if (!log_ || !c.outdoorLux) return;
  log_->captured(readingId, point, t, indoorLux, DaylightPair{indoorLux, *c.outdoorLux, 0.0, c.doubts});
}

}  // namespace lmv::gui
