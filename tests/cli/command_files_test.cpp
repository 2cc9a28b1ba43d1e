// Every command's files in one table: an output is never written onto
// another output or onto an input, whatever name it is given (the same
// name, "./name", a symbolic link, a hard link). Each such run is refused
// as a usage error before any file is opened, and every file stays as it
// was. A second table check keeps the first complete: every file a
// command's --help names has its row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "test_files.h"

namespace lmv::test {
namespace {

using Strings = std::vector<std::string>;

// One file of a command: given as an option, as the command's first
// argument, or found by the command itself beside the settings file.
struct FileUse {
  enum Kind { Option, Positional, Implicit };
  Kind kind;
  const char* option;  // "--csv"; for a positional or implicit file, how the help names it
  bool output;
  const char* name;  // the file's own name in the test's folder
};

struct CommandFiles {
  const char* name;
  Strings command;  // the command (and subcommand)
  Strings rest;     // what the command needs besides its files
  std::vector<FileUse> files;
};

constexpr auto kOption = FileUse::Option;
constexpr auto kPositional = FileUse::Positional;
constexpr auto kImplicit = FileUse::Implicit;

// The settings file is always named: the program's own is never touched.
const std::vector<CommandFiles>& commandFiles() {
  static const std::vector<CommandFiles> table = {
      {"export", {"export"}, {"--overwrite"},
       {{kPositional, "FILE.lxrd", false, "a.lxrd"}, {kOption, "--csv", true, "out.csv"},
        {kOption, "--settings", false, "s.ini"}}},
      {"report", {"report"}, {},
       {{kPositional, "FILE.lxrd", false, "a.lxrd"}, {kOption, "--pdf", true, "out.pdf"},
        {kOption, "--settings", false, "s.ini"}}},
      {"stats", {"stats"}, {}, {{kPositional, "FILE.lxrd", false, "a.lxrd"}, {kOption, "--settings", false, "s.ini"}}},
      // The memory file's name gets ".csv" when it has none: every name here has it.
      {"memory", {"memory"}, {"--overwrite"},
       {{kOption, "--csv", true, "out.csv"}, {kOption, "--settings", false, "s.csv"},
        {kOption, "--port", false, "p.csv"}}},
      {"record", {"record"}, {"--count", "1"},
       {{kOption, "--out", true, "r.lxrd"}, {kOption, "--csv", true, "r.csv"}, {kOption, "--settings", false, "s.ini"},
        {kOption, "--port", false, "port"}, {kImplicit, "the recording journal", true, "LX5810record.journal"}}},
      {"record --recover", {"record"}, {},
       {{kOption, "--recover", true, "r.lxrd"}, {kOption, "--csv", true, "r.csv"},
        {kOption, "--settings", false, "s.ini"},
        {kImplicit, "the recording journal", true, "LX5810record.journal"}}},
      {"paste", {"paste"}, {"--by-return-key"},
       {{kOption, "--file", false, "sheet.ods"}, {kOption, "--settings", false, "s.ini"},
        {kOption, "--port", false, "port"}}},
      {"settings", {"settings"}, {}, {{kOption, "--file", false, "s.ini"}}},
      {"identify", {"identify"}, {}, {{kOption, "--port", false, "port"}}},
      {"monitor", {"monitor"}, {}, {{kOption, "--port", false, "port"}}},
      {"zero", {"zero"}, {}, {{kOption, "--port", false, "port"}}},
      {"ports", {"ports"}, {}, {{kOption, "--port", false, "port"}}},
      {"survey grid", {"survey", "grid"}, {"--length", "4", "--width", "3"}, {}},
      {"survey presets", {"survey", "presets"}, {}, {}},
      {"survey new", {"survey", "new"}, {"--area", "A", "--length", "4", "--width", "3"},
       {{kPositional, "WORKBOOK", true, "w.lxsv"}}},
      {"survey list", {"survey", "list"}, {}, {{kPositional, "WORKBOOK", false, "w.lxsv"}}},
      {"survey report", {"survey", "report"}, {},
       {{kPositional, "WORKBOOK", false, "w.lxsv"}, {kOption, "--pdf", true, "out.pdf"},
        {kOption, "--csv", true, "out.csv"}, {kOption, "--settings", false, "s.ini"}}},
      {"survey capture", {"survey", "capture"}, {"--area", "A"},
       {{kPositional, "WORKBOOK", true, "w.lxsv"}, {kOption, "--port", false, "port"},
        {kOption, "--outdoor-port", false, "outdoor"}}},
      {"survey compare", {"survey", "compare"}, {"--area", "A"}, {{kPositional, "WORKBOOK", false, "w.lxsv"}}},
      {"emergency test", {"emergency", "test"}, {"--requirement", "en1838-open-area"},
       {{kOption, "--out", true, "t.lxrd"}, {kOption, "--pdf", true, "t.pdf"}, {kOption, "--port", false, "port"},
        {kOption, "--settings", false, "s.ini"}}},
      {"emergency judge", {"emergency", "judge"}, {"--requirement", "en1838-open-area"},
       {{kPositional, "FILE.lxrd", false, "a.lxrd"}, {kOption, "--pdf", true, "t.pdf"},
        {kOption, "--settings", false, "s.ini"}}},
      {"log", {"log"}, {"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-user", "u"},
       {{kPositional, "LOGBOOK.lxlg", true, "b.lxlg"}, {kOption, "--port", false, "port"},
        {kOption, "--influx", true, "i.lp"}, {kOption, "--mqtt-password-file", false, "pw"}}},
      {"log --config", {"log"}, {}, {{kOption, "--config", false, "log.conf"}}},
      // The logbook forms of export, report and stats name their logbook
      // where the others name the record file.
      {"export of a logbook", {"export"}, {"--overwrite"},
       {{kPositional, "LOGBOOK.lxlg", false, "b.lxlg"}, {kOption, "--csv", true, "out.csv"},
        {kOption, "--settings", false, "s.ini"}}},
      {"report of a logbook", {"report"}, {},
       {{kPositional, "LOGBOOK.lxlg", false, "b.lxlg"}, {kOption, "--pdf", true, "out.pdf"},
        {kOption, "--settings", false, "s.ini"}}},
      {"stats of a logbook", {"stats"}, {}, {{kPositional, "LOGBOOK.lxlg", false, "b.lxlg"}}},
      {"note", {"note"}, {"a note"}, {{kPositional, "LOGBOOK.lxlg", true, "b.lxlg"}}},
  };
  return table;
}

// How the output names the file it would overwrite.
enum class Naming { SameName, DotSlash, SymbolicLink, HardLink };
const char* namingWord(Naming n) {
  switch (n) {
    case Naming::SameName: return "SameName";
    case Naming::DotSlash: return "DotSlash";
    case Naming::SymbolicLink: return "SymbolicLink";
    case Naming::HardLink: return "HardLink";
  }
  return "";
}

struct OverlapCase {
  const CommandFiles* command;
  size_t output;  // index of the output given another file's name
  size_t target;  // index of the file it would overwrite
  Naming naming;
};

std::string caseName(const OverlapCase& c) {
  std::string name = std::string(c.command->name) + "_" + c.command->files[c.output].option + "_onto_" +
                     c.command->files[c.target].option + "_" + namingWord(c.naming);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

std::vector<OverlapCase> overlapCases() {
  std::vector<OverlapCase> cases;
  for (const CommandFiles& c : commandFiles())
    for (size_t o = 0; o < c.files.size(); ++o) {
      if (!c.files[o].output || c.files[o].kind == kImplicit) continue;
      for (size_t t = 0; t < c.files.size(); ++t) {
        if (t == o) continue;
        for (const Naming n : {Naming::SameName, Naming::DotSlash, Naming::SymbolicLink, Naming::HardLink})
          cases.push_back({&c, o, t, n});
      }
    }
  return cases;
}

class OverlappingFiles : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlappingFiles, AreRefusedBeforeAnythingIsOpened) {
  const OverlapCase& c = GetParam();
  const CommandFiles& command = *c.command;
  TempDir dir;
  // Every file is there with contents of its own, to be found unchanged.
  for (const FileUse& f : command.files) std::ofstream(dir.file(f.name)) << "contents of " << f.name << "\n";
  const FileUse& target = command.files[c.target];
  const std::string alias = std::string("alias") + std::filesystem::path(target.name).extension().string();
  std::string outputName;
  switch (c.naming) {
    case Naming::SameName: outputName = target.name; break;
    case Naming::DotSlash: outputName = std::string("./") + target.name; break;
    case Naming::SymbolicLink:
      std::filesystem::create_symlink(target.name, dir.file(alias));
      outputName = alias;
      break;
    case Naming::HardLink:
      ASSERT_EQ(::link(dir.file(target.name).c_str(), dir.file(alias).c_str()), 0);
      outputName = alias;
      break;
  }
  Strings args = command.command;
  for (size_t i = 0; i < command.files.size(); ++i) {
    const FileUse& f = command.files[i];
    const std::string name = i == c.output ? outputName : f.name;
    if (f.kind == kPositional) args.insert(args.begin() + static_cast<long>(command.command.size()), name);
    if (f.kind == kOption) args.insert(args.end(), {f.option, name});
  }
  args.insert(args.end(), command.rest.begin(), command.rest.end());

