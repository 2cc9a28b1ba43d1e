#include "gui/kit/free_window.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include "base/preferences.h"
#include "ui/window_placement.h"

namespace lmv::gui {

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

void keepPlace(const QWidget* window, Preferences* preferences, const char* key) {
  if (!preferences) return;
  const QRect g = window->geometry();
  preferences->setValue(
      key, QStringLiteral("%1 %2 %3 %4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()).toStdString());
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
