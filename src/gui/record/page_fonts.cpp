/*
 * Fits fonts to pixel widths: widthScale derives a horizontal scale from the average advance of
 * the ten digits, and fontFitting shrinks a font's pixel size until a sample fits.
 */
#include "gui/record/page_fonts.h"

#include <QFontMetricsF>
#include <algorithm>

namespace lmv::gui {
namespace {

constexpr int kSmallestPixels = 8;

}  // namespace

double widthScale(const QFont& font, int averageWidth) {
  const double natural = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) / 10.0;
  if (natural <= 0 || averageWidth <= 0) return 1.0;
  return std::min(1.0, averageWidth / natural);
}

QFont fontFitting(const QFont& font, const QString& sample, int width) {
  QFont fitted = font;
  // Stops at 8 pixels even if the sample still overflows; a font set in points has pixelSize -1
  // and is returned unchanged.
  while (fitted.pixelSize() > kSmallestPixels && QFontMetricsF(fitted).horizontalAdvance(sample) > width) {
    fitted.setPixelSize(fitted.pixelSize() - 1);
  }
  return fitted;
}

}  // namespace lmv::gui
