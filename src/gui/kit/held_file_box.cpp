/*
 * Asks the core whether path is one of the held files, worded in the table's language; only a
 * refusal opens a warning box, titled like parent when one is given.
 */
#include "gui/kit/held_file_box.h"

#include <QMessageBox>
#include <QWidget>

#include "ui/language_table.h"

namespace lmv::gui {

bool refuseHeldFile(QWidget* parent, const HeldFiles& held, const QString& path) {
  if (!held) return false;
  const auto refusal = heldFileRefusal(path.toStdString(), held(), languageTable().language());
  if (!refusal) return false;
  QMessageBox::warning(parent, parent ? parent->windowTitle() : QString(), QString::fromStdString(*refusal));
  return true;
}

}  // namespace lmv::gui
