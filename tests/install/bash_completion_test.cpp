// The bash completion of lumetrevisor-cli, run in bash as the shell runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "install_paths.h"
#include "test_files.h"

namespace lmv::test {
namespace {

// The completion script is taken from the packaging build tree, not from an install, so these
// cases need only a build; every call to complete() sources this one file.
const char kCompletion[] = LMV_PACKAGING_BINARY_DIR "/completion/lumetrevisor-cli";

// Empty lines are dropped, and this is how "nothing offered" comes out empty: printf '%s\n' with
// an empty COMPREPLY still prints one bare newline, which this turns into no entries at all.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// What bash offers for the last word of WORDS (the word being completed).
std::vector<std::string> complete(const std::vector<std::string>& words) {
  // Every word is shell-quoted and led by a space, so an empty word such as the "" being completed
  // stays its own element of COMP_WORDS instead of vanishing.
  std::string array;
  for (const auto& w : words) array += " " + shellQuoted(w);
  // COMP_CWORD points at the last word, so WORDS must hold at least the program name. The printf
  // follows a ';' rather than '&&', so it always runs: an unregistered completion function shows
  // up as nothing offered, not as a failing exit code.
  const std::string script = "source " + shellQuoted(kCompletion) +
                             " && complete -p lumetrevisor-cli >/dev/null && COMP_WORDS=(" + array +
                             ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                             " && _lumetrevisor_cli 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
  // --norc and --noprofile keep the user's own bash setup from adding or changing completions.
  const ShellRun run = runShell("bash --norc --noprofile -c " + shellQuoted(script));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> offered = lines(run.out);
  // Sorting makes the result independent of the order the script generates words in; exact cases
  // compare it against sorted(expected).
  std::sort(offered.begin(), offered.end());
  return offered;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct CompletionCase {
  const char* name;
  // Each word is appended after the program name, which the test puts first as word 0.
  std::vector<std::string> words;         // after "lumetrevisor-cli"; @DIR@ is a folder with run.lxrd
  std::vector<std::string> offered;       // exactly these (with exact) or at least these
  // When exact is false, other words may also be offered, as long as every word in offered is
  // among them.
  bool exact;
  std::vector<std::string> notOffered;
};

// This makes gtest print only the case's name for a failing parameter, rather than a dump of the
// struct's bytes.
void PrintTo(const CompletionCase& c, std::ostream* out) { *out << c.name; }

class BashCompletion : public testing::TestWithParam<CompletionCase> {
 protected:
  // Each case gets its own fresh folder, so the file-name cases see only the run.lxrd written
  // below.
  TempDir dir_;
};

TEST_P(BashCompletion, OffersWhatTheCommandLineTakes) {
  // The record holds one byte only, because file-name completion just needs the file to exist.
  writeFileBytes(dir_.file("run.lxrd"), {1});
  // Only the first "@DIR@" in a word is replaced; 5 is its length. For example, "@DIR@/ru" becomes
  // "<temp folder>/ru".
  auto expand = [&](std::string word) {
    const size_t at = word.find("@DIR@");
    if (at != std::string::npos) word.replace(at, 5, dir_.path());
    return word;
  };
  std::vector<std::string> words = {"lumetrevisor-cli"};
  for (const auto& w : GetParam().words) words.push_back(expand(w));
  std::vector<std::string> expected;
  for (const auto& w : GetParam().offered) expected.push_back(expand(w));

  const std::vector<std::string> offered = complete(words);
  if (GetParam().exact) {
    EXPECT_EQ(offered, sorted(expected));
  } else {
    for (const auto& w : expected) EXPECT_TRUE(std::count(offered.begin(), offered.end(), w)) << w;
  }
  // The words in notOffered are checked in both modes, though every case listed here leaves them
  // empty.
  for (const auto& w : GetParam().notOffered) EXPECT_FALSE(std::count(offered.begin(), offered.end(), w)) << w;
}

// The name generator turns each case's name into its test name, so the names must be unique and
// made only of letters, digits and underscores. An exact case with an empty list, such as
// NoWordsForACount, requires that nothing at all is offered.
INSTANTIATE_TEST_SUITE_P(
    Lines, BashCompletion,
    testing::Values(
        CompletionCase{"Commands",
                       {""},
                       {"emergency", "export", "identify", "log", "memory", "monitor", "note", "paste", "ports", "record", "report",
                        "settings", "stats", "survey", "zero", "--help"},
                       true,
                       {}},
        CompletionCase{"CommandByItsStart", {"rep"}, {"report"}, true, {}},
        CompletionCase{"ClassesOfReport", {"report", "x.lxrd", "--class", ""}, {"high", "low", "medium"}, true, {}},
        CompletionCase{"SurveySubcommands",
                       {"survey", ""},
                       {"capture", "compare", "grid", "list", "new", "presets", "report"},
                       true,
                       {}},
        CompletionCase{"EmergencySubcommands", {"emergency", ""}, {"judge", "test"}, true, {}},
        CompletionCase{"EmergencyRequirements", {"emergency", "test", "--requirement", "en"},
                       {"en1838-escape-route", "en1838-high-risk", "en1838-open-area"}, true, {}},
        CompletionCase{"SurveyGridRules", {"survey", "grid", "--rule", ""},
                       {"din", "en2011", "en2021", "free", "index", "school"}, true, {}},
        CompletionCase{"OptionsOfRecord",
                       {"record", "--"},
                       {"--port", "--out", "--count", "--time", "--interval", "--fast", "--csv", "--encoding",
                        "--lang", "--settings", "--recover", "--help"},
                       true,
                       {}},
        CompletionCase{"OptionsOfMemory", {"memory", "--o"}, {"--overwrite"}, true, {}},
        CompletionCase{"DecimalSymbols", {"export", "x.lxrd", "--decimal", ""}, {"period", "comma"}, true, {}},
        CompletionCase{"ListSeparators", {"export", "--separator", "s"}, {"semicolon"}, true, {}},
        CompletionCase{"CsvEncodings", {"export", "--encoding", ""}, {"locale", "utf-8-bom", "cp932"}, true, {}},
        CompletionCase{"Languages", {"paste", "--lang", "j"}, {"ja"}, true, {}},
        CompletionCase{"NoWordsForACount", {"monitor", "--count", ""}, {}, true, {}},
        CompletionCase{"RecordFile", {"record", "--out", "@DIR@/ru"}, {"@DIR@/run.lxrd"}, true, {}},
        CompletionCase{"RecordFileToExport", {"export", "@DIR@/r"}, {"@DIR@/run.lxrd"}, true, {}},
        CompletionCase{"DeviceByPath", {"identify", "--port", "/dev/nul"}, {"/dev/null"}, true, {}},
        CompletionCase{"UnknownCommand", {"frobnicate", "--"}, {}, true, {}}),
    [](const testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

// Every option a command's help names is offered after that command.
TEST(BashCompletionOfEveryCommand, OffersEveryOptionItsHelpNames) {
  // The CLI is taken from the build tree, so its help lists exactly the commands this build knows.
  const std::string cli = shellQuoted(LMV_BINARY_DIR "/src/cli/lumetrevisor-cli");
  const ShellRun help = runShell(cli + " --help");
  // The text after "Commands:\n" (10 characters) is read, so parsing starts on the first command
  // line.
  std::istringstream list(help.out.substr(help.out.find("Commands:\n") + 10));
  int commands = 0;
  // Only lines that start with two spaces are commands; the first line without that indent, such
  // as a blank line, ends the list.
  for (std::string line; std::getline(list, line) && line.rfind("  ", 0) == 0;) {
    // The command is the word that runs from column 2 up to the next space, so "  record  ..."
    // gives "record".
    const std::string command = line.substr(2, line.find(' ', 2) - 2);
    ++commands;
    const std::vector<std::string> offered = complete({"lumetrevisor-cli", command, "--"});
    // Every "--word" anywhere in the command's help counts as an option, sorted and made unique,
    // so an option named twice is checked once.
    const ShellRun commandHelp = runShell(cli + " " + command + " --help | grep -o -- '--[a-z][a-z-]*' | sort -u");
    for (const auto& option : lines(commandHelp.out))
      EXPECT_TRUE(std::count(offered.begin(), offered.end(), option)) << command << " " << option;
  }
  // The lower bound makes the test fail if the help parsing finds no commands, instead of passing
  // with nothing checked.
  EXPECT_GE(commands, 9);
}

}  // namespace
}  // namespace lmv::test
