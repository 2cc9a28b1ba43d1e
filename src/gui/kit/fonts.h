#pragma once
// The fonts of every window. The templates were made for "MS UI Gothic";
// it is shown with Noto Sans CJK JP, which draws Latin and Japanese, at sizes
// whose line height fits the template's label heights. Fonts are never given
// a stretch: the font matcher would pick another (condensed) family for it.
#include <QFont>

namespace lmv::gui {

// The face every font of the program uses.
inline constexpr char kFontFamily[] = "Noto Sans CJK JP";

// The main window's and its dialogs' template font ("MS UI Gothic" 9 points).
QFont dialogFont();
// The large measured value (1004).
QFont valueFont();
// The unit (1012) and the AD value (1003): upright, and the italic
// foot-candle face.
QFont unitFont();
QFont footCandleUnitFont();

// "MS UI Gothic" of the given pixel size, as the record pages and the graph
// draw it.
QFont gothicFont(int pixelSize);
// The record pages' dialog font: "MS UI Gothic" 12 pixels.
QFont pageFont();

}  // namespace lmv::gui
