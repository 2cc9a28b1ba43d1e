/*
 * Finds the process that holds a logbook's writer lock and reads what its command line says, all
 * through /proc. The lock is an abstract Unix socket whose name writerLockName builds from the
 * logbook's device and inode. Its inodes come from /proc/net/unix, and a process holds it when one
 * of its file descriptors links to such a socket. Command lines tell whether a process is a
 * lumetrevisor-cli log and whether its --config, resolved from that process's working folder,
 * names a given file. signalLogbookLog opens a pidfd before checking the socket again, so the
 * signal goes to the process that was checked.
 */
#include "logbook/logbook_log_process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "logbook/logbook_file.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;

// The inodes of the sockets bound to the abstract name.
std::vector<std::string> socketInodes(const std::string& name) {
  std::ifstream in("/proc/net/unix");
  std::vector<std::string> out;
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string f[8];
    for (std::string& field : f) fields >> field;
    // In /proc/net/unix the seventh field is the inode and the eighth the path, where an abstract
    // name shows with a leading '@'. A line with fewer fields leaves f[7] empty and matches
    // nothing.
    if (f[7] == "@" + name) out.push_back(f[6]);
  }
  return out;
}

bool holdsSocket(const std::string& pid, const std::vector<std::string>& inodes) {
  std::error_code ec;
  // A process that is gone or an fd folder that cannot be read ends the loop and gives false.
  for (fs::directory_iterator it("/proc/" + pid + "/fd", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    // A socket descriptor links to a target such as "socket:[12345]", with the inode in the
    // brackets.
    const std::string target = fs::read_symlink(it->path(), linkError).string();
    for (const std::string& inode : inodes)
      if (!linkError && target == "socket:[" + inode + "]") return true;
  }
  return false;
}

std::vector<std::string> argumentsOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/cmdline", std::ios::binary);
  std::vector<std::string> args;
  // Arguments in cmdline are separated by NUL bytes; an empty cmdline gives no arguments, and
  // isLog then refuses the process.
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  return args;
}

// lumetrevisor-cli log, as far as its command line tells.
bool isLog(const std::string& pid) {
  const auto args = argumentsOf(pid);
  // "log" may stand anywhere after the program name, not only as the first argument.
  return args.size() > 1 && fs::path(args[0]).filename().string().starts_with("lumetrevisor-cli") &&
         std::find(args.begin() + 1, args.end(), "log") != args.end();
}

// Whether the process was started with --config naming the file.
bool readsConfig(const std::string& pid, const std::string& config) {
  const auto args = argumentsOf(pid);
  std::error_code ec;
  const fs::path cwd = fs::read_symlink("/proc/" + pid + "/cwd", ec);
  const fs::path wanted = fs::weakly_canonical(config, ec);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (args[i] == "--config" && i + 1 < args.size()) value = args[i + 1];
    else if (args[i].rfind("--config=", 0) == 0) value = args[i].substr(9);
    else continue;
    fs::path given(value);
    // A relative --config was read from the log's own working folder, not from ours.
    if (given.is_relative()) given = cwd / given;
    std::error_code e;
    if (fs::weakly_canonical(given, e) == wanted && !e) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> logFolderOfConfig(const std::string& config) {
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    // Only the all-digit entries of /proc are processes; the first matching log wins.
    if (pid.find_first_not_of("0123456789") != std::string::npos || !isLog(pid) || !readsConfig(pid, config)) continue;
    std::error_code e;
    const fs::path cwd = fs::read_symlink("/proc/" + pid + "/cwd", e);
    if (!e) return cwd.string();
  }
  return std::nullopt;
}

bool logbookLogRunning(const std::string& logbook) {
  struct stat st {};
  // The logbook's device and inode name the lock, so a log counts as running exactly while some
  // socket is bound to that name.
  return ::stat(logbook.c_str(), &st) == 0 && !socketInodes(writerLockName(st.st_dev, st.st_ino)).empty();
}

std::optional<std::string> signalLogbookLog(const std::string& logbook, int signal, const std::string& config) {
  struct stat st {};
  if (::stat(logbook.c_str(), &st) != 0) return logbook + ": " + std::strerror(errno);
  const auto inodes = socketInodes(writerLockName(st.st_dev, st.st_ino));
  const std::string none = "no log is writing " + logbook;
  if (inodes.empty()) return none;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || !holdsSocket(pid, inodes)) continue;
    // The process as it is now; checked again through it below.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(pid), 0));
    if (pidfd < 0) continue;
    std::optional<std::string> result;
    // Checked again through the pid now that the pidfd is held: if the id was reused before the
    // pidfd was opened, the new process holds no such socket and is not signalled.
    if (!holdsSocket(pid, inodes)) result = none;
    else if (!config.empty() && !readsConfig(pid, config))
      result = "the log writing " + logbook + " was not started with --config " + config +
               ": start it again to take the change";
    else if (::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) != 0)
      result = "the log writing " + logbook + " cannot be reached (" + std::strerror(errno) + ")";
    ::close(pidfd);
    // Only the first holder is tried; nullopt means the signal was sent.
    return result;
  }
  // Also reached when the holder closed the lock while /proc was being scanned.
  return none;
}

}  // namespace lmv
