/*
 * The dialog for adding or editing a note shows the time or span it is at, offers a choice between
 * all meters and one meter, and holds the note's text. OK is enabled only while checkNoteText
 * finds nothing wrong with the text, and that check runs again on each change. Once the dialog is
 * accepted, the caller reads text() and meterId(). Ctrl+Enter in the text accepts the dialog
 * through the event filter, while plain Enter stays a new line.
 */
#include "gui/logbook/note_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/utc_time.h"
#include "gui/kit/free_window.h"
#include "logbook/logbook_notes.h"
#include "logbook/note_texts.h"

namespace lmv::gui {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The QString is built from the view's data and size, because a string_view need not end in a
// zero.
QString n(int entry) { return QString::fromUtf8(noteTexts().text(entry).data(), static_cast<qsizetype>(noteTexts().text(entry).size())); }

// Only the first 19 characters of the local time text are kept.
QString timeText(int64_t ms) { return q(localTimeText(ms, ' ').substr(0, 19)); }

}  // namespace

NoteDialog::NoteDialog(QWidget* parent, int64_t at, std::optional<int64_t> until, const std::vector<LogMeter>& meters,
                       std::optional<int64_t> meterId, const std::string& text, bool editing)
    : QDialog(parent), meters_(meters) {
  setObjectName(QStringLiteral("noteDialog"));
  setWindowTitle(spoken(n(editing ? NoteTextEdit : NoteTextAdd)));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* when = new QLabel(until ? timeText(at) + QStringLiteral(" – ") + timeText(*until) : timeText(at), this);
  when->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(n(NoteTextTime), when);
  meter_ = new QComboBox(this);
  // Row 0 means all meters, so meter i sits at row i+1; meterId() undoes this offset.
  meter_->addItem(n(NoteTextAllMeters));
  for (const LogMeter& m : meters_) {
    meter_->addItem(q(m.name));
    // An empty meterId matches no id, so row 0 stays selected.
    if (meterId == m.id) meter_->setCurrentIndex(meter_->count() - 1);
  }
  meter_->setEnabled(!editing);
  meter_->setAccessibleName(n(NoteTextMeter));
  form->addRow(n(NoteTextMeter), meter_);
  top->addLayout(form);
  auto* caption = new QLabel(n(NoteTextText), this);
  top->addWidget(caption);
  text_ = new QPlainTextEdit(this);
  text_->setPlainText(q(text));
  text_->setAccessibleName(n(NoteTextText));
  text_->setTabChangesFocus(true);
  text_->installEventFilter(this);
  caption->setBuddy(text_);
  top->addWidget(text_, 1);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(text_, &QPlainTextEdit::textChanged, this, &NoteDialog::check);
  // This first check sets OK for the text the dialog opens with.
  check();
  resize(480, 260);
  text_->setFocus();
  text_->moveCursor(QTextCursor::End);
}

std::string NoteDialog::text() const { return text_->toPlainText().toStdString(); }

std::optional<int64_t> NoteDialog::meterId() const {
  const int index = meter_->currentIndex();
  // Row 0 (all meters) or -1 (empty box) gives nullopt; row 2, for example, gives meters_[1].id.
  if (index <= 0 || static_cast<size_t>(index) > meters_.size()) return std::nullopt;
  return meters_[static_cast<size_t>(index - 1)].id;
}

void NoteDialog::check() { buttons_->button(QDialogButtonBox::Ok)->setEnabled(!checkNoteText(text()).has_value()); }

bool NoteDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter writes a new line in the text; Ctrl+Enter keeps the note.
  if (watched == text_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
      // True is returned even while OK is disabled, so Ctrl+Enter never adds a line to the text.
      if (buttons_->button(QDialogButtonBox::Ok)->isEnabled()) accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lmv::gui
