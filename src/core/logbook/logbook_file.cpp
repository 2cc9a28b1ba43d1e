#include "logbook/logbook_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <utility>

#include "logbook/logbook_schema.h"
#include "logbook/sql_statement.h"

namespace lmv {
namespace {

LogbookError problem(LogbookProblem p, std::vector<std::string> values) { return {p, std::move(values)}; }

// What stat tells of the file. Its bytes are judged by SQLite alone: a
// descriptor of the file opened and closed here beside a connection of
// this process to it would drop that connection's locks.
enum class FileKind { Missing, NotAFile, Empty, File };

FileKind fileKind(const std::string& path, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return FileKind::Missing;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a file";
    return FileKind::NotAFile;
  }
  return st.st_size == 0 ? FileKind::Empty : FileKind::File;
}

// The file or its folder cannot be written (the write-ahead log lives beside
// the file). A file without any write bit is read-only for this program
// even where the system would let root write it.
bool readOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  if (::access(path.c_str(), W_OK) != 0) return true;
  const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  return ::access(folder.c_str(), W_OK) != 0;
}

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

struct DbCloser {
  sqlite3* db = nullptr;
  ~DbCloser() {
    if (db) sqlite3_close(db);
  }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// cacheKiB: the page cache. A reader keeps more of a large logbook at hand
// (a graph revisits its blocks); the writer touches its open blocks only.
void configure(sqlite3* db, int cacheKiB) {
  sqlite3_busy_timeout(db, 2000);
  // A logbook may come from anywhere: its schema never runs functions of
  // its own, and damage is found where it is read, not taken for data.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlExec(db, "PRAGMA cell_size_check=ON");
  sqlExec(db, "PRAGMA mmap_size=0");
  sqlExec(db, ("PRAGMA cache_size=-" + std::to_string(cacheKiB)).c_str());
}

// Who wrote the file and in which layout, and whether every table and
// column the program reads is there. Nothing is written.
std::optional<LogbookError> checkLayout(sqlite3* db, const std::string& path) {
  int64_t applicationId = 0;
  {
    SqlStatement s(db, "PRAGMA application_id");
    const int step = s.step();
    if (busy(step)) return problem(LogbookProblem::InUse, {path});
    if ((step & 0xff) == SQLITE_NOTADB) return problem(LogbookProblem::Foreign, {path});
    if (step != SQLITE_ROW) return problem(LogbookProblem::Damaged, {path, sqlite3_errmsg(db)});
    applicationId = s.integer(0);
  }
  if (applicationId != kLogbookApplicationId) return problem(LogbookProblem::Foreign, {path});
  int64_t version = 0;
  {
    SqlStatement s(db, "PRAGMA user_version");
    if (s.step() != SQLITE_ROW) return problem(LogbookProblem::Damaged, {path, sqlite3_errmsg(db)});
    version = s.integer(0);
  }
  if (version > kLogbookVersion)
    return problem(LogbookProblem::Newer, {path, std::to_string(version), std::to_string(kLogbookVersion)});
  if (version < 1) return problem(LogbookProblem::Damaged, {path, "no layout version"});
  const std::string selects[] = {
      std::string("SELECT ") + kMeterColumns + " FROM meter LIMIT 0",
      std::string("SELECT ") + kBlockColumns + " FROM block LIMIT 0",
      "SELECT block_id, data FROM block_data LIMIT 0",
      std::string("SELECT ") + kEventColumns + " FROM event LIMIT 0",
  };
  for (const std::string& select : selects) {
    SqlStatement s(db, select.c_str());
    if (s.step() != SQLITE_DONE) return problem(LogbookProblem::Damaged, {path, sqlite3_errmsg(db)});
  }
  // The program's logbooks have no triggers or views: a file that does
  // would act on its own when the program writes to it.
  SqlStatement s(db, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger','view')");
  if (s.step() != SQLITE_ROW || s.integer(0) != 0) return problem(LogbookProblem::Foreign, {path});
  return std::nullopt;
}

std::optional<LogbookError> checkKind(const std::string& path) {
  std::string reason;
  switch (fileKind(path, reason)) {
    case FileKind::Missing:
    case FileKind::NotAFile:
      return problem(LogbookProblem::CannotOpen, {path, reason});
    case FileKind::Empty:
      return problem(LogbookProblem::Foreign, {path});
    case FileKind::File:
      break;
  }
  return std::nullopt;
}

// Takes the writer's lock: one log writes a logbook. The lock is an
// abstract local socket named after the file's device and inode, which the
// system lets go with its process, also a killed one; a lock on the file
// itself would need a descriptor of it, whose close drops the locks of
// SQLite's connections to it in this process.
int lockForWriting(const std::string& path, bool& inUse) {
  inUse = false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = writerLockName(st.st_dev, st.st_ino);
  std::memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof address.sun_path - 2));
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    inUse = errno == EADDRINUSE;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string writerLockName(uint64_t device, uint64_t inode) {
  return "lumetrevisor-logbook-" + std::to_string(device) + "-" + std::to_string(inode);
}

bool isLogbookFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char header[72] = {};
  const ssize_t n = ::read(fd, header, sizeof header);
  ::close(fd);
  if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  // The application id: bytes 68 to 71, big-endian.
  const int64_t id = int64_t{header[68]} << 24 | int64_t{header[69]} << 16 | int64_t{header[70]} << 8 | header[71];
  return id == kLogbookApplicationId;
}

