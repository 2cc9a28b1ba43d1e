#pragma once
// The program's fonts, on screen and on paper. Every text is drawn in one
// face, Noto Sans CJK JP, which has the Latin and the Japanese letters. The
// dialogs and record pages are laid out for "MS UI Gothic"; that name is
// shown with the same face. Fonts are never given a stretch: the font
// matcher would pick another (condensed) family for it.
#include <QFont>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "ui/font_texts.h"

namespace lmv::render {

// The face every font of the program uses.
inline constexpr const char* kFontFamily = "Noto Sans CJK JP";

// The face of Latin letters and digits in pictures and on paper, before
// kFontFamily: Qt's PDF writer gives some of kFontFamily's Latin glyphs
// (digits among them) no Unicode mapping, so that a value could not be
// copied or searched for in a report.
inline constexpr const char* kLatinFamily = "DejaVu Sans";

// The Debian packages of the two faces (the program's package depends on
// both).
inline constexpr const char* kFontPackage = "fonts-noto-cjk";
inline constexpr const char* kLatinPackage = "fonts-dejavu-core";

// The faces printed pages are set in that this machine lacks, each with its
// package; empty when both are there. Without them Qt would set the text
// in whatever face it finds, or as empty boxes.
std::vector<MissingFont> missingDocumentFonts();

// Why no PDF can be made here, in the language (kLanguageJapanese or
// kLanguageEnglish); nullopt when every face is there. Every PDF writer of
// the program refuses with it rather than print boxes.
std::optional<std::string> missingFontMessage(int language);

// The program's face at the given pixel size, upright or italic.
QFont programFont(int pixelSize, bool italic = false);

// The face of printed pages (kLatinFamily, then kFontFamily) at the given
// point size, without ligatures.
QFont documentFont(qreal pointSize);

// The same face at a pixel size: the texts of survey plans and maps, which
// are drawn on screen and on paper alike.
QFont plainFont(int pixelSize);

// "MS UI Gothic" of the given pixel size.
QFont gothicFont(int pixelSize);

// The record pages' dialog font: "MS UI Gothic" 12 pixels.
QFont pageFont();

// The horizontal scale (at most 1) that gives font an average character
// width of averageWidth pixels, measured on the digits.
double widthScale(const QFont& font, int averageWidth);

// font, made smaller when needed so that sample fits into width pixels.
QFont fontFitting(const QFont& font, const QString& sample, int width);

}  // namespace lmv::render
