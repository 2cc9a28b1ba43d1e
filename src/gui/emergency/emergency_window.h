#pragma once
// Option > Emergency Lighting Test: the mains-failure test of emergency
// lighting in a modeless window. The test reads the running monitor's
// handed-over value (the window never takes the port): Enter starts it, the
// user cuts the normal supply, and the window shows the curve from the drop
// on a logarithmic axis with the marks of t0, t50 and t100, the countdown of
// the rated duration, the running minimum and the verdict; Esc stops it
// (asking first). The recording is kept in its record file while it grows,
// and the test's PDF report is written on a thread of its own, with the
// client and the meter's calibration the form states (kept for the next
// test, as is the operator).
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "emergency/file_checkpoint.h"
#include "emergency/test_recording.h"
#include "files/held_files.h"
#include "gui/kit/free_window.h"
#include "render/report_facts.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTimer;

namespace lmv {
class MeterSession;
class Preferences;
}  // namespace lmv

namespace lmv::gui {

class CurveView;

class EmergencyWindow : public QWidget {
  Q_OBJECT
 public:
  EmergencyWindow(MeterSession& meter, Preferences* preferences, QWidget* mainWindow);
  // A test still running is kept: its record file is written whole.
  ~EmergencyWindow() override;

  // Shows the window beside the main window (its last place the next times).
  void showWindow();
  // The texts in the program's language.
  void applyTexts();
  // The files the program holds: a test or report onto one is refused.
  void setHeldFiles(HeldFiles heldFiles) { heldFiles_ = std::move(heldFiles); }
  // The record file of the test shown; empty before the first.
  std::string testFilePath() const { return filePath_.toStdString(); }

  // PDF Report... once the file is chosen; reportBusy() holds until it is
  // on disk.
  void saveReportTo(const QString& path);
  bool reportBusy() const { return reportThread_ != nullptr; }

  // For tests: the test (nullptr before the first), whether it runs, and
  // whether its record file is on disk (no write waits).
  const TestRecording* test() const { return test_.get(); }
  bool running() const { return state_ == State::Running; }
  bool fileWritten() const { return !checkpoint_; }
  CurveView* curveView() { return curve_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class State { Idle, Running, Finished, Stopped };

  void buildForm(QGroupBox* group);
  void buildFacts(QGroupBox* group);
  void buildStatus(QGroupBox* group);
  void onTick();
  void start();
  // Asks, and stops the running test when the answer is Yes; false when it
  // runs on.
  bool confirmStop();
  void end(State state);
  // The record file's last write, once it has finished.
  void fileDone();
  void presetChanged();
  void refresh();
  void chooseFile();
  void chooseReport();
  QString freshFilePath() const;
  // The test the form describes, or the reason it describes none.
  std::optional<TestSetup> formSetup(QString& problem) const;
  // The client and the meter's calibration the report states, or the
  // reason they cannot be (with the field it is about focused).
  std::optional<render::ReportFacts> formFacts(QString& problem);
  // What the form said, kept for the next test (and the next run).
  void keepForm() const;
  void restoreForm();
  Drawing drawCurve(int width, int height) const;
  QString t(int entry) const;

  MeterSession& meter_;
  Preferences* preferences_;
  WindowPlace place_;
  State state_ = State::Idle;
  std::unique_ptr<TestRecording> test_;
  render::ReportFacts reportFacts_;  // of the test shown, as the form stated them at its start
  std::optional<FileCheckpoint> checkpoint_;
  std::chrono::steady_clock::time_point lastCheckpoint_;
  QString filePath_;  // of the test shown
  HeldFiles heldFiles_;
  QThread* reportThread_ = nullptr;
  QTimer* timer_ = nullptr;

  QGroupBox* formGroup_ = nullptr;
  QFormLayout* form_ = nullptr;
  QComboBox* preset_ = nullptr;
  QComboBox* lamp_ = nullptr;
  QLineEdit* normal_ = nullptr;
  QLineEdit* custom_ = nullptr;
  QComboBox* duration_ = nullptr;
  QLineEdit* site_ = nullptr;
  QLineEdit* operator_ = nullptr;
  QLineEdit* file_ = nullptr;
  QPushButton* browse_ = nullptr;
  QGroupBox* factsGroup_ = nullptr;
  QFormLayout* factsForm_ = nullptr;
  QLineEdit* client_ = nullptr;
  QLineEdit* calibrated_ = nullptr;
  QLineEdit* certificate_ = nullptr;
  QComboBox* accuracy_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* reportButton_ = nullptr;
  QLabel* viewCaption_ = nullptr;
  QComboBox* view_ = nullptr;
  CurveView* curve_ = nullptr;
  QGroupBox* statusGroup_ = nullptr;
  QFormLayout* statusForm_ = nullptr;
  // State, illuminance, t0, t50, t100, remaining, minimum, verdict.
  static constexpr int kDisplays = 8;
  QLabel* displays_[kDisplays] = {};
  QLabel* reasons_ = nullptr;
};

}  // namespace lmv::gui
