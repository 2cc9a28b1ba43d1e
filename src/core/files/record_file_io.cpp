/*
 * Connects the record file format to the disk and to the live program state. loadRecordFile reads
 * a file in stages: the prefix until its fields are complete, a size check, the records in 1 MiB
 * pieces straight into the record array, then the tail. A damaged count is therefore refused
 * before any memory is reserved. readRecordFile turns a failed load into one error box, and only
 * after a complete read copies the settings, records, bookkeeping and graph state into the live
 * targets. Saving writes the head, the store's own sample bytes and the tail as pieces of one
 * atomic write.
 */
#include "files/record_file_io.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/file_io.h"
#include "base/settings.h"
#include "ui/ui_host.h"
#include "files/csv_export.h"
#include "files/file_messages.h"
#include "files/record_file.h"
#include "record/window_title.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

void showError(UiHost& ui, std::string text) {
  MessageRequest box;
  box.text = std::move(text);
  box.icon = MessageIcon::Error;
  ui.showMessage(box);
}

// Records read from disk per piece: 1 MiB.
constexpr size_t kRecordsPerRead = 32768;
static_assert(sizeof(_RECORD_DATA) == kRecordBytes);

// The records of a large file are taken in pages of 2 MiB where the system
// allows it: a million records then fault in 16 pages rather than 8192.
void adviseLargePages(const void* data, size_t bytes) {
  constexpr uintptr_t kPage = 4096;
  if (bytes < (4u << 20)) return;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // a hint only
}

// Builds contents for saving without records; the graph state is copied whole, including fields
// the format leaves out.
RecordFileContents contentsOf(const RecordFileTargets& live, const MeterIdentity& meter) {
  RecordFileContents c;
  c.settings = recordSettingsOf(live.settings);
  c.header = recordHeaderOf(live.settings);
  c.decimalSymbol = live.settings.decimalSymbol;
  c.listSeparator = live.settings.listSeparator;
  c.identity = meter;
  c.state = live.store.state;
  c.graph = live.graph;  // the samples are written from the store itself
  return c;
}

}  // namespace

// Gives the text after the last '/', or the whole path when there is none.
std::string fileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

RecordFileLoad loadRecordFile(const std::string& path, ReadableFile::ReadFunction readFunction) {
  RecordFileLoad load;
  ReadableFile file;
  load.status = file.open(path, load.error, std::move(readFunction));
  if (load.status != FileReadResult::Status::Ok) return load;
  // Marks the load as an error and hands it back; load.error already holds the cause from the
  // failed read.
  const auto fail = [&] {
    load.status = FileReadResult::Status::Error;
    return std::move(load);
  };
  RecordFileDecodeResult& decoded = load.decoded;
  const uint64_t size = file.size();

  // The header from the first bytes; the rest of fields 3 to 46 is read as
  // far as its texts really go (they are part of the file's contents).
  std::vector<uint8_t> bytes;
  // At most one probe's worth, fewer for a smaller file.
  uint64_t want = std::min<uint64_t>(size, kRecordFileProbeBytes);
  RecordFilePrefix prefix;
  for (;;) {
    // Asks only for the bytes from bytes.size() on, the ones not yet held.
    if (!file.readAt(bytes.size(), static_cast<size_t>(want - bytes.size()), bytes, load.error)) return fail();
    // Cleared before each attempt, since a partial decode has filled some fields.
    decoded = {};
    prefix = decodeRecordFilePrefix(bytes, size, decoded);
    if (!prefix.needsMoreBytes) break;
    // Grows by at least one more probe, so the loop ends even on small needs; e.g. size 100000,
    // want 4096 and needed 4390 give want 8192. The prefix asks for more only while the file has
    // unread bytes.
    want = std::min<uint64_t>(size, std::max<uint64_t>(prefix.bytesNeeded, want + kRecordFileProbeBytes));
  }
  decoded.outcome = prefix.outcome;
  if (decoded.outcome != RecordFileOutcome::Read) return load;
  decoded.outcome = checkRecordFileSize(size, prefix.recordsOffset, prefix.recordCount);
  if (decoded.outcome != RecordFileOutcome::Read) return load;

  // checkRecordFileSize has passed, so count × 32 bytes lie inside the file.
  const size_t count = prefix.recordCount > 0 ? static_cast<size_t>(prefix.recordCount) : 0;
  RecordArray& records = decoded.contents.records;
  records.reserve(count);
  // The advice is given on the reserved buffer before any of it is touched.
  adviseLargePages(records.data(), count * kRecordBytes);
  uint64_t offset = prefix.recordsOffset;
  for (size_t done = 0; done < count;) {
    const size_t piece = std::min(kRecordsPerRead, count - done);
    // A record's bytes in the file are its bytes in memory (record_data.h):
    // they are read where they stay.
    records.resize(done + piece);
    const std::span<uint8_t> into(reinterpret_cast<uint8_t*>(records.data() + done), piece * kRecordBytes);
    if (!file.readInto(offset, into, load.error)) return fail();
    done += piece;
    offset += piece * kRecordBytes;
  }
  // What follows the records is the tail, which checkRecordFileSize has limited to
  // kRecordFileTailMaxBytes.
  bytes.clear();
  if (!file.readAt(offset, static_cast<size_t>(size - offset), bytes, load.error)) return fail();
  decoded.outcome = decodeRecordFileTail(bytes, decoded);
  return load;
}

