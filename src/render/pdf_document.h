#pragma once
// A PDF file of the program: A4 pages with 18 mm margins at 300 dots per
// inch, titled and signed by Lumetrevisor, its texts in the program's face
// (which has the Japanese letters; the writer embeds the letters used).
// Painting starts with a QPainter on writer() (or QTextDocument::print);
// the file is complete when the document is destroyed. Every text drawn on
// it is told to laidOut() as well: a reader of the file (a search, a copy,
// pdftotext) then gets exactly that text back (see pdf_text_map.h).
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPdfWriter>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "render/pdf_text_map.h"

namespace lmv::render {

class PdfDocument {
 public:
  PdfDocument(const QString& path, const QString& title);
  // Into a device, for a file that is put in place only once it is whole.
  PdfDocument(QIODevice* device, const QString& title);
  // Puts the document, its text maps set from the letters laid out, into
  // its file or device.
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  QPdfWriter& writer() { return *writer_; }

  // A text drawn on the document.
  void laidOut(const QString& text) { letters_.add(text); }

  // The page inside the margins, in the writer's dots, from (0, 0): where a
  // QPainter on writer() draws.
  QRectF pageRect() const;

  // The program's face at pointSize points.
  static QFont font(qreal pointSize);

 private:
  void setUp(const QString& title);

  QString path_;
  QIODevice* device_ = nullptr;
  // The writer writes into bytes_ until the document ends.
  QByteArray bytes_;
  QBuffer buffer_{&bytes_};
  std::unique_ptr<QPdfWriter> writer_;
  LaidOutLetters letters_;
};

// A document made in memory: draw paints it on the document it is given;
// empty when draw says it could not, or when a face of the program's pages
// is missing (missingFontMessage() says which): never a page of boxes.
QByteArray pdfInMemory(const QString& title, const std::function<bool(PdfDocument&)>& draw);

// Puts a document made in memory at path, replacing a file there only once
// the new one is whole; the reason when it could not (or when bytes is
// empty: the document could not be drawn).
std::optional<std::string> writePdfFile(const std::string& path, const QByteArray& bytes);

}  // namespace lmv::render
