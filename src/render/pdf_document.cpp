/*
 * Makes the program's PDFs: a QPdfWriter paints into an in-memory buffer, and when the PdfDocument
 * is destroyed the finished bytes go through withTextMaps with the letters told to laidOut()
 * before they reach the device or file. pdfInMemory draws into a QByteArray and returns it only
 * when the fonts are present and the draw callback succeeds; writePdfFile then puts those bytes in
 * place atomically.
 */
#include "render/pdf_document.h"

#include <QBuffer>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include "base/file_io.h"
#include "render/fonts.h"

namespace lmv::render {
namespace {

constexpr qreal kMarginMillimetres = 18;
constexpr int kDotsPerInch = 300;

}  // namespace

PdfDocument::PdfDocument(const QString& path, const QString& title) : path_(path) { setUp(title); }

PdfDocument::PdfDocument(QIODevice* device, const QString& title) : device_(device) { setUp(title); }

// Resetting the writer first lets it finish the file into bytes_, and only then are the bytes
// read. A file that cannot be opened is skipped without a message.
PdfDocument::~PdfDocument() {
  // The painter has ended the file; the writer has nothing more to add.
  writer_.reset();
  buffer_.close();
  const QByteArray bytes = withTextMaps(bytes_, letters_);
  if (device_) {
    device_->write(bytes);
    return;
  }
  QFile file(path_);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

void PdfDocument::setUp(const QString& title) {
  // The buffer must be open before the writer is built on it.
  buffer_.open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(&buffer_);
  writer_->setPageSize(QPageSize(QPageSize::A4));
  writer_->setPageMargins(QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                          QPageLayout::Millimeter);
  writer_->setResolution(kDotsPerInch);
  writer_->setTitle(title);
  writer_->setCreator(QStringLiteral("Lumetrevisor"));
}

// With A4 at 300 dots per inch and 18 mm margins, the width is (210 − 36) mm ≈ 6.85 in ≈ 2055
// dots.
QRectF PdfDocument::pageRect() const { return writer_->pageLayout().paintRectPixels(writer_->resolution()); }

QFont PdfDocument::font(qreal pointSize) { return documentFont(pointSize); }

QByteArray pdfInMemory(const QString& title, const std::function<bool(PdfDocument&)>& draw) {
  // A missing face gives empty bytes before anything is drawn, never a page of boxes.
  if (!missingDocumentFonts().empty()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The writer ends the file when it goes.
    PdfDocument pdf(&buffer, title);
    // On failure the document is still destroyed and writes into the buffer, but those bytes are
    // dropped.
    if (!draw(pdf)) return {};
  }
  // The bytes are whole only here, after the document's destructor has written them.
  return bytes;
}

std::optional<std::string> writePdfFile(const std::string& path, const QByteArray& bytes) {
  if (bytes.isEmpty()) return "the report could not be drawn";
  // writeFileAtomically writes the bytes so that an existing file is replaced only by a complete
  // one.
  const FileWriteResult written =
      writeFileAtomically(path, {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())});
  if (!written.ok) return written.error;
  return std::nullopt;
}

}  // namespace lmv::render
