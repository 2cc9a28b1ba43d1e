/*
 * Builds the escape-lighting group box of the survey window and the kind-of-survey combo that the
 * window puts in its own form, then turns their values into survey facts. The constructor lays out
 * ten captioned rows. Their order is shared by the caption table in applyTexts and the visibility
 * table in showKind, so all three must change together. applyTexts rebuilds every caption and list
 * in a language and then calls showKind, which refills the presets that fit the kind and shows
 * only that kind's rows. apply reads the fields into SurveyFacts and returns a translated reason
 * at the first value it cannot use.
 */
#include "gui/survey/escape_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "emergency/emergency_texts.h"
#include "emergency/escape_survey.h"
#include "emergency/escape_texts.h"
#include "gui/kit/free_window.h"
#include "survey/daylight_texts.h"
#include "survey/survey_outcome.h"

namespace lmv::gui {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The kinds in the order offered; a daylight-factor survey comes last.
constexpr SurveyKind kKinds[] = {SurveyKind::Illuminance, SurveyKind::EscapeRoute, SurveyKind::OpenArea,
                                 SurveyKind::HighRisk};
// Index of the daylight-factor entry, which applyTexts appends after the four kinds of kKinds;
// kind() maps it to Illuminance because it lies past the end of kKinds.
constexpr int kDaylightKind = 4;

// Takes a decimal comma as a point, so "2,5" gives 2.5; empty, unreadable, infinite or NaN text
// gives none.
std::optional<double> numberOf(const QLineEdit* field) {
  QString t = field->text().trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// "1.5, 4.5, 7.5": metres along the route; none for anything else.
std::optional<std::vector<double>> placesOf(const QString& text) {
  // Commas separate places, so a decimal comma cannot be used here. An empty piece, as in
  // "1.5,,3", makes the whole list none, and so does an empty text; this is why callers test for
  // empty text first.
  std::vector<double> out;
  for (const QString& part : text.split(QLatin1Char(','))) {
    bool ok = false;
    const double v = part.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    out.push_back(v);
  }
  return out;
}

}  // namespace

EscapeFields::EscapeFields(QWidget* parent) : QGroupBox(parent) {
  form_ = new QFormLayout(this);
  // The kind combo and its caption belong to the parent, not to this group box, so they stay
  // visible when setVisible hides the group.
  kind_ = new QComboBox(parent);
  kind_->setObjectName(QStringLiteral("surveyKind"));
  kindCaption_ = new QLabel(parent);
  kindCaption_->setBuddy(kind_);
  requirement_ = new QComboBox(this);
  spacing_ = new QLineEdit(this);
  luminaires_ = new QLineEdit(this);
  luminaires_->setPlaceholderText(QStringLiteral("1.5, 4.5, 7.5"));
  band_ = new QCheckBox(this);
  route_ = new QLineEdit(this);
  lamp_ = new QComboBox(this);
  duration_ = new QLineEdit(this);
  duration_->setPlaceholderText(QStringLiteral("1h"));
  end_ = new QCheckBox(this);
  normal_ = new QLineEdit(this);
  normalFromSurvey_ = new QCheckBox(this);
  // Row order here matches the caption table in applyTexts and the visibility table in showKind.
  QWidget* fields[] = {requirement_, spacing_, luminaires_, band_, route_,
                       lamp_,        duration_, end_,     normal_,     normalFromSurvey_};
  for (QWidget* field : fields) {
    auto* caption = new QLabel(this);
    caption->setBuddy(field);
    form_->addRow(caption, field);
  }
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
    showKind();
    emit changed();
  });
  for (QLineEdit* e : {spacing_, luminaires_, normal_}) connect(e, &QLineEdit::textChanged, this, &EscapeFields::changed);
  connect(band_, &QCheckBox::toggled, this, &EscapeFields::changed);
  // Taking the normal illuminance from the survey greys out the typed value, and apply then
  // ignores it.
  connect(normalFromSurvey_, &QCheckBox::toggled, normal_, &QWidget::setDisabled);
}

