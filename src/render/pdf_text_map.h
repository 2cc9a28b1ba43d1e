#pragma once
// The text a reader gets back from the program's PDFs (a search, a copy,
// pdftotext). Qt's PDF writer maps every glyph of an embedded font back to a
// character (the font's ToUnicode map) by taking the lowest code point that
// the face's character map shows with that glyph. A face often shows several
// characters with one glyph, and the lowest is then seldom the one laid out:
// Noto Sans CJK draws 山 (U+5C71) with the glyph of the Kangxi radical ⼭
// (U+2F2D), ・ (U+30FB) with that of ‧ (U+2027), ／ (U+FF0F) with that of ∕
// (U+2215), a space with that of a tab; the reader finds ⼭ where 山 was
// written. withTextMaps() gives each such glyph the letter the document laid
// out with it; everything else in the file stays as the writer made it.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace lmv::render {

// The letters laid out on a document, each once, in the order first met.
class LaidOutLetters {
 public:
  void add(const QString& text);
  const std::vector<char32_t>& letters() const { return letters_; }

 private:
  std::vector<uint64_t> seen_;  // one bit per code point
  std::vector<char32_t> letters_;
};

// pdf, as Qt's writer made it, with the map of every embedded font giving
// each glyph the character among letters that the face shows with it (when
// several are, the ideograph rather than its radical, the letter rather
// than its compatibility form). A glyph none of letters is shown with keeps
// the writer's character; a file not laid out as Qt writes it is returned
// unchanged.
QByteArray withTextMaps(const QByteArray& pdf, const LaidOutLetters& letters);

}  // namespace lmv::render
