#pragma once
// Option > Lighting Survey: a modeless window over a survey workbook. Its
// setup tab lays out a new survey; its plan and map tabs follow the points
// as they are taken from the running monitor's handed-over value (the
// window never takes the port). Every capture is on disk before the next
// point is selected.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "files/csv_text.h"
#include "files/held_files.h"
#include "gui/kit/free_window.h"
#include "link/hand_over.h"
#include "survey/point_capture.h"
#include "survey/survey_session.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QThread;
class QTimer;

namespace lmv {
struct AppSettings;
class MeterSession;
class Preferences;
}  // namespace lmv

namespace lmv::gui {

class DaylightPanel;
class PlanView;

class SurveyWindow : public QWidget {
  Q_OBJECT
 public:
  SurveyWindow(MeterSession& meter, const AppSettings& settings, Preferences* preferences, QWidget* mainWindow);
  ~SurveyWindow() override;

  // Shows the window beside the main window (its last place the next times).
  void showWindow();
  // The texts in the program's language.
  void applyTexts();
  // Opens the workbook at path (with create, makes it when nothing is
  // there); says why not in a message box. A workbook this program cannot
  // write (read-only, or written by another program) is opened for
  // viewing, and the status line says why.
  bool openWorkbook(const QString& path, bool create = false);
  // Opens a stored survey of the workbook to go on with.
  void openSurvey(int64_t surveyId);

  // Report... and CSV... once the file is chosen. The report is written on a
  // thread of its own; reportBusy() holds until it is on disk.
  void saveReportTo(const QString& path);
  void saveCsvTo(const QString& path);
  bool reportBusy() const { return reportThread_ != nullptr; }
  // The character set of the points CSV.
  void setCsvEncoding(CsvEncoding encoding) { csvEncoding_ = encoding; }
  // The files the program holds: a report or CSV onto one is refused.
  void setHeldFiles(HeldFiles heldFiles) { heldFiles_ = std::move(heldFiles); }
  // The open workbook's file; empty when none is open.
  std::string workbookPath() const;

  // For tests: the walk, nullptr before a survey is open; the workbook,
  // nullptr while none is open (and while the window is closed).
  SurveySession* walk() { return walk_.get(); }
  // The captures at the walk's points; nullptr with the walk.
  PointCapture* taking() { return taking_.get(); }
  const SurveyWorkbook* workbook() const { return workbook_.get(); }
  PlanView* planView() { return plan_; }
  // Where Report... and CSV... offer to save: beside the workbook, named
  // for the area and the survey's date; empty without a survey.
  QString suggestedPath(const char* extension) const;
  // The setup form's grid preview (or the reason there is no grid).
  QString gridPreviewText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildSetup(QWidget* page);
  void buildSide(QWidget* side);
  // The side panel's width for the texts of the moment.
  void fitSidePanel();
  void onTick();
  void onKey(QKeyEvent* event);
  void requestCapture();
  void captured(const CaptureResult& result, const HandOverValue& value);
  // Whether a capture may be asked for at the selected point.
  bool canTakeSelected() const;
  // Lets go of the walk (and its captures).
  void endWalk();
  // Pairs a daylight-factor survey's captures with E_out before they are kept.
  void pairDaylight();
  void startSurvey();
  void updateGridPreview();
  // The chosen requirement's judging and values in the form (greyed for a
  // preset), and whether it offers a modified value.
  void showRequirement();
  // Marks the text fields whose characters the report's fonts lack; false
  // when any is marked.
  bool markUndrawableTexts();
  void refresh();
  void refreshHistory();
  void refreshDaylight();
  void act(std::optional<SurveyError> error);
  bool openWorkbookFile(const QString& path, bool create, bool quiet);
  // Says why the workbook could not be read, in a message box.
  void warn(const SurveyError& error);
  bool writing() const;
  // The status line: what it says, made in the language of the moment, and
  // made again when the language changes (nullptr: nothing). sayEntry says
  // one fixed text, remembered as saying_.
  using StatusText = std::function<QString(int language)>;
  void say(StatusText text);
  void sayEntry(int entry);
  // Stops saying what was said of an earlier step (a capture, a refusal)
  // once the point, the pass or the survey changed.
  void dropStaleStatus();
  // The live reading, an over-range one said as such.
  void showLive(const HandOverValue& value);
  void saveReport();
  void saveCsv();
  void compare();
  void chooseWorkbook();
  std::optional<double> number(QLineEdit* edit) const;
  std::string text(int entry) const;

