#pragma once
// A survey workbook as a file on disk, apart from what SQLite does with it:
// what a path holds before SQLite reads it, whether this program may write
// it, the lock that lets one writer at a time in (readers never wait for
// it), and a new workbook put under its name only once it is whole.
#include <string>

#include "survey/survey_error.h"

namespace lmv {

enum class WorkbookFileKind {
  Missing,      // reason: the system's
  NotAFile,     // a folder, a device
  Empty,        // no byte at all
  Sqlite,       // an SQLite file with a rollback journal
  SqliteWal,    // an SQLite file in write-ahead-log mode (made so by another program)
  ShortSqlite,  // an SQLite header on less than a page
  Other,
};
WorkbookFileKind workbookFileKind(const std::string& path, std::string& reason);

// The file or its folder cannot be written. A file without any write bit
// is read-only for this program even where the system would let root
// write it.
bool workbookReadOnly(const std::string& path);

// The writer's hold on a workbook: a lock of the open file itself (not of
// the process), on a byte past any SQLite locks, so that SQLite's own
// locking and every reader go on as without it. The system lets go of it
// when the program ends in any way; nothing is left on disk.
class WorkbookWriterLock {
 public:
  WorkbookWriterLock() = default;
  ~WorkbookWriterLock();
  WorkbookWriterLock(WorkbookWriterLock&& other) noexcept;
  WorkbookWriterLock& operator=(WorkbookWriterLock&& other) noexcept;
  WorkbookWriterLock(const WorkbookWriterLock&) = delete;
  WorkbookWriterLock& operator=(const WorkbookWriterLock&) = delete;

  // Takes the lock of the workbook at path: refused as read-only, as held
  // by another program (or another writer of this one), or with the
  // system's reason.
  static Checked<WorkbookWriterLock> take(const std::string& path);
  bool held() const { return fd_ >= 0; }

 private:
  friend class NewWorkbookFile;
  explicit WorkbookWriterLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A new workbook is made under a hidden name in its folder, with its
// writer lock held from the start, and given its name only when it is
// whole: a program killed while making it leaves no file at path that
// would then be refused, and a file already at path is never replaced.
class NewWorkbookFile {
 public:
  ~NewWorkbookFile();  // removes the hidden file unless it was placed
  NewWorkbookFile(NewWorkbookFile&& other) noexcept;
  NewWorkbookFile(const NewWorkbookFile&) = delete;
  NewWorkbookFile& operator=(const NewWorkbookFile&) = delete;
  NewWorkbookFile& operator=(NewWorkbookFile&&) = delete;

  static Checked<NewWorkbookFile> start(const std::string& path);
  // Where the workbook is made until place().
  const std::string& hiddenPath() const { return hidden_; }
  // Gives the whole workbook its name; refused (WorkbookExists) when a file
  // appeared there meanwhile. The lock goes with it.
  Checked<WorkbookWriterLock> place();

 private:
  NewWorkbookFile(std::string path, std::string hidden, WorkbookWriterLock lock)
      : path_(std::move(path)), hidden_(std::move(hidden)), lock_(std::move(lock)) {}
  std::string path_;
  std::string hidden_;
  WorkbookWriterLock lock_;
  bool placed_ = false;
};

}  // namespace lmv
