/*
 * Carries out the main window's file commands: it asks for paths through the chooser, calls the
 * record file reader and writer, and after an open or a recovery refreshes the views from the
 * replaced store. The store's dataSaved and fileBound flags decide whether Save writes, asks for a
 * name or does nothing, and whether the user is asked to save before an open. A successful open or
 * save discards the journal. The file's folder is kept in memory and in the preferences, so the
 * next dialog starts there.
 */
#include "files/record_file_commands.h"

#include <filesystem>

#include "base/preferences.h"
#include "base/settings.h"
#include "ui/ui_host.h"
#include "files/file_chooser.h"
#include "files/record_file_io.h"
#include "files/record_journal.h"
#include "record/record_controls.h"
#include "record/window_title.h"
#include "record/recording.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

// Preferences key under which the last record folder is kept between runs.
constexpr std::string_view kRecordFolderKey = "recordFolder";

// Gives the absolute, normalized parent folder, e.g. "data/a.lxrd" from /work gives /work/data. It
// is empty for a bare file name, and gives the parent as given when it cannot be made absolute.
std::string folderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return {};
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(parent, ec);
  return ec ? parent.string() : absolute.lexically_normal().string();
}

}  // namespace

FileDialogRequest RecordFileCommands::recordFileDialog(FileDialogRequest::Kind kind) const {
  FileDialogRequest request{kind, "lxrd", "*.lxrd", texts_.text(TextRecordFileFilter)};
  request.initialDirectory = recordFolder();
  return request;
}

// Order of choice: the current file's folder, then the folder last used in this run, then the
// stored preference, else empty.
std::string RecordFileCommands::recordFolder() const {
  const std::string& current = recording_.store().recordFilePath;
  if (!current.empty()) return folderOf(current);
  if (!lastRecordFolder_.empty()) return lastRecordFolder_;
  return preferences_ ? preferences_->value(kRecordFolderKey) : std::string();
}

// A bare file name clears lastRecordFolder_ but is not written to the preferences.
void RecordFileCommands::rememberRecordFolder(const std::string& filePath) {
  lastRecordFolder_ = folderOf(filePath);
  if (preferences_ && !lastRecordFolder_.empty()) preferences_->setValue(kRecordFolderKey, lastRecordFolder_);
}

RecordFileCommands::RecordFileCommands(UiHost& ui, FileChooser& chooser, Recording& recording,
                                       RecordEnvironment& environment, AppSettings& settings,
                                       const LanguageTable& texts)
    : ui_(ui), chooser_(chooser), recording_(recording), env_(environment), settings_(settings), texts_(texts) {}

void RecordFileCommands::offerSaveBeforeOpen() {
  // A non-zero dataSaved means there is nothing to lose, so no question is asked.
  if (recording_.store().state.dataSaved != 0) return;
  MessageRequest box;
  box.text = texts_.text(TextSaveData);
  box.icon = MessageIcon::Information;
  box.buttons = MessageButtons::YesNo;
  box.defaultAnswer = MessageAnswer::Yes;
  // Whether the records get saved or not, the open goes on.
  if (ui_.showMessage(box) == MessageAnswer::Yes) onSaveAs();
}

void RecordFileCommands::onOpen() {
  offerSaveBeforeOpen();
  const auto path = chooser_.chooseFile(recordFileDialog(FileDialogRequest::Kind::Open));
  if (!path) return;
  openFile(*path);
}

void RecordFileCommands::openGiven(const std::string& path) {
  // As File > Open, which is greyed while a recording runs.
  if (recording_.isRecording()) return;
  offerSaveBeforeOpen();
  openFile(path);
}

void RecordFileCommands::onSave() {
  const RecordState& st = recording_.store().state;
  // A value of 1 means the records are saved already. A store bound to no file has no path, so
  // Save turns into Save As.
  if (st.dataSaved == 1) return;
  if (st.fileBound == 0) {
    onSaveAs();
    return;
  }
  saveFile(recording_.store().recordFilePath);
}

void RecordFileCommands::onSaveAs() {
  const auto path = chooser_.chooseFile(recordFileDialog(FileDialogRequest::Kind::Save));
  if (!path) return;
  saveFile(*path);
}

void RecordFileCommands::onSaveAsCsv() {
  const auto path =
      chooser_.chooseFile({FileDialogRequest::Kind::Save, "csv", "*.csv", texts_.text(TextCsvFileFilter)});
  if (!path) return;
  exportCsv(*path);
}

