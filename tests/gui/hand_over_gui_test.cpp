// A second start of the program hands its file to the running one: while
// the hand-over asks "Save data?", while another question is open, with a
// workbook the survey window refuses; and many starts at the same moment
// leave exactly one program that opens every file once.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gui/single_instance.h"
#include "gui/survey/survey_window.h"
#include "known_records.h"
#include "record_gui_fixture.h"
#include "survey/survey_workbook.h"
#include "ui/main_window_controls.h"

namespace lmv::test {
namespace {

// A name of the test's own, so that no real program takes part.
QString instanceName() {
  static int next = 0;
  return QStringLiteral("lumetrevisor-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++next);
}

QProcessEnvironment secondStartEnvironment(const QString& name) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LUMETREVISOR_INSTANCE"), name);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  return env;
}

class HandOverGui : public RecordGuiTest {
 protected:
  void TearDown() override {
    instance.reset();
    RecordGuiTest::TearDown();
  }
  // The running program listens, as the desktop program's start does.
  void listen() {
    instance = std::make_unique<gui::SingleInstance>(name);
    ASSERT_TRUE(instance->listen());
    QObject::connect(instance.get(), &gui::SingleInstance::fileHanded, app.get(), &gui::DesktopApp::openGivenFile);
  }
  // `lumetrevisor FILE` started beside the running program.
  std::unique_ptr<QProcess> startSecond(const QString& file) {
    auto second = std::make_unique<QProcess>();
    second->setProcessEnvironment(secondStartEnvironment(name));
    second->start(QStringLiteral(LMV_GUI_DIR "/lumetrevisor"), {file});
    return second;
  }
  // Waits for its end; true when it handed the file over (exit 0).
  bool handedOver(QProcess& second) {
    if (!waitFor([&] { return second.state() == QProcess::NotRunning; }, std::chrono::minutes(2))) {
      second.kill();
      second.waitForFinished();
      ADD_FAILURE() << "the second start did not end";
      return false;
    }
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
  }
  bool handOver(const QString& file) { return handedOver(*startSecond(file)); }
  bool asked(const QString& text) {
    for (const SeenBox& box : boxes.seen())
      if (box.text == text) return true;
    return false;
  }
  QString title() { return app->window().windowTitle(); }

  const QString name = instanceName();
  std::unique_ptr<gui::SingleInstance> instance;
};

// The hand-over's own "Save data?": whatever the answer, the program goes
// on and the file is opened.
TEST_F(HandOverGui, AHandOverThatAsksSaveDataOpensTheFileWhateverTheAnswer) {
  const QString known = QString::fromStdString(writeKnownRecordFile(dataDir));
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::No ? "No" : "Yes");
    ASSERT_NO_FATAL_FAILURE(startConnected(5));
    ASSERT_NO_FATAL_FAILURE(listen());
    click(kManualButton);
    ASSERT_TRUE(waitFor([&] { return records() == 1; }));
    const QString saved = QString::fromStdString(dataDir.file("before.lxrd"));
    FileDialogAnswers saveAs({saved});
    boxes.clear();
    boxes.script({answer});
    // The question is answered as a user would: after the second start
    // has ended.
    const auto second = startSecond(known);
    bool ended = false;
    boxes.beforeAnswer([&](const SeenBox&) { ended = handedOver(*second); });
    ASSERT_TRUE(waitFor([&] { return second->state() == QProcess::NotRunning && !boxes.seen().empty(); }));
    boxes.beforeAnswer({});
    EXPECT_TRUE(ended);
    ASSERT_TRUE(waitFor([&] { return title().contains(QStringLiteral("known.lxrd")); })) << title().toStdString();
    EXPECT_TRUE(asked(QStringLiteral("Save data?")));
    EXPECT_EQ(records(), 6);
    EXPECT_EQ(std::filesystem::exists(saved.toStdString()), answer == QMessageBox::Yes);
    // The program still takes hand-overs.
    ASSERT_TRUE(handOver(QString()));
    instance.reset();
    stopApp();
    meter.reset();
    std::filesystem::remove(saved.toStdString());
  }
}

// A second file handed over while the first one's question is still open
// waits until it is answered, then opens.
TEST_F(HandOverGui, AHandOverWhileAQuestionIsOpenWaitsForTheAnswer) {
  const QString known = QString::fromStdString(writeKnownRecordFile(dataDir));
  const QString other = QString::fromStdString(dataDir.file("other.lxrd"));
  std::filesystem::copy_file(known.toStdString(), other.toStdString());
  ASSERT_NO_FATAL_FAILURE(startConnected(5));
  ASSERT_NO_FATAL_FAILURE(listen());
  click(kManualButton);
  ASSERT_TRUE(waitFor([&] { return records() == 1; }));
  bool secondTaken = false;
  bool openedUnderTheQuestion = true;
  boxes.beforeAnswer([&](const SeenBox& box) {
    if (box.text != QStringLiteral("Save data?") || secondTaken) return;
    secondTaken = handOver(other);
    QTest::qWait(300);
    openedUnderTheQuestion = title().contains(QStringLiteral("other.lxrd"));
  });
  boxes.script({QMessageBox::No});
  ASSERT_TRUE(handOver(known));
  ASSERT_TRUE(waitFor([&] { return title().contains(QStringLiteral("other.lxrd")); })) << title().toStdString();
  EXPECT_TRUE(secondTaken);
  EXPECT_FALSE(openedUnderTheQuestion);
  EXPECT_EQ(records(), 6);
}

