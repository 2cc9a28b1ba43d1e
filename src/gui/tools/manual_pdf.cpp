// Prints a Markdown manual to PDF with Qt's own writer, in the CJK-capable
// face the program uses, so that the Japanese manual needs no other tools.
#include <QBuffer>
#include <QFile>
#include <QTextDocument>

#include <cstdio>

#include "render/pdf_document.h"

bool printManual(const QString& markdownPath, const QString& pdfPath) {
  QFile in(markdownPath);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(markdownPath));
    return false;
  }
  const QString markdown = QString::fromUtf8(in.readAll());

  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    lmv::render::PdfDocument pdf(&buffer,
                                 markdown.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('#')).trimmed());
    QTextDocument doc;
    doc.setDefaultFont(lmv::render::PdfDocument::font(10.5));
    doc.setMarkdown(markdown);
    doc.print(&pdf.writer());
  }
  // The manual replaces an earlier one only once it is whole; a manual left
  // from an earlier build never passes for this one.
  if (const auto error = lmv::render::writePdfFile(pdfPath.toStdString(), bytes)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(pdfPath), error->c_str());
    return false;
  }
  return true;
}
