// The survey window with the simulated meter, driven by keys alone: a whole
// 3 × 3 survey with a skip, a point measured again and hands-free steady
// captures, the results it shows against the workbook, the language switch
// and a restart that goes on where the survey stopped.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QGroupBox>
#include <QCoreApplication>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "gui/qt_ui_host.h"
#include "gui/single_instance.h"
#include "gui/survey/plan_view.h"
#include "gui/survey/survey_window.h"
#include "gui_fixture.h"
#include "pdf_text.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

class SurveyWindowGui : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    auto book = std::move(SurveyWorkbook::create(workbookPath()).value());
    const int64_t area = book->addArea({0, "Meeting room", 3, 3}).value();
    SurveyFacts f;
    f.areaId = area;
    f.areaName = "Meeting room";
    f.grid = GridRequest{3, 3, 0, GridRule::Free, 3, 3};
    f.requirement = customRequirement(400, std::nullopt, CustomJudging::Minimum).value();
    ASSERT_TRUE(book->addSurvey(f).ok());
  }
  std::string workbookPath() const { return dataDir.file("site.lxsv"); }

  // The monitor running on a meter whose every reading differs from the last.
  void startMonitoring() {
    if (!meter) {
      sim::MeterConfig config;
      std::string error;
      config.source = *sim::IlluminanceSource::parse("steps:401,402,403,404,405,406,407,408,409,410,411", &error);
      startMeter(config);
      writeSettings(false, meter->portNumber());
    }
    startApp();
    ASSERT_TRUE(monitorUntilRunning());
    ASSERT_TRUE(waitFor([&] { return monitoring() && app->session().handOver.take().sequence > 0; }));
  }
  gui::SurveyWindow& openWindow() {
    app->host().action(kMenuLightingSurvey)->trigger();
    EXPECT_TRUE(waitFor([&] { return app->surveyWindow() && app->surveyWindow()->isVisible(); }));
    EXPECT_TRUE(app->surveyWindow()->openWorkbook(QString::fromStdString(workbookPath())));
    return *app->surveyWindow();
  }
  void key(gui::SurveyWindow& w, Qt::Key k) { QTest::keyClick(w.planView(), k); }
  const StoredPoint& point(gui::SurveyWindow& w, int number) {
    return w.walk()->outcome().points[size_t(number - 1)];
  }
  // Enter at the selected point, and the capture on disk.
  void captureHere(gui::SurveyWindow& w) {
    const int at = w.walk()->selected();
    const int before = point(w, at).readingCount;
    key(w, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return point(w, at).readingCount == before + 1; }, std::chrono::seconds(30))) << at;
  }
  QString shown(gui::SurveyWindow& w, const char* accessibleName) {
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->accessibleName() == QString::fromUtf8(accessibleName)) return l->accessibleDescription();
    return QStringLiteral("(no display named %1)").arg(QString::fromUtf8(accessibleName));
  }
};

