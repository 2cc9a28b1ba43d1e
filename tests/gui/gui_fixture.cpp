/*
 * Implements the GUI fixture: a message-box answerer that polls the top-level windows every 20 ms,
 * a wait helper over QTest::qWaitFor, and GuiTest's steps for writing settings, starting the
 * simulated meter and the desktop program in private directories, and reading controls by dialog
 * and id. A test writes settings, starts the meter, then starts the app and drives its controls.
 * TearDown stops the app before the meter is reset and the port list is emptied.
 */
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "base/settings.h"
#include "base/paths.h"
#include "link/port_list.h"
#include "gui/main_window_widget.h"
#include "gui/picture_view.h"
#include "gui/qt_ui_host.h"
#include "ui/language_table.h"
#include "ui/monitor_controls.h"

namespace lmv::test {

MessageBoxes::MessageBoxes() {
  // The timer runs from construction, so boxes are answered whenever events are processed,
  // including inside a box's own nested loop.
  connect(&timer_, &QTimer::timeout, this, &MessageBoxes::poll);
  timer_.start(20);
}

void MessageBoxes::script(std::vector<QMessageBox::StandardButton> answers) {
  answers_.assign(answers.begin(), answers.end());
}

void MessageBoxes::poll() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || !box->isVisible()) continue;
    bool known = false;
    // handled_ holds QPointers, which become null once a box is deleted, so a later box at the
    // same address is not mistaken for one already answered.
    for (const auto& h : handled_) known = known || h == box;
    if (known) continue;
    handled_.emplace_back(box);
    SeenBox seen;
    seen.text = box->text();
    seen.caption = box->windowTitle();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
    seen_.push_back(seen);
    // The callback runs while the box is still open, so it sees the windows as they stand under
    // the question.
    if (look_) look_(seen);
    // With no scripted answer the default button is clicked. For NoButton, button() gives nullptr,
    // and the box is left open.
    QMessageBox::StandardButton answer = seen.defaultButton;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    if (QAbstractButton* b = box->button(answer)) b->click();
  }
}

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  return QTest::qWaitFor(pred, static_cast<int>(limit.count()));
}

void GuiTest::SetUp() {
  // create_directory_symlink throws if the link already exists; each test has a fresh program
  // directory.
  std::filesystem::create_directory_symlink(std::string(LMV_GUI_DIR) + "/Pictures", programDir.file("Pictures"));
  FillLanguageTable(kLanguageEnglish);
}

void GuiTest::TearDown() {
  stopApp();
  meter.reset();
  portList().replace({});
}

void GuiTest::writeSettings(bool autoConnect, int port, int language,
                            const std::function<void(AppSettings&)>& adjust) {
  AppSettings s;
  // The flag is stored as 1 or 0, not as a bool.
  s.autoConnect = autoConnect ? 1 : 0;
  s.currentPort = port;
  s.language = language;
  s.memoryFolder = dataDir.path();
  if (adjust) adjust(s);
  // Being an ASSERT in a void function, a failure ends only this function; callers wrap it to stop
  // the test.
  ASSERT_EQ(lmv::writeSettings(settingsFilePath(dataDir.path()), s).outcome, SettingsWriteOutcome::Written);
}

void GuiTest::startMeter(sim::MeterConfig config) { meter = std::make_unique<SimulatedMeter>(std::move(config)); }

void GuiTest::startApp() {
  gui::DesktopOptions options;
  options.programDirectory = programDir.path();
  options.dataDirectory = dataDir.path();
  options.applicationName = "LX5810appli";
  options.recordClock = recordClock;
  // finished is reset before each start, so exitApp waits for this run's end and not an earlier
  // one's.
  finished = false;
  app = std::make_unique<gui::DesktopApp>(options);
  QObject::connect(app.get(), &gui::DesktopApp::finished, [this] { finished = true; });
  std::string error;
  ASSERT_TRUE(app->start(&error)) << error;
}

bool GuiTest::exitApp() {
  // Yes is scripted before Esc is sent, so the exit question is answered as soon as it opens.
  boxes.script({QMessageBox::Yes});
  QTest::keyClick(&app->window(), Qt::Key_Escape);
  return waitFor([&] { return finished; });
}

void GuiTest::stopApp() {
  if (!app) return;
  app->window().allowClose();
  app.reset();
}

QWidget* GuiTest::control(int dialog, int id) { return app->host().widget(dialog, id); }

// Reads a label's text, a button's text or a group box's title; any other widget type, or no
// widget, gives an empty string.
QString GuiTest::text(int id, int dialog) {
  QWidget* w = control(dialog, id);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return {};
}

QStringList GuiTest::pictures(int id) {
  auto* view = qobject_cast<gui::PictureView*>(control(kMainDialog, id));
  return view ? view->names() : QStringList{};
}

bool GuiTest::monitoring() { return app->session().meterConnected == 1 && !text(kValueText).isEmpty(); }

void GuiTest::startMonitoring() {
  startMeter();
  writeSettings(false, meter->portNumber());
  startApp();
  QTest::mouseClick(control(kMainDialog, kMonitorButton), Qt::LeftButton);
  // Waits past a live value until a reading has been handed over with a sequence above 0.
  ASSERT_TRUE(waitFor([&] { return monitoring() && app->session().handOver.take().sequence > 0; }));
}

bool GuiTest::monitorUntilRunning(int attempts) {
  QWidget* button = control(kMainDialog, kMonitorButton);
  for (int i = 0; i < attempts; ++i) {
    QTest::mouseClick(button, Qt::LeftButton);
    // Each attempt ends either running or with the connect step over: the button is enabled again
    // with no meter connected. A timeout returns false at once.
    if (!waitFor([&] { return monitoring() || (button->isEnabled() && !app->session().meterConnected); })) return false;
    if (monitoring()) return true;
  }
  return false;
}

}  // namespace lmv::test
