// The Alarms window on the monitored simulated meter, by keys alone: an
// alarm typed and added with Enter sets on the live value, is listed as
// active and acknowledged with Alt+K; without a notification service or
// sound the window says so and goes on; the alarms are kept for the next
// start, and a wrong text is refused with its reason.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <signal.h>

#include <fstream>
#include <sstream>

#include "alarms/alarm_watch.h"
#include "base/preferences.h"
#include "cli_process.h"
#include "gui/alarms/alarms_window.h"
#include "gui/alarms/logging_alarms_panel.h"
#include "logbook/logbook.h"
#include "gui/qt_ui_host.h"
#include "gui_fixture.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

class AlarmsWindowGui : public GuiTest {
 protected:
  gui::AlarmsWindow& openWindow() {
    app->host().action(kMenuAlarms)->trigger();
    EXPECT_TRUE(waitFor([&] { return app->alarmsWindow() && app->alarmsWindow()->isVisible(); }));
    return *app->alarmsWindow();
  }
  static QStringList items(QListWidget* list) {
    QStringList out;
    for (int r = 0; r < list->count(); ++r) out << list->item(r)->text();
    return out;
  }
};

TEST_F(AlarmsWindowGui, AnAlarmOnTheLiveValueSetsAndIsAcknowledgedByKeys) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  gui::AlarmsWindow& w = openWindow();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Alarms"));
  ASSERT_TRUE(w.specEdit()->hasFocus() || waitFor([&] { return w.specEdit()->hasFocus(); }));
  EXPECT_EQ(w.specEdit()->accessibleName(), QStringLiteral("Alarm"));

  // A wrong text is refused, with the part that is wrong.
  QTest::keyClicks(w.specEdit(), QStringLiteral("above=1,sett=3"));
  QTest::keyClick(w.specEdit(), Qt::Key_Return);
  EXPECT_TRUE(w.noteLabel()->text().contains(QStringLiteral("'sett=3': unknown"))) << w.noteLabel()->text().toStdString();
  EXPECT_EQ(w.watch().alarms().size(), 0u);

  w.specEdit()->clear();
  QTest::keyClicks(w.specEdit(), QStringLiteral("above=0.5,latch,name=any light "));
  w.specEdit()->insert(QStringLiteral("☀"));  // typed through an input method
  QTest::keyClick(w.specEdit(), Qt::Key_Return);
  ASSERT_EQ(w.watch().alarms().size(), 1u);
  EXPECT_EQ(items(w.definedList()), QStringList{QStringLiteral("above=0.5,latch,name=any light ☀")});
  ASSERT_TRUE(waitFor([&] { return w.watch().alarms()[0].machine.state() == AlarmState::Active; }));
  ASSERT_TRUE(waitFor([&] { return items(w.activeList()).join("").contains(QStringLiteral("any light ☀ — active")); }));
  // No notification service or sound here (as on CI): said in the window.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    EXPECT_TRUE(waitFor([&] {
      return w.noteLabel()->text().contains(QStringLiteral("Desktop notifications cannot be sent"));
    })) << w.noteLabel()->text().toStdString();

  QTest::keyClick(&w, Qt::Key_K, Qt::AltModifier);
  ASSERT_TRUE(waitFor([&] { return w.watch().alarms()[0].machine.state() == AlarmState::Acknowledged; }));
  ASSERT_TRUE(waitFor([&] {
    return items(w.activeList()).join("").contains(QStringLiteral("any light ☀ — acknowledged, still active"));
  }));
  EXPECT_EQ(app->preferences().value("alarm1"), "above=0.5,latch,name=any light ☀") << "kept for the next start";

  // Delete in the list removes it; Esc closes the window.
  w.definedList()->setFocus();
  QTest::keyClick(w.definedList(), Qt::Key_Delete);
  EXPECT_EQ(w.watch().alarms().size(), 0u);
  EXPECT_EQ(app->preferences().value("alarms"), "0");
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }));
}

