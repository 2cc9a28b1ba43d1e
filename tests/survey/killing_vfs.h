#pragma once
// A program killed at any write: an SQLite file system that kills the
// process just before its n-th change to disk (a write, truncation, sync or
// removal of any file), as kill -9 or a crash at that moment would, and
// work run in a child so killed. What the files hold then is what the next
// start finds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace lmv::test {
namespace killing {

inline sqlite3_vfs* real = nullptr;
inline int changesLeft = 0;

struct File {
  sqlite3_file base;
  sqlite3_file* inner;
};
inline sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }
inline void change() {
  if (changesLeft > 0 && --changesLeft == 0) ::raise(SIGKILL);
}

inline int close(sqlite3_file* f) { return in(f)->pMethods->xClose(in(f)); }
inline int read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return in(f)->pMethods->xRead(in(f), b, n, o); }
inline int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  change();
  return in(f)->pMethods->xWrite(in(f), b, n, o);
}
inline int truncate(sqlite3_file* f, sqlite3_int64 size) {
  change();
  return in(f)->pMethods->xTruncate(in(f), size);
}
inline int sync(sqlite3_file* f, int flags) {
  change();
  return in(f)->pMethods->xSync(in(f), flags);
}
inline int fileSize(sqlite3_file* f, sqlite3_int64* size) { return in(f)->pMethods->xFileSize(in(f), size); }
inline int lock(sqlite3_file* f, int l) { return in(f)->pMethods->xLock(in(f), l); }
inline int unlock(sqlite3_file* f, int l) { return in(f)->pMethods->xUnlock(in(f), l); }
inline int reserved(sqlite3_file* f, int* r) { return in(f)->pMethods->xCheckReservedLock(in(f), r); }
inline int control(sqlite3_file* f, int op, void* a) { return in(f)->pMethods->xFileControl(in(f), op, a); }
inline int sector(sqlite3_file* f) { return in(f)->pMethods->xSectorSize(in(f)); }
inline int device(sqlite3_file* f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); }
inline int shmMap(sqlite3_file* f, int p, int s, int e, void volatile** m) {
  return in(f)->pMethods->xShmMap(in(f), p, s, e, m);
}
inline int shmLock(sqlite3_file* f, int o, int n, int flags) { return in(f)->pMethods->xShmLock(in(f), o, n, flags); }
inline void shmBarrier(sqlite3_file* f) { in(f)->pMethods->xShmBarrier(in(f)); }
inline int shmUnmap(sqlite3_file* f, int d) { return in(f)->pMethods->xShmUnmap(in(f), d); }
inline int fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
  return in(f)->pMethods->xFetch(in(f), o, n, p);
}
inline int unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return in(f)->pMethods->xUnfetch(in(f), o, p); }

inline const sqlite3_io_methods kMethods = {3,       close,   read,     write,      truncate, sync,    fileSize,
                                            lock,    unlock,  reserved, control,    sector,   device,  shmMap,
                                            shmLock, shmBarrier, shmUnmap, fetch, unfetch};

inline int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  File* file = reinterpret_cast<File*>(f);
  file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
  file->base.pMethods = nullptr;
  const int rc = real->xOpen(real, name, file->inner, flags, out);
  if (file->inner->pMethods) file->base.pMethods = &kMethods;
  return rc;
}
inline int remove(sqlite3_vfs*, const char* name, int syncFolder) {
  change();
  return real->xDelete(real, name, syncFolder);
}

// The file system for every connection made after, killing at change n.
inline void install(int n) {
  static sqlite3_vfs vfs;
  real = sqlite3_vfs_find(nullptr);
  vfs = *real;
  vfs.zName = "killing";
  vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
  vfs.xOpen = open;
  vfs.xDelete = remove;
  changesLeft = n;
  sqlite3_vfs_register(&vfs, 1);
}

}  // namespace killing

// Runs work in a child killed just before its n-th change to disk: true
// when the work was done before that.
inline bool doneBeforeTheKill(int n, const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    killing::install(n);
    ::_exit(work() ? 0 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the work failed before change " << n;
    return true;
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return false;
}

}  // namespace lmv::test
