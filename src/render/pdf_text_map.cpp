/*
 * Rewrites the ToUnicode maps of a PDF written by Qt so that each glyph maps back to the letter
 * the document laid out with it. withTextMaps parses the cross-reference table into objects
 * (layoutOf), then looks for short Type0 font dictionaries, reading each one's BaseFont and the
 * object number of its ToUnicode map. It finds the installed face by PostScript name, reads that
 * map, swaps in the preferred laid-out letter for each glyph and writes the map back. Finally it
 * writes every object again in order and rewrites the table's offsets and startxref.
 * LaidOutLetters, filled as text is drawn, supplies the letters, each once.
 */
#include "render/pdf_text_map.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <optional>

namespace lmv::render {
namespace {

// ---- The file's objects, found through its cross-reference table ----------

struct PdfObject {
  // The object number: the subsection's first number plus the entry's index.
  int number = 0;
  qsizetype offset = 0;   // where "N 0 obj" starts
  qsizetype end = 0;      // where the next object (or the table) starts
  qsizetype entryAt = 0;  // where the table's ten digits of offset stand
};

// xrefAt is the offset of the "xref" keyword; objects lists only entries marked in use.
struct PdfLayout {
  qsizetype xrefAt = 0;
  std::vector<PdfObject> objects;  // in use, by offset
};

// NUL and form feed count as white space, as in PDF syntax.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// Skips white space, then reads decimal digits and leaves at just past them. For example, "
// 0000012345 " gives 12345. It returns nullopt when there is no digit or more than 12 digits,
// which keeps toLongLong in range.
std::optional<qsizetype> numberAt(const QByteArray& bytes, qsizetype& at) {
  while (at < bytes.size() && isSpace(bytes[at])) ++at;
  const qsizetype start = at;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at;
  if (at == start || at - start > 12) return std::nullopt;
  return bytes.mid(start, at - start).toLongLong();
}

// The objects of a file with one cross-reference table (as Qt writes it);
// nullopt for anything else.
std::optional<PdfLayout> layoutOf(const QByteArray& pdf) {
  // The last startxref is used, because the file's end points to the table; 9 is the keyword's
  // length.
  qsizetype at = pdf.lastIndexOf("startxref");
  if (at < 0) return std::nullopt;
  at += 9;
  const auto xref = numberAt(pdf, at);
  // The offset must fall inside the file and point at the "xref" keyword.
  if (!xref || *xref <= 0 || *xref >= pdf.size() || !pdf.mid(*xref, 4).startsWith("xref")) return std::nullopt;
  PdfLayout layout;
  layout.xrefAt = *xref;
  at = *xref + 4;
  // Each subsection is a first object number and a count, followed by that many entries; the loop
  // ends at "trailer".
  for (;;) {
    while (at < pdf.size() && isSpace(pdf[at])) ++at;
    if (pdf.mid(at, 7) == "trailer") break;
    const auto first = numberAt(pdf, at);
    const auto count = numberAt(pdf, at);
    if (!first || !count) return std::nullopt;
    while (at < pdf.size() && isSpace(pdf[at])) ++at;
    for (qsizetype i = 0; i < *count; ++i, at += 20) {
      // An entry is 20 bytes: a ten-digit offset, a space, a five-digit generation, a space, n or
      // f at byte 17, and a two-byte end of line.
      if (at + 20 > pdf.size()) return std::nullopt;
      // Free entries (f) have no object to find.
      if (pdf[at + 17] != 'n') continue;
      qsizetype digits = at;
      const auto offset = numberAt(pdf, digits);
      // The offset must be exactly ten digits (digits lands at at + 10) and must lie before the
      // table.
      if (!offset || digits != at + 10 || *offset >= layout.xrefAt) return std::nullopt;
      layout.objects.push_back({int(*first + i), *offset, 0, at});
    }
  }
  // Once sorted by offset, each object ends where the next begins, and the last ends at the table.
  std::sort(layout.objects.begin(), layout.objects.end(),
            [](const PdfObject& a, const PdfObject& b) { return a.offset < b.offset; });
  for (size_t i = 0; i < layout.objects.size(); ++i) {
    PdfObject& o = layout.objects[i];
    o.end = i + 1 < layout.objects.size() ? layout.objects[i + 1].offset : layout.xrefAt;
    const QByteArray header = QByteArray::number(o.number) + " 0 obj";
    // Each offset must start with its own "N 0 obj" header; otherwise the layout is not as Qt
    // writes it.
    if (o.end - o.offset < header.size() || pdf.mid(o.offset, header.size()) != header) return std::nullopt;
  }
  return layout;
}

// ---- ToUnicode maps ---------------------------------------------------------

using CharacterMap = std::map<uint32_t, QString>;  // glyph (CID) -> text

// Hex strings stay whole with their angle brackets, and "[" and "]" become tokens of their own. An
// unclosed "<" gives no tokens at all, so readMap then returns an empty map and nothing is
// changed.
std::vector<QByteArray> tokensOf(const QByteArray& cmap) {
  std::vector<QByteArray> tokens;
  for (qsizetype i = 0; i < cmap.size();) {
    const char c = cmap[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '<' || c == '[' || c == ']') {
      const qsizetype close = c == '<' ? cmap.indexOf('>', i) : i;
      if (close < 0) return {};
      tokens.push_back(cmap.mid(i, close - i + 1));
      i = close + 1;
    } else {
      const qsizetype start = i;
      while (i < cmap.size() && !isSpace(cmap[i]) && cmap[i] != '<' && cmap[i] != '[' && cmap[i] != ']') ++i;
      tokens.push_back(cmap.mid(start, i - start));
    }
  }
  return tokens;
}

bool isHex(const QByteArray& token) { return token.size() >= 2 && token.front() == '<' && token.back() == '>'; }

// For example, "<0041>" gives 0x41.
uint32_t codeOf(const QByteArray& hex) { return hex.mid(1, hex.size() - 2).toUInt(nullptr, 16); }

// Reads groups of four hex digits as UTF-16 units, dropping any shorter leftover, and adds step to
// the last unit for bfrange entries. For example, "<5C71>" with step 2 gives U+5C73.
QString textOf(const QByteArray& hex, uint32_t step = 0) {
  const QByteArray digits = hex.mid(1, hex.size() - 2);
  QString text;
  for (qsizetype i = 0; i + 4 <= digits.size(); i += 4) text += QChar(char16_t(digits.mid(i, 4).toUInt(nullptr, 16)));
  if (!text.isEmpty()) text.back() = QChar(char16_t(text.back().unicode() + step));
  return text;
}

// The map's bfchar and bfrange entries; nullopt when it holds anything else
// than those.
std::optional<CharacterMap> readMap(const QByteArray& cmap) {
  const std::vector<QByteArray> t = tokensOf(cmap);
  CharacterMap map;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == "beginbfchar") {
      for (++i; i < t.size() && t[i] != "endbfchar"; i += 2) {
        if (i + 1 >= t.size() || !isHex(t[i]) || !isHex(t[i + 1])) return std::nullopt;
        map[codeOf(t[i])] = textOf(t[i + 1]);
      }
    } else if (t[i] == "beginbfrange") {
      for (++i; i < t.size() && t[i] != "endbfrange";) {
        if (i + 2 >= t.size() || !isHex(t[i]) || !isHex(t[i + 1])) return std::nullopt;
        const uint32_t low = codeOf(t[i]), high = codeOf(t[i + 1]);
        // Reversed ranges and ranges of more than 0x10000 codes are refused, which bounds the loop
        // below.
        if (high < low || high - low > 0xFFFF) return std::nullopt;
        i += 2;
        if (isHex(t[i])) {
          // For example, <0010> <0012> <0041> maps 0x10 to A, 0x11 to B and 0x12 to C.
          for (uint32_t code = low; code <= high; ++code) map[code] = textOf(t[i], code - low);
          ++i;
        } else if (t[i] == "[") {
          uint32_t code = low;
          for (++i; i < t.size() && t[i] != "]"; ++i, ++code) {
            if (!isHex(t[i])) return std::nullopt;
            map[code] = textOf(t[i]);
          }
          // This skips the closing "]".
          ++i;
        } else {
          return std::nullopt;
        }
      }
    }
  }
  return map;
}

