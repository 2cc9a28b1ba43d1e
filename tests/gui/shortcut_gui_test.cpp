// The main window's keys and menu mnemonics run their command exactly once,
// wherever the focus is: a command key that reached the window and then one
// of its parents again opened a second Open or Save As dialog.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "record_gui_fixture.h"

namespace lmv::test {
namespace {

struct Keystroke {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct CommandCase {
  const char* name;
  // Alt+letter first, then the item's letter; or one key with modifiers.
  std::vector<Keystroke> keys;
  // What the command shows, once: message boxes, then file dialogs.
  int boxes;
  int fileDialogs;
  // How its box is answered.
  QMessageBox::StandardButton answer = QMessageBox::No;
};

// With unsaved records of no file: Open asks "Save data?" (answered No)
// and then shows its dialog; Save and Save As show the save dialog; the
// manual is missing in the tests' program folder, which a box says.
const CommandCase kCommands[] = {
    {"Ctrl+O", {{Qt::Key_O, Qt::ControlModifier}}, 1, 1},
    {"Ctrl+S", {{Qt::Key_S, Qt::ControlModifier}}, 0, 1},
    {"Ctrl+Shift+S", {{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}}, 0, 1},
    {"F1", {{Qt::Key_F1}}, 1, 0, QMessageBox::Ok},
    {"File > Open", {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_O}}, 1, 1},
    {"File > Save As", {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_A}}, 0, 1},
    {"Help > PDF Manual", {{Qt::Key_H, Qt::AltModifier}, {Qt::Key_H}}, 1, 0, QMessageBox::Ok},
};

class CommandKeys : public RecordGuiTest {
 protected:
  // Every control of the main window that takes the focus by Tab.
  std::vector<QWidget*> focusPositions() {
    std::vector<QWidget*> out;
    for (QWidget* w : app->window().findChildren<QWidget*>())
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == &app->window() &&
          !qobject_cast<QMenuBar*>(w))
        out.push_back(w);
    return out;
  }

  void press(const std::vector<Keystroke>& keys) {
    for (const Keystroke& k : keys) {
      QWidget* target = QApplication::activePopupWidget();
      if (!target) target = QApplication::focusWidget();
      if (!target) target = &app->window();
      QTest::keyClick(target, k.key, k.modifiers);
      QApplication::processEvents();
    }
  }
};

TEST_F(CommandKeys, EachRunsItsCommandOnceFromEveryFocusPosition) {
  startConnected(2);
  recordRun(2);
  ASSERT_EQ(app->recording().store().state.dataSaved, 0);
  // The list has rows: its focus position is one that used to repeat.
  const std::vector<QWidget*> positions = focusPositions();
  ASSERT_GE(positions.size(), 5u);
  bool listSeen = false;
  for (QWidget* w : positions) listSeen |= w->property(gui::kControlProperty).toInt() == kRecordList;
  EXPECT_TRUE(listSeen);

  for (const CommandCase& c : kCommands) {
    for (QWidget* position : positions) {
      SCOPED_TRACE(std::string(c.name) + " from " + position->metaObject()->className() + " " +
                   std::to_string(position->property(gui::kControlProperty).toInt()));
      app->window().activateWindow();
      position->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == position; }, std::chrono::seconds(20)));
      boxes.clear();
      // A repeat would be answered as well, and counted.
      boxes.script(std::vector<QMessageBox::StandardButton>(3, c.answer));
      FileDialogAnswers dialogs({});
      // The dialogs come up and are answered inside the key press (their own
      // event loops): when it returns, every run of the command is over.
      press(c.keys);
      EXPECT_EQ(static_cast<int>(boxes.seen().size()), c.boxes);
      EXPECT_EQ(dialogs.shown(), c.fileDialogs);
      ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); }));
    }
  }
}

}  // namespace
}  // namespace lmv::test
