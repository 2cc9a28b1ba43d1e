#include "gui/kit/free_window.h"

#include <QEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "base/preferences.h"
#include "ui/window_placement.h"

namespace lmv::gui {
namespace {

// The place window was left at (kept under key), else least-sized beside
// its parent; called before the first show.
void restorePlace(QWidget* window, Preferences* preferences, const char* key, QSize least) {
  window->resize(window->sizeHint().expandedTo(least));
  if (preferences) {
    const QStringList parts = QString::fromStdString(preferences->value(key)).split(QLatin1Char(' '));
    if (parts.size() == 4) {
      const QRect r(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
      if (r.width() > 100 && r.height() > 100) {
        window->setGeometry(r);
        return;
      }
    }
  }
  if (QWidget* parent = window->parentWidget()) window->move(parent->frameGeometry().topRight() + QPoint(8, 0));
}

// Wholly on the screen, frame included: smaller than the screen first, then
// moved inside it.
void keepOnScreen(QWidget* window) {
  QScreen* s = window->screen();
  if (!s) return;
  const QRect a = s->availableGeometry();
  const QMargins m = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
  const QSize room(a.width() - m.left() - m.right(), a.height() - m.top() - m.bottom());
  if (window->width() > room.width() || window->height() > room.height())
    window->resize(window->size().boundedTo(room));
  const QRect g = window->geometry();
  const IntRect inside =
      keepInside({g.left(), g.top(), g.right() + 1, g.bottom() + 1}, {m.left(), m.top(), m.right(), m.bottom()},
                 {a.left(), a.top(), a.right() + 1, a.bottom() + 1});
  if (inside.left != g.left() || inside.top != g.top()) window->move(inside.left, inside.top);
}

// The window manager frames a window some time after it is shown; until
// then its frame's margins read as none, and a window placed by them would
// have its title bar off the screen. This keeps the window on the screen
// once more at the first move or resize that knows its frame, then goes.
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        window_->windowHandle() && !window_->windowHandle()->frameMargins().isNull()) {
      window_->removeEventFilter(this);
      QTimer::singleShot(0, window_, [window = window_] { keepOnScreen(window); });
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void WindowPlace::show() {
  const bool first = !placed_;
  if (first) {
    placed_ = true;
    restorePlace(window_, preferences_, key_, least_);
    new FrameWatch(window_);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  if (first) QTimer::singleShot(0, window_, [window = window_] { keepOnScreen(window); });
}

void WindowPlace::keep() const {
  if (!placed_ || !preferences_) return;
  const QRect g = window_->geometry();
  preferences_->setValue(
      key_, QStringLiteral("%1 %2 %3 %4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()).toStdString());
}

QString spoken(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)|\\.\\.\\.$")));
  return caption.remove(QLatin1Char('&')).trimmed();
}

void showValue(QLabel* label, const QString& value) {
  label->setText(value);
  label->setAccessibleDescription(value);
}

}  // namespace lmv::gui
