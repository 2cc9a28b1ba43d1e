/*
 * Writes a growing file from a worker thread. submit replaces the waiting contents; run takes them
 * out under the mutex, writes them with writeFileAtomically while the lock is released, and
 * records the result. finish waits on idle_ until nothing is waiting or being written.
 */
#include "emergency/file_checkpoint.h"

namespace lmv {

FileCheckpoint::FileCheckpoint(std::string path, WriteFunction writeFunction)
    : path_(std::move(path)), writeFunction_(std::move(writeFunction)), thread_([this] { run(); }) {}

FileCheckpoint::~FileCheckpoint() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the waiting run cannot miss it.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void FileCheckpoint::submit(std::vector<uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    // Replaces earlier contents that were not yet written.
    pending_ = std::move(bytes);
  }
  wake_.notify_all();
}

std::string FileCheckpoint::finish() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
  return error_;
}

bool FileCheckpoint::idle() const {
  std::lock_guard lock(mutex_);
  return !pending_ && !writing_;
}

std::string FileCheckpoint::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

int FileCheckpoint::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

void FileCheckpoint::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    // What is waiting is written before the thread ends.
    if (!pending_) return;
    std::vector<uint8_t> bytes = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    // The lock is dropped during the write so submit and the getters do not block.
    lock.unlock();
    const FileWriteResult result = writeFileAtomically(path_, bytes, writeFunction_);
    lock.lock();
    writing_ = false;
    error_ = result.ok ? std::string() : result.error;
    if (result.ok) ++written_;
    // finish is woken only when no newer contents arrived during the write.
    if (!pending_) idle_.notify_all();
  }
}

}  // namespace lmv
