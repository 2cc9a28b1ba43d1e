/*
 * Asks, modally, whether to clear all recorded data or only the last data. The texts are read from
 * the language table each time ask runs, so a language switch shows at the next question. ask
 * returns true for All Clear, false for Clear Last, and nothing when the dialog is closed another
 * way.
 */
#include "gui/record/clear_dialog.h"

#include <QPushButton>

#include "gui/kit/widget_ids.h"
#include "gui/kit/dialog_units.h"
#include "gui/kit/fonts.h"
#include "ui/language_table.h"

namespace lmv::gui {

// Clear Last is the default and auto-default button, so Enter chooses it; All Clear never becomes
// default when it takes the focus.
ClearDialog::ClearDialog(const LanguageTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  markDialog(this, kClearDialog);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFixedSize(dialogSize(181, 51));
  setFont(pageFont());
  allClear_ = markControl(new QPushButton(this), kClearDialog, kAllClearButton);
  allClear_->setGeometry(dialogRect(14, 17, 70, 16));
  allClear_->setAutoDefault(false);
  clearLast_ = markControl(new QPushButton(this), kClearDialog, kClearLastButton);
  clearLast_->setGeometry(dialogRect(97, 17, 70, 16));
  clearLast_->setAutoDefault(true);
  clearLast_->setDefault(true);
  connect(allClear_, &QPushButton::clicked, this, [this] {
    all_ = true;
    accept();
  });
  connect(clearLast_, &QPushButton::clicked, this, [this] {
    all_ = false;
    accept();
  });
}

void ClearDialog::applyTexts() {
  setWindowTitle(QString::fromStdString(texts_.text(TextClearTitle)));
  allClear_->setText(QString::fromStdString(texts_.text(TextAllClear)));
  clearLast_->setText(QString::fromStdString(texts_.text(TextClearLastData)));
}

std::optional<bool> ClearDialog::ask() {
  applyTexts();
  // Reset for each run; only a button click sets it before accept.
  all_ = false;
  clearLast_->setDefault(true);
  clearLast_->setFocus();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return all_;
}

}  // namespace lmv::gui
