/*
 * Drives the running application through a fixed tour of windows and saves a PNG of each, first in
 * the current language and then in the other. takeScreenshots creates a Tour that deletes itself
 * when it finishes. Its timer polls every 100 ms through four phases: a short recording first,
 * then, for each Shot, opening the window, letting it settle, grabbing it and putting it away.
 * Waiting more than a minute in any phase, or a failed grab, ends the tour and reports that
 * picture's file name.
 */
#include "gui/screenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <vector>

#include "gui/analysis/analysis_window.h"
#include "gui/desktop_app.h"
#include "gui/main_window_widget.h"
#include "gui/memory_window.h"
#include "gui/meter_dialogs.h"
#include "gui/qt_ui_host.h"
#include "gui/settings_window.h"
#include "gui/sheet/paste_window.h"
#include "gui/survey/survey_window.h"
#include "monitor/value_codes.h"
#include "record/recording.h"
#include "simulator.h"
#include "survey/requirement.h"
#include "survey/survey_workbook.h"
#include "ui/language_table.h"
#include "ui/main_window_controls.h"
#include "record/record_controls.h"
#include "ui/monitor_controls.h"
#include "ui/settings_controls.h"

namespace lmv::gui {
namespace {

constexpr int kPollMs = 100;
// Per picture: its window has that long to come.
constexpr qint64 kLimitMs = 60000;
// After a window is shown: frames of the clock thread, so that pictures,
// clock and values are drawn.
constexpr qint64 kSettleMs = 900;
// Samples of the short recording: one period of the demo meter's wave.
constexpr size_t kShownSamples = 20;

// One picture: when its window may be brought up, what brings it up
// (nothing: it is up already), when it is ready to be grabbed, the window,
// and what puts it away after.
struct Shot {
  // The name doubles as the file name stem and is completed with a language suffix.
  const char* name;
  // A null before, open, ready or put callback is skipped. Every Shot built in makeShots sets
  // window, which step calls without a check.
  std::function<bool()> before;
  std::function<void()> open;
  std::function<bool()> ready;
  std::function<QWidget*()> window;
  std::function<void()> put;
};

// A value counts as shown once the session reports the meter connected and the main value label
// has any text.
bool valueShown(DesktopApp& app) {
  auto* label = qobject_cast<QLabel*>(app.host().widget(kMainDialog, kValueText));
  return app.session().meterConnected == 1 && label && !label->text().isEmpty();
}

// Clicks the button found by dialog and control id. A control that is not a button, or is not
// found, is ignored.
void click(DesktopApp& app, int dialog, int control) {
  if (auto* button = qobject_cast<QAbstractButton*>(app.host().widget(dialog, control))) button->click();
}

// A survey of an office under way: most points measured, a few still to
// take, so that the plan, the map and the results have something to show.
// The area's name and the requirement are those a surveyor of the language
// would use.
bool writeSurveyWorkbook(const QString& path, bool english) {
  // Writes a new workbook with one survey, then stores readings for all but the last five grid
  // points, 20 seconds apart from the start. When there are five points or fewer, all of them get
  // readings.
  auto made = SurveyWorkbook::create(path.toStdString());
  if (!made) return false;
  SurveyWorkbook& book = *made.value();
  SurveyFacts facts;
  facts.areaName = english ? "Office 2.14" : "事務室 214";
  facts.grid.length = 6.0;
  facts.grid.width = 4.0;
  facts.planeHeight = 0.75;
  const RequirementPreset* preset =
      findRequirementPreset(english ? "en12464-2021-office-writing" : "jp-office-ordinance-10-general");
  // Without a matching preset, the requirement keeps its default.
  if (preset) facts.requirement = requirementFromPreset(*preset);
  facts.operatorName = english ? "K. Ito" : "伊藤";
  facts.startedAt = std::chrono::system_clock::now();
  facts.meterModel = "LX5810";
  facts.meterSerial = "10000123";
  facts.meterFirmware = "1.00";
  facts.warmUpMinutes = 20;
  facts.daylightExcluded = true;
  auto survey = book.addSurvey(facts);
  if (!survey) return false;
  const auto read = book.points(survey.value());
  if (!read) return false;
  const std::vector<StoredPoint>& points = *read;
  const size_t toTake = points.size() > 5 ? points.size() - 5 : points.size();
  for (size_t i = 0; i < toTake; ++i) {
    const GridPoint& p = points[i].place;
    // Two rows of luminaires along the length, a darker band by the wall.
    const double lux = 430 + 190 * std::exp(-std::pow(p.y - 1.3, 2) / 0.8) +
                       170 * std::exp(-std::pow(p.y - 2.7, 2) / 0.8) - 60 * std::exp(-(6.0 - p.x) / 0.6) +
                       25 * std::cos(p.x * 2.1);
    // The rounded lux is used as both the reading's code and its text.
    const int32_t code = static_cast<int32_t>(std::lround(lux));
    const Capture capture{SurveyPass::LampsOn, MeterReading{code, 3, UnitLux}, std::to_string(code),
                          facts.startedAt + std::chrono::seconds(20 * static_cast<int>(i))};
    if (book.capture(survey.value(), p.number, capture)) return false;
  }
  return true;
}

class Tour {
 public:
  // The tour starts polling at once and deletes itself in finish, so it has to be created with
  // new.
  Tour(DesktopApp& app, QString directory, std::function<void(bool, const QString&)> done)
      : app_(app), directory_(std::move(directory)), done_(std::move(done)) {
    // If the folder cannot be made, the first grab's save fails and names that picture.
    QDir().mkpath(directory_);
    // The zero adjustment is grabbed while it runs: long enough that a busy
    // build machine still finds it running.
    if (sim::Simulator* meter = app_.demoMeter())
      meter->withMeter([](sim::MeterModel& m) { m.config().zeroAdjustTime = std::chrono::seconds(8); });
    shots_ = makeShots();
    // The timer is parented to the app rather than the tour, so it can be released with
    // deleteLater after the tour is gone.
    timer_ = new QTimer(&app_);
    QObject::connect(timer_, &QTimer::timeout, &app_, [this] { step(); });
    clock_.start();
    timer_->start(kPollMs);
  }

