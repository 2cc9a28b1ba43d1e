// The settings dialog on real widgets, opened from the Setting menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "base/paths.h"
#include "files/record_file_commands.h"
#include "gui_fixture.h"
#include "gui/qt_ui_host.h"
#include "gui/settings_window.h"
#include "ui/main_window_controls.h"
#include "ui/settings_controls.h"

namespace lmv::test {
namespace {

// openSettings triggers the Setting action and waits until the window is shown. The helpers look
// controls up by page and identifier.
class SettingsGuiTest : public GuiTest {
 protected:
  void openSettings() {
    app->host().action(kMenuSetting)->trigger();
    ASSERT_TRUE(waitFor([&] { return app->settingsWindow().isVisible(); }));
  }
  QLineEdit* edit(int page, int id) { return qobject_cast<QLineEdit*>(control(page, id)); }
  QAbstractButton* button(int page, int id) { return qobject_cast<QAbstractButton*>(control(page, id)); }
  // The field is cleared with select-all plus Delete before typing, so old text is replaced. For
  // example, "1" followed by typing "5" gives "5", not "15". A failed ASSERT here only leaves this
  // helper.
  void type(int page, int id, const QString& text) {
    QLineEdit* e = edit(page, id);
    ASSERT_NE(e, nullptr) << id;
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
};

TEST_F(SettingsGuiTest, PagesOnWhiteWithTheirTextLimits) {
  writeSettings(false);
  startApp();
  openSettings();
  gui::SettingsWindow& w = app->settingsWindow();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Setting"));
  ASSERT_EQ(w.tabs()->count(), 3);
  EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("Record Setting"));
  for (int i = 0; i < 3; ++i) {
    // autoFillBackground is needed for the page to paint its palette's white Window colour behind
    // its controls.
    EXPECT_TRUE(w.tabs()->widget(i)->autoFillBackground());
    EXPECT_EQ(w.tabs()->widget(i)->palette().color(QPalette::Window), QColor(Qt::white));
  }
  EXPECT_EQ(edit(kSavePage, kCompanyEdit)->maxLength(), 256);
  EXPECT_EQ(edit(kSavePage, kDateEdit)->maxLength(), 64);
  EXPECT_EQ(edit(kSavePage, kHumidityEdit)->maxLength(), 32);
  EXPECT_EQ(edit(kSavePage, kMemoEdit)->maxLength(), 512);
  button(kSettingsDialog, kSettingsCancel)->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(exitApp());
}

TEST_F(SettingsGuiTest, ZeroIntervalIsRefusedWithTheFocusInTheSeconds) {
  writeSettings(false);
  startApp();
  openSettings();
  type(kRecordPage, kIntervalHoursEdit, "0");
  type(kRecordPage, kIntervalMinutesEdit, "0");
  type(kRecordPage, kIntervalSecondsEdit, "0");
  // Page 0 is shown first, so the check at 551 proves the refusal brings the Record page (index 1)
  // forward itself.
  app->settingsWindow().tabs()->setCurrentIndex(0);
  boxes.clear();
  button(kSettingsDialog, kSettingsOk)->click();
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  // 0 h 0 m 0 s is refused with this warning. The window stays open, with the seconds field
  // focused and its text selected, so the next keystroke replaces it.
  EXPECT_EQ(boxes.seen().front().text, QStringLiteral("Please enter more than or equal to 1 sec."));
  EXPECT_EQ(boxes.seen().front().icon, QMessageBox::Warning);
  EXPECT_TRUE(app->settingsWindow().isVisible());
  EXPECT_EQ(app->settingsWindow().tabs()->currentIndex(), 1);
  EXPECT_EQ(app->settingsWindow().focusWidget(), edit(kRecordPage, kIntervalSecondsEdit));
  EXPECT_EQ(edit(kRecordPage, kIntervalSecondsEdit)->selectedText(), QStringLiteral("0"));
  button(kSettingsDialog, kSettingsCancel)->click();
  // Cancel after the refusal leaves the accepted settings at one second.
  EXPECT_EQ(app->logic().settings().intervalSeconds, 1);
  EXPECT_TRUE(exitApp());
}

TEST_F(SettingsGuiTest, CommaDecimalSwitchesTheSeparatorToSemicolon) {
  writeSettings(false);
  startApp();
  openSettings();
  EXPECT_TRUE(button(kSavePage, kCommaSeparatorRadio)->isChecked());
  button(kSavePage, kCommaDecimalRadio)->click();
  EXPECT_TRUE(button(kSavePage, kCommaDecimalRadio)->isChecked());
  // Choosing the comma as the decimal mark also moves the separator from comma to semicolon, so
  // the two are never both commas. Both are then stored as value 1.
  EXPECT_TRUE(button(kSavePage, kSemicolonSeparatorRadio)->isChecked());
  EXPECT_FALSE(button(kSavePage, kCommaSeparatorRadio)->isChecked());
  button(kSettingsDialog, kSettingsOk)->click();
  EXPECT_FALSE(app->settingsWindow().isVisible());
  EXPECT_EQ(app->logic().settings().decimalSymbol, 1);
  EXPECT_EQ(app->logic().settings().listSeparator, 1);
  EXPECT_TRUE(exitApp());
}

// The CSV character set, chosen on the Save Settings page: the CSV export
// is written in it, and the next run keeps it without the settings file
// changing its layout.
TEST_F(SettingsGuiTest, TheCsvCharacterSetIsChosenKeptAndUsed) {
  writeSettings(false, 1000, 0);  // Japanese: the header words are Japanese
  startApp();
  openSettings();
  auto* encoding = qobject_cast<QComboBox*>(control(kSavePage, kCsvEncodingCombo));
  ASSERT_NE(encoding, nullptr);
  ASSERT_EQ(encoding->count(), 3);
  // Shown whole on its page, which does not scroll.
  auto* pages = app->settingsWindow().findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  // Index 2 is the Save Settings page that holds the combo box. A visible region equal to the
  // widget's full rect means no edge is clipped.
  pages->setCurrentIndex(2);
  ASSERT_TRUE(waitFor([&] { return encoding->isVisible(); }));
  for (const QWidget* w : {static_cast<QWidget*>(encoding), control(kSavePage, kCsvGroup)})
    EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect()) << "cut at the page's end";
  EXPECT_EQ(encoding->currentIndex(), 0);  // the locale's, as always
  encoding->setFocus();
  // Two Down presses move from index 0 to index 2. The check after the restart expects that same
  // index.
  QTest::keyClick(encoding, Qt::Key_Down);
  QTest::keyClick(encoding, Qt::Key_Down);
  EXPECT_EQ(encoding->currentText(), QStringLiteral("Shift_JIS（CP932）"));
  button(kSettingsDialog, kSettingsOk)->click();
  ASSERT_FALSE(app->settingsWindow().isVisible());
  const std::string csv = dataDir.file("export.csv");
  ASSERT_TRUE(app->fileCommands().exportCsv(csv));
  const std::vector<uint8_t> bytes = fileBytes(csv);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\x83\x8C\x83\x52\x81\x5B\x83\x68"), std::string::npos) << "レコード in CP932";
  EXPECT_TRUE(exitApp());
  // The program is fully stopped, so the next startApp reads its settings from the file again.
  stopApp();