void EscapeFields::applyTexts(int language) {
  const auto e = [language](int entry) { return q(escapeText(entry, language)); };
  setTitle(e(EscapeTextGroup));
  kindCaption_->setText(e(EscapeTextKind));
  kind_->setAccessibleName(spoken(e(EscapeTextKind)));
  // -1 marks the check-box rows, whose text goes on the box itself, so those captions stay empty.
  const int captions[] = {EscapeTextRequirementField, EscapeTextSpacingField, EscapeTextLuminairesField, -1,
                          EscapeTextRouteField,       EscapeTextLamp,         EscapeTextDurationField,    -1,
                          EscapeTextNormalField,      -1};
  for (int row = 0; row < int(std::size(captions)); ++row) {
    auto* label = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::LabelRole)->widget());
    QWidget* field = form_->itemAt(row, QFormLayout::FieldRole)->widget();
    if (label) label->setText(captions[row] < 0 ? QString() : e(captions[row]));
    if (captions[row] >= 0 && field) field->setAccessibleName(spoken(e(captions[row])));
  }
  band_->setText(e(EscapeTextBandCheck));
  end_->setText(e(EscapeTextEndCheck));
  normalFromSurvey_->setText(e(EscapeTextNormalFromSurveyCheck));
  {
    const int at = kind_->currentIndex();
    // Rebuilding the list moves the index, which would fire showKind and changed; the blocker
    // keeps this quiet. The old index is restored by position, which works only because the items
    // come in the same order in every language. showKind then runs once at the end.
    const QSignalBlocker quiet(kind_);
    kind_->clear();
    for (const int entry : {EscapeTextKindIlluminance, EscapeTextKindRoute, EscapeTextKindOpenArea,
                            EscapeTextKindHighRisk})
      kind_->addItem(e(entry));
    kind_->addItem(q(daylightText(DaylightTextTitle, language)));
    kind_->setCurrentIndex(at < 0 ? 0 : at);
  }
  {
    const int at = lamp_->currentIndex();
    lamp_->clear();
    lamp_->addItem(e(EscapeTextNotStated));
    for (const LampType lamp : kLampTypes)
      lamp_->addItem(q(emergencyText(lampTypeText(lamp), language)), q(std::string(lampTypeKey(lamp))));
    lamp_->setCurrentIndex(at < 0 ? 0 : at);
  }
  showKind();
}

SurveyKind EscapeFields::kind() const {
  const int at = kind_->currentIndex();
  // Index 0, an out-of-range index and the daylight entry all give Illuminance.
  return at > 0 && at < int(std::size(kKinds)) ? kKinds[at] : SurveyKind::Illuminance;
}

bool EscapeFields::daylightChosen() const { return kind_->currentIndex() == kDaylightKind; }

void EscapeFields::showKind() {
  const SurveyKind k = kind();
  const int language = escapeTexts().language().get();
  // The presets that judge this kind, the one chosen kept where it fits.
  const QString chosen = requirement_->currentData().toString();
  requirement_->clear();
  requirement_->addItem(q(escapeText(EscapeTextNoRequirement, language)), QString());
  for (const EmergencyPreset p : kEmergencyPresets)
    if (p != EmergencyPreset::Custom && presetFitsKind(p, k))
      requirement_->addItem(q(emergencyText(presetText(p), language)), q(std::string(emergencyPresetKey(p))));
  const int found = requirement_->findData(chosen);
  // When the key is gone, or was the empty key of no requirement, the first fitting preset is
  // taken. With no fitting preset, count-1 is 0, so no requirement stays chosen.
  requirement_->setCurrentIndex(found > 0 ? found : std::min(1, requirement_->count() - 1));
  const bool escape = k != SurveyKind::Illuminance;
  const bool route = k == SurveyKind::EscapeRoute;
  const bool risk = k == SurveyKind::HighRisk;
  // One flag per row in constructor order: requirement, lamp, duration and end for every escape
  // kind; spacing, luminaires, band and route only for a route; the two normal-illuminance rows
  // only for a high-risk area.
  const bool rows[] = {escape, route, route, route, route, escape, escape, escape, risk, risk};
  for (int row = 0; row < int(std::size(rows)); ++row) form_->setRowVisible(row, rows[row]);
  // Nothing of escape lighting for the other kinds.
  setVisible(escape);
}

