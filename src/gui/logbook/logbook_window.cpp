/*
 * Builds the logbook window: a source row, then the graph with its key help and status line, and a
 * side column with meter boxes, a statistics table, notes and export buttons. A logbook is read on
 * a worker thread and handed back through a queued call to take(). take() rebuilds the meter boxes
 * and table columns and points the graph at the new book. CSV and PDF exports run on a second
 * thread and report back through the UiBridge, or run inline when there is no bridge. Notes are
 * written through LogbookNotes, opened on the book's path; afterwards the book's events are read
 * again and the list and graph are redrawn.
 */
#include "gui/logbook/logbook_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/analysis_texts.h"
#include "analysis/report_rows.h"
#include "base/utc_time.h"
#include "gui/kit/held_file_box.h"
#include "gui/kit/spoken_roles.h"
#include "gui/logbook/logbook_graph_widget.h"
#include "logbook/logbook_csv.h"
#include "gui/logbook/note_dialog.h"
#include "logbook/logbook_graph.h"
#include "logbook/logbook_notes.h"
#include "logbook/logbook_texts.h"
#include "render/logbook_report.h"
#include "logbook/note_texts.h"
#include "ui/text_table.h"
#include "ui/ui_bridge.h"

namespace lmv::gui {
namespace {

constexpr char kPlaceKey[] = "logbookWindow";

QString q(const std::string& s) { return QString::fromStdString(s); }

// Local time cut to its first 19 characters, as the graph's tips cut it too.
std::string timeText(int64_t ms) { return localTimeText(ms, ' ').substr(0, 19); }

// A 14 by 4 bar in the meter's colour, centred in a transparent 16-pixel square, used as the
// checkbox icon.
QIcon swatch(Rgb colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.fillRect(QRect(1, 6, 14, 4), QColor(colour.r, colour.g, colour.b));
  return QIcon(pixmap);
}

// The rows of the statistics table, each a quantity of a meter's summary.
enum Row { RowSamples, RowMean, RowDeviation, RowMinimum, RowMinimumTime, RowMaximum, RowMaximumTime, RowExposure,
           RowHours, RowAnnual, RowCount };

}  // namespace

// bridge_ exists only when the context has a user-interface host; without one, exports run on the
// calling thread.
LogbookWindow::LogbookWindow(LogbookWindowContext context, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window),
      context_(std::move(context)),
      place_(this, context_.preferences, kPlaceKey, QSize(1080, 640)),
      bridge_(context_.ui ? std::make_unique<UiBridge>(*context_.ui) : nullptr) {
  setObjectName(QStringLiteral("logbookWindow"));
  speakAsWindow(this);
  // The window deletes itself on close, so the destructor runs then, joins the threads and keeps
  // the place.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* top = new QVBoxLayout(this);
  auto* sourceRow = new QHBoxLayout;
  source_ = new QLabel(this);
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  openButton_ = new QPushButton(this);
  allButton_ = new QPushButton(this);
  // A long path must not widen the window.
  source_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  sourceRow->addWidget(source_, 1);
  sourceRow->addWidget(allButton_);
  sourceRow->addWidget(openButton_);
  top->addLayout(sourceRow);

  auto* body = new QHBoxLayout;
  auto* graphColumn = new QVBoxLayout;
  graph_ = new LogbookGraphWidget(this);
  keys_ = new QLabel(this);
  keys_->setWordWrap(true);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  graphColumn->addWidget(graph_, 1);
  graphColumn->addWidget(keys_);
  graphColumn->addWidget(status_);
  body->addLayout(graphColumn, 1);

  auto* side = new QVBoxLayout;
  metersGroup_ = new QGroupBox(this);
  metersLayout_ = new QVBoxLayout(metersGroup_);
  side->addWidget(metersGroup_);
  // Made before the statistics' group, placed after it.
  notesGroup_ = new QGroupBox(this);
  auto* notesLayout = new QVBoxLayout(notesGroup_);
  notes_ = new QListWidget(notesGroup_);
  notes_->setObjectName(QStringLiteral("notes"));
  notes_->setWordWrap(false);  // one line a note: when, who, the first line of its text
  // A few notes at a time: the statistics keep their room.
  notes_->setMinimumHeight(70);
  notes_->setMaximumHeight(150);
  notesLayout->addWidget(notes_, 1);
  auto* noteButtons = new QHBoxLayout;
  addNoteButton_ = new QPushButton(notesGroup_);
  editNoteButton_ = new QPushButton(notesGroup_);
  removeNoteButton_ = new QPushButton(notesGroup_);
  for (QPushButton* b : {addNoteButton_, editNoteButton_, removeNoteButton_}) noteButtons->addWidget(b);
  notesLayout->addLayout(noteButtons);
  noteKeys_ = new QLabel(notesGroup_);
  noteKeys_->setWordWrap(true);
  notesLayout->addWidget(noteKeys_);
  statisticsGroup_ = new QGroupBox(this);
  auto* statistics = new QVBoxLayout(statisticsGroup_);
  // The table starts with RowCount rows; buildMeters sets one column per meter.
  table_ = new QTableWidget(RowCount, 0, statisticsGroup_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // As wide as its columns: every meter shown side by side.
  table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  table_->setMinimumWidth(320);
  statistics->addWidget(table_);
  side->addWidget(statisticsGroup_, 1);
  side->addWidget(notesGroup_);
  auto* cursorRow = new QHBoxLayout;
  cursorCaption_ = new QLabel(this);
  cursor_ = new QLabel(QStringLiteral("—"), this);
  cursorRow->addWidget(cursorCaption_);
  cursorRow->addWidget(cursor_, 1);
  side->addLayout(cursorRow);
  auto* exports = new QHBoxLayout;
  csvButton_ = new QPushButton(this);
  pdfButton_ = new QPushButton(this);
  exports->addWidget(csvButton_);
  exports->addWidget(pdfButton_);
  side->addLayout(exports);
  body->addLayout(side);
  top->addLayout(body, 1);

  connect(openButton_, &QPushButton::clicked, this, &LogbookWindow::chooseLogbook);
  // Show all hands focus back to the graph, so the keys apply to it straight away.
  connect(allButton_, &QPushButton::clicked, this, [this] {
    graph_->view().showEverything();
    graph_->viewChanged();
    graph_->setFocus();
  });
  connect(csvButton_, &QPushButton::clicked, this, &LogbookWindow::exportCsv);
  connect(pdfButton_, &QPushButton::clicked, this, &LogbookWindow::exportPdf);
  // Each announced selection change recomputes the statistics over the selected span.
  connect(graph_, &LogbookGraphWidget::selectionChanged, this, &LogbookWindow::refreshStatistics);
  connect(graph_, &LogbookGraphWidget::cursorMoved, this, &LogbookWindow::showCursor);
  connect(addNoteButton_, &QPushButton::clicked, this, &LogbookWindow::addNote);
  connect(editNoteButton_, &QPushButton::clicked, this, &LogbookWindow::editNote);
  connect(removeNoteButton_, &QPushButton::clicked, this, &LogbookWindow::removeNote);
  // Activating a note, by double click or Enter, edits it just as the Edit button does.
  connect(notes_, &QListWidget::itemActivated, this, &LogbookWindow::editNote);
  connect(notes_, &QListWidget::currentRowChanged, this, [this](int row) {
    editNoteButton_->setEnabled(row >= 0);
    removeNoteButton_->setEnabled(row >= 0);
  });
  // The filter gives the list its Delete and N keys; see eventFilter.
  notes_->installEventFilter(this);
  // Runs while book_ is still null and boxes_ is empty, so only captions and the empty notes list
  // are set.
  applyTexts();
}

// An export under way is finished first, its answer no longer shown.
LogbookWindow::~LogbookWindow() {
  // A joinable std::thread must not be destroyed, since that terminates the program; so both
  // threads are joined here.
  if (loader_.joinable()) loader_.join();
  if (bridge_) bridge_->close();
  if (exportThread_.joinable()) exportThread_.join();
  place_.keep();
}

// Looks up a logbook text entry and fills value into it.
std::string LogbookWindow::text(int entry, std::string_view value) const {
  return withValue(logbookTexts().text(entry), value);
}

void LogbookWindow::showWindow() { place_.show(); }

void LogbookWindow::applyTexts() {
  const int language = logbookTexts().language().get();
  // The title names only the file, or a dash when nothing is open.
  setWindowTitle(q(text(LogbookTextWindowTitle, path_.isEmpty() ? std::string("—") : QFileInfo(path_).fileName().toStdString())));
  source_->setText(path_.isEmpty() ? q(text(LogbookTextNotOpen)) : path_);
  openButton_->setText(q(text(LogbookTextOpenLogbook)));
  // Accessible names are the captions without mnemonics, so a screen reader does not read the
  // ampersand.
  openButton_->setAccessibleName(spoken(openButton_->text()));
  allButton_->setText(q(analysisText(AnalysisTextShowAll, language)));
  allButton_->setAccessibleName(spoken(allButton_->text()));
  csvButton_->setText(q(analysisText(AnalysisTextExportCsv, language)));
  csvButton_->setAccessibleName(spoken(csvButton_->text()));
  pdfButton_->setText(q(analysisText(AnalysisTextExportPdf, language)));
  pdfButton_->setAccessibleName(spoken(pdfButton_->text()));
  status_->setAccessibleName(q(analysisText(AnalysisTextMessage, language)));
  cursor_->setAccessibleName(q(analysisText(AnalysisTextCursor, language)));
  table_->setAccessibleName(statisticsGroup_->title());
  keys_->setText(q(analysisText(AnalysisTextGraphKeys, language)));
  metersGroup_->setTitle(q(text(LogbookTextMeters)));
  cursorCaption_->setText(q(analysisText(AnalysisTextCursor, language)));
  graph_->setTexts(analysisText(AnalysisTextLuxAxis, language), analysisText(AnalysisTextTimeAxis, language),
                   text(LogbookTextNotOpen));
  graph_->setAccessibleName(q(text(LogbookTextGraph)));
  const auto noteWord = [&](int entry) { return q(noteText(entry, language)); };
  notesGroup_->setTitle(noteWord(NoteTextNotes));
  notes_->setAccessibleName(noteWord(NoteTextNotes));
  addNoteButton_->setText(noteWord(NoteTextAdd));
  editNoteButton_->setText(noteWord(NoteTextEdit));
  removeNoteButton_->setText(noteWord(NoteTextRemove));
  for (QPushButton* b : {addNoteButton_, editNoteButton_, removeNoteButton_}) b->setAccessibleName(spoken(b->text()));
  noteKeys_->setText(noteWord(NoteTextKeys));
  // The notes are rebuilt so that their "all meters" and "no notes" texts follow the language.
  refreshNotes();
  // One caption per Row, in enum order; the minimum and maximum time rows share a caption.
  const int captions[RowCount] = {AnalysisTextSamples, AnalysisTextMean,    AnalysisTextDeviation,
                                  AnalysisTextMinimum, AnalysisTextTime,    AnalysisTextMaximum,
                                  AnalysisTextTime,    AnalysisTextLuxHours, AnalysisTextHoursCovered,
                                  AnalysisTextAnnualExposure};
  QStringList rows;
  for (const int c : captions) rows << q(analysisText(c, language));
  table_->setVerticalHeaderLabels(rows);
  for (size_t m = 0; m < boxes_.size(); ++m) {
    // boxes_ is filled only by buildMeters from book_, so book_ is set whenever this loop runs.
    boxes_[m]->setAccessibleName(q(text(LogbookTextShowMeter, book_->series(m).meter().name)));
  }
  // This also retitles the statistics group and refills the cells in the new language.
  refreshStatistics();
}

void LogbookWindow::chooseLogbook() {
  const QString path = QFileDialog::getOpenFileName(this, spoken(q(text(LogbookTextOpenLogbook))), QString(),
                                                    QStringLiteral("Lumetrevisor logbook (*.lxlg)"));
  if (!path.isEmpty()) openLogbook(path);
}

void LogbookWindow::openLogbook(const QString& path) {
  // An export reads the logbook shown until it is done.
  if (loading_ || exportBusy()) return;
  // A finished earlier loader must be joined before loader_ is assigned again: assigning to a
  // joinable std::thread terminates the program.
  if (loader_.joinable()) loader_.join();
  loading_ = true;
  updateButtons();
  setCursor(Qt::BusyCursor);
  const std::string file = path.toStdString();
  // The thread captures only copies of the path; it touches no member until its queued answer
  // runs.
  loader_ = std::thread([this, file, path] {
    auto opened = Logbook::open(file);
    std::shared_ptr<LogbookResult<std::unique_ptr<Logbook>>> result =
        std::make_shared<LogbookResult<std::unique_ptr<Logbook>>>(std::move(opened));
    // Run on the window's thread; dropped if the window is gone first.
    QMetaObject::invokeMethod(
        this,
        [this, result, path] {
          loading_ = false;
          updateButtons();
          unsetCursor();
          // A failed open keeps the logbook already shown, and false is emitted.
          if (!*result) {
            QMessageBox::warning(this, windowTitle(),
                                 q(result->error().message(logbookTexts().language().get())));
            emit logbookLoaded(false);
            return;
          }
          take(std::move(result->value()), path);
          emit logbookLoaded(true);
        },
        Qt::QueuedConnection);
  });
}

void LogbookWindow::take(std::unique_ptr<Logbook> book, const QString& path) {
  // The graph drops its pointer before the assignment frees the old book, so the graph never holds
  // a freed logbook.
  graph_->setLogbook(nullptr);
  book_ = std::move(book);
  path_ = path;
  // buildMeters needs the new book_; setLogbook then shows every meter, which matches the freshly
  // ticked boxes.
  buildMeters();
  graph_->setLogbook(book_.get());
  refreshNotes();
  applyTexts();
  graph_->setFocus();
}

void LogbookWindow::buildMeters() {
  // Old boxes are deleted outright, and their toggled connections go with them.
  for (QCheckBox* box : boxes_) delete box;
  boxes_.clear();
  table_->setColumnCount(static_cast<int>(book_->meterCount()));
  QStringList names;
  for (size_t m = 0; m < book_->meterCount(); ++m) {
    const LogMeter& meter = book_->series(m).meter();
    auto* box = new QCheckBox(q(meter.name), metersGroup_);
    box->setIcon(swatch(meterColour(m)));
    box->setChecked(true);
    box->setToolTip(q(meter.model + " " + meter.serial));
    // Each box hides or shows its meter in the graph and its column in the table, then rechecks
    // whether any meter is still shown for the exports.
    connect(box, &QCheckBox::toggled, this, [this, m](bool on) {
      graph_->setShown(m, on);
      table_->setColumnHidden(static_cast<int>(m), !on);
      updateButtons();
    });
    metersLayout_->addWidget(box);
    boxes_.push_back(box);
    names << q(meter.name);
  }
  table_->setHorizontalHeaderLabels(names);
  // Tab goes from the graph through the meters to the exports.
  QWidget* previous = graph_;
  for (QWidget* next : std::vector<QWidget*>(boxes_.begin(), boxes_.end())) {
    setTabOrder(previous, next);
    previous = next;
  }
  // After the meters, Tab goes through the table, the two exports, then Show all and Open.
  for (QWidget* next : {static_cast<QWidget*>(table_), static_cast<QWidget*>(csvButton_),
                        static_cast<QWidget*>(pdfButton_), static_cast<QWidget*>(allButton_),
                        static_cast<QWidget*>(openButton_)}) {
    setTabOrder(previous, next);
    previous = next;
  }
}

void LogbookWindow::refreshStatistics() {
  const auto selection = graph_->selection();
  statisticsGroup_->setTitle(q(selection ? text(LogbookTextSelection) : text(LogbookTextWholeLog)));
  if (!book_) return;
  // With no selection, the whole log is summed over the widest int64 range.
  const int64_t from = selection ? selection->first : INT64_MIN;
  const int64_t to = selection ? selection->second : INT64_MAX;
  for (size_t m = 0; m < book_->meterCount(); ++m) {
    const LogSummary s = book_->series(m).summary(from, to);
    // The exposure's lowerBound flag goes to bounded for both exposure rows.
    const bool bound = s.exposure().lowerBound;
    const auto minimum = s.minimum ? std::optional(s.minimum->lux) : std::nullopt;
    const auto maximum = s.maximum ? std::optional(s.maximum->lux) : std::nullopt;
    // Filled in Row order. A missing minimum or maximum gives a dash for its time, zero hours give
    // a dash, and 3.5 hours show as "3.50 h".
    const std::string cells[RowCount] = {
        std::to_string(s.samples),
        reportLux(s.mean()),
        reportLux(s.standardDeviation()),
        reportLux(minimum),
        s.minimum ? timeText(s.minimum->utcMilliseconds) : "—",
        reportLux(maximum),
        s.maximum ? timeText(s.maximum->utcMilliseconds) : "—",
        bounded(reportLuxHours(s.luxHours, 1), bound),
        s.hours > 0 ? QString::number(s.hours, 'f', 2).toStdString() + " h" : "—",
        bounded(reportLuxHours(projectedAnnualLuxHours(s.exposure()), 0), bound),
    };
    for (int r = 0; r < RowCount; ++r) {
      // setItem replaces the old item, and the table deletes it.
      auto* item = new QTableWidgetItem(q(cells[r]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(r, static_cast<int>(m), item);
    }
  }
  table_->resizeColumnsToContents();
  updateButtons();
}

void LogbookWindow::updateButtons() {
  // Exports need an open book with at least one meter ticked; Open and both exports wait while a
  // load or an export runs.
  const bool any = book_ && !shownMeters().empty();
  openButton_->setEnabled(!loading_ && !exportBusy());
  csvButton_->setEnabled(any && !loading_ && !exportBusy());
  pdfButton_->setEnabled(any && !loading_ && !exportBusy());
}

std::vector<size_t> LogbookWindow::shownMeters() const {
  std::vector<size_t> out;
  for (size_t m = 0; m < boxes_.size(); ++m)
    if (boxes_[m]->isChecked()) out.push_back(m);
  return out;
}

std::pair<int64_t, int64_t> LogbookWindow::span() const {
  const auto selection = graph_->selection();
  // No selection means everything: the exports get the full int64 range.
  return selection ? std::pair(selection->first, selection->second) : std::pair(INT64_MIN, INT64_MAX);
}

void LogbookWindow::exportCsv() {
  // Returns quietly while the button is disabled.
  if (!csvButton_->isEnabled()) return;
  const QString path = QFileDialog::getSaveFileName(
      this, spoken(q(analysisText(AnalysisTextExportCsv, logbookTexts().language().get()))), QString(),
      QStringLiteral("CSV (*.csv)"));
  // A cancelled dialog writes nothing, and neither does a file the program holds.
  if (path.isEmpty() || refuseHeldFile(this, context_.heldFiles, path)) return;
  writeCsv(path);
}

void LogbookWindow::exportPdf() {
  if (!pdfButton_->isEnabled()) return;
  const QString path = QFileDialog::getSaveFileName(
      this, spoken(q(analysisText(AnalysisTextExportPdf, logbookTexts().language().get()))), QString(),
      QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty() || refuseHeldFile(this, context_.heldFiles, path)) return;
  writeReport(path);
}

void LogbookWindow::writeCsv(const QString& path) {
  // The state is checked again here, because these writers can be called without going through the
  // file dialogs.
  if (!book_ || exportBusy() || loading_) return;
  LogbookCsvRequest request;
  request.logbookName = QFileInfo(path_).fileName().toStdString();
  request.meters = shownMeters();
  std::tie(request.fromMilliseconds, request.toMilliseconds) = span();
  // The separator symbols and encoding are taken from the context only where it supplies them;
  // otherwise the request keeps its own values.
  if (context_.csvSymbols) request.symbols = context_.csvSymbols();
  if (context_.csvEncoding) request.encoding = context_.csvEncoding();
  request.language = logbookTexts().language().get();
  // The job holds a raw pointer to book_; openLogbook refuses to run while an export is busy, so
  // the book is not replaced under the job.
  const Logbook* book = book_.get();
  // Returns the error message on failure and nullopt on success.
  startExport(q(text(LogbookTextCsvBusy)), [book, request, file = path.toStdString()]() -> std::optional<std::string> {
    const LogbookCsvResult written = writeLogbookCsv(*book, request, file);
    return written.ok ? std::nullopt : std::optional(written.error);
  });
}

void LogbookWindow::writeReport(const QString& path) {
  if (!book_ || exportBusy() || loading_) return;
  const int language = logbookTexts().language().get();
  const auto [from, to] = span();
  const Logbook* book = book_.get();
  startExport(q(analysisText(AnalysisTextReportBusy, language)),
              [book, meters = shownMeters(), from, to, language, name = QFileInfo(path_).fileName().toStdString(),
               file = path.toStdString()]() -> std::optional<std::string> {
                const render::LogbookReportRequest request{*book, name, meters, from, to, {}, std::nullopt, language};
                return render::writeLogbookReport(file, request);
              });
}

void LogbookWindow::startExport(const QString& busyText, std::function<std::optional<std::string>()> job) {
  if (!bridge_) {
    // Without a bridge the job runs right here, and the window waits until the file is written.
    exportDone(job());
    return;
  }
  bridge_->reopen();
  exportThread_ = std::thread([this, job = std::move(job)] {
    std::optional<std::string> error = job();
    // The worker hands its result to the bridge instead of calling exportDone itself.
    bridge_->post([this, error = std::move(error)] { exportDone(error); });
  });
  updateButtons();
  showValue(status_, busyText);
}

void LogbookWindow::exportDone(const std::optional<std::string>& error) {
  // Joins the finished worker; on the inline path there is no thread to join.
  if (exportThread_.joinable()) exportThread_.join();
  showValue(status_, {});
  updateButtons();
  if (error) QMessageBox::warning(this, windowTitle(), q(*error));
}

void LogbookWindow::showCursor(std::optional<int64_t> utcMilliseconds) {
  showValue(cursor_, utcMilliseconds ? q(timeText(*utcMilliseconds)) : QStringLiteral("—"));
}

void LogbookWindow::refreshNotes() {
  // The current row is restored, clamped to the new last row: row 5 of 4 notes becomes row 3, and
  // with no notes -1 leaves nothing current.
  const int row = notes_->currentRow();
  notes_->clear();
  const bool open = book_ != nullptr;
  addNoteButton_->setEnabled(open);
  if (!open) {
    editNoteButton_->setEnabled(false);
    removeNoteButton_->setEnabled(false);
    return;
  }
  const int language = logbookTexts().language().get();
  for (const auto& [note, number] : numberedNotes(*book_)) {
    std::string when = timeText(note->atMilliseconds);
    if (note->untilMilliseconds) when += " – " + timeText(*note->untilMilliseconds);
    std::string who = noteText(NoteTextAllMeters, language);
    for (size_t m = 0; m < book_->meterCount(); ++m)
      if (note->meterId == book_->series(m).meter().id) who = book_->series(m).meter().name;
    // The first line of the text, the whole of it as the tip.
    QString first = q(note->text).section(QLatin1Char('\n'), 0, 0).left(200);
    auto* item = new QListWidgetItem(QString::number(number) + QStringLiteral(". ") + q(when) + QStringLiteral("  [") +
                                     q(who) + QStringLiteral("]  ") + first);
    // The note's id is kept under UserRole; currentNote and addNote find notes by it.
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(note->id));
    // The tip shows up to 2000 UTF-16 units of the whole text.
    item->setToolTip(q(note->text).left(2000));
    notes_->addItem(item);
  }
  notes_->setCurrentRow(std::min(row, notes_->count() - 1));
  editNoteButton_->setEnabled(notes_->currentRow() >= 0);
  removeNoteButton_->setEnabled(notes_->currentRow() >= 0);
  // The placeholder is added after the current row was set and carries no flags, so it never
  // becomes current and has no id.
  if (notes_->count() == 0) {
    auto* none = new QListWidgetItem(q(noteText(NoteTextNone, language)));
    none->setFlags(Qt::NoItemFlags);
    notes_->addItem(none);
  }
}

const LogEvent* LogbookWindow::currentNote() const {
  const QListWidgetItem* item = notes_->currentItem();
  // The placeholder has no UserRole data, so it yields no note.
  if (!book_ || !item || !item->data(Qt::UserRole).isValid()) return nullptr;
  const int64_t id = item->data(Qt::UserRole).toLongLong();
  for (const LogEvent& e : book_->events())
    if (e.id == id && isNote(e)) return &e;
  return nullptr;
}

bool LogbookWindow::runDialog(QDialog* dialog) {
  // When the prepareDialog hook is set, the dialog is shown modally without exec and the hook
  // drives it; its result is read once the hook returns.
  if (prepareDialog) {
    dialog->setModal(true);
    dialog->show();
    prepareDialog(dialog);
    return dialog->result() == QDialog::Accepted;
  }
  return dialog->exec() == QDialog::Accepted;
}

void LogbookWindow::notesChanged() {
  // The events are read again from the file; a failure is shown, and the list and graph are still
  // rebuilt from what the book holds.
  if (auto failed = book_->reloadEvents())
    QMessageBox::warning(this, windowTitle(), q(failed->message(logbookTexts().language().get())));
  refreshNotes();
  // This also drops the graph's note marks, which point into the old events.
  graph_->viewChanged();
}

void LogbookWindow::addNote() {
  if (!book_) return;
  const auto selection = graph_->selection();
  // The note starts at the selection's start, else at the time under the mouse, else now; only a
  // selection gives it an end.
  const int64_t at = selection ? selection->first : graph_->cursorTime().value_or(utcMillisecondsNow());
  const std::optional<int64_t> until = selection ? std::optional(selection->second) : std::nullopt;
  std::vector<LogMeter> meters;
  for (size_t m = 0; m < book_->meterCount(); ++m) meters.push_back(book_->series(m).meter());
  NoteDialog dialog(this, at, until, meters, std::nullopt, {}, false);
  if (!runDialog(&dialog)) return;
  // A LogbookNotes is opened on the logbook's file for this one change.
  auto opened = LogbookNotes::open(book_->path());
  const int language = logbookTexts().language().get();
  if (auto* error = std::get_if<NoteError>(&opened)) {
    QMessageBox::warning(this, windowTitle(), q(error->message(language)));
    return;
  }
  // On success the variant holds the new note's id.
  const auto added = std::get<std::unique_ptr<LogbookNotes>>(opened)->add({dialog.meterId(), at, until, dialog.text()});
  if (auto* error = std::get_if<NoteError>(&added)) {
    QMessageBox::warning(this, windowTitle(), q(error->message(language)));
    return;
  }
  notesChanged();
  // After the rebuild, the new note is made current by its id.
  for (int row = 0; row < notes_->count(); ++row)
    if (notes_->item(row)->data(Qt::UserRole).toLongLong() == std::get<int64_t>(added)) notes_->setCurrentRow(row);
}

void LogbookWindow::editNote() {
  const LogEvent* note = currentNote();
  if (!note) return;
  std::vector<LogMeter> meters;
  for (size_t m = 0; m < book_->meterCount(); ++m) meters.push_back(book_->series(m).meter());
  // The id is copied now, because note points into events that notesChanged reads again.
  const int64_t id = note->id;
  NoteDialog dialog(this, note->atMilliseconds, note->untilMilliseconds, meters, note->meterId, note->text, true);
  if (!runDialog(&dialog)) return;
  const int language = logbookTexts().language().get();
  auto opened = LogbookNotes::open(book_->path());
  std::optional<NoteError> error;
  if (auto* refused = std::get_if<NoteError>(&opened)) {
    error = *refused;
  } else {
    // edit receives only the id and the dialog's text.
    error = std::get<std::unique_ptr<LogbookNotes>>(opened)->edit(id, dialog.text());
  }
  if (error) QMessageBox::warning(this, windowTitle(), q(error->message(language)));
  // The list and graph are refreshed even after a failure, so they show what the file now holds.
  notesChanged();
}

void LogbookWindow::removeNote() {
  const LogEvent* note = currentNote();
  if (!note) return;
  const int language = logbookTexts().language().get();
  const int64_t id = note->id;
  QMessageBox question(QMessageBox::Question, windowTitle(),
                       q(noteText(NoteTextRemoveQuestion, language, {note->text.substr(0, 200)})),
                       QMessageBox::Yes | QMessageBox::No, this);
  // No is the default, so pressing Enter does not remove the note.
  question.setDefaultButton(QMessageBox::No);
  if (prepareDialog) {
    question.show();
    prepareDialog(&question);
    // Any answer other than Yes, closing the box included, keeps the note.
    if (question.clickedButton() != question.button(QMessageBox::Yes)) return;
  } else if (question.exec() != QMessageBox::Yes) {
    return;
  }
  auto opened = LogbookNotes::open(book_->path());
  std::optional<NoteError> error;
  if (auto* refused = std::get_if<NoteError>(&opened)) {
    error = *refused;
  } else {
    error = std::get<std::unique_ptr<LogbookNotes>>(opened)->remove(id);
  }
  if (error) QMessageBox::warning(this, windowTitle(), q(error->message(language)));
  notesChanged();
}

bool LogbookWindow::eventFilter(QObject* watched, QEvent* event) {
  // Delete and N without modifiers on the list remove or add a note; every other key goes on to
  // the list.
  if (watched == notes_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      removeNote();
      return true;
    }
    if (key->key() == Qt::Key_N && key->modifiers() == Qt::NoModifier) {
      addNote();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void LogbookWindow::closeEvent(QCloseEvent* event) {
  place_.keep();
  event->accept();
}

void LogbookWindow::keyPressEvent(QKeyEvent* event) {
  // Esc closes the window once the graph has no selection left to clear.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  // N adds a note only while a book is open; otherwise the key is passed on.
  if (event->key() == Qt::Key_N && event->modifiers() == Qt::NoModifier && book_) {
    addNote();
    return;
  }
  QWidget::keyPressEvent(event);
}

LogbookWindow* openLogbookWindow(const QString& path, LogbookWindowContext context, QWidget* mainWindow) {
  // The window deletes itself on close, so the returned pointer is good only until then.
  auto* window = new LogbookWindow(std::move(context), mainWindow);
  window->showWindow();
  // Shown first, so the busy cursor and any error box appear over the window.
  window->openLogbook(path);
  return window;
}

}  // namespace lmv::gui