  MeterSession& meter_;
  const AppSettings& settings_;
  Preferences* preferences_;
  std::unique_ptr<SurveyWorkbook> workbook_;
  HeldFiles heldFiles_;
  std::unique_ptr<SurveySession> walk_;
  // The captures of the walk (asked for, and when steady); made and let go
  // with walk_, after it and before it.
  std::unique_ptr<PointCapture> taking_;
  // The workbook and survey the window showed when it was closed (it lets
  // go of the file then), opened again when it is shown.
  QString reopenPath_;
  int64_t reopenSurvey_ = 0;
  uint64_t lastSeen_ = 0;
  WindowPlace place_;
  CsvEncoding csvEncoding_ = CsvEncoding::Locale;

  QTimer* timer_ = nullptr;
  QScrollArea* sideScroll_ = nullptr;
  QWidget* side_ = nullptr;
  // Writes the report being saved; nullptr when none is.
  QThread* reportThread_ = nullptr;
  QPushButton* workbookButton_ = nullptr;
  QLabel* workbookLabel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QFormLayout* form_ = nullptr;
  QComboBox* area_ = nullptr;
  QLineEdit* length_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* border_ = nullptr;
  QLineEdit* planeHeight_ = nullptr;
  QComboBox* rule_ = nullptr;
  QSpinBox* columns_ = nullptr;
  QSpinBox* rows_ = nullptr;
  QLineEdit* luminaireHeight_ = nullptr;
  QComboBox* requirement_ = nullptr;
  QLineEdit* requiredLux_ = nullptr;
  QLineEdit* requiredU0_ = nullptr;
  QComboBox* judge_ = nullptr;
  QLineEdit* operator_ = nullptr;
  QLineEdit* warmUp_ = nullptr;
  QCheckBox* daylight_ = nullptr;
  QLineEdit* note_ = nullptr;
  QCheckBox* modified_ = nullptr;
  QLineEdit* client_ = nullptr;
  QLineEdit* siteAddress_ = nullptr;
  QLineEdit* calibrationDate_ = nullptr;
  QLineEdit* certificate_ = nullptr;
  QComboBox* accuracyClass_ = nullptr;
  class EscapeFields* escape_ = nullptr;  // the kinds of escape lighting
  QLabel* gridPreview_ = nullptr;
  QPushButton* start_ = nullptr;
  PlanView* plan_ = nullptr;
  PlanView* map_ = nullptr;

  // Says that the plan and results show the artificial light alone.
  QLabel* basisLabel_ = nullptr;
  QGroupBox* liveGroup_ = nullptr;
  QLabel* live_ = nullptr;
  QLabel* pointCaption_ = nullptr;
  QLabel* point_ = nullptr;
  QLabel* passCaption_ = nullptr;
  QComboBox* pass_ = nullptr;
  QPushButton* captureButton_ = nullptr;
  QPushButton* skipButton_ = nullptr;
  QPushButton* obstructButton_ = nullptr;
  QPushButton* againButton_ = nullptr;
  QCheckBox* steadyCheck_ = nullptr;
  QSpinBox* steadySeconds_ = nullptr;
  QGroupBox* resultsGroup_ = nullptr;
  QLabel* resultCaptions_[5] = {};
  QLabel* results_[5] = {};
  QLabel* status_ = nullptr;
  StatusText said_;
  int saying_ = -1;
  QPushButton* reportButton_ = nullptr;
  QPushButton* csvButton_ = nullptr;
  QGroupBox* historyGroup_ = nullptr;
  QComboBox* history_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* compareButton_ = nullptr;
  QLabel* comparison_ = nullptr;
  // A capture of a daylight-factor survey waiting for the outdoor reading
  // of its moment; the indoor lux and the capture paired last.
  std::optional<HandOverValue> heldValue_;
  std::optional<std::pair<double, Capture>> paired_;
  std::unique_ptr<DaylightPanel> daylightPanel_;
};

}  // namespace lmv::gui
