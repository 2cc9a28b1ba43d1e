#pragma once
// The fonts of every window. The templates were made for "MS UI Gothic";
// it is shown with Noto Sans CJK JP, which draws Latin and Japanese, at sizes
// whose line height fits the template's label heights. Fonts are never given
// a stretch: the font matcher would pick another (condensed) family for it.
#include <QFont>

#include "render/fonts.h"

namespace lmv::gui {

// The face every font of the program uses, named where the painters name
// it; the record pages' fonts are the painters' too.
using render::kFontFamily;
using render::gothicFont;
using render::pageFont;
using render::fontFitting;
using render::widthScale;

// The main window's and its dialogs' template font ("MS UI Gothic" 9 points).
QFont dialogFont();
// The large measured value (1004).
QFont valueFont();
// The unit (1012) and the AD value (1003): upright, and the italic
// foot-candle face.
QFont unitFont();
QFont footCandleUnitFont();

}  // namespace lmv::gui