 private:
  enum class Phase { Recording, Opening, Settling, Putting };

  // The language is read on each call, so the suffix follows the switch between rounds.
  bool english() const { return languageTable().language() == kLanguageEnglish; }
  QString suffix() const { return english() ? QStringLiteral("-en.png") : QStringLiteral("-ja.png"); }

  std::vector<Shot> makeShots() {
    DesktopApp& app = app_;
    auto main = [&app]() -> QWidget* { return &app.window(); };
    auto settings = [&app]() -> QWidget* { return &app.settingsWindow(); };
    auto settingsPage = [&app](int page) {
      return [&app, page] { app.settingsWindow().tabs()->setCurrentIndex(page); };
    };
    auto survey = [&app]() -> QWidget* { return app.surveyWindow(); };
    auto surveyTab = [&app](int tab) {
      return [&app, tab] {
        if (auto* tabs = app.surveyWindow()->findChild<QTabWidget*>()) tabs->setCurrentIndex(tab);
      };
    };
    // The monitor counts as free only when a value is shown, a measurement runs, the port is not
    // handed off, and neither the zero adjustment nor the memory window is open.
    auto monitorFree = [&app] {
      return valueShown(app) && app.logic().monitor().measurementRunning() &&
             !app.logic().monitor().portHandedOff() && !app.zeroAdjustWindow().isVisible() &&
             !app.memoryWindow().isVisible();
    };
    // Adds the condition that the given menu action is enabled.
    auto monitorAnd = [monitorFree, &app](int menu) {
      return [monitorFree, &app, menu] { return monitorFree() && app.host().action(menu)->isEnabled(); };
    };
    // Shots run in this order, and some reuse the window an earlier one opened. settings-record
    // and settings-save use the settings window from settings-connection; survey-plan and
    // survey-map use the survey window from survey-setup.
    return {
        {"main-window", monitorFree, [&app] { app.window().pageTabs()->setCurrentIndex(0); }, nullptr, main,
         nullptr},
        {"main-graph", nullptr, [&app] { app.window().pageTabs()->setCurrentIndex(1); }, nullptr, main,
         [&app] { app.window().pageTabs()->setCurrentIndex(0); }},
        {"settings-connection", nullptr, [&app] { app.host().action(kMenuSetting)->trigger(); },
         [&app] { return app.settingsWindow().isVisible(); }, settings, nullptr},
        {"settings-record", nullptr, settingsPage(1), nullptr, settings, nullptr},
        {"settings-save", nullptr, settingsPage(2), nullptr, settings,
         [&app] {
           // Returning to the first tab before cancelling means the next round's settings window
           // opens on its first page.
           app.settingsWindow().tabs()->setCurrentIndex(0);
           click(app, kSettingsDialog, kSettingsCancel);
         }},
        {"zero-adjust", [&app, monitorFree] { return monitorFree() && !app.settingsWindow().isVisible(); },
         [&app] { click(app, kMainDialog, kZeroAdjustButton); }, [&app] { return app.zeroAdjustWindow().isVisible(); },
         [&app]() -> QWidget* { return &app.zeroAdjustWindow(); }, nullptr},
        {"memory", monitorAnd(kMenuReadMemory), [&app] { app.host().action(kMenuReadMemory)->trigger(); },
         [this, &app] {
           // As a user fills it in, without the scratch folder of this run.
           if (!app.memoryWindow().isVisible()) return false;
           app.memoryWindow().folderEdit()->setText(QDir::toNativeSeparators(QDir::homePath()));
           app.memoryWindow().fileNameEdit()->setText(english() ? QStringLiteral("readings")
                                                                : QStringLiteral("照度データ"));
           return true;
         },
         [&app]() -> QWidget* { return &app.memoryWindow(); },
         [&app] { app.memoryWindow().cancelButton()->click(); }},
        {"paste", monitorAnd(kMenuPasteToExcel), [&app] { app.host().action(kMenuPasteToExcel)->trigger(); },
         [&app] { return app.pasteWindow() && app.pasteWindow()->isVisible(); },
         [&app]() -> QWidget* { return app.pasteWindow(); }, [&app] { app.pasteDialog().onCloseButton(); }},
        {"survey-setup", nullptr,
         [this, &app, surveyTab] {
           // The workbook goes into the tour's scratch folder, under a name in the current
           // language.
           const QString path = QDir(scratch_.path())
                                    .filePath(english() ? QStringLiteral("office.lxsv") : QStringLiteral("事務所.lxsv"));
           SurveyWindow& window = app.showSurveyWindow();
           // The setup tab is chosen only when both writing and opening the workbook succeed.
           if (writeSurveyWorkbook(path, english()) && window.openWorkbook(path)) surveyTab(0)();
         },
         [&app] { return app.surveyWindow() && app.surveyWindow()->walk(); }, survey, nullptr},
        {"survey-plan", nullptr, surveyTab(1), nullptr, survey, nullptr},
        {"survey-map", nullptr, surveyTab(2), nullptr, survey, [&app] { app.surveyWindow()->close(); }},
        {"analysis", nullptr, [&app] { app.showAnalysisWindow(); },
         [&app] { return app.analysisWindow() && app.analysisWindow()->isVisible(); },
         [&app]() -> QWidget* { return app.analysisWindow(); }, [&app] { app.analysisWindow()->close(); }},
    };
  }