// readRecordFile shows its own error box on failure; the journal, the folder and the views are
// then left as they were.
bool RecordFileCommands::openFile(const std::string& path) {
  RecordStore& store = recording_.store();
  if (!readRecordFile(path, {settings_, store, recording_.graph().state()}, ui_, texts_)) return false;
  if (journal_) journal_->discard();
  rememberRecordFolder(path);
  showReplacedStore();
  return true;
}

void RecordFileCommands::showReplacedStore() {
  RecordStore& store = recording_.store();
  const RecordState& st = store.state;
  recording_.refreshRecordInfo();
  RecordInfoPage& info = recording_.info();
  info.showMeter(store.fileIdentity.modelIndex, store.fileIdentity.serialNumberText);
  info.showLastSample(st.lastRangeText);
  info.showDataCount(st.recordCount);
  recording_.list().refreshMaxPanel();
  recording_.list().refreshMinPanel();
  ui_.setText(kMainDialog, kRunStartLabel, st.runStartText);
  ui_.setText(kMainDialog, kRunStopLabel, st.runStopText);

  recording_.list().showLastPage();
  recording_.graph().drawGraph();

  env_.fileMenuState(0, 0);
  // The copy, save and clear buttons are only switched on here, never off.
  if (st.runCount > 0) ui_.setEnabled(kMainDialog, kCopyGraphButton, true);
  if (st.recordCount > 0) {
    ui_.setEnabled(kMainDialog, kSaveButton, true);
    ui_.setEnabled(kMainDialog, kClearButton, true);
  }
}

// Without a journal there is nothing to recover and nothing is shown.
bool RecordFileCommands::offerRecovery() {
  if (!journal_) return false;
  if (!journal_->owned()) {
    // A journal there is another running program's, not a leftover.
    MessageRequest box;
    box.text = journalInUseMessage(texts_.language());
    box.icon = MessageIcon::Warning;
    ui_.showMessage(box);
    return false;
  }
  // When no journal file is found, nothing is shown and the journal is kept.
  JournalFileRecovery found = readJournalFile(journal_->path());
  if (!found.found) return false;
  if (found.recovery.outcome != JournalOutcome::Recovered || found.recovery.contents.records.empty()) {
    // Nothing in it can be had back.
    journal_->discard();
    return false;
  }
  MessageRequest question;
  question.text = journalWaitingMessage(texts_.language());
  question.icon = MessageIcon::Question;
  question.buttons = MessageButtons::YesNo;
  question.defaultAnswer = MessageAnswer::Yes;
  if (ui_.showMessage(question) != MessageAnswer::Yes) {
    journal_->discard();
    return false;
  }
  // The message is built before the contents are moved into the store, because it reads
  // found.recovery.
  const std::string told = journalRecoveredMessage(found.recovery, texts_.language());
  applyRecoveredRecords(std::move(found.recovery.contents),
                        {settings_, recording_.store(), recording_.graph().state()});
  // The title is set as for records of no file.
  ui_.setWindowTitle(kMainDialog, windowTitleText(false, {}, false));
  showReplacedStore();
  // The recovered records are unsaved: a journal of them as they are now.
  journal_->restart();
  MessageRequest box;
  box.text = told;
  box.icon = MessageIcon::Information;
  ui_.showMessage(box);
  return true;
}

// Nothing is refused when no source of held files has been set.
bool RecordFileCommands::refusedAsHeld(const std::string& path, std::initializer_list<HeldFileKind> allowed) {
  if (!heldFiles_) return false;
  const auto refusal = heldFileRefusal(path, heldFiles_(), texts_.language(), allowed);
  if (!refusal) return false;
  MessageRequest box;
  box.text = *refusal;
  box.icon = MessageIcon::Error;
  ui_.showMessage(box);
  return true;
}

bool RecordFileCommands::saveFile(const std::string& path) {
  // Saving under the open record file's own name is Save.
  if (refusedAsHeld(path, {HeldFileKind::RecordFile})) return false;
  if (!writeRecordFile(path, {settings_, recording_.store(), recording_.graph().state()}, env_.connectedMeter(), ui_,
                       texts_)) {
    return false;
  }
  // Once the records are on disk, the journal of unsaved records is no longer needed.
  if (journal_) journal_->discard();
  rememberRecordFolder(path);
  return true;
}

bool RecordFileCommands::exportCsv(const std::string& path) {
  if (refusedAsHeld(path)) return false;
  return exportRecordCsv(path, recording_.store(), settings_, env_.connectedMeter(), ui_, texts_, csvEncoding_);
}

}  // namespace lmv
