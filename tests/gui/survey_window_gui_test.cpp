// The survey window with the simulated meter, driven by keys alone: a whole
// 3 × 3 survey with a skip, a point measured again and hands-free steady
// captures, the results it shows against the workbook, the language switch
// and a restart that goes on where the survey stopped.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QCoreApplication>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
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

}  // namespace
}  // namespace lmv::test
