// The survey window on a daylight-factor survey with two simulated meters:
// the monitor's indoors, and an outdoor one on a port of its own chosen in
// the form, read while the survey is open; E_out and DF beside the live
// reading, a capture paired with E_out of its moment and judged again 10 s
// later, the plan and results in DF percent; the form of a new one keeping
// the room, its windows and the sky as typed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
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

template <class Widget>
Widget* named(QWidget& w, const char* name) {
  for (Widget* c : w.findChildren<Widget*>())
    if (c->accessibleName() == QString::fromUtf8(name)) return c;
  return nullptr;
}

// A new daylight-factor survey made in the form: its facts are shown for
// that kind only, a value refused is said with the field focused, and what
// was typed comes back from the workbook.
TEST_F(DaylightWindowGui, TheFormKeepsTheRoomTheWindowsAndTheSkyOfANewSurvey) {
  startApp();
  app->host().action(kMenuLightingSurvey)->trigger();
  ASSERT_TRUE(waitFor([&] { return app->surveyWindow() && app->surveyWindow()->isVisible(); }));
  gui::SurveyWindow& w = *app->surveyWindow();
  ASSERT_TRUE(w.openWorkbook(QString::fromStdString(workbookPath())));
  w.findChild<QTabWidget*>()->setCurrentIndex(0);
  auto* kind = w.findChild<QComboBox*>(QStringLiteral("surveyKind"));
  auto* glazing = named<QLineEdit>(w, "Glazing");
  ASSERT_TRUE(kind && glazing);
  EXPECT_FALSE(glazing->isVisibleTo(&w));
  // One kind of survey for every kind: daylight factor is its last choice,
  // and an escape route chosen instead hides the daylight rows.
  int kinds = 0;
  for (QComboBox* c : w.findChildren<QComboBox*>()) kinds += c->accessibleName() == QStringLiteral("Kind of survey");
  EXPECT_EQ(kinds, 1);
  kind->setFocus();
  QTest::keyClick(kind, Qt::Key_Down);
  ASSERT_EQ(kind->currentIndex(), 1);
  EXPECT_FALSE(glazing->isVisibleTo(&w));
  EXPECT_TRUE(named<QComboBox>(w, "Escape lighting requirement")->isVisibleTo(&w));
  QTest::keyClick(kind, Qt::Key_End);
  ASSERT_EQ(kind->currentIndex(), 4);
  EXPECT_TRUE(glazing->isVisibleTo(&w));
  EXPECT_FALSE(named<QComboBox>(w, "Escape lighting requirement")->isVisibleTo(&w));

  named<QComboBox>(w, "Area name")->setEditText(QStringLiteral("Classroom 5"));
  const std::pair<const char*, const char*> typed[] = {
      {"Length (m)", "8"},
      {"Width (m)", "6"},
      {"Outdoor meter's name", "roof"},
      {"Orientation of the windows", "south-west (225°)"},
      {"Room height (m)", "3,2"},
      {"Window sizes", "3 × 2.4 m × 1.5 m, sill 0.9 m"},
      {"Glazing", "double, low-e, τ 0.72"},
      {"Sky state", "overcast 8/8, no sun"},
      {"Obstructions and shading", "school wing 20 m south, 12 m high; no blinds"},
      {"State of the room", "desks in rows, lamps off"},
      {"Target DF T (%)", "3"},
      {"Share of the area S (%)", "75"},
      {"Doubtful below an E_out of (lx)", "1500"}};
  for (const auto& [field, text] : typed) {
    QLineEdit* e = named<QLineEdit>(w, field);
    ASSERT_NE(e, nullptr) << field;
    e->clear();
    // (QTest types ASCII only: the rest goes in as a paste would.)
    const QString t = QString::fromUtf8(text);
    for (const QChar c : t) c.unicode() < 0x80 ? QTest::keyClick(e, c.toLatin1()) : e->insert(QString(c));
  }
  named<QComboBox>(w, "Outdoor meter's class")->setCurrentIndex(2);  // A
  named<QCheckBox>(w, "Overcast sky confirmed")->setChecked(true);
  auto* start = named<QPushButton>(w, "Start Survey");
  ASSERT_TRUE(start && start->isEnabled());

  // A value the survey cannot take: said, its field focused, no survey made.
  const int64_t before = w.walk()->survey().id;
  const struct {
    const char* field;
    const char* text;
    const char* says;
  } refused[] = {
      {"Room height (m)", "high", "The height of the room must be a positive number of metres up to 100, not high."},
      {"Room height (m)", "0", "The height of the room must be a positive number of metres up to 100, not 0."},
      {"Target DF T (%)", "101", "The target daylight factor must be a percentage above 0 and at most 100, not 101."},
      {"Share of the area S (%)", "x", "The share of the area must be a percentage above 0 and at most 100, not x."},
      {"Doubtful below an E_out of (lx)", "-5",
       "The outdoor illuminance E_out must be a positive number of lux, not -5."}};
  for (const auto& r : refused) {
    QLineEdit* e = named<QLineEdit>(w, r.field);
    const QString kept = e->text();
    e->setText(QString::fromUtf8(r.text));
    boxes.clear();
    start->click();
    ASSERT_EQ(boxes.seen().size(), 1u) << r.field << " " << r.text;
    EXPECT_EQ(boxes.seen()[0].text, QString::fromUtf8(r.says));
    EXPECT_EQ(w.focusWidget(), e) << r.field;
    EXPECT_EQ(w.walk()->survey().id, before);
    e->setText(kept);
  }

  start->click();
  ASSERT_NE(w.walk()->survey().id, before);
  auto book = SurveyWorkbook::open(workbookPath(), WorkbookAccess::Read);
  ASSERT_TRUE(book.ok());
  const auto kept = book.value()->survey(w.walk()->survey().id);
  ASSERT_TRUE(kept.ok() && kept.value() && kept.value()->facts.daylight);
  const DaylightFacts& d = *kept.value()->facts.daylight;
  EXPECT_EQ(d.outdoorMeter, "roof");
  EXPECT_EQ(d.outdoorClass, AccuracyClass::A);
  EXPECT_EQ(d.orientation, "south-west (225°)");
  EXPECT_EQ(d.roomHeight, 3.2);
  EXPECT_EQ(d.windowSizes, "3 × 2.4 m × 1.5 m, sill 0.9 m");
  EXPECT_EQ(d.glazing, "double, low-e, τ 0.72");
  EXPECT_EQ(d.skyState, "overcast 8/8, no sun");
  EXPECT_EQ(d.obstructions, "school wing 20 m south, 12 m high; no blinds");
  EXPECT_EQ(d.roomState, "desks in rows, lamps off");
  EXPECT_TRUE(d.overcastConfirmed);
  EXPECT_EQ(d.requirement.judging, DaylightJudging::AreaShare);
  EXPECT_EQ(d.requirement.target, 3.0);
  EXPECT_EQ(d.requirement.areaShare, 75.0);
  EXPECT_TRUE(d.requirement.own);
  EXPECT_EQ(d.lowOutdoorLux, 1500.0);
  EXPECT_EQ(kept.value()->facts.planeHeight, 0.85);
}

}  // namespace
}  // namespace lmv::test
