// The Emergency Lighting Test window with the simulated meter driven through
// a scripted mains failure, by keys alone: Enter starts, the drop and the
// emergency light's start are followed to the end of the rated duration,
// the record file judges alike, Esc stops a test after asking, and the
// window speaks Japanese. The window reads what the monitor hands over: the
// meter keeps its one user.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "emergency/emergency_report.h"
#include "files/record_file.h"
#include "gui/emergency/curve_view.h"
#include "gui/emergency/emergency_window.h"
#include "gui/qt_ui_host.h"
#include "gui_fixture.h"
#include "pdf_text.h"
#include "ui/main_window_controls.h"
#include "ui/monitor_controls.h"

namespace lmv::test {
namespace {

class EmergencyWindowGui : public GuiTest {
 protected:
  gui::EmergencyWindow& openWindow() {
    app->host().action(kMenuEmergencyTest)->trigger();
    EXPECT_TRUE(waitFor([&] { return app->emergencyWindow() && app->emergencyWindow()->isVisible(); }));
    return *app->emergencyWindow();
  }
  // The form's field named by its spoken caption.
  template <typename W>
  W* field(gui::EmergencyWindow& w, const char* name) {
    for (W* f : w.findChildren<W*>())
      if (f->accessibleName() == QString::fromUtf8(name)) return f;
    ADD_FAILURE() << "no field " << name;
    return nullptr;
  }
  QString shown(gui::EmergencyWindow& w, const char* name) {
    QLabel* l = field<QLabel>(w, name);
    return l ? l->accessibleDescription() : QString();
  }
  // Enter in the window; the test runs with a few samples of the normal
  // lighting taken.
  void startTest(gui::EmergencyWindow& w, const char* duration, const std::string& file) {
    field<QComboBox>(w, "Rated duration")->setEditText(QString::fromLatin1(duration));
    field<QLineEdit>(w, "Record file")->setText(QString::fromStdString(file));
    QTest::keyClick(field<QLineEdit>(w, "Site"), Qt::Key_Return);
    ASSERT_TRUE(w.running());
    ASSERT_TRUE(waitFor([&] { return w.test()->records().size() >= 3; }));
  }
  // The normal lighting goes out a moment from now; the emergency light
  // starts half a second later and is at 1.5 lx a second after that.
  void cutTheSupply() {
    const double now = meter->simulator().elapsedSeconds();
    meter->simulator().withMeter(
        [now](sim::MeterModel& m) { m.config().source = sim::IlluminanceSource::failure(now + 0.3, 0.5, 1.0); });
  }
  size_t identifications() {
    const auto log = meter->simulator().commandLog();
    return size_t(std::count_if(log.begin(), log.end(), [](const std::string& c) { return c.rfind("*IDN", 0) == 0; }));
  }
};

TEST_F(EmergencyWindowGui, EnterStartsAndTheTestIsFollowedToItsVerdict) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  const size_t identified = identifications();
  gui::EmergencyWindow& w = openWindow();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Emergency Lighting Test"));
  field<QLineEdit>(w, "Site")->setText(QStringLiteral("Stair B 🚪"));
  const std::string file = dataDir.file("stair b.lxrd");
  ASSERT_NO_FATAL_FAILURE(startTest(w, "0:00:03", file));
  EXPECT_EQ(shown(w, "State"), QStringLiteral("Recording: cut the normal supply."));
  cutTheSupply();
  ASSERT_TRUE(waitFor([&] { return !w.running() && w.fileWritten(); }, std::chrono::minutes(1)));

  const MainsFailureResult seen = w.test()->result();
  EXPECT_EQ(seen.verdict, TestVerdict::Pass);
  EXPECT_EQ(shown(w, "Verdict"), QStringLiteral("Pass"));
  EXPECT_EQ(shown(w, "t50"), QString::fromStdString(testSecondsText(*seen.t50Ms)));
  EXPECT_EQ(shown(w, "t100"), QString::fromStdString(testSecondsText(*seen.t100Ms)));
  EXPECT_EQ(shown(w, "Minimum since t100"), QString::fromStdString(testLuxText(*seen.minLux)));
  EXPECT_TRUE(shown(w, "State").contains(QString::fromStdString(file))) << shown(w, "State").toStdString();
  // The curve from the drop with its marks.
  const Drawing& curve = w.curveView()->drawing();
  const auto hasText = [&](const std::string& text) {
    return std::any_of(curve.ops.begin(), curve.ops.end(), [&](const DrawOp& op) { return op.text == text; });
  };
  EXPECT_TRUE(hasText("t0"));
  EXPECT_TRUE(hasText("t50 = " + testSecondsText(*seen.t50Ms)));
  EXPECT_TRUE(hasText("t100 = " + testSecondsText(*seen.t100Ms)));
  EXPECT_TRUE(hasText("required 1.00 lx"));

  // The record file holds the test, judged alike.
  const RecordFileDecodeResult read = decodeRecordFile(fileBytes(file));
  ASSERT_EQ(read.outcome, RecordFileOutcome::Read);
  EXPECT_EQ(read.contents.header.titleText, "Stair B 🚪");
  EXPECT_EQ(resultLine(judgeMainsFailure(read.contents.records, w.test()->rules())), resultLine(seen));

  // The report, drawn on a thread of its own.
  const std::string pdf = dataDir.file("stair-b.pdf");
  w.saveReportTo(QString::fromStdString(pdf));
  ASSERT_TRUE(waitFor([&] { return !w.reportBusy(); }));
  const std::string report = pdfText(pdf);
  for (const char* text : {"Emergency Lighting: Mains-Failure Test", "Verdict: Pass", "stair b.lxrd"})
    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;