Checked<MeasuringGrid> EscapeFields::routePreview(double length, double width) const {
  RouteLayout layout;
  // An unreadable spacing becomes NaN, and an unreadable list becomes a list of one NaN, rather
  // than staying unset, so routeGrid gets the bad input instead of the layout's defaults.
  if (!spacing_->text().trimmed().isEmpty()) layout.spacing = numberOf(spacing_).value_or(std::nan(""));
  if (!luminaires_->text().trimmed().isEmpty())
    layout.luminaires = placesOf(luminaires_->text()).value_or(std::vector<double>{std::nan("")});
  layout.bandLines = band_->isChecked();
  return routeGrid(length, width, layout);
}

std::optional<QString> EscapeFields::apply(SurveyFacts& f, const SurveyWorkbook* workbook, int language) const {
  const SurveyKind k = kind();
  if (k == SurveyKind::Illuminance) return std::nullopt;
  EscapeFacts e;
  e.kind = k;
  if (k == SurveyKind::EscapeRoute) {
    if (!spacing_->text().trimmed().isEmpty()) e.route.spacing = numberOf(spacing_).value_or(std::nan(""));
    if (!luminaires_->text().trimmed().isEmpty()) {
      const auto places = placesOf(luminaires_->text());
      if (!places) return q(escapeText(EscapeTextLuminairesInvalid, language, {luminaires_->text().toStdString()}));
      e.route.luminaires = *places;
    }
    e.route.bandLines = band_->isChecked();
    e.routeName = route_->text().trimmed().toStdString();
    // The grid is built from the length and width already in facts and replaces the grid request
    // there; an unusable layout stops apply before the duration is read.
    const Checked<MeasuringGrid> grid = routeGrid(f.grid.length, f.grid.width, e.route);
    if (!grid) return q(grid.error().message(language));
    f.grid = routeGridRequest(f.grid.length, f.grid.width, *grid);
  }
  e.lamp = lamp_->currentData().toString().toStdString();
  if (const QString d = duration_->text().trimmed(); !d.isEmpty()) {
    e.ratedDurationSeconds = parseTestDuration(d.toStdString());
    if (!e.ratedDurationSeconds) return q(escapeText(EscapeTextDurationInvalid, language, {d.toStdString()}));
  }
  e.endOfRatedDuration = end_->isChecked();
  if (k == SurveyKind::HighRisk) {
    if (normalFromSurvey_->isChecked()) {
      std::optional<NormalIlluminance> normal;
      // With no workbook, or with no area of that name, normal stays empty and the missing-value
      // reason is returned; a workbook error returns its own message.
      if (workbook) {
        const auto area = findArea(*workbook, f.areaName);
        if (!area) return q(area.error().message(language));
        if (*area) {
          const auto found = normalIlluminanceOf(*workbook, (*area)->id);
          if (!found) return q(found.error().message(language));
          normal = *found;
        }
      }
      if (!normal) return q(escapeText(EscapeTextNormalMissingFromSurvey, language));
      e.normalLux = normal->lux;
      e.normalFromSurvey = normal->surveyId;
    } else if (!normal_->text().trimmed().isEmpty()) {
      e.normalLux = numberOf(normal_).value_or(std::nan(""));
    }
  }
  // Cleared first so that an earlier preset does not outlive a change to no requirement.
  f.requirement.reset();
  if (const auto preset = emergencyPresetFromKey(requirement_->currentData().toString().toStdString())) {
    EmergencyChoice choice;
    choice.preset = *preset;
    // Only Kokuji1830 takes the lamp type, and only En1838HighRisk takes the normal illuminance.
    if (*preset == EmergencyPreset::Kokuji1830 && !e.lamp.empty()) choice.lamp = lampTypeFromKey(e.lamp);
    if (*preset == EmergencyPreset::En1838HighRisk) choice.normalLux = e.normalLux;
    const RequirementCheck check = emergencyRequirement(choice);
    if (!check.requirement) return q(emergencyText(requirementProblemText(check.problem), language));
    f.requirement = escapeSurveyRequirement(*check.requirement, k);
  }
  // Written only after every field has been accepted.
  f.escape = e;
  return std::nullopt;
}

}  // namespace lmv::gui
