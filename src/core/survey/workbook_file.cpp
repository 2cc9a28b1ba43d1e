#include "survey/workbook_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace lmv {
namespace {

// SQLite locks bytes 0x40000000 to 0x400001FF of a database (the pending,
// reserved and shared locks); the writer's lock lies clear of them.
constexpr off_t kWriterLockByte = 0x40000000 + 0x400;

SurveyError problem(SurveyProblem p, std::vector<std::string> values) { return SurveyError{p, std::move(values)}; }

std::filesystem::path folderOf(const std::string& path) {
  return std::filesystem::absolute(path).parent_path();
}

// An open-file-description lock: it belongs to this descriptor alone, so
// neither SQLite closing its own descriptors of the file nor another
// writer of this process can drop it, and a second descriptor is refused.
int lockWriterByte(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kWriterLockByte;
  lock.l_len = 1;
  int result = 0;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Gives hidden the name path unless something is there already. The
// rename that refuses to replace is tried first; file systems without it
// take a hard link (which never replaces either).
int placeWithoutReplacing(const std::string& hidden, const std::string& path) {
  if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(hidden.c_str(), path.c_str()) != 0) return errno;
  ::unlink(hidden.c_str());
  return 0;
}

}  // namespace

WorkbookFileKind workbookFileKind(const std::string& path, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return WorkbookFileKind::Missing;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a file";
    return WorkbookFileKind::NotAFile;
  }
  if (st.st_size == 0) return WorkbookFileKind::Empty;
  unsigned char header[20] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return WorkbookFileKind::Other;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return WorkbookFileKind::Other;
  if (st.st_size < 512) return WorkbookFileKind::ShortSqlite;
  // Bytes 18 and 19: the write and read versions, 2 in WAL mode.
  return header[18] == 2 || header[19] == 2 ? WorkbookFileKind::SqliteWal : WorkbookFileKind::Sqlite;
}

bool workbookReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  if (::access(path.c_str(), W_OK) != 0) return true;
  return ::access(folderOf(path).c_str(), W_OK) != 0;
}

WorkbookWriterLock::~WorkbookWriterLock() {
  if (fd_ >= 0) ::close(fd_);
}

WorkbookWriterLock::WorkbookWriterLock(WorkbookWriterLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WorkbookWriterLock& WorkbookWriterLock::operator=(WorkbookWriterLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Checked<WorkbookWriterLock> WorkbookWriterLock::take(const std::string& path) {
  if (workbookReadOnly(path)) return problem(SurveyProblem::WorkbookReadOnly, {path});
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == EACCES || errno == EROFS || errno == EPERM) return problem(SurveyProblem::WorkbookReadOnly, {path});
    return problem(SurveyProblem::WorkbookCannotOpen, {path, std::strerror(errno)});
  }
  WorkbookWriterLock lock(fd);
  if (const int error = lockWriterByte(fd)) {
    if (error == EAGAIN || error == EACCES) return problem(SurveyProblem::WorkbookLocked, {path});
    return problem(SurveyProblem::WorkbookCannotOpen, {path, std::strerror(error)});
  }
  return lock;
}

NewWorkbookFile::NewWorkbookFile(NewWorkbookFile&& other) noexcept
    : path_(std::move(other.path_)),
      hidden_(std::move(other.hidden_)),
      lock_(std::move(other.lock_)),
      placed_(std::exchange(other.placed_, true)) {}

NewWorkbookFile::~NewWorkbookFile() {
  if (placed_ || hidden_.empty()) return;
  for (const char* suffix : {"", "-journal"}) ::unlink((hidden_ + suffix).c_str());
}

Checked<NewWorkbookFile> NewWorkbookFile::start(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return problem(SurveyProblem::WorkbookExists, {path});
  const std::filesystem::path target = std::filesystem::absolute(path);
  std::string hidden = (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
  const int fd = ::mkostemp(hidden.data(), O_CLOEXEC);
  if (fd < 0) return problem(SurveyProblem::WorkbookCannotOpen, {path, std::strerror(errno)});
  // Readable by others as any new file of the user (mkostemp makes it 0600).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  WorkbookWriterLock lock(fd);
  if (const int error = lockWriterByte(fd)) {
    ::unlink(hidden.c_str());
    return problem(SurveyProblem::WorkbookCannotOpen, {path, std::strerror(error)});
  }
  return NewWorkbookFile(path, std::move(hidden), std::move(lock));
}

Checked<WorkbookWriterLock> NewWorkbookFile::place() {
  if (const int error = placeWithoutReplacing(hidden_, path_)) {
    if (error == EEXIST) return problem(SurveyProblem::WorkbookExists, {path_});
    return problem(SurveyProblem::WorkbookCannotOpen, {path_, std::strerror(error)});
  }
  placed_ = true;
  syncFolder(folderOf(path_));
  return std::move(lock_);
}

}  // namespace lmv
