#pragma once
// What the program's resizable windows (the survey and analysis windows)
// share beyond the fixed dialogs: their place kept between runs, always
// wholly on the screen, and captions as a screen reader speaks them.
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

namespace lmv {
class Preferences;
}

namespace lmv::gui {

// The place window was left at (kept under key), else least-sized beside
// its parent; call before the first show.
void restorePlace(QWidget* window, Preferences* preferences, const char* key, QSize least);

// Wholly on the screen, frame included: smaller than the screen first, then
// moved inside it. Call once the window manager has framed the window.
void keepOnScreen(QWidget* window);

// Keeps the window's place under key.
void keepPlace(const QWidget* window, Preferences* preferences, const char* key);

// A caption as a screen reader should say it: without the mnemonic, its
// Japanese "(&X)" form and trailing dots.
QString spoken(QString caption);

// A value display's text, also its accessible description.
void showValue(QLabel* label, const QString& value);

}  // namespace lmv::gui
