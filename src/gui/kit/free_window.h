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

// A resizable window's place, kept under key between runs.
class WindowPlace {
 public:
  WindowPlace(QWidget* window, Preferences* preferences, const char* key, QSize least)
      : window_(window), preferences_(preferences), key_(key), least_(least) {}

  // Shows the window raised and active: the first time where it was left
  // (else least-sized beside its parent), then, once the window manager
  // has framed it, wholly on the screen.
  void show();
  // Keeps where the window is, once it has been shown.
  void keep() const;

 private:
  QWidget* window_;
  Preferences* preferences_;
  const char* key_;
  QSize least_;
  bool placed_ = false;
};

// A caption as a screen reader should say it: without the mnemonic, its
// Japanese "(&X)" form and trailing dots.
QString spoken(QString caption);

// A value display's text, also its accessible description.
void showValue(QLabel* label, const QString& value);

}  // namespace lmv::gui
