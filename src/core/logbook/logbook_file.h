#pragma once
// Opening a logbook file: made new, taken by the one log that writes it, or
// read by any number of readers (also while a log writes it). A file that is
// not a logbook, of a newer layout, damaged, read-only (for writing) or
// written by another log is refused and left exactly as it is.
#include <cstdint>
#include <memory>
#include <string>

#include "logbook/logbook_error.h"

struct sqlite3;

namespace lmv {

// Whether the file's first bytes are those of a logbook (an SQLite file of
// the logbook's application id): how the commands that take a record file
// or a logbook tell them apart. Read before any connection to it is made.
bool isLogbookFile(const std::string& path);

// The name of the abstract local socket that the log writing the logbook of
// that device and inode holds as its lock.
std::string writerLockName(uint64_t device, uint64_t inode);

class LogbookFile {
 public:
  // A logbook to write: made when path does not exist, else continued.
  // Held (against a second writer) until the object goes.
  static LogbookResult<std::unique_ptr<LogbookFile>> openForWriting(const std::string& path);
  // A logbook to read; never written.
  static LogbookResult<std::unique_ptr<LogbookFile>> openForReading(const std::string& path);
  // A logbook to add a few rows to beside the log that may be writing it
  // (the user's notes): the writer's lock is not taken, the journal mode is
  // left as the file has it, and each change is one short transaction that
  // waits for the log's commit to end (and the log for it). A file that
  // could not be opened for writing is refused here too.
  static LogbookResult<std::unique_ptr<LogbookFile>> openBesideWriter(const std::string& path);

  ~LogbookFile();
  LogbookFile(const LogbookFile&) = delete;
  LogbookFile& operator=(const LogbookFile&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  bool created() const { return created_; }
  // The error of a failed write, with SQLite's reason; the open transaction
  // (if any) is rolled back.
  LogbookError writeFailed();
  LogbookError damaged(const std::string& what) const;

  // A writer ends: its write-ahead log goes into the file itself, so that
  // the file at rest is one file that any SQLite tool (or a read-only copy)
  // reads.
  void closeWriting();

 private:
  LogbookFile(std::string path, sqlite3* db, int lockFd, bool created)
      : path_(std::move(path)), db_(db), lockFd_(lockFd), created_(created) {}

  std::string path_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  bool created_ = false;
};

}  // namespace lmv
