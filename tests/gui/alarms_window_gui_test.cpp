// The Alarms window on the monitored simulated meter, by keys alone: an
// alarm typed and added with Enter sets on the live value, is listed as
// active and acknowledged with Alt+K; without a notification service or
// sound the window says so and goes on; the alarms are kept for the next
// start, and a wrong text is refused with its reason.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "alarms/alarm_watch.h"
#include "base/preferences.h"
#include "gui/alarms/alarms_window.h"
#include "gui/qt_ui_host.h"
#include "gui_fixture.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

class AlarmsWindowGui : public GuiTest {
 protected:
  void startMonitoring() {
    startMeter();
    writeSettings(false, meter->portNumber());
    startApp();
    QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return monitoring() && app->session().handOver.take().sequence > 0; }));
  }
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

}  // namespace
}  // namespace lmv::test
