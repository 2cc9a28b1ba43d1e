/*
 * Downloads the meter's stored readings into a CSV file. start() runs on the user-interface
 * thread: it encodes the header, sends the memory check, decodes which slots are occupied and
 * launches a reader thread and a writer thread. The reader waits until the writer has opened the
 * file, then fetches each occupied slot's record into the ring. The writer writes the header and
 * one line per decoded reading, then waits until the reader is off the port. Progress and the
 * final outcome reach the user-interface thread only through bridge posts, and finish() shows the
 * message and tells the listener.
 */
#include "memory/memory_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/file_io.h"
#include "ui/ui_host.h"
#include "files/file_messages.h"
#include "link/serial_port.h"
#include "memory/memory_csv.h"
#include "memory/memory_destination.h"
#include "ui/language_table.h"

namespace lmv {

namespace {

CalendarTime today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // struct tm counts years from 1900 and months from 0, hence the +1900 and +1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// This is a view of the string's bytes, not a copy; both callers keep the string alive until
// writeAll returns.
std::span<const uint8_t> asBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

MemoryDownload::MemoryDownload(SerialPort& port, UiHost& ui, const LanguageTable& texts,
                               MemoryDownloadListener& listener)
    : port_(port), ui_(ui), texts_(texts), listener_(listener), bridge_(ui) {}

// Cancelling first releases threads waiting on the ring or on the file state. Closing the bridge
// next keeps queued handlers from reaching the listener after destruction. Only then are the
// threads joined.
MemoryDownload::~MemoryDownload() {
  cancel();
  bridge_.close();  // handlers still queued will not run
  joinThreads();
}

void MemoryDownload::cancel() {
  cancelled_ = true;
  if (ring_) ring_->close();
  {
    std::lock_guard lock(fileMutex_);
  }
  fileCv_.notify_all();
}

void MemoryDownload::joinThreads() {
  if (reader_.joinable()) reader_.join();
  if (writer_.joinable()) writer_.join();
}

bool MemoryDownload::start(const MemoryDownloadRequest& request) {
  if (running_) return false;
  // Threads of an earlier download may still be returning after posting finish, so they are joined
  // before their members are reused.
  joinThreads();
  request_ = request;
  cancelled_ = false;
  readResult_ = 0;
  fileState_ = FileState::Pending;
  ring_ = std::make_unique<MemoryRing>();
  clock_.reset();
  elapsedShown_ = false;

  // The header goes out first; a character set that has no place for its
  // text refuses the file before the meter is asked anything.
  header_.assign(csvFileStart(request_.encoding));
  CsvLineEncoder encoder(request_.encoding);
  for (const std::string& line : memoryCsvHeaderLines(request_.meter, today(), request_.symbols, texts_))
    encoder.append(header_, line, csvLineLabel(line, request_.symbols.separator));
  charsetNotes_ = encoder.notes();
  // running_ is set before each early finish because finish does nothing while running_ is false.
  if (charsetNotes_.unheldCount > 0) {
    running_ = true;
    finish(MemoryDownloadOutcome::FileNotOpened, {});
    return false;
  }

  if (!port_.writeLine(":MEM:CHECK?")) {
    running_ = true;
    finish(MemoryDownloadOutcome::NothingSaved, {});
    return false;
  }
  // A byte that does not arrive ends the reply; the slots seen so far count.
  std::vector<uint8_t> bitmap;
  for (int i = 0; i < kMemoryCheckReplyBytes; ++i) {
    uint8_t byte = 0;
    if (port_.readByte(byte) != LineReceived) break;
    bitmap.push_back(byte);
  }
  // A short reply is decoded as far as it went.
  const MemoryOccupancy occupancy = decodeMemoryCheck(bitmap);
  total_ = occupancy.total();
  running_ = true;
  if (total_ == 0) {
    finish(MemoryDownloadOutcome::NothingSaved, {});
    return false;
  }
  // The time taken here and the reader's own start time are both handed to the progress clock.
  const std::time_t okTime = std::time(nullptr);
  reader_ = std::thread([this, occupancy, okTime] { readerThread(occupancy, okTime); });
  writer_ = std::thread([this] { writerThread(); });
  return true;
}

void MemoryDownload::setFileState(FileState state) {
  {
    std::lock_guard lock(fileMutex_);
    fileState_ = state;
  }
  fileCv_.notify_all();
}

void MemoryDownload::readerThread(MemoryOccupancy occupancy, std::time_t okTime) {
  {
    std::unique_lock lock(fileMutex_);
    // The meter is asked nothing until the writer has reported on the file. A failed open, or a
    // cancel while still Pending, makes the reader leave without reading.
    fileCv_.wait(lock, [&] { return fileState_ != FileState::Pending || cancelled_; });
    if (fileState_ != FileState::Opened) {
      lock.unlock();
      ring_->finishReading();
      return;
    }
  }
  const std::time_t readerStart = std::time(nullptr);
  const int total = total_;
  // clock_ belongs to the user-interface thread, so it is built inside the posted handler.
  bridge_.post([this, total, okTime, readerStart] {
    clock_.emplace(okTime, readerStart);
    listener_.downloadStarted(total, texts_.text(TextReadingMemory));
  });

  int readCount = 0;
  int result = LineReceived;
  for (int c = 0; c < kMemorySlotCount && result == LineReceived; ++c) {
    if (!occupancy.occupied.test(static_cast<size_t>(c))) continue;
    // Cancelled, or the writer gave up: no further command.
    if (cancelled_ || ring_->closed()) {
      result = LinkError;
      break;
    }
    // Slots are numbered from 1 on the wire: index 0 is asked for as ":MEM:DATA? 1".
    if (!port_.writeLine(":MEM:DATA? " + std::to_string(c + 1))) {
      result = SendFailed;
      break;
    }
    MemoryRingEntry entry;
    entry.slotIndex = c;
    for (uint8_t& byte : entry.record) {
      const LinkResult r = port_.readByte(byte);
      if (r != LineReceived) {
        result = r;
        break;
      }
    }
    if (result != LineReceived) break;
    // put fails only once the ring is closed, by the writer after a write error or by cancel().
    if (!ring_->put(entry)) {
      result = LinkError;  // the writer gave up
      break;
    }
    ++readCount;
    // The ring level is captured here because the writer keeps changing it.
    const int waiting = static_cast<int>(ring_->size());
    bridge_.post([this, readCount, total, waiting] {
      MemoryTimeUpdate times;
      if (clock_) {
        times = clock_->update(readCount, total, std::time(nullptr), elapsedShown_, texts_);
        if (times.elapsed) elapsedShown_ = true;
      }
      listener_.readingProgress(readCount, total, times);
      listener_.ringLevel(waiting);
    });
  }
  // Stored before finishReading, so the writer, which reads it only after waitForReader, sees the
  // final result.
  readResult_ = result;
  ring_->finishReading();
}

void MemoryDownload::writerThread() {
  // Never waits on a FIFO or a device: only a regular file is written.
  std::string openError;
  const int fd = openRegularFileForWriting(request_.path, openError);
  if (fd < 0) {
    setFileState(FileState::Failed);
    // The outcome is delivered through the bridge; the Failed state has already released the
    // reader.
    bridge_.post([this] { finish(MemoryDownloadOutcome::FileNotOpened, {}); });
    return;
  }
  setFileState(FileState::Opened);

  int writeError = writeAll(fd, asBytes(header_));
  // After a header write error the loop never runs, and closing the ring stops the reader before
  // its next command.
  if (writeError != 0) ring_->close();

  while (writeError == 0) {
    std::optional<MemoryRingEntry> entry = ring_->take();
    if (!entry) break;
    const int waiting = static_cast<int>(ring_->size());
    bridge_.post([this, waiting] { listener_.ringLevel(waiting); });
    const MemoryReading reading = decodeMemoryRecord(entry->record);
    // A skipped record gets no line in the file, though the reader has already counted it as read.
    if (reading.skipped) continue;
    // ASCII: the same bytes in every character set.
    std::string line = memoryCsvReadingLine(entry->slotIndex + 1, reading, request_.footCandle, request_.symbols);
    line += "\r\n";
    writeError = writeAll(fd, asBytes(line));
    if (writeError != 0) ring_->close();  // releases a reader waiting for room
  }
  // An error from close counts only when no write had failed before it.
  if (::close(fd) != 0 && writeError == 0) writeError = errno;
  // The reader may still be inside a reply after a write error or a cancel;
  // the download ends, and the port goes back to its owner, only once the
  // reader is off it.
  ring_->waitForReader();

  // A write error takes precedence over a cancel, and a cancel over a read error.
  MemoryDownloadOutcome outcome = MemoryDownloadOutcome::Completed;
  if (writeError != 0) {
    outcome = MemoryDownloadOutcome::WriteError;
  } else if (cancelled_) {
    outcome = MemoryDownloadOutcome::Cancelled;
  } else if (readResult_ != LineReceived) {
    outcome = MemoryDownloadOutcome::ReadError;
  }
  // strerror is called here on the writer thread, and the posted handler carries only the
  // resulting text.
  const std::string reason = writeError != 0 ? std::strerror(writeError) : "";
  bridge_.post([this, outcome, reason] { finish(outcome, reason); });
}

void MemoryDownload::finish(MemoryDownloadOutcome outcome, const std::string& reason) {
  // Calls after the first for a download are ignored, so each download ends exactly once.
  if (!running_) return;
  running_ = false;
  MessageRequest box;
  box.ownerDialog = kMemoryDialog;
  std::string status;
  switch (outcome) {
    case MemoryDownloadOutcome::Completed:
      status = texts_.text(TextMemoryReadCompleted);
      box.text = status;
      if (charsetNotes_.utf8InsteadOfAscii)
        box.text += "\n\n" + fileProblemMessage(FileProblem::WrittenInUtf8, request_.path, {}, texts_.language());
      box.icon = MessageIcon::Information;
      break;
    case MemoryDownloadOutcome::ReadError:
      status = texts_.text(TextMemoryReadError);
      box.text = status;
      box.icon = MessageIcon::Error;
      break;
    case MemoryDownloadOutcome::WriteError:
      box.text = fileProblemMessage(FileProblem::CannotWrite, request_.path, reason, texts_.language());
      box.icon = MessageIcon::Error;
      break;
    case MemoryDownloadOutcome::FileNotOpened:
      // FileNotOpened arises either from the header's character set or from a failed open;
      // unheldCount tells which.
      box.text = charsetNotes_.unheldCount > 0 ? csvCharsetRefusal(request_.path, charsetNotes_, texts_.language())
                                               : texts_.format(TextCannotOpenFile, request_.fileName);
      box.icon = MessageIcon::Error;
      break;
    case MemoryDownloadOutcome::NothingSaved:
      box.text = texts_.text(TextDataNotSaved);
      box.icon = MessageIcon::Information;
      break;
    case MemoryDownloadOutcome::Cancelled:
      // A cancel shows no message and gives an empty status.
      break;
  }
  // downloadFinishing comes before the message and downloadEnded after it, so the status text
  // stands while the message is shown.
  listener_.downloadFinishing(outcome, status);
  if (!box.text.empty()) ui_.showMessage(box);
  listener_.downloadEnded(outcome, status);
}

}  // namespace lmv
