// The memory-download dialog's handlers against the simulated meter.
#include "memory/memory_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "fake_ui_host.h"
#include "link/serial_port.h"
#include "memory/memory_destination.h"
#include "simulator.h"
#include "test_files.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

// Keeps the last range and position the dialog pushed to each progress control, keyed by control
// id. Reads through operator[] give 0 for a control never set, so the checks after reopening only
// mean something because the download had moved the bar to 2 first.
struct RecordedBars final : ProgressBars {
  void setProgressRange(int control, int maximum) override { range[control] = maximum; }
  void setProgressPosition(int control, int position) override { position_[control] = position; }
  std::map<int, int> range, position_;
};

// The dialog as the user sees it when a message box comes up.
struct StateAtMessage {
  std::string message;
  std::string status;
  bool ok = false;
  bool browse = false;
  bool fileName = false;
  bool cancel = false;
  bool open = false;
};

class SnapshotUiHost final : public test::FakeUiHost {
 public:
  // Snapshots the dialog before handing the box to FakeUiHost, so the snapshot shows what the
  // dialog changed before raising the message, not what it does after the answer.
  MessageAnswer showMessage(const MessageRequest& request) override {
    const auto on = [&](int control) { return enabled(control, kMemoryDialog); };
    // Filled by position in StateAtMessage's field order: message, status, ok, browse, fileName,
    // cancel, open. Reordering those fields would silently swap values.
    snapshots.push_back({request.text, text(kMemoryStatusText, kMemoryDialog), on(kDialogOk),
                         on(kMemoryBrowseButton), on(kMemoryFileNameEdit), on(kDialogCancel),
                         dialogOpen(kMemoryDialog)});
    return FakeUiHost::showMessage(request);
  }
  std::vector<StateAtMessage> snapshots;
};

class MemoryDialogTest : public ::testing::Test {
 protected:
  // The order matters. The port's resolver asks the simulator for its slave path, so the simulator
  // must be running before port.open. The two stored records are what make a full download report
  // "2 / 2".
  void SetUp() override {
    texts.fill(kLanguageEnglish);
    char pattern[] = "/tmp/lmv-memdlg-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so pattern holds the created folder's path afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_TRUE(sim.start());
    sim.withMeter([](sim::MeterModel& m) {
      m.clearMemory();
      m.setSlot(2, sim::MemoryRecord{0, 1, 123, 0});
      m.setSlot(5, sim::MemoryRecord{0, 1, 456, 0});
    });
    port.configure(19200);
    ASSERT_TRUE(port.open(1));
  }
  void TearDown() override {
    // The port is closed before the simulator stops, so the port is never left open on a terminal
    // that has gone away.
    port.close();
    sim.stop();
    // Removes the temporary folder together with any CSV a test wrote there.
    std::system(("rm -rf '" + folder + "'").c_str());
  }

  void openDialog(const std::string& lastFolder, const std::string& lastName) {
    // Every close callback bumps closed, so tests can check both whether and how often the dialog
    // closed.
    dialog.open(lastFolder, lastName, {{0, "SN", "1.00"}, false, csvSymbols(0, 0)}, [this] { ++closed; });
  }
  std::string text(int control) const { return ui.text(control, kMemoryDialog); }
  // The file in the test folder (name without ".csv") or, when missing,
  // in a folder that does not exist.
  void okWith(const std::string& name, bool folderMissing = false) {
    // folder + "/missing" is never created, so writing the CSV there fails.
    dialog.onOk(folderMissing ? folder + "/missing" : folder, name);
  }
  bool enabled(int control) const { return ui.enabled(control, kMemoryDialog); }

  LanguageTable texts;
  SnapshotUiHost ui;
  RecordedBars bars;
  sim::Simulator sim;
  // The resolver ignores the port number it is given, so port.open(1) always reaches the
  // simulator.
  SerialPort port{[this](int32_t) { return sim.slavePath(); }};
  // Declared after ui, port, texts and bars, which it references; members are built in declaration
  // order, so all four exist before the dialog.
  MemoryDialog dialog{ui, port, texts, bars};
  std::string folder;
  int closed = 0;
};

TEST_F(MemoryDialogTest, OpenShowsTheTextsAndTheLastValues) {
  openDialog("/data", "last");
  EXPECT_TRUE(dialog.isOpen());
  EXPECT_EQ(ui.windowTitle(kMemoryDialog), "Read Memory Data form LX5810/LX5811");
  EXPECT_EQ(text(kMemoryGroupBox), "Save setting");
  EXPECT_EQ(text(kMemoryFolderLabel), "Folder name：");
  EXPECT_EQ(text(kMemoryFileNameLabel), "File name：");
  EXPECT_EQ(text(kMemoryBrowseButton), "Browse");
  EXPECT_EQ(text(kDialogCancel), "Cancel");
  EXPECT_EQ(text(kMemoryFolderEdit), "/data");
  EXPECT_EQ(text(kMemoryFileNameEdit), "last");
  EXPECT_EQ(text(kMemoryStatusText), "");
}

