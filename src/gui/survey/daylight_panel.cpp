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

#include "link/port_list.h"
#include "survey/daylight_texts.h"
#include "survey/point_reading.h"
#include "survey/survey_outcome.h"

namespace lmv::gui {
namespace {

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }
// The text entry in the current daylight language, with values filled in.
QString t(int entry, std::initializer_list<std::string_view> values = {}) {
  return q(daylightText(entry, daylightTexts().language().get(), values));
}

}  // namespace

DaylightPanel::DaylightPanel(QFormLayout* form, QWidget* formPage, QFormLayout* live, QWidget* liveGroup) {
  kind_ = new QComboBox(formPage);
  kind_->setObjectName(QStringLiteral("surveyKind"));
  port_ = new QComboBox(formPage);
  port_->setEditable(true);
  port_->setObjectName(QStringLiteral("outdoorPort"));
  name_ = new QLineEdit(formPage);
  name_->setObjectName(QStringLiteral("outdoorName"));
  overcast_ = new QCheckBox(formPage);
  typed_ = new QLineEdit(formPage);
  typed_->setObjectName(QStringLiteral("typedOutdoor"));
  // The order must match entries in applyTexts: caption i is given the text for field i.
  QWidget* fields[] = {kind_, port_, name_, overcast_, typed_};
  for (int i = 0; i < 5; ++i) {
    captions_[i] = new QLabel(formPage);
    captions_[i]->setBuddy(fields[i]);
    // Above the preview and the start button, the form's last two rows.
    form->insertRow(std::max(0, form->rowCount() - 2), captions_[i], fields[i]);
  }
  outdoor_ = new QLabel(liveGroup);
  factor_ = new QLabel(liveGroup);
  outdoor_->setObjectName(QStringLiteral("liveOutdoor"));
  factor_->setObjectName(QStringLiteral("liveFactor"));
  QFont bold = factor_->font();
  bold.setBold(true);
  factor_->setFont(bold);
  // Row 1 of the live group, just below its first row.
  live->insertRow(1, outdoor_, factor_);
  // showFields follows every index change, including those made by applyTexts; kindChosen is sent
  // only for the user's own choice.
  connect(kind_, &QComboBox::currentIndexChanged, this, &DaylightPanel::showFields);
  connect(kind_, &QComboBox::activated, this, [this] { Q_EMIT kindChosen(daylightChosen()); });
  // Another port for the open survey's outdoor meter: read there from now.
  connect(port_, &QComboBox::activated, this, [this] { startMeter(); });
  // A port typed into the edit starts the meter when editing ends, as a picked one does.
  connect(port_->lineEdit(), &QLineEdit::editingFinished, this, [this] { startMeter(); });
  applyTexts();
  showFields();
  outdoor_->setVisible(false);
  factor_->setVisible(false);
}

// The meter is stopped first so its callbacks, which use this panel and its log, stop running.
DaylightPanel::~DaylightPanel() { stopMeter(); }

void DaylightPanel::showFields() {
  // A new daylight-factor survey's fields; the port also for the one open.
  const bool daylight = daylightChosen();
  // The port stays usable while a daylight survey is open, even when the kind shows lighting.
  port_->setEnabled(daylight || facts_.has_value());
  name_->setEnabled(daylight);
  overcast_->setEnabled(daylight);
}

void DaylightPanel::applyTexts() {
  // The choice is kept across the clear; currentIndex is -1 when the list is empty, as on the
  // first call, so max turns it into 0.
  const int kind = std::max(0, kind_->currentIndex());
  kind_->clear();
  kind_->addItems({t(DaylightTextKindLighting), t(DaylightTextTitle)});
  kind_->setCurrentIndex(kind);
  const int entries[] = {DaylightTextKindField, DaylightTextOutdoorPort, DaylightTextOutdoorName,
                         DaylightTextOvercastCheck, DaylightTextTypedOutdoor};
  for (int i = 0; i < 5; ++i) captions_[i]->setText(t(entries[i]));
  for (int i = 0; i < 5; ++i) captions_[i]->buddy()->setAccessibleName(t(entries[i]));
  // The ports known now, the monitor's among them (the user picks another).
  const QString chosen = port_->currentText();
  port_->clear();
  for (const _COM_LIST& p : portList().snapshot()) port_->addItem(q(p.devicePath));
  port_->setEditText(chosen);
}

// Index 1 is the second item added in applyTexts, the daylight title.
bool DaylightPanel::daylightChosen() const { return kind_->currentIndex() == 1; }

