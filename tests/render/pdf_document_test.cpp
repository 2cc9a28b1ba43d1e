// The PDF document: an A4 page, the program's face with the Japanese
// letters, and a drawing fitted into the page.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "draw/drawing.h"
#include "render/drawing_painter.h"
#include "render/pdf_document.h"

namespace lmv {
namespace {

TEST(PdfDocument, WritesAnA4PageWithJapaneseTextAndADrawing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("report.pdf"));
  const QString heading = QStringLiteral("照度測定の記録 LX5810 0123456789");
  {
    render::PdfDocument pdf(path, QStringLiteral("記録 report"));
    const QRectF page = pdf.pageRect();
    // A4 less 18 mm on each side at 300 dots per inch (in whole points).
    EXPECT_NEAR(page.width(), (210.0 - 36) / 25.4 * 300, 5);
    EXPECT_NEAR(page.height(), (297.0 - 36) / 25.4 * 300, 5);
    QPainter painter(&pdf.writer());
    painter.setFont(render::PdfDocument::font(14));
    painter.drawText(page.topLeft() + QPointF(0, 100), heading);
    Drawing d{100, 50};
    d.ops.push_back(DrawOp::fill({0, 0, 100, 50}, Rgb{240, 240, 240}));
    d.ops.push_back(DrawOp::line(0, 49, 99, 0, kGraphCurve));
    d.ops.push_back(DrawOp::textIn({0, 0, 100, 20}, "500 lx", TextAlign::Center, GraphFont::Page));
    render::drawDrawing(painter, d, QRectF(page.left(), page.top() + 200, page.width(), page.width() / 2));
  }

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
  // One page of A4: 210 x 297 mm is 595.3 x 841.9 points.
  const QRegularExpression mediaBox(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
  const QString text = QString::fromLatin1(bytes);
  auto boxes = mediaBox.globalMatch(text);
  int pages = 0;
  while (boxes.hasNext()) {
    const auto m = boxes.next();
    EXPECT_NEAR(m.captured(1).toDouble(), 595.3, 1);
    EXPECT_NEAR(m.captured(2).toDouble(), 841.9, 1);
    ++pages;
  }
  EXPECT_EQ(pages, 1);
  // The texts are set in the program's face, embedded.
  EXPECT_TRUE(bytes.contains("NotoSansCJK")) << "the CJK face is not embedded";

  // Read back when poppler's pdftotext is there.
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not installed: the text is not read back";
  QProcess process;
  process.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString extracted = QString::fromUtf8(process.readAllStandardOutput());
  // Digits and Latin letters too: a value in a report can be copied.
  EXPECT_TRUE(extracted.contains(heading)) << extracted.toStdString();
}

}  // namespace
}  // namespace lmv