  const CliRun run = runCli(args, dir.path());
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("is the same file as"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
  for (const FileUse& f : command.files)
    EXPECT_EQ(wholeFile(dir.file(f.name)), "contents of " + std::string(f.name) + "\n") << f.name;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, OverlappingFiles, ::testing::ValuesIn(overlapCases()),
                         [](const auto& info) { return caseName(info.param); });

// The files a usage text names: "--option METAVAR" with a metavariable of a
// file (FILE, PATH, DEVICE, OUT.csv, WORKBOOK, ...), and the command's own
// file arguments (FILE.lxrd, WORKBOOK standing alone).
std::set<std::string> filesInUsage(const std::string& help) {
  std::set<std::string> found;
  static const std::regex fileWord(R"((FILE|PATH|DEVICE|OUT|WORKBOOK|LOGBOOK)(\.[a-z]+)?)");
  std::istringstream words(help.substr(0, help.find("\n\n")));
  std::string previous;
  for (std::string word; words >> word;) {
    word.erase(0, word.find_first_not_of("[("));
    word = word.substr(0, word.find_first_of("])|"));
    if (std::regex_match(word, fileWord)) found.insert(previous.rfind("--", 0) == 0 ? previous : word);
    previous = word;
  }
  return found;
}

TEST(CommandFilesTable, NamesEveryFileOfEveryCommand) {
  TempDir dir;
  // Every command of the list, and every survey subcommand.
  const CliRun list = runCli({"--help"}, dir.path());
  std::set<std::string> commands;
  static const std::regex commandLine(R"(^  ([a-z]+) )");
  std::istringstream lines(list.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, commandLine)) commands.insert(m[1]);
  }
  ASSERT_GE(commands.size(), 10u) << list.out;
  std::map<std::string, std::set<std::string>> declared;
  for (const CommandFiles& c : commandFiles()) {
    std::string key = c.command[0];
    if (c.command.size() > 1) key += " " + c.command[1];
    declared[key];  // a command without files has its row too
    for (const FileUse& f : c.files)
      if (f.kind != kImplicit) declared[key].insert(f.option);
  }
  std::vector<Strings> helps;
  for (const std::string& c : commands) {
    if (c != "survey" && c != "emergency") helps.push_back({c});
  }
  for (const char* sub : {"grid", "presets", "new", "list", "report", "compare", "capture"})
    helps.push_back({"survey", sub});
  for (const char* sub : {"test", "judge"}) helps.push_back({"emergency", sub});
  for (const Strings& h : helps) {
    Strings args = h;
    args.push_back("--help");
    const CliRun help = runCli(args, dir.path());
    const std::string key = h.size() > 1 ? h[0] + " " + h[1] : h[0];
    ASSERT_TRUE(declared.count(key)) << "the table has no row for '" << key << "'";
    for (const std::string& file : filesInUsage(help.out))
      EXPECT_TRUE(declared[key].count(file)) << key << ": the table misses " << file << "\n" << help.out;
  }
}

// A command refused after its arguments were read (a value out of range, a
// file that is not there) has checked its files first: it ends with its
// own status, never with the command list's internal error.
TEST(CommandFilesTable, RefusalsAfterTheArgumentsComeAfterTheCheck) {
  TempDir dir;
  const struct {
    Strings args;
    int exitCode;
  } cases[] = {
      {{"survey", "new", "w.lxsv", "--area", "A", "--length", "4", "--width", "3", "--em", "450", "--u0", "2"}, 3},
      {{"survey", "grid", "--length", "4", "--width", "3", "--rule", "free", "--points", "10000x10000"}, 3},
      {{"survey", "list", "missing.lxsv"}, 3},
      {{"report", "missing.lxrd", "--pdf", "r.pdf", "--settings", "s.ini"}, 1},
      {{"stats", "missing.lxrd", "--settings", "s.ini"}, 1},
      {{"export", "missing.lxrd", "--csv", "r.csv", "--settings", "s.ini"}, 1},
      {{"record", "--recover", "r.lxrd", "--settings", "s.ini"}, 1},
      {{"identify", "--port", "missing-port"}, 3},
      {{"log", "--config", "missing.conf"}, 1},
      {{"note", "missing.lxlg", "a note"}, 1},
      {{"emergency", "judge", "missing.lxrd", "--requirement", "en1838-open-area", "--settings", "s.ini"}, 1},
      {{"survey", "compare", "missing.lxsv", "--area", "A"}, 3},
  };
  for (const auto& c : cases) {
    const CliRun run = runCli(c.args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.args) << run.err;
    EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace lmv::test
