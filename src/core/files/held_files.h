#pragma once
// The files the running desktop program keeps while it runs: its settings
// file, its preferences, the recording journal, the open record file, the
// survey window's workbook, the record file the analysis window shows and
// the one the emergency lighting test writes, and the logbooks open in
// logbook windows.
// A file the user chooses to write (a record file saved under a name, a CSV
// export, a report, a memory download) may not be one of them, under any
// name: writing it would destroy what the program is working on.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace lmv {

enum class HeldFileKind {
  SettingsFile,
  Preferences,
  Journal,
  RecordFile,          // the main window's
  Workbook,            // the survey window's
  AnalysisRecordFile,  // opened in the analysis window
  EmergencyTestFile,   // written by the emergency lighting test window
  Logbook,             // open in a logbook window
};

struct HeldFile {
  HeldFileKind kind;
  std::string path;  // empty: none of that kind now
};

// The files held at the moment it is called.
using HeldFiles = std::function<std::vector<HeldFile>()>;

// The error text that refuses writing path because it is the same file as
// one of held (the same file through another name, a symbolic or a hard
// link counts), naming the file and what it is, in the language; nothing
// when it is none of them. Files of the allowed kinds do not count (Save
// writes the open record file itself).
std::optional<std::string> heldFileRefusal(const std::string& path, const std::vector<HeldFile>& held, int language,
                                           std::initializer_list<HeldFileKind> allowed = {});

}  // namespace lmv
