#pragma once
// Lines written to a file or standard output on a thread of their own, so
// that a slow disk or a reader that lags (Telegraf on a pipe) never holds up
// the log: lines wait in a bounded queue (the oldest are dropped when it is
// full, and counted), and each batch is flushed.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lmv {

class LineOutput {
 public:
  static constexpr size_t kDefaultLimit = 100000;

  // path "-" is standard output; a file is added to. The reason when it
  // cannot be opened.
  static std::unique_ptr<LineOutput> open(const std::string& path, std::string& error,
                                          std::function<void(const std::string&)> say, size_t limit = kDefaultLimit);
  // Writes what waits, then closes.
  ~LineOutput();
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  void put(std::string line);  // never waits
  uint64_t takeDropped();      // lines dropped since the last call
  uint64_t written() const;

 private:
  LineOutput(std::FILE* file, bool own, std::string path, std::function<void(const std::string&)> say, size_t limit);
  void run();

  std::FILE* file_;
  bool own_;
  std::string path_;
  std::function<void(const std::string&)> say_;
  size_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> lines_;
  uint64_t dropped_ = 0;
  uint64_t written_ = 0;
  bool failed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lmv