  const std::string settingsFile = settingsFilePath(dataDir.path());
  const std::vector<uint8_t> settingsBytes = fileBytes(settingsFile);
  const std::string settingsText(settingsBytes.begin(), settingsBytes.end());
  // The string "cp932" must not appear in the settings file, yet index 2 comes back after the
  // restart.
  EXPECT_EQ(settingsText.find("cp932"), std::string::npos) << "the settings file keeps its layout";
  startApp();
  openSettings();
  EXPECT_EQ(qobject_cast<QComboBox*>(control(kSavePage, kCsvEncodingCombo))->currentIndex(), 2);
  button(kSettingsDialog, kSettingsCancel)->click();
  EXPECT_TRUE(exitApp());
}

TEST_F(SettingsGuiTest, CancelRestoresEveryValue) {
  writeSettings(false);
  startApp();
  const AppSettings before = app->logic().settings();
  openSettings();
  button(kSavePage, kCommaDecimalRadio)->click();
  button(kRecordPage, kByRecordTimeRadio)->click();
  button(kSavePage, kMemoCheck)->click();
  button(kSavePage, kTypedDateRadio)->click();
  type(kSavePage, kTitleEdit, QStringLiteral("Changed"));
  type(kRecordPage, kIntervalSecondsEdit, QStringLiteral("5"));
  // Only activated is emitted, without changing the current index, so just the dialog's reaction
  // to the choice is exercised.
  emit qobject_cast<QComboBox*>(control(kRecordPage, kTimeDisplayCombo))->activated(1);
  app->settingsWindow().tabs()->setCurrentIndex(2);
  // Escape in the settings window acts as Cancel. No accepted value may change.
  QTest::keyClick(&app->settingsWindow(), Qt::Key_Escape);
  EXPECT_FALSE(app->settingsWindow().isVisible());
  AppSettings after = app->logic().settings();
  after.dateText = before.dateText;  // the automatic date of the opening
  // The whole AppSettings value is compared, so any field left changed makes this fail.
  EXPECT_EQ(after, before);
  openSettings();
  // Escape was pressed while page 2 was current, and reopening shows that same page.
  EXPECT_EQ(app->settingsWindow().tabs()->currentIndex(), 2) << "the page is kept";
  EXPECT_TRUE(button(kSavePage, kPeriodDecimalRadio)->isChecked());
  EXPECT_TRUE(button(kSavePage, kCommaSeparatorRadio)->isChecked());
  EXPECT_TRUE(button(kRecordPage, kByDataCountRadio)->isChecked());
  EXPECT_TRUE(button(kSavePage, kMemoCheck)->isChecked());
  EXPECT_TRUE(button(kSavePage, kAutoDateRadio)->isChecked());
  EXPECT_EQ(edit(kSavePage, kTitleEdit)->text(), QString());
  // Every control shows its value from before the changes: the empty title, and a seconds field of
  // "1" rather than the typed "5".
  EXPECT_EQ(edit(kRecordPage, kIntervalSecondsEdit)->text(), QStringLiteral("1"));
  button(kSettingsDialog, kSettingsCancel)->click();
  EXPECT_TRUE(exitApp());
}

}  // namespace
}  // namespace lmv::test
