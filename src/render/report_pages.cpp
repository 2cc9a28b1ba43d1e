/*
 * Lays out a report on a PdfDocument's pages with a QPainter begun in the constructor and ended in
 * finish. A running y_, in device dots from the top of the drawable page, is the only cursor. Each
 * block measures its height first, then calls ensure to move to a new page when it would cross
 * bottom(), draws at y_ and advances it. newPage and finish both draw the footer of the page being
 * left, so each page gets one footer. finish runs once, from the destructor if not called before.
 * A table's column widths are worked out once per call and kept in columnWidths_ for rowHeight and
 * drawRow.
 */
#include "render/report_pages.h"

#include <QFontMetricsF>
#include <QPen>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

#include "render/drawing_painter.h"

namespace lmv::render {
namespace {

// Font sizes in points; kHeadingPoints is indexed by heading level after heading clamps it to
// 0..2.
constexpr qreal kBodyPoints = 9;
constexpr qreal kFooterPoints = 7.5;
constexpr qreal kHeadingPoints[] = {17, 13, 10.5};
// Texts wrap at word boundaries, and textHeight measures with the same flags, so measured and
// drawn heights agree.
constexpr int kTextFlags = Qt::TextWordWrap;
const QColor kRule(150, 150, 150);
const QColor kHeaderFill(232, 232, 232);

QFont bold(QFont f) {
  f.setBold(true);
  return f;
}

}  // namespace

ReportPages::ReportPages(PdfDocument& pdf, QString footerLeft, QString footerRight)
    : pdf_(pdf), page_(pdf.pageRect()), footerLeft_(std::move(footerLeft)), footerRight_(std::move(footerRight)) {
  // ok() reports whether this begin succeeded; every drawing method returns early when it did not.
  painter_.begin(&pdf_.writer());
  // The painter draws from the page's top left inside the margins; the
  // footer takes the last lines of it.
  page_ = QRectF(0, 0, page_.width(), page_.height());
}

ReportPages::~ReportPages() { finish(); }

// Millimetres to device dots at the writer's resolution: at 1200 dpi, 8 mm is 8 / 25.4 × 1200 ≈
// 378 dots.
qreal ReportPages::dots(qreal millimetres) const { return millimetres / 25.4 * pdf_.writer().resolution(); }

// Content stops 8 mm above the page's foot, leaving room for the footer line and its rule.
qreal ReportPages::bottom() const { return page_.bottom() - dots(8); }

void ReportPages::ensure(qreal height) {
  // At a page's top (y_ == 0) nothing moves, so a block taller than a page is drawn there instead
  // of starting page after page.
  if (y_ > 0 && y_ + height > bottom()) newPage();
}

void ReportPages::newPage() {
  if (!ok()) return;
  // The footer goes on the page being left, with that page's number, before the writer moves on;
  // pageNumber_ then counts the new page.
  footer();
  pdf_.writer().newPage();
  ++pageNumber_;
  y_ = 0;
}

void ReportPages::footer() {
  painter_.save();
  const QFont font = PdfDocument::font(kFooterPoints);
  painter_.setFont(font);
  painter_.setPen(QColor(90, 90, 90));
  const qreal h = QFontMetricsF(font, &pdf_.writer()).height();
  const QRectF line(0, page_.bottom() - h, page_.width(), h);
  // A copy is replaced so "%1" stays in footerLeft_ for later pages: "Page %1" on the third page
  // reads "Page 3".
  drawText(line, int(Qt::AlignLeft | Qt::AlignVCenter), QString(footerLeft_).replace(QStringLiteral("%1"), QString::number(pageNumber_)));
  drawText(line, int(Qt::AlignRight | Qt::AlignVCenter), footerRight_);
  painter_.setPen(QPen(kRule, 2));
  // The grey rule sits 1 mm above the footer's line.
  painter_.drawLine(QPointF(0, line.top() - dots(1)), QPointF(page_.width(), line.top() - dots(1)));
  painter_.restore();
}

void ReportPages::drawText(const QRectF& rect, int flags, const QString& text) {
  // The document is told of each string before the painter draws it.
  pdf_.laidOut(text);
  painter_.drawText(rect, flags, text);
}

void ReportPages::finish() {
  // Guards against a second footer and end when finish is called directly and again from the
  // destructor.
  if (finished_) return;
  finished_ = true;
  if (!ok()) return;
  footer();
  painter_.end();
}

qreal ReportPages::textHeight(const QString& text, const QFont& font, qreal width) const {
  const QFontMetricsF metrics(font, &pdf_.writer());
  // An empty text still takes one line, so empty cells and paragraphs keep their height.
  if (text.isEmpty()) return metrics.height();
  // Measured in a box 1e6 dots tall, so that only the width makes it wrap.
  return metrics.boundingRect(QRectF(0, 0, width, 1e6), kTextFlags, text).height();
}

void ReportPages::heading(const QString& text, int level) {
  if (!ok()) return;
  // Levels outside 0..2 are clamped, so kHeadingPoints is never read out of range.
  level = std::clamp(level, 0, 2);
  const QFont font = bold(PdfDocument::font(kHeadingPoints[level]));
  // Space above is added only below earlier content; a heading at a page's top starts flush.
  const qreal above = y_ > 0 ? dots(level == 0 ? 2 : level == 1 ? 6 : 4) : 0;
  const qreal h = textHeight(text, font, page_.width());
  // With room for a few lines after it, so that it stays with them.
  ensure(above + h + dots(25));
  // Checked again after ensure: if ensure started a page, y_ is 0 and the space above is dropped.
  y_ += y_ > 0 ? above : 0;
  painter_.setFont(font);
  painter_.setPen(Qt::black);
  drawText(QRectF(0, y_, page_.width(), h), kTextFlags, text);
  y_ += h;
  // A title gets a thick black rule and a section a thin grey one; a level 2 heading has none.
  if (level < 2) {
    painter_.setPen(QPen(level == 0 ? Qt::black : kRule, level == 0 ? 4 : 2));
    painter_.drawLine(QPointF(0, y_ + dots(0.6)), QPointF(page_.width(), y_ + dots(0.6)));
    y_ += dots(1.2);
  }
  y_ += dots(1.5);
}

void ReportPages::paragraph(const QString& text, const QColor& color) {
  if (!ok()) return;
  const QFont font = PdfDocument::font(kBodyPoints);
  const qreal h = textHeight(text, font, page_.width());
  ensure(h);
  painter_.setFont(font);
  painter_.setPen(color);
  drawText(QRectF(0, y_, page_.width(), h), kTextFlags, text);
  // 1 mm between paragraphs.
  y_ += h + dots(1);
}

void ReportPages::facts(const std::vector<std::pair<QString, QString>>& rows) {
  if (!ok()) return;
  const QFont font = PdfDocument::font(kBodyPoints);
  const QFont labelFont = bold(font);
  // Labels take 30% of the width, less 2 mm kept as a gap before the values.
  const qreal labelWidth = page_.width() * 0.3;
  const qreal valueWidth = page_.width() - labelWidth;
  const qreal gap = dots(0.8);
  for (const auto& [label, value] : rows) {
    // A row is as tall as the taller of its wrapped label and value, and is kept whole on one
    // page.
    const qreal h = std::max(textHeight(label, labelFont, labelWidth - dots(2)), textHeight(value, font, valueWidth));
    ensure(h + gap);
    painter_.setPen(Qt::black);
    painter_.setFont(labelFont);
    drawText(QRectF(0, y_, labelWidth - dots(2), h), kTextFlags, label);
    painter_.setFont(font);
    drawText(QRectF(labelWidth, y_, valueWidth, h), kTextFlags, value);
    y_ += h + gap;
  }
  y_ += dots(1);
}

qreal ReportPages::rowHeight(const std::vector<ReportColumn>& columns, const std::vector<ReportCell>& cells,
                             const QFont& font) const {
  qreal h = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    // Cells missing from a short row count as empty, one line tall.
    const QString& text = c < cells.size() ? cells[c].text : QString();
    h = std::max(h, textHeight(text, font, columnWidths_[c] - dots(2)));
  }
  // 1.2 mm of padding, matching drawRow's inset of 0.6 mm above and below.
  return h + dots(1.2);
}