TEST_F(SurveyWindowGui, AWholeSurveyByKeysWithASkipAMeasureAgainAndSteadyCaptures) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  gui::SurveyWindow& w = openWindow();
  ASSERT_NE(w.walk(), nullptr);
  ASSERT_EQ(w.walk()->selected(), 1);
  // The window was shown without a workbook; that is said no more.
  for (QLabel* l : w.findChildren<QLabel*>())
    EXPECT_NE(l->text(), QStringLiteral("Open a workbook or make a new one.")) << "still said once it is open";
  ASSERT_TRUE(waitFor([&] { return w.planView()->hasFocus() || (w.planView()->setFocus(), false); }));

  ASSERT_NO_FATAL_FAILURE(captureHere(w));  // point 1
  key(w, Qt::Key_S);                        // point 2 skipped
  EXPECT_EQ(point(w, 2).state, PointState::Skipped);
  ASSERT_NO_FATAL_FAILURE(captureHere(w));  // point 3
  ASSERT_NO_FATAL_FAILURE(captureHere(w));  // point 4
  EXPECT_NE(point(w, 3).latestLampsOn->shownText, point(w, 4).latestLampsOn->shownText);
  // Back to point 1 (from 5: up, then left), measured again.
  ASSERT_EQ(w.walk()->selected(), 5);
  key(w, Qt::Key_Up);
  key(w, Qt::Key_Left);
  ASSERT_EQ(w.walk()->selected(), 1);
  key(w, Qt::Key_Backspace);
  EXPECT_EQ(point(w, 1).state, PointState::Open);
  ASSERT_NO_FATAL_FAILURE(captureHere(w));
  EXPECT_EQ(point(w, 1).readingCount, 2);
  EXPECT_EQ(w.walk()->selected(), 5);

  // A capture belongs to the point it was asked for: another point chosen
  // before its reading came cancels it.
  ASSERT_EQ(w.walk()->selected(), 5);
  key(w, Qt::Key_Return);
  ASSERT_TRUE(w.taking()->pending());
  emit w.planView()->pointClicked(7);
  EXPECT_FALSE(w.taking()->pending());
  EXPECT_EQ(w.walk()->selected(), 7);
  const uint64_t clicked = app->session().handOver.take().sequence;
  ASSERT_TRUE(waitFor([&] { return app->session().handOver.take().sequence > clicked + 2; }));
  QCoreApplication::processEvents();
  for (int n : {5, 7}) EXPECT_EQ(point(w, n).state, PointState::Open) << n;
  // A measured point is kept: its Capture button is off, and Enter there
  // takes nothing and says why.
  emit w.planView()->pointClicked(1);
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->accessibleName() == QLatin1String("Capture")) EXPECT_FALSE(b->isEnabled());
  key(w, Qt::Key_Return);
  EXPECT_FALSE(w.taking()->pending());
  EXPECT_EQ(point(w, 1).readingCount, 2);
  emit w.planView()->pointClicked(5);

  // Hands-free: off in the survey as it was opened; switched on, the meter
  // held steady at a point is taken once, and the next point only once the
  // reading has moved and held steady again.
  auto* steady = w.findChild<QCheckBox*>(QStringLiteral("steadyCapture"));
  ASSERT_NE(steady, nullptr);
  EXPECT_FALSE(steady->isChecked());
  EXPECT_FALSE(w.taking()->steady());
  const auto holdAt = [&](int lux) {
    meter->simulator().withMeter([lux](sim::MeterModel& m) { m.config().source = sim::IlluminanceSource::constant(lux); });
  };
  holdAt(550);
  auto* seconds = w.findChild<QSpinBox*>(QStringLiteral("steadySeconds"));
  ASSERT_NE(seconds, nullptr);
  seconds->setValue(1);
  w.activateWindow();
  ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
  QTest::keyClick(w.planView(), Qt::Key_D, Qt::AltModifier);
  // (A mnemonic clicks its button a moment later, as a click would look.)
  ASSERT_TRUE(waitFor([&] { return steady->isChecked(); }));
  ASSERT_TRUE(waitFor([&] { return point(w, 5).state == PointState::Measured; }, std::chrono::seconds(30)));
  EXPECT_EQ(point(w, 5).latestLampsOn->lux, 550);
  // The meter lying still: readings over three hold times take nothing.
  EXPECT_TRUE(w.taking()->waitingForMove());
  const auto still = app->session().handOver.take().takenAt;
  ASSERT_TRUE(waitFor([&] { return app->session().handOver.take().takenAt > still + std::chrono::seconds(3); },
                      std::chrono::seconds(30)));
  QCoreApplication::processEvents();
  EXPECT_EQ(point(w, 6).state, PointState::Open);
  EXPECT_TRUE(w.taking()->waitingForMove());
  // Carried on: each point gets its own reading.
  for (int n = 6; n <= 9; ++n) {
    holdAt(500 + 10 * n);
    ASSERT_TRUE(waitFor([&] { return point(w, n).state == PointState::Measured; }, std::chrono::seconds(30))) << n;
  }
  ASSERT_TRUE(w.walk()->finished());
  for (int n = 5; n <= 9; ++n) EXPECT_EQ(point(w, n).latestLampsOn->lux, 500 + 10 * n) << n;

  // The survey was made without the meter: its first capture kept it.
  {
    const auto reader = SurveyWorkbook::open(workbookPath(), WorkbookAccess::Read);
    ASSERT_TRUE(reader.ok());
    const SurveyFacts facts = reader.value()->survey(1).value()->facts;
    EXPECT_EQ(facts.meterModel + "/" + facts.meterSerial, "LX5810/10000123");
  }
  // What the window shows is what the workbook holds.
  const SurveyResults r = w.walk()->outcome().results;
  EXPECT_EQ(r.measured, 8);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(shown(w, "Average illuminance"), QString::fromStdString(luxText(r.mean) + " lx"));
  EXPECT_EQ(shown(w, "Minimum illuminance"), QString::fromStdString(luxText(r.minimum) + " lx"));
  EXPECT_EQ(shown(w, "Uniformity U0"), QString::fromStdString(ratioText(r.uniformity)));
  EXPECT_EQ(shown(w, "Verdict"), QStringLiteral("PASS"));
  for (const char* name : {"Capture", "Skip", "Report"}) {
    bool found = false;
    for (QPushButton* b : w.findChildren<QPushButton*>()) found = found || b->accessibleName() == QLatin1String(name);
    EXPECT_TRUE(found) << name;
  }

  // The report and the points, saved from the window: the report drawn on
  // a thread of its own while the window goes on.
  const QString pdf = QString::fromStdString(dataDir.file("room.pdf"));
  w.saveReportTo(pdf);
  ASSERT_TRUE(waitFor([&] { return !w.reportBusy(); }));
  const std::string reportText = pdfText(pdf.toStdString());
  EXPECT_NE(reportText.find("Lighting Survey Report"), std::string::npos) << reportText;
  EXPECT_NE(reportText.find(luxText(r.mean) + " lx"), std::string::npos) << reportText;
  w.saveCsvTo(QString::fromStdString(dataDir.file("room.csv")));
  const std::vector<uint8_t> csv = fileBytes(dataDir.file("room.csv"));
  EXPECT_EQ(std::string(csv.begin(), csv.end()).substr(0, 10), "No,Row,Col");

  // A survey opened again starts with capture when steady off.
  w.openSurvey(w.walk()->survey().id);
  EXPECT_FALSE(steady->isChecked());
  EXPECT_FALSE(w.taking()->steady());

  // The window speaks the program's language, switched at run time.
  app->host().action(kMenuJapanese)->trigger();
  EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("照度分布測定")));
  EXPECT_EQ(shown(w, "判定"), QStringLiteral("適合"));
  // What the status line said is said again in Japanese.
  bool saidInJapanese = false;
  for (QLabel* l : w.findChildren<QLabel*>()) {
    EXPECT_FALSE(l->text().contains(QStringLiteral("captured"))) << l->text().toStdString();
    saidInJapanese = saidInJapanese || l->text().contains(QStringLiteral("すべての測定点を測定しました。"));
  }
  EXPECT_TRUE(saidInJapanese);
}

