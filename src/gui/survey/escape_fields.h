#pragma once
// The survey window's fields of escape lighting, and the kind of survey
// (a lighting survey, an escape route, an open area, a high-risk task area,
// a daylight-factor survey) that the window shows as the form's first row;
// the emergency requirement that fits it, the route's points (a spacing or
// the luminaires' places, the band's edges, the route a leg belongs to),
// the lamp type, the rated duration, whether it is read at the end of it,
// and a high-risk area's normal illuminance. Hidden parts stay out of the
// way of a plain lighting survey.
#include <QGroupBox>
#include <optional>

#include "survey/survey_workbook.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace lmv::gui {

class EscapeFields : public QGroupBox {
  Q_OBJECT

 public:
  explicit EscapeFields(QWidget* parent);

  void applyTexts(int language);
  // The kind of survey chosen, with its caption: a row of the window's form.
  QComboBox* kindBox() const { return kind_; }
  QLabel* kindCaption() const { return kindCaption_; }
  // Illuminance also for a daylight-factor survey.
  SurveyKind kind() const;
  bool daylightChosen() const;
  // The route's points from the fields, for the grid preview (EscapeRoute).
  Checked<MeasuringGrid> routePreview(double length, double width) const;
  // Puts the kind, the conditions, the route's grid and the requirement
  // into facts (which holds the area's name and dimensions); the reason
  // in the language when a field's value cannot be used. The workbook
  // gives a high-risk area's normal illuminance when asked to.
  std::optional<QString> apply(SurveyFacts& facts, const SurveyWorkbook* workbook, int language) const;

 signals:
  void changed();

 private:
  void showKind();

  QFormLayout* form_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLabel* kindCaption_ = nullptr;
  QComboBox* requirement_ = nullptr;
  QLineEdit* spacing_ = nullptr;
  QLineEdit* luminaires_ = nullptr;
  QCheckBox* band_ = nullptr;
  QLineEdit* route_ = nullptr;
  QComboBox* lamp_ = nullptr;
  QLineEdit* duration_ = nullptr;
  QCheckBox* end_ = nullptr;
  QLineEdit* normal_ = nullptr;
  QCheckBox* normalFromSurvey_ = nullptr;
};

}  // namespace lmv::gui
