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
QFont face(int pixels, bool italic = false) { return render::programFont(pixels, italic); }

}  // namespace

QFont dialogFont() { return face(kDialogFontPixels); }
QFont valueFont() { return face(kValueFontPixels); }
QFont unitFont() { return face(kUnitFontPixels); }
QFont footCandleUnitFont() { return face(kFootCandleFontPixels, true); }

}  // namespace lmv::gui