// A workbook double-clicked while the program runs: the second start hands
// it over and ends; the running program opens it; the meter keeps one user.
TEST_F(SurveyWindowGui, ASecondStartHandsItsFileToTheRunningProgramAndEnds) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  const QString name = QStringLiteral("lumetrevisor-test-%1").arg(QCoreApplication::applicationPid());
  gui::SingleInstance instance(name);
  ASSERT_TRUE(instance.listen());
  QObject::connect(&instance, &gui::SingleInstance::fileHanded, app.get(), &gui::DesktopApp::openGivenFile);
  const auto identifications = [&] {
    const auto log = meter->simulator().commandLog();
    return std::count_if(log.begin(), log.end(), [](const std::string& c) { return c.rfind("*IDN", 0) == 0; });
  };
  const auto before = identifications();

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LUMETREVISOR_INSTANCE"), name);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(LMV_GUI_DIR "/lumetrevisor"), {QString::fromStdString(workbookPath())});
  ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  ASSERT_TRUE(waitFor([&] { return app->surveyWindow() && app->surveyWindow()->walk(); }));
  EXPECT_TRUE(app->surveyWindow()->isVisible());
  EXPECT_EQ(app->surveyWindow()->walk()->selected(), 1);
  EXPECT_EQ(identifications(), before) << "the second start spoke to the meter";
  EXPECT_TRUE(monitoring());
}

