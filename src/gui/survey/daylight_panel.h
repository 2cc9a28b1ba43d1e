#pragma once
// The daylight-factor part of the survey window: in the setup form, the
// kind of survey, the outdoor meter's port and name and the overcast sky's
// confirmation; beside the live reading, E_out and the DF it gives; the
// outdoor meter read on its own thread (a port of its own, never the
// monitor's) while a daylight-factor survey is open, its readings kept in
// the workbook, and each capture paired with E_out of its moment.
#include <QObject>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "link/hand_over.h"
#include "survey/outdoor_log.h"
#include "survey/survey_workbook.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace lmv {
class MeterSet;
struct ChannelEvent;
}  // namespace lmv

namespace lmv::gui {

class DaylightPanel : public QObject {
  Q_OBJECT
 public:
  // Adds its fields to the setup form and its lines under the live reading.
  DaylightPanel(QFormLayout* form, QWidget* formPage, QFormLayout* live, QWidget* liveGroup);
  ~DaylightPanel() override;

  void applyTexts();
  // The form asks for a daylight-factor survey; its facts.
  bool daylightChosen() const;
  DaylightFacts facts() const;

  // A survey opened: a daylight-factor one starts reading its outdoor meter
  // (when it names one and a port is chosen); any other stops it.
  void open(SurveyWorkbook* workbook, const StoredSurvey* survey);
  // The workbook goes: the outdoor meter stops and what it read is kept.
  void close();
  bool active() const { return facts_.has_value(); }

  // On the window's timer: the outdoor readings kept, captures judged again,
  // E_out and the DF of the live indoor reading shown. False when the
  // workbook refused a write (said in error).
  bool tick(const std::optional<double>& indoorLux, std::optional<SurveyError>& error);
  // Whether the last tick changed a point's E_out or doubts in the workbook.
  bool judgedAgain() const { return judgedAgain_; }

  // Whether a capture of an indoor reading at t can be paired by now.
  bool readyFor(DaylightTime t) const;
  // Fills E_out, the doubts and whether it was typed; the reason (in the
  // program's language) when there is no E_out for it.
  std::optional<std::string> pair(Capture& capture, double indoorLux) const;
  // A capture kept: judged again once the sky was read 10 s after it.
  void captured(int64_t readingId, int point, DaylightTime t, double indoorLux, const Capture& capture);

 signals:
  // The user chose the kind of survey in the form.
  void kindChosen(bool daylight);

 private:
  void stopMeter();
  void showFields();
  // Reads the outdoor meter on the port chosen, when a daylight-factor
  // survey that names one is open for writing.
  void startMeter();

  QComboBox* kind_ = nullptr;
  QComboBox* port_ = nullptr;
  QLineEdit* name_ = nullptr;
  QCheckBox* overcast_ = nullptr;
  QLineEdit* typed_ = nullptr;
  QLabel* captions_[5] = {};
  QLabel* outdoor_ = nullptr;
  QLabel* factor_ = nullptr;

  std::optional<DaylightFacts> facts_;  // of the open daylight-factor survey
  SurveyWorkbook* workbook_ = nullptr;
  std::unique_ptr<OutdoorLog> log_;
  std::unique_ptr<MeterSet> meter_;
  std::optional<MeterFacts> identity_;
  std::mutex eventsMutex_;
  std::vector<ChannelEvent> events_;  // guarded by eventsMutex_
  bool connected_ = false;
  bool judgedAgain_ = false;
};

}  // namespace lmv::gui