TEST_F(MemoryDialogTest, OkDownloadsShowsProgressAndCloses) {
  openDialog("/data", "");
  dialog.onOk(folder, "data");
  EXPECT_FALSE(enabled(kDialogOk));
  EXPECT_FALSE(enabled(kDialogCancel));
  // This call has no effect. closed stays 0, so the wait below counts the download's own close.
  dialog.onCancel();  // disabled while reading: nothing happens
  ASSERT_TRUE(ui.pumpUntil([&] { return closed == 1; }));
  EXPECT_FALSE(dialog.isOpen());
  EXPECT_EQ(text(kMemoryStatusText), "Completed reading data from LX5810/LX5811.");
  // Two slots were filled in SetUp, and both were read.
  EXPECT_EQ(text(kMemoryCountText), "2 / 2");
  EXPECT_EQ(text(kMemoryRemainLabel), "Remain：");
  EXPECT_EQ(text(kMemoryElapsedLabel), "Elapsed：");
  EXPECT_EQ(bars.range[kMemoryProgressBar], 2);
  EXPECT_EQ(bars.position_[kMemoryProgressBar], 2);
  EXPECT_EQ(bars.range[kMemoryBufferGauge], 10);
  EXPECT_TRUE(enabled(kDialogOk));
  EXPECT_EQ(dialog.confirmedFolder(), folder);
  EXPECT_EQ(dialog.confirmedFileName(), "data");
  EXPECT_EQ(::access((folder + "/data.csv").c_str(), F_OK), 0);
}

TEST_F(MemoryDialogTest, InvalidInputKeepsTheDialogOpen) {
  openDialog("/data", "kept");
  // An empty name is refused at once. The confirmed name stays "kept" from opening, and the dialog
  // stays open.
  dialog.onOk(folder, "");
  EXPECT_TRUE(dialog.isOpen());
  EXPECT_EQ(ui.messages().back().text, "Enter a filename for saving.  ");
  EXPECT_TRUE(enabled(kDialogOk));
  EXPECT_EQ(dialog.confirmedFileName(), "kept");
  EXPECT_EQ(closed, 0);
}

TEST_F(MemoryDialogTest, CancelPutsTheConfirmedValuesBack) {
  openDialog("/data", "kept");
  dialog.onFolderChosen("/elsewhere");
  EXPECT_EQ(text(kMemoryFolderEdit), "/elsewhere");
  // An empty choice leaves the edit as it was.
  dialog.onFolderChosen("");  // the folder browser cancelled
  EXPECT_EQ(text(kMemoryFolderEdit), "/elsewhere");
  // Cancel puts back the folder and name confirmed at opening, dropping "/elsewhere".
  dialog.onCancel();
  EXPECT_EQ(text(kMemoryFolderEdit), "/data");
  EXPECT_EQ(text(kMemoryFileNameEdit), "kept");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(dialog.isOpen());
}

TEST_F(MemoryDialogTest, AFileThatCannotBeCreatedLeavesTheDialogOpen) {
  openDialog("/data", "");
  dialog.onOk(folder + "/missing", "data");
  ASSERT_TRUE(ui.pumpUntil([&] { return enabled(kDialogOk); }));
  EXPECT_TRUE(dialog.isOpen());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(ui.messages().back().text, "Can not open data.csv.");
  EXPECT_TRUE(enabled(kMemoryBrowseButton));
  EXPECT_TRUE(enabled(kMemoryFileNameEdit));
  EXPECT_TRUE(enabled(kDialogCancel));
  // A retry into an existing folder succeeds after the failure, so the failed attempt left the
  // dialog usable.
  dialog.onOk(folder, "data");
  ASSERT_TRUE(ui.pumpUntil([&] { return closed == 1; }));
}

// With no records the dialog closes inside onOk itself, so no pumping is needed before checking
// closed.
TEST_F(MemoryDialogTest, NothingStoredClosesAtOnce) {
  sim.withMeter([](sim::MeterModel& m) { m.clearMemory(); });
  openDialog("/data", "");
  dialog.onOk(folder, "data");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ui.messages().back().text, "Data has not been saved.");
}

// One way a download can end, given as arrange step, target folder, and what the dialog must show
// when the message box is raised.
struct EndingCase {
  const char* name;
  std::function<void(sim::Simulator&)> arrange;
  bool folderMissing;
  int message;           // language entry of the message box
  const char* status;    // 1102 when the box comes up
  bool okBeforeMessage;  // OK already usable under the box
  bool closes;
};

class MemoryDialogEnding : public MemoryDialogTest, public ::testing::WithParamInterface<EndingCase> {};

