#pragma once
// lumetrevisor-cli monitor with more than one --port: every meter at once,
// merged by time.
#include <string>
#include <vector>

#include "command.h"

namespace lmv::cli {

int runMultiMonitor(const Command& command, const std::vector<std::string>& args);

}  // namespace lmv::cli
