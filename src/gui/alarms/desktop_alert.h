#pragma once
// How an alarm reaches someone at the desktop: a notification through the
// freedesktop notification service over D-Bus (critical urgency, kept until
// dismissed; a repeat replaces the alarm's earlier one) and an XDG sound
// through libcanberra. Neither ever waits: the D-Bus call is asynchronous,
// the sound is played by canberra's own thread. Where the session has no
// notification service or no sound (a server, CI), each fails quietly and
// says so once through the note callback.
#include <QObject>
#include <QString>
#include <functional>
#include <map>

struct ca_context;

namespace lmv::gui {

class DesktopAlert : public QObject {
  Q_OBJECT
 public:
  explicit DesktopAlert(QObject* parent = nullptr);
  ~DesktopAlert() override;

  // The alarm's notification (key: the alarm, so that a repeat replaces it).
  void notify(const QString& key, const QString& title, const QString& body);
  void playSound();
  // A notification or the sound proved impossible; false before they were tried.
  bool notificationsFailed() const { return notificationsFailed_; }
  bool soundFailed() const { return soundFailed_; }
  // Called (on the GUI thread) when one of them fails for the first time.
  void onFailure(std::function<void()> said) { said_ = std::move(said); }

 private:
  std::map<QString, uint> ids_;
  ca_context* sound_ = nullptr;
  bool notificationsFailed_ = false;
  bool soundFailed_ = false;
  std::function<void()> said_;
};

}  // namespace lmv::gui