  // The window never asked the meter who it is: the monitor kept the port.
  EXPECT_EQ(identifications(), identified);
  EXPECT_TRUE(monitoring());

  // In Japanese.
  app->host().action(kMenuJapanese)->trigger();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("非常用照明試験"));
  EXPECT_EQ(shown(w, "判定"), QStringLiteral("適合"));
}

TEST_F(EmergencyWindowGui, EscStopsATestOnlyWhenTheAnswerIsYes) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  gui::EmergencyWindow& w = openWindow();
  const std::string file = dataDir.file("long.lxrd");
  ASSERT_NO_FATAL_FAILURE(startTest(w, "1:00:00", file));
  cutTheSupply();
  ASSERT_TRUE(waitFor([&] { return w.test()->result().t100Ms.has_value(); }, std::chrono::minutes(1)));

  boxes.script({QMessageBox::No});
  QTest::keyClick(&w, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_EQ(boxes.seen().back().defaultButton, QMessageBox::No);
  EXPECT_TRUE(w.running());

  boxes.script({QMessageBox::Yes});
  QTest::keyClick(&w, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !w.running() && w.fileWritten(); }));
  const MainsFailureResult r = w.test()->result();
  EXPECT_EQ(r.verdict, TestVerdict::Incomplete);
  EXPECT_EQ(shown(w, "Verdict"), QStringLiteral("Incomplete"));
  const RecordFileDecodeResult read = decodeRecordFile(fileBytes(file));
  ASSERT_EQ(read.outcome, RecordFileOutcome::Read);
  EXPECT_EQ(read.contents.records.size(), w.test()->records().size());
  EXPECT_TRUE(monitoring());
}

// The report's facts block: the client and the meter's calibration typed
// in the window are stated beside the meter, with the signature block at
// the end; an impossible calibration date is refused before the test
// starts, and the form is filled again for the next test after a restart.
TEST_F(EmergencyWindowGui, TheReportStatesTheFactsTheFormGivesAndTheFormKeepsThem) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  gui::EmergencyWindow& w = openWindow();
  const struct {
    const char* field;
    const char* typed;
  } typed[] = {{"Operator", "K. Sato"},
               {"Client / project", "Hotel Aster, wing B"},
               {"Meter calibrated (YYYY-MM-DD)", "2026-03-31"},
               {"Calibration certificate No.", "JCSS 0123-45"}};
  for (const auto& f : typed) field<QLineEdit>(w, f.field)->setText(QString::fromUtf8(f.typed));
  field<QComboBox>(w, "Accuracy class")->setCurrentIndex(3);
  QLineEdit* calibrated = field<QLineEdit>(w, "Meter calibrated (YYYY-MM-DD)");
  calibrated->setText(QStringLiteral("2026-02-30"));
  const std::string file = dataDir.file("hall.lxrd");
  field<QLineEdit>(w, "Record file")->setText(QString::fromStdString(file));
  QTest::keyClick(field<QLineEdit>(w, "Site"), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_TRUE(boxes.seen().back().text.contains(QStringLiteral("2026-02-30"))) << boxes.seen().back().text.toStdString();
  EXPECT_FALSE(w.running());
  EXPECT_FALSE(std::filesystem::exists(file));

  calibrated->setText(QStringLiteral("2026-03-31"));
  ASSERT_NO_FATAL_FAILURE(startTest(w, "0:00:03", file));
  cutTheSupply();
  ASSERT_TRUE(waitFor([&] { return !w.running() && w.fileWritten(); }, std::chrono::minutes(1)));
  const std::string pdf = dataDir.file("hall.pdf");
  w.saveReportTo(QString::fromStdString(pdf));
  ASSERT_TRUE(waitFor([&] { return !w.reportBusy(); }));
  const std::string report = pdfText(pdf);
  for (const char* text : {"Client / project", "Hotel Aster, wing B", "Operator", "K. Sato", "Calibration date",
                           "2026-03-31", "Calibration certificate No.", "JCSS 0123-45", "Accuracy class",
                           "B (DIN 5032-7, total error up to 10 %)", "Verified by", "Signature"})
    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
  // The meter's calibration follows the meter.
  EXPECT_LT(report.find("Meter"), report.find("Calibration date")) << report;

  w.close();
  ASSERT_TRUE(exitApp());
  stopApp();
  startApp();
  gui::EmergencyWindow& again = openWindow();
  for (const auto& f : typed) EXPECT_EQ(field<QLineEdit>(again, f.field)->text(), QString::fromUtf8(f.typed)) << f.field;
  EXPECT_EQ(field<QComboBox>(again, "Accuracy class")->currentIndex(), 3);
  EXPECT_EQ(field<QLineEdit>(again, "Site")->text(), QString());
}

TEST_F(EmergencyWindowGui, ATestNeedsTheValuesItsRequirementTakes) {
  ASSERT_NO_FATAL_FAILURE(startMonitoring());
  gui::EmergencyWindow& w = openWindow();
  // A high-risk area without its normal illuminance, and without duration.
  field<QComboBox>(w, "Requirement")->setCurrentIndex(2);
  EXPECT_TRUE(field<QLineEdit>(w, "Normal illuminance (lx)")->isEnabled());
  EXPECT_EQ(field<QComboBox>(w, "Rated duration")->currentText(), QString());
  field<QLineEdit>(w, "Record file")->setText(QString::fromStdString(dataDir.file("risk.lxrd")));
  QTest::keyClick(&w, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty(); }));
  EXPECT_TRUE(boxes.seen().back().text.contains(QStringLiteral("normal maintained illuminance")))
      << boxes.seen().back().text.toStdString();
  EXPECT_FALSE(w.running());
  EXPECT_FALSE(std::filesystem::exists(dataDir.file("risk.lxrd")));
}

}  // namespace
}  // namespace lmv::test
