// Prints a Markdown manual to PDF with Qt's own writer, in the CJK-capable
// face the program uses, so that the Japanese manual needs no other tools.
// The pictures it names (![caption](file.png)) come from the pictures
// folder, each as wide as it was grabbed or as the text, whichever is less.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "render/fonts.h"
#include "render/pdf_document.h"
#include "ui/text_table.h"

namespace {

// The document is laid out at the screen's 96 units per inch; the writer
// scales each page onto its own.
constexpr qreal kLayoutDotsPerInch = 96;
constexpr qreal kBodyPoints = 10.5;
constexpr qreal kCaptionPoints = 9;
// Below the text of each page: its number.
constexpr qreal kFooterMillimetres = 8;
// Layouts tried at most for headings that would end a page.
constexpr int kLayoutPasses = 6;

// A block that holds a picture and nothing else.
bool pictureOnly(const QTextBlock& block) {
  bool picture = false;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.charFormat().isImageFormat())
      picture = true;
    else if (!fragment.text().trimmed().isEmpty())
      return false;
  }
  return picture;
}

// Loads every picture the document names into it and gives it its printed
// size (within the text, less the block's indent); the paragraph after a
// picture is its caption, set smaller. False (and the name) when a picture
// is not there.
bool placePictures(QTextDocument& doc, const QDir& pictures, qreal textWidth, QString* missing) {
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const qreal room = textWidth - block.blockFormat().leftMargin() - block.blockFormat().indent() * doc.indentWidth() -
                       (block.textList() ? block.textList()->format().indent() * doc.indentWidth() : 0);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const QImage image(pictures.filePath(format.name()));
      if (image.isNull()) {
        *missing = pictures.filePath(format.name());
        return false;
      }
      doc.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
      const qreal width = std::min<qreal>(image.width(), room);
      format.setWidth(width);
      format.setHeight(image.height() * width / image.width());
      QTextCursor cursor(&doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
    if (pictureOnly(block) && block.next().isValid()) {
      QTextCursor caption(block.next());
      caption.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      QTextCharFormat small;
      small.setFontPointSize(kCaptionPoints);
      caption.mergeCharFormat(small);
    }
  }
  return true;
}

// Where the block's first line lies, as a page number from 0.
int pageOf(const QTextDocument& doc, const QTextBlock& block) {
  const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
  const QTextLayout* lines = block.layout();
  return int((top + (lines && lines->lineCount() > 0 ? lines->lineAt(0).y() : 0)) / doc.pageSize().height());
}

// The headings that end a page: their paragraph or picture begins on the
// next one.
std::vector<int> strandedHeadings(const QTextDocument& doc) {
  std::vector<int> stranded;
  for (QTextBlock block = doc.begin(); block.isValid() && block.next().isValid(); block = block.next())
    if (block.blockFormat().headingLevel() > 0 && pageOf(doc, block.next()) != pageOf(doc, block))
      stranded.push_back(block.blockNumber());
  return stranded;
}

// Prints the laid-out pages one by one, each with its number at the foot,
// as QTextDocument::print does only for a document it lays out itself.
void printPages(const QTextDocument& doc, lmv::render::PdfDocument& pdf) {
  pdf.laidOut(doc.toRawText());
  QPainter painter(&pdf.writer());
  const QRectF area = pdf.pageRect();
  const QSizeF page = doc.pageSize();
  const qreal scale = area.width() / page.width();
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  for (int i = 0; i < doc.pageCount(); ++i) {
    if (i > 0) pdf.writer().newPage();
    const QRectF view(QPointF(0, i * page.height()), page);
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    context.clip = view;
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.setFont(lmv::render::PdfDocument::font(kCaptionPoints));
    pdf.laidOut(QString::number(i + 1));
    painter.drawText(area, Qt::AlignRight | Qt::AlignBottom, QString::number(i + 1));
  }
}

}  // namespace

bool printManual(const QString& markdownPath, const QString& pdfPath, const QString& picturesDirectory) {
  if (const auto missing = lmv::render::missingFontMessage(lmv::kLanguageEnglish)) {
    std::fprintf(stderr, "cannot print %s: %s\n", qPrintable(pdfPath), missing->c_str());
    return false;
  }
  QFile in(markdownPath);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(markdownPath));
    return false;
  }
  const QString markdown = QString::fromUtf8(in.readAll());

  QString missing;
  const QString title = markdown.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('#')).trimmed();
  const QByteArray bytes = lmv::render::pdfInMemory(title, [&](lmv::render::PdfDocument& pdf) {
    // The page inside the writer's margins: the text and the pictures use
    // the whole of it but the footer.
    const qreal toLayout = kLayoutDotsPerInch / pdf.writer().resolution();
    const qreal footer = kFooterMillimetres / 25.4 * pdf.writer().resolution();
    const QSizeF page = QSizeF(pdf.pageRect().width(), pdf.pageRect().height() - footer) * toLayout;
    // Laid out afresh until no heading ends a page: each one that did
    // starts a page of its own the next time.
    std::set<int> breaks;
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
      QTextDocument doc;
      doc.setDefaultFont(lmv::render::PdfDocument::font(kBodyPoints));
      doc.setMarkdown(markdown);
      doc.setPageSize(page);
      if (!placePictures(doc, QDir(picturesDirectory), page.width() - 2 * doc.documentMargin(), &missing)) return false;
      for (const int number : breaks) {
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(doc.findBlockByNumber(number)).mergeBlockFormat(format);
      }
      const std::vector<int> stranded = strandedHeadings(doc);
      if (stranded.empty() || pass + 1 == kLayoutPasses) {
        printPages(doc, pdf);
        return true;
      }
      breaks.insert(stranded.begin(), stranded.end());
    }
    return false;
  });
  if (!missing.isEmpty()) {
    std::fprintf(stderr, "%s: no picture %s\n", qPrintable(markdownPath), qPrintable(missing));
    return false;
  }
  // The manual replaces an earlier one only once it is whole; a manual left
  // from an earlier build never passes for this one.
  if (const auto error = lmv::render::writePdfFile(pdfPath.toStdString(), bytes)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(pdfPath), error->c_str());
    return false;
  }
  return true;
}
