#pragma once
// The pages of a printed report, filled from the top down: headings,
// paragraphs, label-and-value facts, tables whose heading row comes again
// on every page they run onto, and pictures drawn from a Drawing. Nothing is
// cut: long texts wrap inside their cells, and a block that does not fit
// the rest of a page starts the next. Every page ends with a footer.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <utility>
#include <vector>

#include "draw/drawing.h"
#include "render/pdf_document.h"

namespace lmv::render {

struct ReportColumn {
  QString title;
  qreal weight = 1;  // share of the page's width
  Qt::Alignment align = Qt::AlignLeft;
};

// A table cell: its text and, when not black, its colour.
struct ReportCell {
  QString text;
  QColor color = Qt::black;
  ReportCell(QString t = {}) : text(std::move(t)) {}  // NOLINT: a text is a cell
  ReportCell(QString t, QColor c) : text(std::move(t)), color(c) {}
  ReportCell(const char* t) : text(QString::fromUtf8(t)) {}  // NOLINT
};

class ReportPages {
 public:
  // footerLeft and footerRight stand at the foot of every page; "%1" in
  // footerLeft becomes the page's number.
  ReportPages(PdfDocument& pdf, QString footerLeft, QString footerRight);
  ~ReportPages();
  ReportPages(const ReportPages&) = delete;
  ReportPages& operator=(const ReportPages&) = delete;

  // False when the painter could not start on the document.
  bool ok() const { return painter_.isActive(); }

  // Level 0 is the document's title, 1 a section, 2 a part of one. A
  // heading never stands alone at the foot of a page.
  void heading(const QString& text, int level);
  void paragraph(const QString& text, const QColor& color = Qt::black);
  void facts(const std::vector<std::pair<QString, QString>>& rows);
  void table(const std::vector<ReportColumn>& columns, const std::vector<std::vector<ReportCell>>& rows);
  // The drawing at the page's width (less when that would be taller than
  // the page), kept in proportion, under its title (a level 2 heading) on
  // the same page.
  void picture(const Drawing& drawing, const QString& title = {});
  void newPage();
  // Ends the last page; the document is complete once it is destroyed.
  void finish();

 private:
  qreal dots(qreal millimetres) const;
  qreal bottom() const;
  // Starts a new page unless height dots still fit on this one.
  void ensure(qreal height);
  qreal textHeight(const QString& text, const QFont& font, qreal width) const;
  // Draws text with the painter and tells the document it is laid out.
  void drawText(const QRectF& rect, int flags, const QString& text);
  void layOutColumns(const std::vector<ReportColumn>& columns, const std::vector<std::vector<ReportCell>>& rows,
                     const QFont& font, const QFont& headerFont);
  void drawRow(const std::vector<ReportColumn>& columns, const std::vector<ReportCell>& cells, const QFont& font,
               bool header);
  qreal rowHeight(const std::vector<ReportColumn>& columns, const std::vector<ReportCell>& cells,
                  const QFont& font) const;
  void footer();

  PdfDocument& pdf_;
  QPainter painter_;
  QRectF page_;
  qreal y_ = 0;
  int pageNumber_ = 1;
  bool finished_ = false;
  QString footerLeft_;
  QString footerRight_;
  std::vector<qreal> columnWidths_;
};

}  // namespace lmv::render