DaylightFacts DaylightPanel::facts() const {
  DaylightFacts d;
  // Named by its name, else its port's; a survey without a port types E_out.
  d.outdoorMeter = name_->text().trimmed().toStdString();
  // With both name and port empty the name stays empty, which open takes as a survey whose outdoor
  // value is typed.
  if (d.outdoorMeter.empty()) d.outdoorMeter = port_->currentText().trimmed().toStdString();
  d.overcastConfirmed = overcast_->isChecked();
  return d;
}

void DaylightPanel::open(SurveyWorkbook* workbook, const StoredSurvey* survey) {
  // Everything from a survey opened before is dropped first, so its meter and log never carry
  // over.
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
  // If the kept readings cannot be read, the log starts with none.
  auto kept = workbook->outdoorReadings(survey->id);
  log_ = std::make_unique<OutdoorLog>(*workbook, survey->id, *facts_,
                                      kept ? std::move(kept.value()) : std::vector<OutdoorReading>{});
  workbook_ = workbook;
  // Called after facts_ is set, so the port becomes enabled for the open survey.
  showFields();
  startMeter();
}

void DaylightPanel::startMeter() {
  if (!log_ || !workbook_ || !facts_) return;
  const std::string device = port_->currentText().trimmed().toStdString();
  // A single meter already on this device is left running, so editingFinished without a change
  // restarts nothing.
  if (meter_ && meter_->size() == 1 && sameDevice(meter_->view(0).device, device)) return;
  stopMeter();
  // Without a port, or in a workbook that cannot be written, no meter is read.
  if (device.empty() || !workbook_->writable()) return;
  ChannelObserver observer;
  OutdoorLog* log = log_.get();
  // Readings go straight into the log; events are queued under eventsMutex_ for tick to read.
  observer.reading = [log](size_t, const HandOverValue& v) { log->add(v); };
  observer.event = [this](const ChannelEvent& e) {
    std::lock_guard lock(eventsMutex_);
    events_.push_back(e);
  };
  meter_ = std::make_unique<MeterSet>(observer);
  // A truthy result from add is treated as failure: the set is dropped and nothing starts.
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
  // The identity seen so far is handed to the log before it is cleared.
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
      // Events are taken in order, so the last one decides; Connected followed by Lost leaves
      // connected_ false.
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
    // A failure to keep the identity ends the tick and is reported through error.
    if (auto e = log_->keep(identity_)) {
      error = e;
      return false;
    }
    judgedAgain_ = false;
    // judgedAgain_ becomes true if any rejudged reading changed.
    for (const OutdoorLog::Rejudged& r : log_->rejudge(std::chrono::system_clock::now(), error))
      judgedAgain_ = judgedAgain_ || r.changed;
    if (error) return false;
    const auto& read = log_->readings();
    // The latest reading is shown only while the meter is connected.
    if (connected_ && !read.empty()) outdoorLux = read.back().lux;
  } else {
    bool ok = false;
    const double typed = typed_->text().toDouble(&ok);
    // Text that does not parse, and zero or less, such as "0", give no outdoor value.
    if (ok && typed > 0) outdoorLux = typed;
  }
  outdoor_->setText(outdoorLux ? t(DaylightTextLiveOutdoor, {luxText(*outdoorLux) + " lx"})
                               : t(DaylightTextNoOutdoor));
  const std::optional<double> df =
      outdoorLux && indoorLux ? daylightFactor(*indoorLux, *outdoorLux) : std::optional<double>();
  // A dash stands in when either lux is missing.
  factor_->setText(t(DaylightTextLiveFactor, {df ? factorText(*df) + " %" : std::string("—")}));
  return true;
}

bool DaylightPanel::readyFor(DaylightTime t) const {
  // A survey with a typed outdoor value has no log and is always ready.
  return !log_ || log_->readyFor(t, std::chrono::system_clock::now());
}

std::optional<std::string> DaylightPanel::pair(Capture& c, double indoorLux) const {
  // Only lamps-on captures of a daylight survey are paired; nullopt means accepted.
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
    // The typed value is paired against the survey's lowOutdoorLux; text that does not parse
    // refuses the capture.
    pair = ok ? pairWithTypedOutdoor(indoorLux, typed, facts_->lowOutdoorLux) : std::nullopt;
    if (!pair) return daylightText(DaylightTextOutdoorRefused, language, {daylightText(DaylightTextTypedOutdoor, language)});
    c.outdoorTyped = true;
  }
  c.outdoorLux = pair->outdoorLux;
  c.doubts = pair->doubts;
  return std::nullopt;
}

void DaylightPanel::captured(int64_t readingId, int point, DaylightTime t, double indoorLux, const Capture& c) {
  // Typed surveys have no log, and a capture without an outdoor value is not recorded.
  if (!log_ || !c.outdoorLux) return;
  log_->captured(readingId, point, t, indoorLux, DaylightPair{indoorLux, *c.outdoorLux, 0.0, c.doubts});
}

}  // namespace lmv::gui