// Returns nullopt only for a read that succeeded with outcome Read; a wrong header and an
// oversized file share one message.
std::optional<std::string> recordFileLoadProblem(const std::string& path, const RecordFileLoad& load,
                                                 const LanguageTable& texts) {
  if (load.status != FileReadResult::Status::Ok) {
    // A missing file is reported with the system's text for ENOENT.
    const std::string reason =
        load.status == FileReadResult::Status::Missing ? std::strerror(ENOENT) : std::string(fileErrorReason(load.error));
    return fileProblemMessage(FileProblem::CannotRead, path, reason, texts.language());
  }
  switch (load.decoded.outcome) {
    case RecordFileOutcome::Read:
      return std::nullopt;
    case RecordFileOutcome::WrongHeader:
    case RecordFileOutcome::Oversized:
      return texts.text(TextIncorrectFileFormat);
    case RecordFileOutcome::NegativeVersion:
      return texts.text(TextIncompatibleDataFormat);
    case RecordFileOutcome::EndsEarly:
      break;
  }
  return fileProblemMessage(FileProblem::EndsEarly, path, {}, texts.language());
}

// Moves the records and the bookkeeping out of contents, leaving them moved-from; the identity is
// copied.
void takeRecordFile(RecordStore& store, RecordFileContents& contents, const std::string& path) {
  store.records = std::move(contents.records);
  store.state = std::move(contents.state);
  store.state.fileBound = 1;
  store.fileIdentity = contents.identity;
  store.recordFilePath = path;
  store.recordFileName = fileNameOf(path);
}

bool readRecordFile(const std::string& path, RecordFileTargets live, UiHost& ui, const LanguageTable& texts) {
  RecordFileLoad file = loadRecordFile(path);
  if (auto problem = recordFileLoadProblem(path, file, texts)) {
    showError(ui, std::move(*problem));
    return false;
  }
  RecordFileDecodeResult& decoded = file.decoded;

  RecordFileContents& c = decoded.contents;
  // Nothing live changes until the problem check above has passed.
  storeRecordSettings(live.settings, c.settings);
  storeRecordHeader(live.settings, c.header);
  live.settings.decimalSymbol = c.decimalSymbol;
  live.settings.listSeparator = c.listSeparator;

  RecordStore& store = live.store;
  takeRecordFile(store, c, path);
  // A file just opened holds nothing unsaved.
  store.state.dataSaved = 1;

  // The frame size and the working flags of the extremes are the page's own.
  GraphState graph = std::move(c.graph);
  graph.plotRect = live.graph.plotRect;
  graph.firstMaxPending = live.graph.firstMaxPending;
  graph.firstMinPending = live.graph.firstMinPending;
  live.graph = std::move(graph);
  // Listeners are told once, after both the store and the graph have been replaced.
  store.changed(RecordChange::Replaced);

  ui.setWindowTitle(kMainDialog, windowTitleText(true, store.recordFileName, false));
  return true;
}

// Builds one buffer with the samples copied in; writeRecordFile avoids that copy.
std::vector<uint8_t> liveRecordFileBytes(const RecordFileTargets& live, const MeterIdentity& currentMeter) {
  return encodeRecordFile(contentsOf(live, currentMeter), live.store.records);
}

