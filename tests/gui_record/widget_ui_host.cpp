/*
 * Implements the test UI host over real widgets: each text, enabled or visible call from the core
 * is remembered in a map keyed by dialog and control, and is also applied to the widget found
 * under the added roots. A lookup on a record page that finds no widget is logged in missing_,
 * which the tests read as missingControls. The query methods answer from those maps, so a control
 * never set reads as enabled and visible with an empty text. Messages are logged and answered from
 * the scripted queue or the request's default, while posted handlers and timers run on the Qt
 * event loop that processEventsUntil and processPendingEvents drive.
 */
#include "widget_ui_host.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include "gui/kit/widget_ids.h"
#include "record/record_controls.h"

namespace lmv::test {
namespace {

bool isRecordPage(int dialog) {
  return dialog == kRecordInfoPage || dialog == kRecordListPage || dialog == kGraphPage;
}

}  // namespace

// The roots are searched in the order they were added, and the first match is returned.
QWidget* WidgetUiHost::control(int dialog, int control) const {
  for (const auto& root : roots_) {
    if (QWidget* w = gui::findControl(root, dialog, control)) return w;
  }
  return nullptr;
}

QWidget* WidgetUiHost::widgetFor(int dialog, int id) {
  QWidget* w = control(dialog, id);
  // Only the three record pages are logged, so lookups for other dialogs that find nothing stay
  // silent.
  if (!w && isRecordPage(dialog)) missing_.emplace_back(dialog, id);
  return w;
}

void WidgetUiHost::setText(int dialog, int control, std::string_view text) {
  // The text is stored before the lookup, so text() returns it even when no widget exists.
  texts_[{dialog, control}] = std::string(text);
  QWidget* w = widgetFor(dialog, control);
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The text is set according to the widget's type; a widget of any other type is left unchanged.
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(q);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(q);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(q);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(q);
  }
}

void WidgetUiHost::setEnabled(int dialog, int control, bool enabled) {
  enabled_[{dialog, control}] = enabled;
  if (QWidget* w = widgetFor(dialog, control)) w->setEnabled(enabled);
}

void WidgetUiHost::setVisible(int dialog, int control, bool visible) {
  visible_[{dialog, control}] = visible;
  if (QWidget* w = widgetFor(dialog, control)) w->setVisible(visible);
}

MessageAnswer WidgetUiHost::showMessage(const MessageRequest& request) {
  messages_.push_back(request);
  // With no scripted answer left, the request's own default is returned.
  if (answers_.empty()) return request.defaultAnswer;
  const MessageAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

void WidgetUiHost::post(std::function<void()> handler) {
  // Queued on the application object, so the handler runs on a later pass of the event loop and
  // not inside the caller.
  QMetaObject::invokeMethod(qApp, std::move(handler), Qt::QueuedConnection);
}

void WidgetUiHost::setTimer(int id, std::chrono::milliseconds period, std::function<void()> onTick) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(period);
  QObject::connect(timer.get(), &QTimer::timeout, std::move(onTick));
  timer->start();
  // Giving a new timer the same id destroys the old QTimer, which stops it.
  timers_[id] = std::move(timer);
}

std::string WidgetUiHost::text(int dialog, int control) const {
  const auto it = texts_.find({dialog, control});
  return it == texts_.end() ? std::string() : it->second;
}

bool WidgetUiHost::enabled(int dialog, int control) const {
  const auto it = enabled_.find({dialog, control});
  // A control never set reads as enabled.
  return it == enabled_.end() || it->second;
}

bool WidgetUiHost::visible(int dialog, int control) const {
  const auto it = visible_.find({dialog, control});
  return it == visible_.end() || it->second;
}

std::string WidgetUiHost::windowTitle(int dialog) const {
  const auto it = titles_.find(dialog);
  return it == titles_.end() ? std::string() : it->second;
}

// Polls pred, spending up to 10 ms in the event loop and sleeping 1 ms on each pass. It returns
// false once hangGuard has elapsed with pred still false.
bool processEventsUntil(const std::function<bool()>& pred, std::chrono::milliseconds hangGuard) {
  QElapsedTimer clock;
  clock.start();
  while (!pred()) {
    if (clock.elapsed() > hangGuard.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void processPendingEvents() {
  // Posted events are delivered first, and then the remaining pending events are processed.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace lmv::test
