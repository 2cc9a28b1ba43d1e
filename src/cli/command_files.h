#pragma once
// The files one run of a command reads and writes. Every command declares
// them here, straight after reading its arguments and before it opens any
// of them, and then calls check(), which refuses the run when an output is
// the same file as another output or as an input: the same path, the same
// file through "./name", a symbolic or a hard link, or a file not there yet
// at the same place. The command list runs each command with its own
// CommandFiles and treats a command that ends without having checked its
// files as a fault of the program (main.cpp), so no command can skip it.
#include <string>
#include <vector>

#include "command.h"

namespace lmv::cli {

class CommandFiles {
 public:
  // A file the run reads: role names it in the message ("the record file",
  // "--port"). An empty path is a file this run does not use.
  void reads(std::string role, std::string path);
  // A file the run writes, creates, changes or removes ("--csv", "the
  // workbook").
  void writes(std::string role, std::string path);

  // ExitOk, or ExitUsage after the message on stderr (nothing has been
  // written then).
  int check(const Command& command);
  bool checked() const { return checked_; }

 private:
  struct NamedFile {
    std::string role;
    std::string path;
  };
  std::vector<NamedFile> inputs_;
  std::vector<NamedFile> outputs_;
  bool checked_ = false;
};

}  // namespace lmv::cli
