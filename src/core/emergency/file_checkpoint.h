#pragma once
// Keeps a file that grows for hours (a test's recording) on disk while it
// grows: the newest contents handed over are written on a thread of their
// own, each time as a whole file replacing the one before (the file is
// whole at every moment, and a killed program loses only what came after
// the last checkpoint). Contents handed over while a write runs wait, and
// only the newest of them is written next.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"

namespace lmv {

class FileCheckpoint {
 public:
  explicit FileCheckpoint(std::string path, WriteFunction writeFunction = {});
  // Writes what is still waiting, then ends the thread.
  ~FileCheckpoint();
  FileCheckpoint(const FileCheckpoint&) = delete;
  FileCheckpoint& operator=(const FileCheckpoint&) = delete;

  const std::string& path() const { return path_; }

  void submit(std::vector<uint8_t> bytes);
  // Waits until everything handed over is written; the reason the last
  // write failed, or empty when it succeeded (or none was asked for).
  std::string finish();
  // Nothing waits to be written and no write runs.
  bool idle() const;
  // The reason the latest write failed, empty while writes succeed.
  std::string error() const;
  // Whole files written so far.
  int written() const;

 private:
  void run();

  const std::string path_;
  const WriteFunction writeFunction_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::vector<uint8_t>> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::string error_;
  int written_ = 0;
  std::thread thread_;  // last: runs on the members above
};

}  // namespace lmv
