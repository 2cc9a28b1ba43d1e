/*
 * Starts lumetrevisor-cli as a child with posix_spawn and lets a test talk to it while it runs.
 * Standard output goes to a pipe, standard error to a temporary file, and standard input to
 * /dev/null or to a second pipe. readLine buffers what the pipe delivers and hands it out one
 * LF-ended line at a time. wait polls waitpid and caches the status, because a child can be reaped
 * only once. The destructor kills and reaps a child that was never waited for, closes both pipe
 * ends and removes the error file.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// The parent's environment, copied into the child's in start().
extern char** environ;

namespace lmv::test {

CliResult runToEnd(const std::vector<std::string>& args) {
  CliProcess cli(args);
  CliResult r;
  while (auto line = cli.readLine()) r.out += *line + "\n";
  // If the child still runs when wait's two-minute default runs out, this gives -1; a child killed
  // by SIGKILL (9) gives -10.
  r.exitCode = cli.wait().value_or(-1);
  // Read after wait, so the file holds everything the child wrote to standard error.
  r.err = cli.errorText();
  return r;
}

std::string reportValue(const std::string& report, const std::string& key) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "(missing)";
}

CliProcess::CliProcess(const std::vector<std::string>& args) { start(args, false); }

CliProcess::CliProcess(const std::vector<std::string>& args, WithInput) { start(args, true); }

void CliProcess::input(const std::string& text) {
  size_t done = 0;
  // in_ is -1 on a process made without WithInput or after closeInput, so nothing is written. A
  // short write resumes at done, and a failed write just stops.
  while (in_ >= 0 && done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void CliProcess::closeInput() {
  // Resetting to -1 keeps the destructor's own closeInput() from closing the descriptor a second
  // time.
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void CliProcess::start(const std::vector<std::string>& args, bool withInput) {
  // mkstemp overwrites the XXXXXX in place and opens the file; the finished path is kept for
  // errorText and for removal.
  std::string pattern = (std::filesystem::temp_directory_path() / "lmv-cli-err-XXXXXX").string();
  const int err = ::mkstemp(pattern.data());
  if (err < 0) throw std::runtime_error("no file for standard error");
  errPath_ = pattern;
  int pipeFds[2];
  // O_CLOEXEC keeps these ends out of the child. The dup2 copies onto 0 to 2 do not carry the
  // flag, so only those reach the program.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  int inputFds[2] = {-1, -1};
  // A child that ends early must not end the test with SIGPIPE.
  if (withInput) ::signal(SIGPIPE, SIG_IGN);
  if (withInput && ::pipe2(inputFds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const int in = withInput ? inputFds[0] : ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  // The child starts with the default signal dispositions, whatever the
  // test runner ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv{LMV_BINARY_DIR "/src/cli/lumetrevisor-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  // LC_ALL and TZ come first, and inherited entries with those names are skipped so each appears
  // once.
  std::vector<std::string> env{"LC_ALL=C.UTF-8", "TZ=UTC"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with("LC_ALL=") && !entry.starts_with("TZ=")) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // argp[0] is a full path, since posix_spawn does not search PATH.
  const int r = ::posix_spawn(&pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(in);
  ::close(err);
  ::close(pipeFds[1]);
  // The parent has already closed its copy of the write end, so a read on out_ returns 0 once the
  // child and its descendants close standard output.
  out_ = pipeFds[0];
  in_ = inputFds[1];
  if (r != 0) throw std::runtime_error("cannot start lumetrevisor-cli");
}

CliProcess::~CliProcess() {
  // A set status_ means the child was already reaped; otherwise it is killed and reaped here so it
  // leaves no zombie.
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (out_ >= 0) ::close(out_);
  closeInput();
  std::filesystem::remove(errPath_);
}

std::optional<std::string> CliProcess::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Lines already buffered are handed out first, even after the pipe has ended or been closed.
    const size_t lf = buffered_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffered_.substr(0, lf);
      buffered_.erase(0, lf + 1);
      return line;
    }
    if (out_ < 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // A poll timeout or interruption loops back, where the remaining time is recomputed against
    // the deadline.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[512];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    // 0 means end of output, and an error also ends it.
    if (n <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

void CliProcess::closeOutput() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

void CliProcess::signal(int number) { ::kill(pid_, number); }

std::optional<int> CliProcess::wait(std::chrono::milliseconds timeout) {
  // Cached, because a second waitpid on a reaped pid would fail.
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1 - WTERMSIG(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Polls every 10 ms instead of blocking, so the timeout holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string CliProcess::errorText() const {
  // Reads whatever the file holds now, so it can be called while the child still runs.
  std::ifstream in(errPath_, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace lmv::test
