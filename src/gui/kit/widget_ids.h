#pragma once
// How the widgets of every window name what they stand for. A widget made
// for a control of a dialog template carries the template's dialog id and
// its control id as the dynamic properties "lmvDialog" and "lmvControl"; a
// window (a dialog or a page) carries only "lmvDialog"; a menu action
// carries "lmvCommand". A value display carries "lmvLive" = true: the
// user-interface host gives it its text as the accessible description, and
// its accessible name stays what it is.
#include <QRect>
#include <QString>
#include <QWidget>

class QDialog;
class QLabel;

namespace lmv::gui {

inline constexpr char kDialogProperty[] = "lmvDialog";
inline constexpr char kControlProperty[] = "lmvControl";
inline constexpr char kCommandProperty[] = "lmvCommand";
inline constexpr char kLiveProperty[] = "lmvLive";
// The English name a control is spoken by (see spokenAs).
inline constexpr char kSpokenProperty[] = "lmvSpoken";

// Marks a window itself (a page or dialog): lmvDialog only.
void markDialog(QWidget* window, int dialog);

// Marks a control; returns the widget for chaining.
template <typename W>
W* markControl(W* widget, int dialog, int control) {
  widget->setProperty(kDialogProperty, dialog);
  widget->setProperty(kControlProperty, control);
  return widget;
}

// A new control of template `dialog` below parent, at where (pixels; see
// dialogRect in dialog_units.h).
template <typename W>
W* control(QWidget* parent, int dialog, int id, QRect where) {
  W* widget = markControl(new W(parent), dialog, id);
  widget->setGeometry(where);
  return widget;
}

// Names the control for screen readers in the program's language, from its
// English name; renameSpoken gives every such control below root its name
// in the language now (after a language switch).
void spokenAs(QWidget* widget, const char* english);
void renameSpoken(QWidget* root);

// A value display: its text is what it shows, its name what it is.
QLabel* valueLabel(QWidget* parent, int dialog, int id, QRect where, const char* name);

// The window of template `dialog`: its id, the dialog font, a fixed size
// and a title bar with a close box alone (no help, minimise or maximise).
void prepareDialog(QDialog* window, int dialog, QSize size);

// The control below root (root included) with these ids, or nullptr.
QWidget* findControl(QWidget* root, int dialog, int control);

}  // namespace lmv::gui