TEST_F(SurveyWindowGui, ARestartGoesOnWhereTheSurveyStopped) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  {
    gui::SurveyWindow& w = openWindow();
    ASSERT_NO_FATAL_FAILURE(captureHere(w));
    ASSERT_NO_FATAL_FAILURE(captureHere(w));
    EXPECT_EQ(w.walk()->selected(), 3);
  }
  ASSERT_TRUE(exitApp());
  stopApp();
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  gui::SurveyWindow& w = openWindow();
  ASSERT_NE(w.walk(), nullptr);
  EXPECT_EQ(w.walk()->selected(), 3);
  EXPECT_EQ(w.walk()->outcome().results.measured, 2);
  // A new survey's bad value is marked at its field with the reason, and
  // the grid shows at once as values are typed.
  const auto field = [&](const char* name) -> QLineEdit* {
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
      if (e->accessibleName() == QLatin1String(name)) return e;
    return nullptr;
  };
  QLineEdit* length = field("Length (m)");
  QLineEdit* width = field("Width (m)");
  QLineEdit* border = field("Border band (m)");
  ASSERT_TRUE(length && width && border);
  length->clear();  // the area's own size is filled in
  QTest::keyClicks(length, QStringLiteral("4"));
  width->clear();
  QTest::keyClicks(width, QStringLiteral("3"));
  border->clear();
  QTest::keyClicks(border, QStringLiteral("0"));
  EXPECT_TRUE(w.gridPreviewText().startsWith(QStringLiteral("8 × 6 = 48"))) << w.gridPreviewText().toStdString();
  border->clear();
  QTest::keyClicks(border, QStringLiteral("2"));
  EXPECT_NE(border->accessibleDescription().indexOf(QStringLiteral("leaves nothing to measure")), -1)
      << border->accessibleDescription().toStdString();
  EXPECT_TRUE(width->accessibleDescription().isEmpty());

  // The area has no survey before this one to compare with.
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->accessibleName() == QLatin1String("Compare with earlier")) b->click();
  EXPECT_EQ(shown(w, "Compare with earlier"), QStringLiteral("This area has no earlier survey."));
  // Without the monitor nothing is taken, and the window says why.
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !monitoring(); }));
  key(w, Qt::Key_Return);
  QTest::qWait(300);
  EXPECT_EQ(w.walk()->outcome().results.measured, 2);
}

// The window holds its workbook as its one writer: reports and sqlite3 read
// it meanwhile, and it lets go when it is closed (not when the program
// ends); shown again, it has it back.
TEST_F(SurveyWindowGui, ReadersGoOnWhileTheWindowWritesAndClosingItLetsGo) {
  startApp();
  gui::SurveyWindow& w = openWindow();
  ASSERT_TRUE(w.workbook() && w.workbook()->writable());
  {
    auto reader = SurveyWorkbook::open(workbookPath(), WorkbookAccess::Read);
    ASSERT_TRUE(reader.ok()) << reader.error().message();
    EXPECT_EQ(reader.value()->points(1)->size(), 9u);
    const auto writer = SurveyWorkbook::open(workbookPath(), WorkbookAccess::Write);
    ASSERT_FALSE(writer.ok());
    EXPECT_EQ(writer.error().problem, SurveyProblem::WorkbookLocked);
  }
  w.close();
  EXPECT_EQ(w.workbook(), nullptr);
  EXPECT_TRUE(SurveyWorkbook::open(workbookPath(), WorkbookAccess::Write).ok()) << "still held after closing";
  gui::SurveyWindow& again = openWindow();
  ASSERT_TRUE(again.workbook() && again.workbook()->writable());
  ASSERT_NE(again.walk(), nullptr);
  EXPECT_FALSE(SurveyWorkbook::open(workbookPath(), WorkbookAccess::Write).ok());
}

