#pragma once
// Fitting the record pages' fonts (gui/kit/fonts.h) to their boxes.
#include <QFont>
#include <QString>

#include "gui/kit/fonts.h"

namespace lmv::gui {

// The horizontal scale (at most 1) that gives font an average character
// width of averageWidth pixels, measured on the digits.
double widthScale(const QFont& font, int averageWidth);

// font, made smaller when needed so that sample fits into width pixels.
QFont fontFitting(const QFont& font, const QString& sample, int width);

}  // namespace lmv::gui
