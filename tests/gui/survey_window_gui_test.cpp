// The survey window with the simulated meter, driven by keys alone: a whole
// 3 × 3 survey with a skip, a point measured again and hands-free steady
// captures, the results it shows against the workbook, the language switch
// and a restart that goes on where the survey stopped.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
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

  // Hands-free: the meter held steady, the rest taken one a second.
  meter->simulator().withMeter([](sim::MeterModel& m) { m.config().source = sim::IlluminanceSource::constant(520); });
  auto* seconds = w.findChild<QSpinBox*>(QStringLiteral("steadySeconds"));
  ASSERT_NE(seconds, nullptr);
  seconds->setValue(1);
  w.activateWindow();
  ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
  QTest::keyClick(w.planView(), Qt::Key_D, Qt::AltModifier);
  // (A mnemonic clicks its button a moment later, as a click would look.)
  ASSERT_TRUE(waitFor([&] { return w.findChild<QCheckBox*>(QStringLiteral("steadyCapture"))->isChecked(); }));
  ASSERT_TRUE(waitFor([&] { return w.walk()->finished(); }, std::chrono::minutes(1)));
  for (int n = 5; n <= 9; ++n) EXPECT_EQ(point(w, n).latestLampsOn->lux, 520) << n;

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

}  // namespace
}  // namespace lmv::test
