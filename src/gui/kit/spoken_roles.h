#pragma once
// What a screen reader is told about two kinds of widget that Qt describes
// poorly on Linux: a top-level window built on a plain QWidget (Qt calls it a
// filler, not a window), and a combo box (Qt names it by its current value,
// not by the caption it has as accessible name). Each applies to the widget
// it is called on only.
class QComboBox;
class QWidget;

namespace lmv::gui {

// The window is a window for screen readers, named by its title.
void speakAsWindow(QWidget* window);

// The choice is called by its accessible name; its current entry is its
// value.
void speakChoiceByName(QComboBox* choice);

}  // namespace lmv::gui
