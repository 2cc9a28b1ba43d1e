#pragma once
// lumetrevisor-cli monitor with more than one --port: every meter at once,
// merged by time.
#include <string>
#include <vector>

#include "command.h"

namespace lmv::cli {

class CommandFiles;

int runMultiMonitor(const Command& command, const std::vector<std::string>& args, CommandFiles& files);

}  // namespace lmv::cli