// A workbook the survey window refuses, handed over: the message, then the
// program goes on and takes the next hand-over.
TEST_F(HandOverGui, ARefusedWorkbookHandedOverLeavesTheProgramRunning) {
  const std::string good = dataDir.file("site.lxsv");
  {
    auto book = std::move(SurveyWorkbook::create(good).value());
    ASSERT_TRUE(book->addArea({0, "Hall", 3, 3}).ok());
  }
  const std::string notABook = dataDir.file("notes.lxsv");
  std::ofstream(notABook) << "shopping list\n";
  const std::string newer = dataDir.file("newer.lxsv");
  std::filesystem::copy_file(good, newer);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=999", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_NO_FATAL_FAILURE(startConnected(5));
  ASSERT_NO_FATAL_FAILURE(listen());
  app->showSurveyWindow();
  for (const std::string& refused : {notABook, newer}) {
    SCOPED_TRACE(refused);
    boxes.clear();
    // The message is answered as a user would: after the second start has
    // ended.
    const auto second = startSecond(QString::fromStdString(refused));
    bool ended = false;
    boxes.beforeAnswer([&](const SeenBox&) { ended = handedOver(*second); });
    ASSERT_TRUE(waitFor([&] { return second->state() == QProcess::NotRunning && !boxes.seen().empty(); }));
    boxes.beforeAnswer({});
    EXPECT_TRUE(ended);
    EXPECT_EQ(boxes.seen().front().icon, QMessageBox::Warning);
  }
  ASSERT_TRUE(handOver(QString::fromStdString(good)));
  // The window names the workbook it has open.
  const auto shows = [&](const std::string& path) {
    for (QLabel* l : app->surveyWindow()->findChildren<QLabel*>())
      if (l->text() == QString::fromStdString(path)) return true;
    return false;
  };
  ASSERT_TRUE(waitFor([&] { return shows(good); }));
  EXPECT_TRUE(monitoring());
}

// Twenty starts at the same moment with no program running: exactly one
// stays, and it has every file exactly once. (Three rounds: the race shows
// in some rounds only.)
TEST(SimultaneousStarts, LeaveOneProgramThatOpensEveryFileOnce) {
  constexpr int kStarts = 20;
  TempDir dir;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const QString name = instanceName();
    struct Start {
      QString file;
      std::unique_ptr<QProcess> process;
      QString output;
    };
    std::vector<Start> starts(kStarts);
    for (int i = 0; i < kStarts; ++i) {
      starts[i].file = QString::fromStdString(dir.file("survey " + std::to_string(round * kStarts + i) + ".lxrd"));
      starts[i].process = std::make_unique<QProcess>();
      starts[i].process->setProcessEnvironment(secondStartEnvironment(name));
    }
    for (Start& s : starts) s.process->start(QStringLiteral(LMV_INSTANCE_PROBE), {s.file});
    const auto read = [&] {
      for (Start& s : starts) s.output += QString::fromUtf8(s.process->readAllStandardOutput());
    };
    const auto owner = [](const Start& s) { return s.output.startsWith(QStringLiteral("owner")); };
    const auto opened = [&] {
      QStringList files;
      for (const Start& s : starts)
        for (const QString& line : s.output.split(QLatin1Char('\n')))
          if (line.startsWith(QStringLiteral("opened "))) files << line.mid(7);
      return files;
    };
    // Each start either handed its file over and ended, or runs as the
    // program; what was handed over has reached the program.
    EXPECT_TRUE(waitFor(
        [&] {
          read();
          return opened().size() >= kStarts && std::all_of(starts.begin(), starts.end(), [&](const Start& s) {
                   return owner(s) || s.process->state() == QProcess::NotRunning;
                 });
        },
        std::chrono::minutes(3)));
    int owners = 0;
    for (Start& s : starts) {
      if (owner(s)) {
        ++owners;
      } else {
        EXPECT_EQ(s.process->exitCode(), 0) << s.process->readAllStandardError().toStdString();
      }
    }
    EXPECT_EQ(owners, 1);
    const QStringList files = opened();
    for (const Start& s : starts) EXPECT_EQ(files.count(s.file), 1) << s.file.toStdString();
    for (Start& s : starts) {
      s.process->closeWriteChannel();
      if (!s.process->waitForFinished(60000)) s.process->kill();
      s.process->waitForFinished();
    }
  }
}

// A start while the running program is ending is told to wait, asks again
// and, once that program has gone, runs itself with its file.
TEST(SimultaneousStarts, AStartDuringTheEndWaitsAndThenRuns) {
  const QString name = instanceName();
  auto ending = std::make_unique<gui::SingleInstance>(name);
  ASSERT_TRUE(ending->listen());
  int asked = 0;
  ending->setAccepting([&] {
    ++asked;
    return false;
  });
  TempDir dir;
  const QString file = QString::fromStdString(dir.file("late.lxrd"));
  QProcess start;
  start.setProcessEnvironment(secondStartEnvironment(name));
  start.start(QStringLiteral(LMV_INSTANCE_PROBE), {file});
  ASSERT_TRUE(waitFor([&] { return asked >= 2; }));
  EXPECT_EQ(start.state(), QProcess::Running);
  ending.reset();
  QString output;
  EXPECT_TRUE(waitFor([&] {
    output += QString::fromUtf8(start.readAllStandardOutput());
    return output.contains(QStringLiteral("opened ") + file);
  }));
  EXPECT_TRUE(output.startsWith(QStringLiteral("owner"))) << output.toStdString();
  start.closeWriteChannel();
  if (!start.waitForFinished(60000)) start.kill();
}

}  // namespace
}  // namespace lmv::test
