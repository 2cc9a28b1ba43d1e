#pragma once
// The dialog templates are laid out in dialog units. One fixed scale turns
// them into logical pixels for every window and page, so positions, sizes and
// the pictures do not depend on the fonts a machine has, and the record pages
// fill the main window's tab control exactly; Qt scales logical pixels on
// high-density screens.
#include <QRect>
#include <QSize>

namespace lmv::gui {

// Logical pixels per dialog unit, both directions.
inline constexpr int kPixelsPerDialogUnit = 2;

// A control's rectangle from its template position and size.
constexpr QRect dialogRect(int x, int y, int width, int height) {
  return {x * kPixelsPerDialogUnit, y * kPixelsPerDialogUnit, width * kPixelsPerDialogUnit,
          height * kPixelsPerDialogUnit};
}

constexpr QSize dialogSize(int width, int height) {
  return {width * kPixelsPerDialogUnit, height * kPixelsPerDialogUnit};
}

}  // namespace lmv::gui