  // done is moved out before delete this, because members are gone afterwards. It is called last,
  // so nothing touches the tour after it.
  void finish(bool ok, const QString& problem) {
    timer_->stop();
    timer_->deleteLater();
    auto done = std::move(done_);
    delete this;
    done(ok, problem);
  }

  void step() {
    // Each phase has kLimitMs from its start. The failure names either the recording or the
    // picture being waited for.
    if (clock_.elapsed() - phaseSince_ > kLimitMs) {
      finish(false, phase_ == Phase::Recording ? QStringLiteral("the recording")
                                               : QString::fromLatin1(shots_[shot_].name) + suffix());
      return;
    }
    switch (phase_) {
      case Phase::Recording: {
        // A short recording first, so that the list, the graph, the MAX and
        // MIN lines and the analysis have something to show.
        if (!valueShown(app_)) return;
        Recording& recording = app_.recording();
        // Recording starts only when the recording is idle and the status block reports no invalid
        // status. The tour then keeps polling until 20 records exist.
        if (recording.store().records.size() < kShownSamples) {
          if (!recording.isRecording() && app_.session().block.statusInvalid() == 0) recording.onStart();
          return;
        }
        if (recording.isRecording()) recording.onStop();
        enter(Phase::Opening);
        return;
      }
      case Phase::Opening: {
        const Shot& shot = shots_[shot_];
        // opened_ makes before and open run once per shot, while ready may be polled many times.
        if (!opened_) {
          if (shot.before && !shot.before()) return;
          if (shot.open) shot.open();
          opened_ = true;
        }
        if (shot.ready && !shot.ready()) return;
        enter(Phase::Settling);
        return;
      }
      case Phase::Settling: {
        // The window gets 900 ms to draw its pictures, clock and values before it is grabbed.
        if (clock_.elapsed() - phaseSince_ < kSettleMs) return;
        const Shot& shot = shots_[shot_];
        QWidget* window = shot.window();
        // A window that is missing or hidden, or whose picture cannot be saved, ends the tour with
        // that picture's name.
        if (!window || !window->isVisible() ||
            !window->grab().save(QDir(directory_).filePath(QString::fromLatin1(shot.name) + suffix()))) {
          finish(false, QString::fromLatin1(shot.name) + suffix());
          return;
        }
        if (shot.put) shot.put();
        enter(Phase::Putting);
        return;
      }
      case Phase::Putting: {
        // Waits three polls, 300 ms, for the put step to take effect before the next shot opens.
        if (clock_.elapsed() - phaseSince_ < kPollMs * 3) return;
        opened_ = false;
        if (++shot_ < shots_.size()) {
          enter(Phase::Opening);
          return;
        }
        // The second completed round means both languages are done.
        if (++round_ == 2) {
          finish(true, QString());
          return;
        }
        // Switches to the other language and starts the list of shots again.
        app_.logic().onLanguageCommand(english() ? kMenuJapanese : kMenuEnglish);
        shot_ = 0;
        enter(Phase::Opening);
        return;
      }
    }
  }

  void enter(Phase phase) {
    phase_ = phase;
    phaseSince_ = clock_.elapsed();
  }

  DesktopApp& app_;
  QString directory_;
  // The survey workbooks pictured, gone with the tour.
  QTemporaryDir scratch_{QDir::temp().filePath(QStringLiteral("lumetrevisor-XXXXXX"))};
  std::function<void(bool, const QString&)> done_;
  std::vector<Shot> shots_;
  // Runs the tour; goes with it.
  QTimer* timer_ = nullptr;
  QElapsedTimer clock_;
  Phase phase_ = Phase::Recording;
  // Zero together with clock_ starting in the constructor means the recording phase is timed from
  // construction.
  qint64 phaseSince_ = 0;
  size_t shot_ = 0;
  bool opened_ = false;
  int round_ = 0;
};

}  // namespace

// The tour owns itself. The caller only hears from it through done, which receives true, or false
// with the name of the picture that failed.
void takeScreenshots(DesktopApp& app, const QString& directory, std::function<void(bool, const QString&)> done) {
  new Tour(app, directory, std::move(done));
}

}  // namespace lmv::gui