// A workbook the window cannot write (read-only here, or written by
// another program) is shown for viewing, and says why; nothing is written.
TEST_F(SurveyWindowGui, AWorkbookItCannotWriteIsShownForViewing) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  ASSERT_EQ(::chmod(workbookPath().c_str(), 0444), 0);
  const std::vector<uint8_t> before = fileBytes(workbookPath());
  gui::SurveyWindow& w = openWindow();
  ASSERT_TRUE(w.workbook());
  EXPECT_FALSE(w.workbook()->writable());
  ASSERT_NE(w.walk(), nullptr);
  EXPECT_EQ(w.walk()->outcome().points.size(), 9u);
  const auto says = [&](const char* words) {
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->text().contains(QString::fromUtf8(words)) && l->text().contains(QStringLiteral("open for viewing only")))
        return true;
    return false;
  };
  EXPECT_TRUE(says("is read-only here"));
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    for (const char* name : {"Capture", "Skip", "Obstructed", "Measure Again", "Start Survey"})
      if (b->accessibleName() == QLatin1String(name)) EXPECT_FALSE(b->isEnabled()) << name;
  }
  // The monitor stopped: still the reason it is for viewing, not a call to
  // start the monitor that would take nothing there.
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !monitoring(); }));
  QTest::qWait(300);
  EXPECT_TRUE(says("is read-only here"));
  // The keys that would write say why they do not.
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitoring(); }));
  w.activateWindow();
  ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
  ASSERT_TRUE(waitFor([&] { return w.planView()->hasFocus() || (w.planView()->setFocus(), false); }));
  key(w, Qt::Key_Return);
  EXPECT_TRUE(says("The workbook "));
  key(w, Qt::Key_S);
  QTest::qWait(300);
  EXPECT_EQ(point(w, 1).state, PointState::Open);
  EXPECT_EQ(fileBytes(workbookPath()), before);
  ::chmod(workbookPath().c_str(), 0644);
}

template <class Widget>
Widget* named(QWidget& w, const QString& name) {
  for (Widget* c : w.findChildren<Widget*>())
    if (c->accessibleName() == name) return c;
  return nullptr;
}

