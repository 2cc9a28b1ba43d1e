#pragma once
// A PDF file of the program: A4 pages with 18 mm margins at 300 dots per
// inch, titled and signed by Lumetrevisor, its texts in the program's face
// (which has the Japanese letters; the writer embeds the letters used).
// Painting starts with a QPainter on writer() (or QTextDocument::print);
// the file is complete when the document is destroyed.
#include <QFont>
#include <QPdfWriter>
#include <QRectF>
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace lmv::render {

class PdfDocument {
 public:
  PdfDocument(const QString& path, const QString& title);
  // Into a device, for a file that is put in place only once it is whole.
  PdfDocument(QIODevice* device, const QString& title);

  QPdfWriter& writer() { return writer_; }

  // The page inside the margins, in the writer's dots, from (0, 0): where a
  // QPainter on writer() draws.
  QRectF pageRect() const;

  // The program's face at pointSize points.
  static QFont font(qreal pointSize);

 private:
  void setUp(const QString& title);

  QPdfWriter writer_;
};

// A document made in memory: draw paints it on the document it is given;
// empty when draw says it could not.
QByteArray pdfInMemory(const QString& title, const std::function<bool(PdfDocument&)>& draw);

// Puts a document made in memory at path, replacing a file there only once
// the new one is whole; the reason when it could not (or when bytes is
// empty: the document could not be drawn).
std::optional<std::string> writePdfFile(const std::string& path, const QByteArray& bytes);

}  // namespace lmv::render
