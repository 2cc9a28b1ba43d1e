/*
 * Collects the inputs and outputs a command declares and, in check(), compares each output through
 * sameFile with each later output and each input, stopping at the first pair that is the same
 * file.
 */
#include "command_files.h"

#include "base/file_io.h"

namespace lmv::cli {

void CommandFiles::reads(std::string role, std::string path) {
  // An empty path is not recorded, so an option that was not given never clashes.
  if (!path.empty()) inputs_.push_back({std::move(role), std::move(path)});
}

void CommandFiles::writes(std::string role, std::string path) {
  if (!path.empty()) outputs_.push_back({std::move(role), std::move(path)});
}

int CommandFiles::check(const Command& command) {
  // Set before the comparison, so a run refused here still counts as having checked its files.
  checked_ = true;
  for (size_t i = 0; i < outputs_.size(); ++i) {
    const NamedFile& out = outputs_[i];
    // Only later outputs, so each pair of outputs is compared once; inputs are never compared with
    // each other.
    std::vector<NamedFile> others(outputs_.begin() + static_cast<long>(i) + 1, outputs_.end());
    others.insert(others.end(), inputs_.begin(), inputs_.end());
    for (const NamedFile& other : others) {
      if (!sameFile(out.path, other.path)) continue;
      return usageError(command, out.role + " '" + out.path + "' is the same file as " + other.role + " '" +
                                     other.path + "'; nothing was written");
    }
  }
  return ExitOk;
}

}  // namespace lmv::cli
