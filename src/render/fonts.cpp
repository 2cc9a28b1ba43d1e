/*
 * Builds the program's QFont objects from the face names in fonts.h, checks the installed families
 * for the two document faces, and shrinks or narrows fonts to a width. The gothic family name is
 * registered as an alias of kFontFamily lazily, on the first gothicFont call, so it is in place
 * before that font is ever matched. Fonts for paper list kLatinFamily ahead of kFontFamily.
 */
#include "render/fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>

namespace lmv::render {
namespace {

constexpr int kPageFontPixels = 12;
constexpr int kSmallestPixels = 8;

QString family() { return QString::fromLatin1(kFontFamily); }


// A function-local static initialiser runs once, even with concurrent callers, so the substitution
// is inserted only on the first call.
void substituteOnce() {
  static const bool done = [] {
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), family());
    return true;
  }();
  (void)done;
}

}  // namespace

QFont programFont(int pixelSize, bool italic) {
  QFont f(family());
  f.setPixelSize(pixelSize);
  f.setItalic(italic);
  f.setWeight(QFont::Normal);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

namespace {

QFont plainFamilies() {
  QFont f;
  // Families are tried in list order: Latin letters and digits come from kLatinFamily, and
  // everything else falls back to kFontFamily.
  f.setFamilies(QStringList{QString::fromLatin1(kLatinFamily), family()});
  // Any letter spacing set keeps Qt from joining letters into ligatures:
  // "ffi" stays three letters that a reader of the PDF can search for.
  f.setLetterSpacing(QFont::PercentageSpacing, 100);
  return f;
}

}  // namespace

QFont documentFont(qreal pointSize) {
  QFont f = plainFamilies();
  f.setPointSizeF(pointSize);
  return f;
}

QFont plainFont(int pixelSize) {
  QFont f = plainFamilies();
  f.setPixelSize(pixelSize);
  return f;
}

QFont gothicFont(int pixelSize) {
  substituteOnce();
  QFont font(QStringLiteral("MS UI Gothic"));
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Normal);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

QFont pageFont() { return gothicFont(kPageFontPixels); }

double widthScale(const QFont& font, int averageWidth) {
  // The natural width is the mean advance of the ten digits. For example, a natural width of 7.5
  // with averageWidth 6 gives 0.8. A wider target gives 1, because fonts are never widened.
  const double natural = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) / 10.0;
  if (natural <= 0 || averageWidth <= 0) return 1.0;
  return std::min(1.0, averageWidth / natural);
}

std::vector<MissingFont> missingDocumentFonts() {
  const QStringList installed = QFontDatabase::families();
  std::vector<MissingFont> missing;
  for (const MissingFont face : {MissingFont{kFontFamily, kFontPackage}, MissingFont{kLatinFamily, kLatinPackage}}) {
    const QString family = QString::fromLatin1(face.family.data(), qsizetype(face.family.size()));
    if (!installed.contains(family, Qt::CaseInsensitive)) missing.push_back(face);
  }
  return missing;
}

std::optional<std::string> missingFontMessage(int language) {
  const std::vector<MissingFont> missing = missingDocumentFonts();
  if (missing.empty()) return std::nullopt;
  return missingFontsText(missing, language);
}

QFont fontFitting(const QFont& font, const QString& sample, int width) {
  QFont fitted = font;
  // Shrinks one pixel at a time and stops at kSmallestPixels even if sample still overflows. A
  // font sized in points reports pixelSize -1, so the loop leaves it unchanged.
  while (fitted.pixelSize() > kSmallestPixels && QFontMetricsF(fitted).horizontalAdvance(sample) > width) {
    fitted.setPixelSize(fitted.pixelSize() - 1);
  }
  return fitted;
}

}  // namespace lmv::render