// The result is in the dialog before the message tells it; the other inputs
// come back once the message has been answered.
TEST_P(MemoryDialogEnding, StatusAndOkComeBeforeTheMessageTheRestAfterIt) {
  const EndingCase& c = GetParam();
  // Runs before opening, so the injected fault or the cleared memory applies to the first
  // download.
  if (c.arrange) c.arrange(sim);
  openDialog("/data", "");
  okWith("data", c.folderMissing);
  // The snapshot alone is not enough to stop waiting. Cancel enabled again shows that the message
  // was answered and the inputs restored.
  ASSERT_TRUE(ui.pumpUntil([&] { return !ui.snapshots.empty() && enabled(kDialogCancel); }));
  // Each ending raises exactly one message box.
  ASSERT_EQ(ui.snapshots.size(), 1u);
  const StateAtMessage& at = ui.snapshots.front();
  EXPECT_EQ(at.message, texts.format(c.message, "data.csv"));
  EXPECT_EQ(at.status, c.status);
  EXPECT_EQ(at.ok, c.okBeforeMessage);
  EXPECT_FALSE(at.browse);
  EXPECT_FALSE(at.fileName);
  EXPECT_FALSE(at.cancel);
  EXPECT_TRUE(at.open);
  // Once the box is answered, every input is usable again, even in the cases where the dialog has
  // closed.
  for (int control : {kDialogOk, kMemoryBrowseButton, kMemoryFileNameEdit, kDialogCancel})
    EXPECT_TRUE(enabled(control)) << control;
  EXPECT_EQ(dialog.isOpen(), !c.closes);
  EXPECT_EQ(closed, c.closes ? 1 : 0);
}

// Each case's name becomes the test name, so it must stay a valid identifier without spaces.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, MemoryDialogEnding,
    ::testing::Values(
        EndingCase{"Completed", {}, false, TextMemoryReadCompleted, "Completed reading data from LX5810/LX5811.", true,
                   true},
        EndingCase{"ReplyBrokeOff",
                   [](sim::Simulator& s) {
                     // The reply to ":MEM:DATA? 5" loses a byte. The download then ends with the
                     // read-error text, while OK is already usable under the box.
                     s.addFault(sim::Fault{sim::FaultKind::MissingByte, ":MEM:DATA? 5", -1, 1});
                   },
                   false, TextMemoryReadError, "Reading data Error. \n\nCan not read all data.", true, true},
        EndingCase{"NothingStored", [](sim::Simulator& s) { s.withMeter([](sim::MeterModel& m) { m.clearMemory(); }); },
                   false, TextDataNotSaved, "", false, true},
        EndingCase{"FileNotCreated", {}, true, TextCannotOpenFile, "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryDialogTest, ReopeningShowsNothingOfTheLastDownload) {
  openDialog("/data", "");
  okWith("data");
  ASSERT_TRUE(ui.pumpUntil([&] { return closed == 1; }));
  EXPECT_EQ(bars.position_[kMemoryProgressBar], 2);
  // After a successful OK, the confirmed values are the temporary folder and "data". The edits
  // should show those, while the progress and status fields start empty.
  openDialog(dialog.confirmedFolder(), dialog.confirmedFileName());
  EXPECT_EQ(bars.position_[kMemoryProgressBar], 0);
  EXPECT_EQ(bars.position_[kMemoryBufferGauge], 0);
  for (int control : {kMemoryStatusText, kMemoryCountText, kMemoryRemainLabel, kMemoryRemainText,
                      kMemoryElapsedLabel, kMemoryElapsedText})
    EXPECT_EQ(text(control), "") << control;
  EXPECT_EQ(text(kMemoryFolderEdit), folder);
  EXPECT_EQ(text(kMemoryFileNameEdit), "data");
}

TEST_F(MemoryDialogTest, EachOpeningSpeaksTheCurrentLanguage) {
  // As the program runs: in the user's UTF-8 locale.
  test::LocaleScope utf8("C.UTF-8");
  // The Japanese texts are checked as UTF-8 strings, so the locale must actually switch.
  ASSERT_TRUE(utf8.ok());
  openDialog("/data", "");
  dialog.onCancel();
  // The language table changes only after the first opening has closed; the next open must read
  // the table again.
  texts.fill(kLanguageJapanese);
  openDialog("/data", "");
  EXPECT_EQ(ui.windowTitle(kMemoryDialog), texts.text(TextMemoryTitle));
  EXPECT_EQ(text(kMemoryGroupBox), "保存設定");
  EXPECT_EQ(text(kMemoryFolderLabel), texts.text(TextFolderNameLabel));
  EXPECT_EQ(text(kMemoryFileNameLabel), texts.text(TextFileNameLabel));
  EXPECT_EQ(text(kMemoryBrowseButton), texts.text(TextBrowse));
  EXPECT_EQ(text(kDialogCancel), "キャンセル");
  okWith("data");
  // The first opening was cancelled, so the download's close is the second.
  ASSERT_TRUE(ui.pumpUntil([&] { return closed == 2; }));
  EXPECT_EQ(text(kMemoryStatusText), "データ読み込み完了");
  EXPECT_EQ(text(kMemoryRemainLabel), texts.text(TextRemainLabel));
  // The completion message box uses the same Japanese text as the status line.
  EXPECT_EQ(ui.messages().back().text, "データ読み込み完了");
}

}  // namespace
}  // namespace lmv
