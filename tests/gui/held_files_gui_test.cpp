// The desktop program never writes a save, an export, a report or a memory
// download onto a file it holds (its settings file, the open record file,
// the survey window's workbook, the analysis window's record file), under
// any name: a message box says which file it is, in the program's language,
// and the file stays as it was. F1 without a PDF viewer says where the
// manual is.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "cli_run.h"
#include "gui/analysis/analysis_window.h"
#include "gui/memory_window.h"
#include "gui/survey/survey_window.h"
#include "known_records.h"
#include "record_gui_fixture.h"
#include "survey/survey_workbook.h"

namespace lmv::test {
namespace {

class HeldFilesGui : public RecordGuiTest {
 protected:
  // The file chosen in the next save dialog, the dialog's own question
  // about replacing it answered Yes; the box that followed, if any.
  std::optional<SeenBox> chooseInDialog(const std::string& path, const std::function<void()>& command) {
    boxes.clear();
    boxes.script({});
    if (std::filesystem::exists(path)) boxes.script({QMessageBox::Yes});
    {
      FileDialogAnswers answers({QString::fromStdString(path)});
      command();
      EXPECT_TRUE(waitFor([&] { return answers.shown() == 1; }));
    }
    for (const SeenBox& box : boxes.seen())
      if (box.text.startsWith(QStringLiteral("Can not write")) || box.text.startsWith(QStringLiteral("ファイル")))
        return box;
    return std::nullopt;
  }
  static QString refusal(const std::string& path, const char* what) {
    return QStringLiteral("Can not write the file %1: it is %2. Choose another file; nothing was written.")
        .arg(QString::fromStdString(path), QString::fromUtf8(what));
  }
  QPushButton* buttonNamed(QWidget& w, const char* name) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
      if (b->accessibleName() == QLatin1String(name)) return b;
    ADD_FAILURE() << "no button " << name;
    return nullptr;
  }
};

TEST_F(HeldFilesGui, SavesExportsReportsAndDownloadsRefuseTheFilesTheProgramHolds) {
  startConnected(2);
  recordRun(2);
  // The records saved under a name ending in .csv, so that every way of
  // writing a file can meet it.
  const std::string record = dataDir.file("run.csv");
  EXPECT_FALSE(chooseInDialog(record, [&] { click(kSaveButton); }));
  ASSERT_TRUE(std::filesystem::exists(record));
  const std::string recordBytes = wholeFile(record);
  const std::string settings = settingsFilePath(dataDir.path());
  ASSERT_TRUE(std::filesystem::exists(settings));
  const std::string settingsBytes = wholeFile(settings);
  std::filesystem::create_symlink(record, dataDir.file("link.csv"));

  // File > Save as CSV onto the open record file, by its name and by a link.
  for (const std::string& path : {record, dataDir.file("link.csv")}) {
    const auto box = chooseInDialog(path, [&] { app->window().commandTriggered(kMenuSaveAsCsv); });
    ASSERT_TRUE(box) << path;
    EXPECT_EQ(box->text, refusal(path, "the record file open in the main window"));
    EXPECT_EQ(box->icon, QMessageBox::Critical);
  }
  // Save As onto the settings file.
  {
    const auto box = chooseInDialog(settings, [&] { app->window().commandTriggered(kMenuSaveAs); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, refusal(settings, "the program's settings file"));
  }
  EXPECT_EQ(wholeFile(record), recordBytes);
  EXPECT_EQ(wholeFile(settings), settingsBytes);

  // The memory download onto the record file: the dialog stays open.
  app->host().action(kMenuReadMemory)->trigger();
  ASSERT_TRUE(waitFor([&] { return app->memoryWindow().isVisible(); }));
  boxes.clear();
  app->memoryWindow().folderEdit()->setText(QString::fromStdString(dataDir.path()));
  app->memoryWindow().fileNameEdit()->setText(QStringLiteral("run"));
  QTest::mouseClick(app->memoryWindow().okButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_EQ(boxes.seen().front().text, refusal(record, "the record file open in the main window"));
  EXPECT_TRUE(app->memoryWindow().isVisible());
  QTest::mouseClick(app->memoryWindow().cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !app->memoryWindow().isVisible(); }));
  EXPECT_EQ(wholeFile(record), recordBytes);

  // The analysis window over a record file of its own: neither its CSV nor
  // its report goes onto that file or the main window's.
  app->host().action(kMenuAnalyzeRecords)->trigger();
  ASSERT_TRUE(waitFor([&] { return app->analysisWindow() && app->analysisWindow()->isVisible(); }));
  gui::AnalysisWindow& analysis = *app->analysisWindow();
  const std::string known = writeKnownRecordFile(dataDir);
  const std::string knownBytes = wholeFile(known);
  ASSERT_TRUE(analysis.openRecordFile(QString::fromStdString(known)));
  {
    const auto box = chooseInDialog(known, [&] { buttonNamed(analysis, "Export CSV")->click(); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, refusal(known, "the record file open in the analysis window"));
  }
  {
    const auto box = chooseInDialog(record, [&] { buttonNamed(analysis, "PDF Report")->click(); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, refusal(record, "the record file open in the main window"));
  }
  EXPECT_EQ(wholeFile(known), knownBytes);
  EXPECT_EQ(wholeFile(record), recordBytes);

  // The survey window: neither the report nor the points go onto its workbook.
  const std::string workbook = dataDir.file("site.lxsv");
  {
    auto book = std::move(SurveyWorkbook::create(workbook).value());
    SurveyFacts f;
    f.areaId = book->addArea({0, "Room", 3, 3}).value();
    f.areaName = "Room";
    f.grid = GridRequest{3, 3, 0, GridRule::Free, 2, 2};
    ASSERT_TRUE(book->addSurvey(f).ok());
  }
  app->host().action(kMenuLightingSurvey)->trigger();
  ASSERT_TRUE(waitFor([&] { return app->surveyWindow() && app->surveyWindow()->isVisible(); }));
  gui::SurveyWindow& survey = *app->surveyWindow();
  ASSERT_TRUE(survey.openWorkbook(QString::fromStdString(workbook)));
  const std::string workbookBytes = wholeFile(workbook);
  boxes.clear();
  survey.saveReportTo(QString::fromStdString(workbook));
  EXPECT_FALSE(survey.reportBusy());
  survey.saveCsvTo(QString::fromStdString(settings));
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_EQ(boxes.seen()[0].text, refusal(workbook, "the workbook open in the lighting survey window"));
  EXPECT_EQ(boxes.seen()[1].text, refusal(settings, "the program's settings file"));
  EXPECT_EQ(wholeFile(workbook), workbookBytes);

  // In Japanese.
  app->host().action(kMenuJapanese)->trigger();
  {
    const auto box = chooseInDialog(record, [&] { app->window().commandTriggered(kMenuSaveAsCsv); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, QStringLiteral("ファイル %1 には書き込めません。メイン画面で開いている記録ファイルです。"
                                        "別のファイルを選んでください（何も書き込んでいません）。")
                             .arg(QString::fromStdString(record)));
  }
  EXPECT_EQ(wholeFile(record), recordBytes);
  EXPECT_EQ(wholeFile(settings), settingsBytes);
}

// F1 hands the manual to xdg-open; when that finds no viewer (it ends with
// status 3 and says so only on its standard error), a box says where the
// manual is.
TEST_F(HeldFilesGui, F1WithoutAPdfViewerSaysWhereTheManualIs) {
  TempDir bin;
  const std::string calls = bin.file("calls");
  {
    std::ofstream script(bin.file("xdg-open"));
    script << "#!/bin/sh\necho \"$1\" >> '" << calls << "'\nexit ${LMV_TEST_XDG_STATUS:-3}\n";
  }
  std::filesystem::permissions(bin.file("xdg-open"), std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin.path()) + ":" + path);
  std::filesystem::create_directories(programDir.file("Manuals"));
  const std::string manual = programDir.file("Manuals/LX5810appli_UsersManual_Eng.pdf");
  std::ofstream(manual) << "%PDF-1.4\n";
  writeSettings(false);
  startApp();
  boxes.clear();
  app->host().action(kMenuPdfManual)->trigger();
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_EQ(boxes.seen().front().text,
            QStringLiteral("The file %1 could not be shown: no program to show it was found, or it failed. Open it "
                           "with a PDF viewer of your choice.")
                .arg(QString::fromStdString(manual)));
  EXPECT_EQ(wholeFile(calls), manual + "\n");
  ASSERT_TRUE(waitFor([&] { return app->viewersRunning() == 0; }));
  // A viewer that shows it: nothing to say.
  qputenv("LMV_TEST_XDG_STATUS", "0");
  boxes.clear();
  app->host().action(kMenuPdfManual)->trigger();
  ASSERT_TRUE(waitFor([&] { return app->viewersRunning() == 0; }));
  EXPECT_EQ(wholeFile(calls), manual + "\n" + manual + "\n");
  EXPECT_TRUE(boxes.seen().empty()) << boxes.seen().front().text.toStdString();
  qunsetenv("LMV_TEST_XDG_STATUS");
  qputenv("PATH", path);
}

}  // namespace
}  // namespace lmv::test
