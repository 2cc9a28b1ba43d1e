#include "gui/kit/fonts.h"

#include <QString>

namespace lmv::gui {
namespace {

// The template's pixel sizes were made for 1.5 pixels per dialog unit and a
// face with a line height of 1.0 em; Noto's line is about 1.45 em, so the
// sizes are scaled to fit the same boxes.
constexpr int kDialogFontPixels = 11;
constexpr int kValueFontPixels = 56;
constexpr int kUnitFontPixels = 24;
constexpr int kFootCandleFontPixels = 20;
constexpr int kPageFontPixels = 12;

constexpr char kTemplateFamily[] = "MS UI Gothic";

QFont face(int pixels, bool italic = false) {
  QFont f(QString::fromLatin1(kFontFamily));
  f.setPixelSize(pixels);
  f.setItalic(italic);
  f.setWeight(QFont::Normal);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

void substituteOnce() {
  static const bool done = [] {
    QFont::insertSubstitution(QString::fromLatin1(kTemplateFamily), QString::fromLatin1(kFontFamily));
    return true;
  }();
  (void)done;
}

}  // namespace

QFont dialogFont() { return face(kDialogFontPixels); }
QFont valueFont() { return face(kValueFontPixels); }
QFont unitFont() { return face(kUnitFontPixels); }
QFont footCandleUnitFont() { return face(kFootCandleFontPixels, true); }

QFont gothicFont(int pixelSize) {
  substituteOnce();
  QFont font(QString::fromLatin1(kTemplateFamily));
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Normal);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

QFont pageFont() { return gothicFont(kPageFontPixels); }

}  // namespace lmv::gui
