// The survey window on a daylight-factor survey with two simulated meters:
// the monitor's indoors, and an outdoor one on a port of its own chosen in
// the form, read while the survey is open; E_out and DF beside the live
// reading, a capture paired with E_out of its moment and judged again 10 s
// later, the plan and results in DF percent.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "gui/qt_ui_host.h"
#include "gui/survey/plan_view.h"
#include "gui/survey/survey_window.h"
#include "gui_fixture.h"
#include "sim_fixture.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

class DaylightWindowGui : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    auto book = std::move(SurveyWorkbook::create(workbookPath()).value());
    SurveyFacts f;
    f.areaName = "Classroom 4";
    f.grid = GridRequest{6, 4, 1, GridRule::Free, 2, 1};
    f.daylight = DaylightFacts{};
    f.daylight->outdoorMeter = "roof";
    f.daylight->overcastConfirmed = true;
    ASSERT_TRUE(book->addSurvey(f).ok());
  }
  std::string workbookPath() const { return dataDir.file("school.lxsv"); }
};

TEST_F(DaylightWindowGui, ReadsTheOutdoorMeterBesideTheMonitorAndCapturesDaylightFactors) {
  sim::MeterConfig indoor;
  std::string error;
  indoor.source = *sim::IlluminanceSource::parse("400", &error);
  startMeter(indoor);
  writeSettings(false, meter->portNumber());
  sim::MeterConfig sky;
  sky.serialNumber = "33330003";
  sky.source = *sim::IlluminanceSource::parse("ramp:20000:20010:3600", &error);
  SimulatedMeter outdoor(sky);
  startApp();
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return monitoring() && app->session().handOver.take().sequence > 0; }));
  app->host().action(kMenuLightingSurvey)->trigger();
  ASSERT_TRUE(waitFor([&] { return app->surveyWindow() && app->surveyWindow()->isVisible(); }));
  gui::SurveyWindow& w = *app->surveyWindow();
  ASSERT_TRUE(w.openWorkbook(QString::fromStdString(workbookPath())));
  ASSERT_TRUE(w.walk() && w.walk()->outcome().daylight);

  // The outdoor meter's port, chosen for the open survey.
  auto* port = w.findChild<QComboBox*>(QStringLiteral("outdoorPort"));
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->isEnabled());
  port->setEditText(QString::fromStdString(outdoor.path()));
  QTest::keyClick(port->lineEdit(), Qt::Key_Return);
  auto* outdoorLabel = w.findChild<QLabel*>(QStringLiteral("liveOutdoor"));
  auto* factorLabel = w.findChild<QLabel*>(QStringLiteral("liveFactor"));
  ASSERT_TRUE(outdoorLabel && factorLabel);
  ASSERT_TRUE(waitFor([&] { return outdoorLabel->text().startsWith(QStringLiteral("outdoor 200")); }))
      << outdoorLabel->text().toStdString();
  ASSERT_TRUE(waitFor([&] { return factorLabel->text() == QStringLiteral("DF 2.00 %"); }))
      << factorLabel->text().toStdString();

  // Point 1 once the sky was read for 10 s: paired, then judged again
  // 10 s after it (steady: not doubtful).
  ASSERT_TRUE(waitFor([&] {
    const auto kept = w.workbook()->outdoorReadings(w.walk()->survey().id);
    return kept && kept->size() > 2 && kept->back().takenAt - kept->front().takenAt > std::chrono::seconds(11);
  }));
  QTest::keyClick(w.planView(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return w.walk()->outcome().points[0].latestLampsOn.has_value(); }));
  const auto& first = *w.walk()->outcome().points[0].latestLampsOn;
  ASSERT_TRUE(first.daylight);
  EXPECT_NEAR(first.daylight->factor, 2.0, 0.01);
  // Unwatched at first (the sky after it not read yet); the window shows it
  // judged again.
  ASSERT_TRUE(waitFor([&] {
    const auto& latest = w.walk()->outcome().points[0].latestLampsOn;
    return latest && latest->daylight && latest->daylight->doubts == kDoubtNone;
  }, std::chrono::seconds(60)));
  const auto points = w.workbook()->points(w.walk()->survey().id);
  ASSERT_TRUE(points.ok());
  EXPECT_EQ(points->at(0).latestLampsOn->daylight->doubts, kDoubtNone);
}

}  // namespace
}  // namespace lmv::test
