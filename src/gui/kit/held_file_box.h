#pragma once
// A file the user chose to write that the program holds (its settings, the
// journal, an open record file or workbook) is refused with a warning box
// that says which it is, in the program's language.
#include <QString>

#include "files/held_files.h"

class QWidget;

namespace lmv::gui {

// True (after the box over parent) when path is one of held's files.
bool refuseHeldFile(QWidget* parent, const HeldFiles& held, const QString& path);

}  // namespace lmv::gui