// Each UTF-16 unit becomes four uppercase hex digits, so a surrogate pair gives eight.
QByteArray hexOf(const QString& text) {
  QByteArray hex;
  for (const QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex;
}

// The whole map is written as bfchar entries over a two-byte codespace. For example, 250 entries
// make blocks of 100, 100 and 50.
QByteArray writeMap(const CharacterMap& map) {
  QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\n"
      "begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n"
      "1 begincodespacerange\n"
      "<0000> <FFFF>\n"
      "endcodespacerange\n";
  // At most 100 entries to a block.
  auto it = map.begin();
  while (it != map.end()) {
    QByteArray block;
    int n = 0;
    for (; it != map.end() && n < 100; ++it, ++n)
      block +=
          "<" + QByteArray::number(it->first, 16).rightJustified(4, '0').toUpper() + "> <" + hexOf(it->second) + ">\n";
    cmap += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
  }
  cmap +=
      "endcmap\n"
      "CMapName currentdict /CMap defineresource pop\n"
      "end\n"
      "end\n";
  return cmap;
}

// ---- The faces ---------------------------------------------------------------

// The PostScript name in the face's name table (name 6), as the writer names
// the face in the file.
QByteArray postscriptNameOf(const QRawFont& face) {
  // Reads the OpenType name table: the record count at byte 2, the string storage offset at byte
  // 4, then 12-byte records from byte 6. u16 gives -1 outside the table, and such records are
  // skipped.
  const QByteArray table = face.fontTable("name");
  const auto u16 = [&](qsizetype at) {
    return at >= 0 && at + 2 <= table.size() ? int(uchar(table[at])) << 8 | int(uchar(table[at + 1])) : -1;
  };
  const int count = u16(2), strings = u16(4);
  for (int i = 0; i < count; ++i) {
    const qsizetype record = 6 + 12 * qsizetype(i);
    const int platform = u16(record), name = u16(record + 6), length = u16(record + 8), offset = u16(record + 10);
    if (name != 6 || length <= 0 || offset < 0 || strings + offset + length > table.size()) continue;
    const QByteArray raw = table.mid(strings + offset, length);
    // A Macintosh-platform name is single-byte. The others are UTF-16BE, and keeping the low byte
    // of each unit recovers an ASCII name.
    if (platform == 1) return raw;
    QByteArray ascii;  // UTF-16BE of an ASCII name
    for (qsizetype k = 1; k < raw.size(); k += 2) ascii += raw[k];
    return ascii;
  }
  return {};
}

// The installed face the writer named postscriptName; invalid when none.
QRawFont faceNamed(const QByteArray& postscriptName) {
  // A family is tried only when its name, lowercased with spaces removed, begins the wanted name.
  // Spaces in a face's own name are compared as underscores.
  const QString wanted = QString::fromLatin1(postscriptName).toLower();
  for (const QString& family : QFontDatabase::families()) {
    if (!wanted.startsWith(QString(family).remove(QLatin1Char(' ')).toLower())) continue;
    for (const QString& style : QFontDatabase::styles(family)) {
      const QRawFont face = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
      if (face.isValid() && postscriptNameOf(face).replace(' ', '_') == postscriptName) return face;
    }
  }
  return {};
}

// Returns 0, the glyph setLetters treats as none, when the face has no glyph. Room for two glyphs
// allows a letter beyond the BMP, which is two UTF-16 units.
quint32 glyphOf(const QRawFont& face, char32_t letter) {
  const QString text = QString::fromUcs4(&letter, 1);
  quint32 glyphs[2] = {0, 0};
  int count = 2;
  if (!face.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) || count < 1) return 0;
  return glyphs[0];
}

