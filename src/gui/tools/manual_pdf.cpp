// Prints a Markdown manual to PDF with Qt's own writer, in the CJK-capable
// face the program uses, so that the Japanese manual needs no other tools.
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

  {
    lmv::render::PdfDocument pdf(pdfPath,
                                 markdown.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('#')).trimmed());
    QTextDocument doc;
    doc.setDefaultFont(lmv::render::PdfDocument::font(10.5));
    doc.setMarkdown(markdown);
    doc.print(&pdf.writer());
  }
  return QFile::exists(pdfPath);
}
