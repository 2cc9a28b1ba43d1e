#pragma once
// 'stats', 'report' and 'export' of a logbook (.lxlg): the commands take a
// logbook where they take a record file, with --meter NAME (repeatable;
// default: every meter, side by side) and the span options.
#include <string>
#include <vector>

#include "command.h"

namespace lmv::cli {

// Whether one of the arguments names a logbook file.
bool namesLogbook(const std::vector<std::string>& args);

int runLogbookStats(const Command& command, const std::vector<std::string>& args);
int runLogbookReport(const Command& command, const std::vector<std::string>& args);
int runLogbookExport(const Command& command, const std::vector<std::string>& args);

}  // namespace lmv::cli