// This range covers the CJK Radicals Supplement and Kangxi Radicals blocks.
bool isRadical(char32_t c) { return c >= 0x2E80 && c <= 0x2FDF; }

// Of several letters laid out with one glyph: the ideograph rather than its
// radical, the letter rather than its compatibility form, else the lowest.
char32_t preferred(std::vector<char32_t> letters) {
  std::sort(letters.begin(), letters.end());
  for (const char32_t c : letters) {
    const QString text = QString::fromUcs4(&c, 1);
    if (!isRadical(c) && text.normalized(QString::NormalizationForm_KC) == text) return c;
  }
  return letters.front();
}

// The font's map with every glyph that letters are shown with giving that
// letter; false when nothing changes.
bool setLetters(CharacterMap& map, const QRawFont& face, const std::vector<char32_t>& letters) {
  // Laid-out letters are grouped by the glyph the face shows them with; letters with no glyph are
  // dropped.
  QHash<quint32, std::vector<char32_t>> byGlyph;
  for (const char32_t c : letters)
    if (const quint32 glyph = glyphOf(face, c)) byGlyph[glyph].push_back(c);
  bool changed = false;
  for (auto& [code, text] : map) {
    const QList<uint> written = text.toUcs4();
    // Code 0 and entries of several characters, such as ligatures, are left as the writer made
    // them.
    if (code == 0 || written.size() != 1) continue;
    // The glyph is the one the face shows the written character with, so only letters sharing that
    // glyph can replace it.
    const auto laidOut = byGlyph.constFind(glyphOf(face, written[0]));
    if (laidOut == byGlyph.constEnd()) continue;
    const char32_t letter = preferred(*laidOut);
    if (letter == written[0]) continue;
    text = QString::fromUcs4(&letter, 1);
    changed = true;
  }
  return changed;
}

