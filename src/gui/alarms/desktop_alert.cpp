/*
 * Sends an alarm to the desktop in two ways. The first is an asynchronous D-Bus Notify call: the
 * id the service returns is kept per key, and a later call for the same key passes it as the id to
 * replace. The second is a libcanberra event sound, played on a context created the first time
 * playSound runs. Each path sets its own failure flag on its first failure, reports that once
 * through the callback, and is never tried again.
 */
#include "gui/alarms/desktop_alert.h"

#include <canberra.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace lmv::gui {
namespace {

// Passed as the "urgency" hint of every notification this class sends.
constexpr unsigned char kUrgencyCritical = 2;

}  // namespace

DesktopAlert::DesktopAlert(QObject* parent) : QObject(parent) {}

DesktopAlert::~DesktopAlert() {
  if (sound_) ca_context_destroy(sound_);
}

void DesktopAlert::notify(const QString& key, const QString& title, const QString& body) {
  // The flag is never reset, so after one failure no later notification reaches the bus.
  if (notificationsFailed_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Used both by the connection check and by every reply handler. Because it tests the flag first,
  // the callback fires only once, however many calls were still waiting when the service failed.
  const auto failed = [this] {
    if (notificationsFailed_) return;
    notificationsFailed_ = true;
    if (said_) said_();
  };
  if (!bus.isConnected()) {
    failed();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kUrgencyCritical));
  hints.insert(QStringLiteral("category"), QStringLiteral("device.error"));
  const auto known = ids_.find(key);
  // The replace id is 0 for a key with no answered notification yet; otherwise it is the id the
  // service gave back, so the new one takes the old one's place. The trailing 0 is Notify's expire
  // timeout.
  call << QStringLiteral("Lumetrevisor") << static_cast<uint>(known == ids_.end() ? 0 : known->second)
       << QStringLiteral("dialog-warning") << title << body << QStringList() << hints << 0;
  // The watcher is parented to this object and deletes itself through deleteLater once its reply
  // has been handled.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, watcher, failed] {
    QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) failed();
    else ids_[key] = reply.value();
    watcher->deleteLater();
  });
}

void DesktopAlert::playSound() {
  if (soundFailed_) return;
  // The context is created lazily. A failed creation leaves sound_ null, and the next line treats
  // a null context as not available.
  if (!sound_ && ca_context_create(&sound_) != CA_SUCCESS) sound_ = nullptr;
  const int played = sound_ ? ca_context_play(sound_, 0, CA_PROP_EVENT_ID, "alarm-clock-elapsed",
                                              CA_PROP_EVENT_DESCRIPTION, "Lumetrevisor alarm", nullptr)
                            : CA_ERROR_NOTAVAILABLE;
  if (played != CA_SUCCESS) {
    soundFailed_ = true;
    if (said_) said_();
  }
}

}  // namespace lmv::gui
