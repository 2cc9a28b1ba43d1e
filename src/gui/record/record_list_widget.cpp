/*
 * Builds the record list page at fixed dialog-unit positions: a three-column table over a
 * RecordTableModel that wraps the page's model, a row of paging controls, and the lux caption with
 * its MAX and MIN lines. Button clicks go straight to the RecordListPage, and the model's
 * rowSelected signal drives the table's selection. setColumnWidths divides the table's client
 * width among the columns and shrinks the font until a full timestamp fits. applyTexts fills the
 * headings and captions from the language table.
 */
#include "gui/record/record_list_widget.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableView>

#include "gui/kit/widget_ids.h"
#include "gui/kit/dialog_units.h"
#include "gui/kit/fonts.h"
#include "record/record_controls.h"
#include "gui/record/record_table_model.h"
#include "ui/language_table.h"

namespace lmv::gui {
namespace {

inline constexpr int kLuxLabel = 1132;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Sets a widget's geometry in dialog units and returns it, so creating, placing and marking a
// control fit into one expression.
template <typename W>
W* place(W* w, int x, int y, int width, int height) {
  w->setGeometry(dialogRect(x, y, width, height));
  return w;
}

}  // namespace

RecordListWidget::RecordListWidget(RecordListPage& page, QWidget* parent)
    : QWidget(parent), page_(page), model_(new RecordTableModel(page.model(), this)) {
  markDialog(this, kRecordListPage);
  setFixedSize(dialogSize(219, 223));
  setFont(pageFont());

  table_ = markControl(place(new QTableView(this), 0, 0, 219, 170), kRecordListPage, kRecordList);
  table_->setModel(model_);
  spokenAs(table_, "Records");
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows are read-only and are selected whole, one at a time, which matches the single row index
  // the model reports.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The list is one stop of the focus chain: Tab and Shift+Tab go on to the
  // next and previous control, the arrow keys move within it.
  table_->setTabKeyNavigation(false);
  table_->setShowGrid(true);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideNone);
  table_->verticalHeader()->hide();
  // Row heights stay fixed; their size is set once the table's font has been fitted.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  table_->horizontalHeader()->setStretchLastSection(false);
  // The selection stays as visible when the list does not have the focus.
  QPalette palette = table_->palette();
  // Copying the active highlight colours into the inactive group keeps the selected row looking
  // the same when focus moves elsewhere.
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  }
  table_->setPalette(palette);
  // This must run after the table has its geometry and the page font, because it reads both. It
  // must also run before the row height is set, so that the height follows the fitted font.
  setColumnWidths();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);

  // A row of -1 from the model clears the selection. Any other row is selected and scrolled into
  // view.
  connect(model_, &RecordTableModel::rowSelected, this, [this](int row) {
    if (row < 0) {
      table_->clearSelection();
      return;
    }
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, 0));
  });

  previous_ = markControl(place(new QPushButton(this), 5, 174, 35, 14), kRecordListPage, kPreviousButton);
  pageText_ = markControl(place(new QLineEdit(this), 44, 174, 40, 14), kRecordListPage, kPageText);
  // The page text is for display only and, like all the paging controls, starts disabled.
  pageText_->setReadOnly(true);
  pageText_->setAlignment(Qt::AlignCenter);
  pageText_->setEnabled(false);
  spokenAs(pageText_, "Page");
  pageText_->setProperty(kLiveProperty, true);
  next_ = markControl(place(new QPushButton(this), 88, 174, 35, 14), kRecordListPage, kNextButton);
  pageNumber_ = markControl(place(new QLineEdit(this), 132, 174, 30, 14), kRecordListPage, kPageNumberEdit);
  pageNumber_->setEnabled(false);
  spokenAs(pageNumber_, "Page number");
  jump_ = markControl(place(new QPushButton(this), 166, 174, 35, 14), kRecordListPage, kJumpButton);
  previous_->setEnabled(false);
  next_->setEnabled(false);
  jump_->setEnabled(false);

  luxLabel_ = markControl(place(new QLabel(this), 5, 191, 60, 8), kRecordListPage, kLuxLabel);
  place(new QLabel(QStringLiteral("MAX"), this), 5, 201, 20, 8);
  place(new QLabel(QStringLiteral("MIN"), this), 5, 211, 20, 8);
  auto* maxLine = markControl(place(new QLabel(this), 28, 201, 186, 8), kRecordListPage, kMaxLine);
  auto* minLine = markControl(place(new QLabel(this), 28, 211, 186, 8), kRecordListPage, kMinLine);
  for (QLabel* label : {luxLabel_, maxLine, minLine}) label->setTextFormat(Qt::PlainText);
  // The lines are named by their captions; the host puts the shown text in
  // the description.
  spokenAs(maxLine, "MAX");
  spokenAs(minLine, "MIN");
  for (QLabel* line : {maxLine, minLine}) line->setProperty(kLiveProperty, true);
  // Their accessible names stay their live texts.
  maxLine->setAccessibleDescription(QStringLiteral("MAX"));
  minLine->setAccessibleDescription(QStringLiteral("MIN"));

  connect(previous_, &QPushButton::clicked, this, [this] { page_.onPrevious(); });
  connect(next_, &QPushButton::clicked, this, [this] { page_.onNext(); });
  // The typed page number reaches the page as raw text.
  connect(jump_, &QPushButton::clicked, this, [this] { page_.onJump(pageNumber_->text().toStdString()); });
}

void RecordListWidget::setColumnWidths() {
  // The list's client width, inside its frame; the widths leave 20 pixels
  // of it for the scroll bar.
  const int client = table_->width() - 2 * table_->frameWidth();
  const RecordColumnWidths w = recordColumnWidths(client);
  // Columns 0, 1 and 2 are the time, value and over columns, in the model's order.
  table_->setColumnWidth(0, w.time);
  table_->setColumnWidth(1, w.value);
  table_->setColumnWidth(2, w.over);
  // A whole absolute time fits its column (less the cell's margins).
  table_->setFont(render::fontFitting(font(), QStringLiteral("0000/00/00,00:00:00"), w.time - 8));
}

void RecordListWidget::applyTexts(const LanguageTable& texts) {
  // The value column heading and the lux caption both take the TextLux entry.
  model_->setHeadings(qs(texts.text(TextRecordTimeHeading)), qs(texts.text(TextLux)),
                      qs(texts.text(TextListColumn2)));
  previous_->setText(qs(texts.text(TextPrevious)));
  next_->setText(qs(texts.text(TextNext)));
  jump_->setText(qs(texts.text(TextJump)));
  luxLabel_->setText(qs(texts.text(TextLux)));
}

}  // namespace lmv::gui
