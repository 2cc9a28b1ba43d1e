/*
 * Writes text lines to an appended file or to standard output from one writer thread, fed by put
 * through a bounded queue. put appends under the mutex and drops the oldest lines past the limit.
 * run takes the whole queue as a batch, writes and flushes it with the lock released, then counts
 * the batch as written or dropped. The destructor sets stopping_ and joins, and run returns only
 * once the queue is empty, so lines put before destruction are still written.
 */
#include "publish/line_output.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace lmv {

std::unique_ptr<LineOutput> LineOutput::open(const std::string& path, std::string& error,
                                             std::function<void(const std::string&)> say, size_t limit) {
  if (path == "-") return std::unique_ptr<LineOutput>(new LineOutput(stdout, false, path, std::move(say), limit));
  // Mode "a" appends; "e" is the glibc flag that sets close-on-exec.
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (!file) {
    error = path + ": cannot be written (" + std::strerror(errno) + ")";
    return nullptr;
  }
  return std::unique_ptr<LineOutput>(new LineOutput(file, true, path, std::move(say), limit));
}

LineOutput::LineOutput(std::FILE* file, bool own, std::string path, std::function<void(const std::string&)> say,
                       size_t limit)
    : file_(file), own_(own), path_(std::move(path)), say_(std::move(say)), limit_(limit), thread_([this] { run(); }) {}

LineOutput::~LineOutput() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // Standard output is opened with own false and so is never closed here.
  if (own_) std::fclose(file_);
}

void LineOutput::put(std::string line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    // A limit of 0 drops every line at once.
    while (lines_.size() > limit_) {
      lines_.pop_front();
      ++dropped_;
    }
  }
  wake_.notify_all();
}

uint64_t LineOutput::takeDropped() {
  std::lock_guard lock(mutex_);
  return std::exchange(dropped_, 0);
}

uint64_t LineOutput::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

void LineOutput::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !lines_.empty(); });
    // Reached empty only when stopping_ is set; a batch still waiting is written first.
    if (lines_.empty()) return;
    std::vector<std::string> batch(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
    lines_.clear();
    lock.unlock();
    bool ok = true;
    for (const std::string& line : batch)
      ok = ok && std::fputs(line.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF;
    ok = ok && std::fflush(file_) == 0;
    // errno is saved before relocking so the reason reported is the one from the write.
    const int error = errno;
    lock.lock();
    if (ok) {
      written_ += batch.size();
    } else {
      dropped_ += batch.size();
      // Only the first failure is reported; failed_ is never cleared, and later failing batches
      // are only counted as dropped.
      if (!failed_ && say_) say_(path_ + ": cannot be written (" + std::strerror(error) + ")");
      failed_ = true;
    }
  }
}

}  // namespace lmv