// The form judges each preset by its own rule (shown, greyed), offers the
// modified value where the preset has one, keeps the facts a report needs,
// and refuses a character the report's fonts lack as it is typed.
TEST_F(SurveyWindowGui, TheFormJudgesEachPresetByItsRuleAndKeepsTheFactsAReportNeeds) {
  startApp();
  gui::SurveyWindow& w = openWindow();
  auto* requirement = named<QComboBox>(w, QStringLiteral("Requirement"));
  auto* judge = named<QComboBox>(w, QStringLiteral("Judged by"));
  auto* lux = named<QLineEdit>(w, QStringLiteral("Required illuminance (lx)"));
  QCheckBox* modified = nullptr;
  for (QCheckBox* c : w.findChildren<QCheckBox*>())
    if (c->text().startsWith(QStringLiteral("Use the modified value"))) modified = c;
  ASSERT_TRUE(requirement && judge && lux && modified);
  const auto choose = [&](const char* key) {
    requirement->setCurrentIndex(requirement->findData(QString::fromLatin1(key)));
  };
  const struct {
    const char* key;
    const char* judged;
    const char* lux;
    bool modifiable;
  } presets[] = {{"jp-office-ordinance-10-general", "Judge every point", "300", false},
                 {"jp-school-classroom", "Judge the lowest point and max/min", "300", false},
                 {"en12464-2021-office-writing", "Judge the average", "500", true}};
  for (const auto& p : presets) {
    choose(p.key);
    EXPECT_EQ(judge->currentText(), QString::fromUtf8(p.judged)) << p.key;
    EXPECT_FALSE(judge->isEnabled()) << p.key;
    EXPECT_EQ(lux->text(), QString::fromLatin1(p.lux)) << p.key;
    EXPECT_EQ(modified->isEnabled(), p.modifiable) << p.key;
  }
  EXPECT_EQ(modified->text(), QStringLiteral("Use the modified value (1000 lx)"));
  modified->setChecked(true);
  EXPECT_EQ(lux->text(), QStringLiteral("1000"));

  w.findChild<QTabWidget*>()->setCurrentIndex(0);
  const auto type = [&](const char* field, const QString& text) {
    QLineEdit* e = named<QLineEdit>(w, QString::fromUtf8(field));
    ASSERT_NE(e, nullptr) << field;
    e->clear();
    QTest::keyClicks(e, text);
  };
  QComboBox* area = named<QComboBox>(w, QStringLiteral("Area name"));
  ASSERT_NE(area, nullptr);
  area->setEditText(QStringLiteral("Conference"));
  type("Length (m)", QStringLiteral("4"));
  type("Width (m)", QStringLiteral("3"));
  type("Border band (m)", QStringLiteral("0"));
  type("Client / project", QStringLiteral("ACME"));
  type("Site address", QStringLiteral("1-2-3 Marunouchi"));
  type("Calibration date (YYYY-MM-DD)", QStringLiteral("2026-03-01"));
  type("Calibration certificate No.", QStringLiteral("K-0042"));
  named<QComboBox>(w, QStringLiteral("Accuracy class"))->setCurrentIndex(3);  // B
  QPushButton* start = named<QPushButton>(w, QStringLiteral("Start Survey"));
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->isEnabled());
  QLineEdit* operatorField = named<QLineEdit>(w, QStringLiteral("Operator"));
  operatorField->setText(QStringLiteral("K. Ito ") + QString::fromUcs4(U"\U0001F642"));
  EXPECT_FALSE(start->isEnabled());
  EXPECT_NE(operatorField->toolTip().indexOf(QStringLiteral("U+1F642")), -1) << operatorField->toolTip().toStdString();
  operatorField->setText(QStringLiteral("K. Ito"));
  EXPECT_TRUE(start->isEnabled());
  start->click();
  ASSERT_NE(w.walk(), nullptr);
  const SurveyFacts f = w.walk()->survey().facts;
  EXPECT_EQ(f.areaName, "Conference");
  ASSERT_TRUE(f.requirement);
  EXPECT_TRUE(f.requirement->modified);
  EXPECT_EQ(f.requirement->illuminance, 1000);
  EXPECT_EQ(f.client, "ACME");
  EXPECT_EQ(f.siteAddress, "1-2-3 Marunouchi");
  EXPECT_EQ(f.calibrationDate, "2026-03-01");
  EXPECT_EQ(f.certificateNumber, "K-0042");
  EXPECT_EQ(f.accuracyClass, AccuracyClass::B);
  EXPECT_TRUE(f.utcOffsetMinutes);
}