LogbookFile::~LogbookFile() {
  if (db_) sqlite3_close(db_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

LogbookError LogbookFile::writeFailed() {
  const std::string reason = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) sqlExec(db_, "ROLLBACK");
  return problem(LogbookProblem::WriteFailed, {path_, reason});
}

LogbookError LogbookFile::damaged(const std::string& what) const {
  return problem(LogbookProblem::Damaged, {path_, what});
}

void LogbookFile::closeWriting() {
  if (!db_) return;
  sqlExec(db_, "PRAGMA journal_mode=DELETE");
}

LogbookResult<std::unique_ptr<LogbookFile>> LogbookFile::openForReading(const std::string& path) {
  if (auto refused = checkKind(path)) return *refused;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  DbCloser db{raw};
  if (rc != SQLITE_OK)
    return problem(LogbookProblem::CannotOpen, {path, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)});
  configure(db.db, 16384);
  if (auto refused = checkLayout(db.db, path)) return *refused;
  return std::unique_ptr<LogbookFile>(new LogbookFile(path, db.release(), -1, false));
}

LogbookResult<std::unique_ptr<LogbookFile>> LogbookFile::openBesideWriter(const std::string& path) {
  if (auto refused = checkKind(path)) return *refused;
  {
    // Judged before anything may write, as for the log itself.
    auto reading = openForReading(path);
    if (!reading) return reading.error();
  }
  if (readOnlyFile(path)) return problem(LogbookProblem::ReadOnly, {path});
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbCloser db{raw};
  if (rc != SQLITE_OK)
    return problem(LogbookProblem::CannotOpen, {path, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)});
  configure(db.db, 2048);
  // The log commits at least once a second, each commit a few
  // milliseconds; a note waits for it rather than fail.
  sqlite3_busy_timeout(db.db, 15000);
  sqlExec(db.db, "PRAGMA foreign_keys=ON");
  sqlExec(db.db, "PRAGMA synchronous=FULL");
  if (auto refused = checkLayout(db.db, path)) return *refused;
  return std::unique_ptr<LogbookFile>(new LogbookFile(path, db.release(), -1, false));
}

LogbookResult<std::unique_ptr<LogbookFile>> LogbookFile::openForWriting(const std::string& path) {
  bool created = false;
  FdCloser lock;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return problem(LogbookProblem::CannotOpen, {path, std::strerror(errno)});
    ::close(fd);
    created = true;
    bool inUse = false;
    lock.fd = lockForWriting(path, inUse);
    if (lock.fd < 0) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return problem(inUse ? LogbookProblem::InUse : LogbookProblem::CannotOpen, {path, std::strerror(errno)});
    }
  } else {
    if (auto refused = checkKind(path)) return *refused;
    {
      // Judged before anything may write: a foreign, newer or damaged file
      // stays exactly as it is.
      auto reading = openForReading(path);
      if (!reading) return reading.error();
    }
    if (readOnlyFile(path)) return problem(LogbookProblem::ReadOnly, {path});
    bool inUse = false;
    lock.fd = lockForWriting(path, inUse);
    if (lock.fd < 0) {
      if (inUse) return problem(LogbookProblem::InUse, {path});
      return problem(LogbookProblem::CannotOpen, {path, std::strerror(errno)});
    }
  }
  const auto removeNew = [&] {
    if (!created) return;
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
  };
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbCloser db{raw};
  if (rc != SQLITE_OK) {
    const std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close(db.release());
    removeNew();
    return problem(LogbookProblem::CannotOpen, {path, reason});
  }
  configure(db.db, 2048);
  sqlExec(db.db, "PRAGMA foreign_keys=ON");
  if (created) {
    const std::string layout = std::string("BEGIN EXCLUSIVE;") + kLogbookSchema + "PRAGMA application_id=" +
                               std::to_string(kLogbookApplicationId) +
                               ";PRAGMA user_version=" + std::to_string(kLogbookVersion) + ";COMMIT;";
    if (!sqlExec(db.db, layout.c_str())) {
      const std::string reason = sqlite3_errmsg(db.db);
      sqlite3_close(db.release());
      removeNew();
      return problem(LogbookProblem::WriteFailed, {path, reason});
    }
  } else {
    SqlStatement s(db.db, "PRAGMA quick_check(1)");
    const int step = s.step();
    if (busy(step)) return problem(LogbookProblem::InUse, {path});
    if (step != SQLITE_ROW) return problem(LogbookProblem::Damaged, {path, sqlite3_errmsg(db.db)});
    if (s.text(0) != "ok") return problem(LogbookProblem::Damaged, {path, s.text(0)});
  }
  // A committed block is on the disk before the next sample is taken: the
  // write-ahead log, synced at every commit, loses at most what was not
  // committed yet.
  {
    SqlStatement s(db.db, "PRAGMA journal_mode=WAL");
    if (s.step() != SQLITE_ROW || s.text(0) != "wal") {
      const std::string reason = sqlite3_errmsg(db.db);
      sqlite3_close(db.release());
      removeNew();
      return problem(LogbookProblem::CannotOpen, {path, "no write-ahead log: " + reason});
    }
  }
  sqlExec(db.db, "PRAGMA synchronous=FULL");
  return std::unique_ptr<LogbookFile>(new LogbookFile(path, db.release(), lock.release(), created));
}

}  // namespace lmv
