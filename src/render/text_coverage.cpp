/*
 * Checks text against the two faces the reports draw with, one Unicode code point at a time rather
 * than one UTF-16 unit at a time. undrawableCharacters and undrawableFact find what to refuse,
 * characterList names it for a message, and drawableText replaces it with its code. All of them go
 * through drawable, whose faces are loaded the first time a thread meets a non-ASCII character.
 */
#include "render/text_coverage.h"

#include <QRawFont>
#include <algorithm>
#include <cstdio>

#include "render/fonts.h"

namespace lmv::render {
namespace {

// Whether one of the faces has a glyph for c. The faces are loaded once per
// thread (a report is drawn on a thread of its own).
bool drawable(char32_t c) {
  // ASCII returns before the faces are touched, so a plain text never loads a font.
  if (c < 0x80) return true;  // both faces have ASCII
  thread_local const QRawFont latin = QRawFont::fromFont(QFont(QString::fromLatin1(kLatinFamily)));
  thread_local const QRawFont program = QRawFont::fromFont(QFont(QString::fromLatin1(kFontFamily)));
  return latin.supportsCharacter(c) || program.supportsCharacter(c);
}

QString codeOf(char32_t c) {
  char buf[16];
  // At least four upper-case hex digits: 0xE9 gives "U+00E9" and 0x1F642 gives "U+1F642".
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return QString::fromLatin1(buf);
}

}  // namespace

std::vector<char32_t> undrawableCharacters(const QString& text) {
  std::vector<char32_t> out;
  for (const char32_t c : text.toUcs4()) {
    if (c == '\t' || c == '\n' || c == '\r' || drawable(c)) continue;
    // A linear search keeps each character once, where it first appears.
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

std::string characterList(const std::vector<char32_t>& characters) {
  QStringList parts;
  for (const char32_t c : characters)
    parts << QString::fromUcs4(&c, 1) + QStringLiteral(" (") + codeOf(c) + QStringLiteral(")");
  return parts.join(QStringLiteral(", ")).toStdString();
}

QString drawableText(const QString& text) {
  bool plain = true;
  // Any surrogate unit is at least 0x80, so only a pure ASCII text skips the rebuild and comes
  // back as it is.
  for (const QChar c : text) plain = plain && c.unicode() < 0x80;
  if (plain) return text;
  QString out;
  for (const char32_t c : text.toUcs4()) {
    if (c == '\t' || c == '\n' || c == '\r' || drawable(c)) {
      out += QString::fromUcs4(&c, 1);
    } else {
      out += QStringLiteral("<") + codeOf(c) + QStringLiteral(">");
    }
  }
  return out;
}

std::optional<SurveyError> undrawableFact(const SurveyFacts& f) {
  std::vector<const std::string*> texts = {&f.areaName, &f.operatorName, &f.note,
                                           &f.client,   &f.siteAddress,  &f.certificateNumber};
  if (f.daylight) {
    const DaylightFacts& d = *f.daylight;
    for (const std::string* t : {&d.outdoorMeter, &d.orientation, &d.windowSizes, &d.glazing, &d.skyState,
                                 &d.obstructions, &d.roomState})
      texts.push_back(t);
  }
  // Texts are tried in the order listed, with the daylight ones after the certificate number, so
  // the error names the first offending text together with its characters.
  for (const std::string* text : texts) {
    const std::vector<char32_t> missing = undrawableCharacters(QString::fromStdString(*text));
    if (!missing.empty()) return SurveyError{SurveyProblem::TextUndrawable, {*text, characterList(missing)}};
  }
  if (f.escape) {
    const std::vector<char32_t> missing = undrawableCharacters(QString::fromStdString(f.escape->routeName));
    if (!missing.empty())
      return SurveyError{SurveyProblem::TextUndrawable, {f.escape->routeName, characterList(missing)}};
  }
  return std::nullopt;
}

}  // namespace lmv::render