void ReportPages::drawRow(const std::vector<ReportColumn>& columns, const std::vector<ReportCell>& cells,
                          const QFont& font, bool header) {
  const qreal h = rowHeight(columns, cells, font);
  // The header's grey fill spans the full width behind its cells.
  if (header) painter_.fillRect(QRectF(0, y_, page_.width(), h), kHeaderFill);
  painter_.setFont(font);
  qreal x = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    // Missing cells are drawn as empty black cells, so every column still advances x.
    const ReportCell cell = c < cells.size() ? cells[c] : ReportCell();
    painter_.setPen(cell.color);
    drawText(QRectF(x + dots(1), y_ + dots(0.6), columnWidths_[c] - dots(2), h - dots(1.2)),
                      int(kTextFlags | columns[c].align | Qt::AlignVCenter), cell.text);
    x += columnWidths_[c];
  }
  y_ += h;
  painter_.setPen(QPen(kRule, 1));
  // A grey rule under every row, the header's included.
  painter_.drawLine(QPointF(0, y_), QPointF(page_.width(), y_));
}

void ReportPages::layOutColumns(const std::vector<ReportColumn>& columns,
                                const std::vector<std::vector<ReportCell>>& rows, const QFont& font,
                                const QFont& headerFont) {
  // Every column at least as wide as its widest word, so that wrapping
  // never has to cut one; the rest of the width by the columns' weights.
  const QFontMetricsF metrics(font, &pdf_.writer());
  const QFontMetricsF headerMetrics(headerFont, &pdf_.writer());
  // Built once and shared by every call.
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  const auto widestWord = [](const QFontMetricsF& m, const QString& text) {
    qreal widest = 0;
    for (const QString& word : text.split(spaces, Qt::SkipEmptyParts)) {
      // Japanese breaks between any two letters: two of them are the least.
      const bool japanese = std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
      if (!japanese) {
        widest = std::max(widest, m.horizontalAdvance(word));
        continue;
      }
      // Every two-letter slice is measured: for a three-letter word, letters 0–1, 1–2 and the last
      // letter alone.
      for (qsizetype i = 0; i < word.size(); ++i) widest = std::max(widest, m.horizontalAdvance(word.mid(i, 2)));
    }
    return widest;
  };
  std::vector<qreal> least(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    least[c] = widestWord(headerMetrics, columns[c].title);
    for (const auto& row : rows)
      if (c < row.size()) least[c] = std::max(least[c], widestWord(metrics, row[c].text));
    // 2.2 mm over the widest word covers the 2 mm inset drawRow leaves, with a little slack.
    least[c] += dots(2.2);
  }
  const qreal width = page_.width();
  columnWidths_.assign(columns.size(), 0);
  std::vector<bool> fixed(columns.size(), false);
  // Repeats until no column changes. A column whose share falls below its least width is fixed at
  // that least, which is taken out of the room, and the rest share again. Example: width 100,
  // weights 1 and 3, least 40 and 10: shares 25 and 75, the first is fixed at 40, then the second
  // gets all 60.
  for (bool changed = true; changed;) {
    changed = false;
    qreal room = width, weights = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (fixed[c])
        room -= least[c];
      else
        weights += columns[c].weight;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      if (fixed[c]) {
        columnWidths_[c] = least[c];
        continue;
      }
      // Room goes negative when fixed columns overrun the page; it then counts as 0, so each
      // unfixed column falls below its positive least and is fixed, and the loop ends.
      columnWidths_[c] = weights > 0 ? std::max<qreal>(room, 0) * columns[c].weight / weights : 0;
      if (columnWidths_[c] < least[c]) {
        fixed[c] = true;
        changed = true;
      }
    }
  }
  // Words wider than the page together: each column shrinks in proportion.
  const qreal total = std::accumulate(columnWidths_.begin(), columnWidths_.end(), qreal(0));
  // Example: least widths summing to 120 on a width of 100 are each multiplied by 100 / 120.
  if (total > width)
    for (qreal& w : columnWidths_) w *= width / total;
}