std::optional<std::string> writeRescueRecordFile(const std::string& folder, const RecordFileTargets& live,
                                                 const MeterIdentity& currentMeter) {
  constexpr std::string_view kSuffix = ".lxrd";
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += "lumetrevisor-record-XXXXXX";
  path += kSuffix;
  const std::vector<uint8_t> bytes = liveRecordFileBytes(live, currentMeter);
  // Returns nullopt when the write fails.
  if (!writeNewUniqueFile(path, static_cast<int>(kSuffix.size()), bytes).ok) return std::nullopt;
  return path;
}

bool writeRecordFile(const std::string& path, RecordFileTargets live, const MeterIdentity& currentMeter, UiHost& ui,
                     const LanguageTable& texts) {
  // The samples go out from the store itself: a million of them are 32 MB
  // that need not be copied first.
  const RecordFileFrame frame = encodeRecordFileFrame(contentsOf(live, currentMeter), live.store.records.size());
  const std::span<const _RECORD_DATA> records = live.store.records;
  const std::span<const uint8_t> pieces[] = {
      frame.head, {reinterpret_cast<const uint8_t*>(records.data()), records.size_bytes()}, frame.tail};
  // Writes the three pieces in order as one atomic write.
  const FileWriteResult written = writeFileAtomically(path, FilePieces(pieces));
  if (!written.ok) {
    showError(ui, fileProblemMessage(FileProblem::CannotWrite, path, fileErrorReason(written.error), texts.language()));
    return false;
  }
  RecordStore& store = live.store;
  // Only the firmware and serial texts of the current meter are taken into fileIdentity; its
  // modelIndex is left as it was.
  store.fileIdentity.firmwareVersionText = currentMeter.firmwareVersionText;
  store.fileIdentity.serialNumberText = currentMeter.serialNumberText;
  store.recordFilePath = path;
  store.recordFileName = fileNameOf(path);
  store.state.fileBound = 1;
  store.state.dataSaved = 1;
  ui.setWindowTitle(kMainDialog, windowTitleText(true, store.recordFileName, false));
  return true;
}

bool exportRecordCsv(const std::string& path, const RecordStore& store, const AppSettings& settings,
                     const MeterIdentity& currentMeter, UiHost& ui, const LanguageTable& texts,
                     CsvEncoding encoding, CsvRecordSpan span) {
  // A path that fileWriteRefusal objects to is refused before anything is built.
  if (!fileWriteRefusal(path).empty()) {
    showError(ui, texts.format(TextCannotOpenFile, fileNameOf(path)));
    return false;
  }
  CsvExportHeader header;
  // Records from a file carry that file's meter; otherwise the connected meter is used.
  header.identity = store.state.fileBound == 1 ? store.fileIdentity : currentMeter;
  header.settings = &settings;
  header.lastRangeText = store.state.lastRangeText;
  header.baseTime = store.state.baseTime;
  // Example: 100 records and span 10 to 500 give last 100 and a count of 90; a span covering the
  // whole store keeps state.recordCount.
  const size_t last = std::min(span.last, store.records.size());
  const bool whole = span.first == 0 && last == store.records.size();
  header.recordCount = whole ? store.state.recordCount : static_cast<int32_t>(last - std::min(span.first, last));
  header.encoding = encoding;
  CsvCharsetNotes notes;
  const std::string start = csvExportHeaderText(header, texts, &notes);
  // Text the chosen encoding cannot hold is refused before the file is touched.
  if (notes.unheldCount > 0) {
    showError(ui, csvCharsetRefusal(path, notes, texts.language()));
    return false;
  }
  // The record lines go out as they are made, a piece at a time.
  const FileWriteResult written = writeFileAtomically(path, [&](const WritePiece& write) {
    if (const int err = write({reinterpret_cast<const uint8_t*>(start.data()), start.size()}); err != 0) return err;
    return writeCsvRecordLines(header, store.records, span, write);
  });
  if (!written.ok) {
    showError(ui, fileProblemMessage(FileProblem::CannotWrite, path, fileErrorReason(written.error), texts.language()));
    return false;
  }
  // This notice appears only after a successful write.
  if (notes.utf8InsteadOfAscii) {
    MessageRequest box;
    box.text = fileProblemMessage(FileProblem::WrittenInUtf8, path, {}, texts.language());
    box.icon = MessageIcon::Information;
    ui.showMessage(box);
  }
  return true;
}

}  // namespace lmv