// No verdict while a point is open; the school's rule shows E_max/E_min
// beside E_min; a comparison with a survey of another grid says so.
TEST_F(SurveyWindowGui, TheVerdictWaitsTheSchoolShowsMaxToMinAndAComparisonWarnsOfAnotherGrid) {
  {
    auto book = std::move(SurveyWorkbook::open(workbookPath(), WorkbookAccess::Write).value());
    SurveyFacts f;
    f.areaName = "Meeting room";
    f.grid = GridRequest{3, 3, 0, GridRule::Free, 4, 3};
    f.requirement = customRequirement(400, std::nullopt, CustomJudging::Minimum).value();
    ASSERT_TRUE(book->addSurvey(f).ok());
    f.areaName = "Classroom 3-1";
    f.grid = GridRequest{9, 7, 1, GridRule::JapaneseSchool};
    f.requirement = requirementFromPreset(*findRequirementPreset("jp-school-classroom"));
    ASSERT_TRUE(book->addSurvey(f).ok());
  }
  startApp();
  gui::SurveyWindow& w = openWindow();
  ASSERT_NE(w.walk(), nullptr);
  EXPECT_EQ(w.walk()->survey().facts.areaName, "Classroom 3-1");
  EXPECT_EQ(shown(w, "Verdict"), QStringLiteral("INCOMPLETE"));
  EXPECT_TRUE(shown(w, "E_max/E_min").startsWith(QStringLiteral("—"))) << shown(w, "E_max/E_min").toStdString();
  w.openSurvey(2);
  EXPECT_TRUE(shown(w, "Uniformity U0").startsWith(QStringLiteral("—")));
  named<QPushButton>(w, QStringLiteral("Compare with earlier"))->click();
  const QString compared = shown(w, "Compare with earlier");
  EXPECT_NE(compared.indexOf(QStringLiteral("Verdict: INCOMPLETE → INCOMPLETE")), -1) << compared.toStdString();
  EXPECT_NE(compared.indexOf(QStringLiteral("The grids differ (points)")), -1) << compared.toStdString();
}

// The lamps-off pass shows the artificial light and says so: above the
// plan, in the results' title, and the selected point gives both readings.
TEST_F(SurveyWindowGui, TheLampsOffPassSaysItShowsTheArtificialLight) {
  {
    auto book = std::move(SurveyWorkbook::open(workbookPath(), WorkbookAccess::Write).value());
    for (const auto& [n, pass, lux] : {std::tuple{1, SurveyPass::LampsOn, 500}, {1, SurveyPass::LampsOff, 80},
                                       {2, SurveyPass::LampsOn, 450}}) {
      const Capture c{pass, MeterReading{lux, 3, UnitLux}, std::to_string(lux),
                      SurveyTime{std::chrono::seconds(1796803200)}, std::nullopt};
      ASSERT_FALSE(book->capture(1, n, c));
    }
  }
  startApp();
  gui::SurveyWindow& w = openWindow();
  ASSERT_NE(w.walk(), nullptr);
  auto* basis = w.findChild<QLabel*>(QStringLiteral("lightBasis"));
  ASSERT_NE(basis, nullptr);
  EXPECT_FALSE(basis->isVisibleTo(&w));
  emit w.planView()->pointClicked(1);
  EXPECT_TRUE(shown(w, "Selected point").endsWith(QStringLiteral("lamps on 500.00 lx, lamps off 80.00 lx, artificial 420.00 lx")))
      << shown(w, "Selected point").toStdString();
  auto* pass = named<QComboBox>(w, QStringLiteral("Pass"));
  ASSERT_NE(pass, nullptr);
  pass->setCurrentIndex(1);
  emit pass->activated(1);
  EXPECT_TRUE(basis->isVisibleTo(&w));
  EXPECT_EQ(basis->text(), QStringLiteral("Showing the artificial light: lamps on − lamps off at each point"));
  bool titled = false;
  for (QGroupBox* g : w.findChildren<QGroupBox*>()) titled = titled || g->title() == QStringLiteral("Results — Artificial light");
  EXPECT_TRUE(titled);
  EXPECT_EQ(shown(w, "Average illuminance"), QStringLiteral("420.00 lx"));
  // In Japanese too, and back on the lamps-on pass the label goes.
  app->host().action(kMenuJapanese)->trigger();
  EXPECT_EQ(basis->text(), QStringLiteral("人工照明のみを表示しています（各測定点の点灯時 − 消灯時の照度）"));
  app->host().action(kMenuEnglish)->trigger();
  pass->setCurrentIndex(0);
  emit pass->activated(0);
  EXPECT_FALSE(basis->isVisibleTo(&w));
}