// The logging meters' part: an alarm added for a running log is written
// into its settings file and taken by the log at once; it sets, is listed
// as active from the logbook and acknowledged from the window, which the
// logbook then holds as an event.
TEST_F(AlarmsWindowGui, AnAlarmOfARunningLogIsWrittenShownAndAcknowledged) {
  writeSettings(false);
  startApp();
  sim::MeterConfig config;
  config.range = 3;
  config.source = *sim::IlluminanceSource::parse("50", nullptr);
  SimulatedMeter logged(config);
  const std::string conf = dataDir.file("gallery log.conf");
  const std::string logbook = dataDir.file("gallery.lxlg");
  const std::string head = "# the gallery after hours\nlogbook = " + logbook + "\nport = " + logged.path() +
                           "=hall\nfast = 2\n";
  std::ofstream(conf) << head;
  CliProcess log({"log", "--config", conf});
  ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging into the new logbook")) << log.errorText();

  gui::AlarmsWindow& w = openWindow();
  gui::LoggingAlarmsPanel& panel = *w.loggingPanel();
  ASSERT_TRUE(waitFor([&] { return w.specEdit()->hasFocus(); }));
  QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
  ASSERT_TRUE(waitFor([&] { return panel.isVisible(); }));
  panel.openConfig(QString::fromStdString(conf));
  EXPECT_EQ(app->preferences().value("alarmsLogConfig"), conf) << "kept for the next start";
  ASSERT_TRUE(waitFor([&] { panel.lookNow(); return items(panel.activeList()) == QStringList{"No alarm is active."}; }))
      << items(panel.activeList()).join('|').toStdString();

  panel.specEdit()->setFocus();
  QTest::keyClicks(panel.specEdit(), QStringLiteral("hall:above=10,latch,name=light on"));
  QTest::keyClick(panel.specEdit(), Qt::Key_Return);
  EXPECT_EQ(panel.noteLabel()->text().toStdString(), "Written to " + conf + "; the running log took the alarms.");
  std::ostringstream text;
  text << std::ifstream(conf).rdbuf();
  EXPECT_EQ(text.str(), head + "alarm = hall:above=10,latch,name=light on\n");
  EXPECT_EQ(items(panel.definedList()), QStringList{"hall:above=10,latch,name=light on"});

  ASSERT_TRUE(waitFor([&] {
    panel.lookNow();
    return items(panel.activeList()).join("").startsWith(QStringLiteral("light on — active, since "));
  })) << items(panel.activeList()).join('|').toStdString() << log.errorText();
  ASSERT_TRUE(panel.acknowledgeButton()->isEnabled());
  QTest::keyClick(&w, Qt::Key_W, Qt::AltModifier);
  EXPECT_TRUE(waitFor([&] { return panel.noteLabel()->text().startsWith(QStringLiteral("Acknowledge sent")); }))
      << panel.noteLabel()->text().toStdString();
  ASSERT_TRUE(waitFor([&] {
    panel.lookNow();
    return items(panel.activeList()).join("").startsWith(QStringLiteral("light on — acknowledged, still active"));
  })) << items(panel.activeList()).join('|').toStdString();

  log.signal(SIGINT);
  ASSERT_EQ(log.wait(), 0) << log.errorText();
  auto book = Logbook::open(logbook);
  ASSERT_TRUE(book) << book.error().message();
  std::vector<std::string> alarms;
  for (const LogEvent& e : book.value()->events())
    if (e.kind == "alarm") alarms.push_back(e.text);
  EXPECT_EQ(alarms, (std::vector<std::string>{"light on: set (active); 50 lx",
                                              "light on: acknowledged (acknowledged); 50 lx"}));
  panel.lookNow();
  EXPECT_EQ(items(panel.activeList()), QStringList{"The log is not running."});
  EXPECT_FALSE(panel.acknowledgeButton()->isEnabled());
}

// Both parts of the window fit a screen of 800 by 500 of its own units (1600
// by 1000 at a scale of 2) in either language, with no caption cut.
TEST_F(AlarmsWindowGui, TheWindowFitsInBothLanguages) {
  writeSettings(false);
  startApp();
  gui::AlarmsWindow& w = openWindow();
  for (int menu : {kMenuJapanese, kMenuEnglish}) {
    app->host().action(menu)->trigger();
    QApplication::processEvents();
    EXPECT_LE(w.minimumSizeHint().width(), 800) << menu;
    EXPECT_LE(w.minimumSizeHint().height(), 500) << menu;
    w.resize(w.minimumSizeHint().expandedTo(QSize(640, 480)));
    ASSERT_TRUE(waitFor([&] { return w.width() <= 800; }));
    QApplication::processEvents();
    // Captions get the room they ask for; wrapped notes their height.
    for (int tab : {0, 1}) {
    w.tabs()->setCurrentIndex(tab);
    QApplication::processEvents();
    for (QWidget* c : w.findChildren<QWidget*>()) {
      if (!c->isVisibleTo(&w)) continue;
      auto* label = qobject_cast<QLabel*>(c);
      if (!qobject_cast<QPushButton*>(c) && !label) continue;
      const QString text = label ? label->text() : static_cast<QPushButton*>(c)->text();
      if (label && label->wordWrap()) EXPECT_GE(c->height(), c->heightForWidth(c->width())) << text.toStdString();
      else EXPECT_GE(c->width(), c->sizeHint().width()) << menu << ": " << text.toStdString();
    }
    }
  }
}

}  // namespace
}  // namespace lmv::test