// A linear search, run once per font found.
const PdfObject* objectNumbered(const PdfLayout& layout, int number) {
  for (const PdfObject& o : layout.objects)
    if (o.number == number) return &o;
  return nullptr;
}

// The ToUnicode object anew with the map, or empty when the map stays.
QByteArray correctedObject(const QByteArray& pdf, const PdfObject& object, const QRawFont& face,
                           const std::vector<char32_t>& letters) {
  // The body runs up to the next object, so it includes the stream and endobj.
  const QByteArray body = pdf.mid(object.offset, object.end - object.offset);
  qsizetype start = body.indexOf("stream");
  const qsizetype stop = body.lastIndexOf("endstream");
  if (start < 0 || stop < start) return {};
  start += 6;
  // The data starts after the end of line that follows "stream", which may be CRLF or LF.
  if (body.mid(start, 2) == "\r\n")
    start += 2;
  else if (body.mid(start, 1) == "\n")
    ++start;
  if (body.left(start).contains("/Filter")) return {};  // the writer leaves its maps uncompressed
  auto map = readMap(body.mid(start, stop - start));
  // An unreadable map, or one that needs no change, keeps the original object.
  if (!map || !setLetters(*map, face, letters)) return {};
  const QByteArray cmap = writeMap(*map);
  // The new object keeps the number and generation 0 and gives its Length directly, so it refers
  // to no other object.
  return QByteArray::number(object.number) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" +
         cmap + "\nendstream\nendobj\n";
}

}  // namespace