// The window at any scale: it can be made shorter than a screen of 1000
// pixels at a scale factor of 2 (500 of the window's own units), its side
// panel scrolls to every control, the quantities have real subscripts, a
// reading over the range says so, a stale message goes, and the report is
// offered beside the workbook under the area's name and date.
TEST_F(SurveyWindowGui, TheWindowFitsAnyScaleAndSaysWhatTheMeterShows) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  gui::SurveyWindow& w = openWindow();
  ASSERT_NE(w.walk(), nullptr);
  EXPECT_LE(w.minimumSizeHint().height(), 440);
  auto* side = w.findChild<QScrollArea*>(QStringLiteral("sidePanel"));
  ASSERT_NE(side, nullptr);
  w.resize(w.width(), w.minimumSizeHint().height());
  ASSERT_TRUE(waitFor([&] { return w.height() <= 440; }));
  for (const char* name : {"Report", "CSV", "Compare with earlier", "Capture"}) {
    QPushButton* b = named<QPushButton>(w, QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(side->widget()->isAncestorOf(b)) << name;
    side->ensureWidgetVisible(b);
    QCoreApplication::processEvents();
    const QRect inView(b->mapTo(side->viewport(), QPoint(0, 0)), b->size());
    EXPECT_TRUE(side->viewport()->rect().contains(inView)) << name;
  }
  // Subscripts, not underscores.
  bool subscripted = false;
  for (QLabel* l : w.findChildren<QLabel*>())
    subscripted = subscripted || l->text().startsWith(QStringLiteral("Minimum illuminance E<sub>min</sub>"));
  EXPECT_TRUE(subscripted);

  // A refusal is said until the point changes.
  emit w.planView()->pointClicked(1);
  captureHere(w);
  emit w.planView()->pointClicked(1);
  key(w, Qt::Key_Return);
  const auto saying = [&](const char* words) {
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->text().contains(QString::fromUtf8(words))) return true;
    return false;
  };
  EXPECT_TRUE(saying("Point 1 is measured already"));
  key(w, Qt::Key_Right);
  EXPECT_FALSE(saying("Point 1 is measured already"));

  // Over the 20 lx range the meter shows its full scale: said as over range.
  meter->simulator().withMeter([](sim::MeterModel& m) {
    m.config().source = sim::IlluminanceSource::constant(5000);
    m.config().range = 1;
  });
  ASSERT_TRUE(waitFor([&] { return shown(w, "Live reading").startsWith(QStringLiteral("OVER")); },
                      std::chrono::seconds(30)))
      << shown(w, "Live reading").toStdString();
  // (Its words wrap in the panel, which stays as wide as it was.)
  EXPECT_LE(side->widget()->minimumSizeHint().width(), side->minimumWidth());
  // And Enter there takes nothing.
  const int at = w.walk()->selected();
  key(w, Qt::Key_Return);
  const uint64_t asked = app->session().handOver.take().sequence;
  ASSERT_TRUE(waitFor([&] { return app->session().handOver.take().sequence > asked + 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(point(w, at).state, PointState::Open);
  EXPECT_TRUE(saying("over the range"));

  const StoredSurvey& s = w.walk()->survey();
  const QString expected = QFileInfo(QString::fromStdString(workbookPath())).absoluteDir().filePath(
      QStringLiteral("Meeting room ") + QString::fromStdString(surveyDateText(s.facts.startedAt, surveyZone(s.facts)).substr(0, 10)) +
      QStringLiteral(".pdf"));
  EXPECT_EQ(w.suggestedPath("pdf"), expected);
}

}  // namespace
}  // namespace lmv::test
