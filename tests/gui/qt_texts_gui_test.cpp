// Qt's own texts speak the program's language: the standard buttons of a
// question box and the file dialog, in Japanese after the switch and in
// English again after switching back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "gui/main_window_widget.h"
#include "gui/qt_ui_host.h"
#include "gui_fixture.h"
#include "ui/main_window_controls.h"

namespace lmv::test {
namespace {

class QtTextsGui : public GuiTest {
 protected:
  // The buttons' texts of the exit question, answered No.
  QStringList exitQuestionButtons() {
    QStringList texts;
    boxes.beforeAnswer([&](const SeenBox&) {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        for (QAbstractButton* b : box->buttons()) texts << b->text();
    });
    boxes.script({QMessageBox::No});
    QTest::keyClick(&app->window(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !texts.isEmpty(); }));
    boxes.beforeAnswer({});
    return texts;
  }
  // The texts of File > Open's dialog (its labels and buttons), closed again.
  QString openDialogTexts() {
    QString texts;
    QTimer::singleShot(0, [&] {
      waitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      for (QLabel* l : dialog->findChildren<QLabel*>()) texts += l->text() + QLatin1Char('|');
      for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) texts += b->text() + QLatin1Char('|');
      dialog->reject();
    });
    app->host().action(kMenuOpen)->trigger();
    return texts;
  }
};

TEST_F(QtTextsGui, QuestionBoxesAndFileDialogsSpeakTheProgramsLanguage) {
  writeSettings(false);
  startApp();
  app->host().action(kMenuJapanese)->trigger();
  const QStringList japanese = exitQuestionButtons();
  EXPECT_TRUE(japanese.join(QLatin1Char(' ')).contains(QStringLiteral("はい"))) << japanese.join(' ').toStdString();
  EXPECT_TRUE(japanese.join(QLatin1Char(' ')).contains(QStringLiteral("いいえ"))) << japanese.join(' ').toStdString();
  const QString dialog = openDialogTexts();
  EXPECT_TRUE(dialog.contains(QStringLiteral("ファイル名"))) << dialog.toStdString();
  EXPECT_TRUE(dialog.contains(QStringLiteral("キャンセル"))) << dialog.toStdString();

  app->host().action(kMenuEnglish)->trigger();
  const QStringList english = exitQuestionButtons();
  EXPECT_TRUE(english.join(QLatin1Char(' ')).contains(QStringLiteral("Yes"))) << english.join(' ').toStdString();
  EXPECT_TRUE(openDialogTexts().contains(QStringLiteral("Cancel")));
}

}  // namespace
}  // namespace lmv::test
