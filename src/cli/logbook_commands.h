#pragma once
// 'stats', 'report' and 'export' of a logbook (.lxlg): the commands take a
// logbook where they take a record file, with --meter NAME (repeatable;
// default: every meter, side by side) and the span options.
#include <string>
#include <vector>

#include "command.h"

namespace lmv::cli {

class CommandFiles;

// Whether one of the arguments names a logbook file.
bool namesLogbook(const std::vector<std::string>& args);

int runLogbookStats(const Command& command, const std::vector<std::string>& args, CommandFiles& files);
int runLogbookReport(const Command& command, const std::vector<std::string>& args, CommandFiles& files);
int runLogbookExport(const Command& command, const std::vector<std::string>& args, CommandFiles& files);

}  // namespace lmv::cli