void LaidOutLetters::add(const QString& text) {
  // The bitset is sized on first use: (0x110000 + 63) / 64 = 17408 words cover every code point.
  if (seen_.empty()) seen_.assign((0x110000 + 63) / 64, 0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    // A surrogate pair is recorded as one code point; a lone surrogate is recorded as itself.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    // Line breaks and tabs are laid out as room, not as a glyph of their own.
    if (c < 0x20) continue;
    uint64_t& word = seen_[c / 64];
    const uint64_t bit = uint64_t(1) << (c % 64);
    if (word & bit) continue;
    word |= bit;
    letters_.push_back(c);
  }
}

QByteArray withTextMaps(const QByteArray& pdf, const LaidOutLetters& letters) {
  const auto layout = layoutOf(pdf);
  // A file that cannot be parsed, or a document with no letters, is returned as it came.
  if (!layout || letters.letters().empty()) return pdf;
  // The new map of each font's ToUnicode object, by the object's number.
  std::map<int, QByteArray> replaced;
  // A font dictionary may give BaseFont before or after Subtype Type0, so the name is captured in
  // group 1 or group 2.
  static const QRegularExpression type0(
      QStringLiteral(
          R"(/Subtype\s*/Type0\b.*?/BaseFont\s*/([^\s/<>\[\]()]+)|/BaseFont\s*/([^\s/<>\[\]()]+).*?/Subtype\s*/Type0\b)"),
      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression toUnicode(QStringLiteral(R"(/ToUnicode\s+(\d+)\s+0\s+R)"));
  for (const PdfObject& font : layout->objects) {
    // A font's dictionary is short; the long objects are streams.
    if (font.end - font.offset > 4096) continue;
    const QString dictionary = QString::fromLatin1(pdf.mid(font.offset, font.end - font.offset));
    // This cheap check comes before the regular expressions.
    if (!dictionary.contains(QLatin1String("/Type0"))) continue;
    const auto name = type0.match(dictionary);
    const auto map = toUnicode.match(dictionary);
    if (!name.hasMatch() || !map.hasMatch()) continue;
    // The ToUnicode reference must name an object that is in use.
    const PdfObject* object = objectNumbered(*layout, map.captured(1).toInt());
    if (!object) continue;
    const QByteArray postscriptName = (name.captured(1).isEmpty() ? name.captured(2) : name.captured(1)).toLatin1();
    const QRawFont face = faceNamed(postscriptName);
    if (!face.isValid()) continue;
    const QByteArray corrected = correctedObject(pdf, *object, face, letters.letters());
    if (!corrected.isEmpty()) replaced[object->number] = corrected;
  }
  if (replaced.empty()) return pdf;

  // The objects in their order, each at its new offset, then the table with
  // the new offsets.
  QByteArray out = pdf.left(layout->objects.empty() ? layout->xrefAt : layout->objects.front().offset);
  out.reserve(pdf.size() + 4096);
  std::map<int, qsizetype> moved;
  // Objects keep their offset order. A replaced object can change size, which shifts every later
  // offset, so each new offset is recorded.
  for (const PdfObject& o : layout->objects) {
    moved[o.number] = out.size();
    const auto r = replaced.find(o.number);
    out += r != replaced.end() ? r->second : pdf.mid(o.offset, o.end - o.offset);
  }
  const qsizetype xrefAt = out.size();
  QByteArray tail = pdf.mid(layout->xrefAt);
  // Each entry's ten digits are overwritten with the same number of digits, so the other entries
  // stay where they were. For example, an object moved to 1234 gets 0000001234.
  for (const PdfObject& o : layout->objects)
    tail.replace(o.entryAt - layout->xrefAt, 10, QByteArray::number(moved[o.number]).rightJustified(10, '0'));
  // The white space and number after startxref are replaced by a newline and the table's new
  // offset.
  qsizetype at = tail.lastIndexOf("startxref") + 9;
  const qsizetype numberStart = at;
  // Without a readable number here the whole file is returned unchanged, never half rewritten.
  if (!numberAt(tail, at)) return pdf;
  tail.replace(numberStart, at - numberStart, "\n" + QByteArray::number(xrefAt));
  out += tail;
  return out;
}

}  // namespace lmv::render