void ReportPages::table(const std::vector<ReportColumn>& columns, const std::vector<std::vector<ReportCell>>& rows) {
  // A table without columns draws nothing, not even a header.
  if (!ok() || columns.empty()) return;
  const QFont font = PdfDocument::font(kBodyPoints);
  const QFont headerFont = bold(font);
  layOutColumns(columns, rows, font, headerFont);
  std::vector<ReportCell> header;
  for (const ReportColumn& c : columns) header.emplace_back(c.title);
  const qreal headerHeight = rowHeight(columns, header, headerFont);
  bool headerShown = false;
  for (const auto& row : rows) {
    const qreal h = rowHeight(columns, row, font);
    // The header is drawn before the first row and again whenever the next row would cross the
    // page's foot; ensure on header plus row keeps a header from standing alone.
    if (!headerShown || (y_ > 0 && y_ + h > bottom())) {
      ensure(headerHeight + h);
      drawRow(columns, header, headerFont, true);
      headerShown = true;
    }
    drawRow(columns, row, font, false);
  }
  // With no rows the header still shows, so an empty table is visible.
  if (!headerShown) drawRow(columns, header, headerFont, true);
  y_ += dots(2);
}

void ReportPages::picture(const Drawing& drawing, const QString& title) {
  if (!ok() || drawing.width <= 0 || drawing.height <= 0) return;
  // The title's room is its level 2 heading height plus 6 mm for the spacing heading adds.
  const qreal titleHeight =
      title.isEmpty() ? 0 : textHeight(title, bold(PdfDocument::font(kHeadingPoints[2])), page_.width()) + dots(6);
  // The scale fits the page's width, or less when the title and drawing would not fit a page's
  // height: a 680-unit drawing on a page 2000 dots wide scales by at most 2000 / 680 ≈ 2.94.
  const qreal scale = std::min(page_.width() / drawing.width, (bottom() - titleHeight - dots(2)) / drawing.height);
  const QSizeF size(drawing.width * scale, drawing.height * scale);
  // One ensure for title and picture together, so both start on the same page.
  ensure(titleHeight + size.height());
  if (!title.isEmpty()) heading(title, 2);
  for (const DrawOp& op : drawing.ops)
    if (op.kind == DrawKind::Text) pdf_.laidOut(QString::fromStdString(op.text));
  drawDrawing(painter_, drawing, QRectF(QPointF(0, y_), size));
  y_ += size.height() + dots(2);
}

}  // namespace lmv::render
