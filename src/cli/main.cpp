/*
 * Dispatches the command line to the commands that registered themselves: each command file builds
 * a static CommandRegistration whose constructor appends to one shared registry, so the list holds
 * commands in the order those registrations ran. main picks the entry whose name equals the first
 * argument. If --help appears anywhere in the rest, it prints that command's help. Otherwise it
 * runs the command with a fresh CommandFiles and aborts when a run that did not end in a usage
 * error left its files unchecked.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "command_files.h"

namespace lmv::cli {

std::vector<Command>& commandRegistry() {
  // Function-local static, so a registration made from another file's static initializer finds the
  // vector already constructed, whatever order the files are initialized in.
  static std::vector<Command> commands;
  return commands;
}

CommandRegistration::CommandRegistration(Command command) {
  commandRegistry().push_back(std::move(command));
}

int usageError(const Command& command, const std::string& message) {
  std::cerr << "lumetrevisor-cli " << command.name << ": " << message << "\n"
            << "Try 'lumetrevisor-cli " << command.name << " --help'.\n";
  return ExitUsage;
}

}  // namespace lmv::cli

namespace {

void printCommandList(std::ostream& out) {
  out << "Usage: lumetrevisor-cli <command> [options]\n\nCommands:\n";
  for (const auto& c : lmv::cli::commandRegistry()) {
    out << "  " << c.name;
    // Pads names to 12 columns: "memory" (6 bytes) gets 6 spaces. A name of 12 bytes or more gets
    // none and runs straight into its summary.
    for (size_t i = c.name.size(); i < 12; ++i) out << ' ';
    out << c.summary << "\n";
  }
  out << "\nRun 'lumetrevisor-cli <command> --help' for a command's options.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the locale from the environment instead of the default "C" locale.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    printCommandList(std::cerr);
    return lmv::cli::ExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    printCommandList(std::cout);
    return lmv::cli::ExitOk;
  }
  for (const auto& c : lmv::cli::commandRegistry()) {
    if (c.name != args[0]) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const auto& a : rest) {
      if (a == "--help" || a == "-h") {
        // Help wins over every other argument, even wrong ones. helpFor, when set, gets the whole
        // rest, so its text can depend on the other arguments.
        std::cout << (c.helpFor ? c.helpFor(rest) : c.usage);
        return lmv::cli::ExitOk;
      }
    }
    lmv::cli::CommandFiles files;
    const int status = c.run(rest, files);
    // A run that got past its arguments has checked its files before it
    // opened any; one that did not is a fault of this program, never of
    // the user's command line.
    if (status != lmv::cli::ExitUsage && !files.checked()) {
      std::cerr << "lumetrevisor-cli " << c.name << ": internal error: the files of the command were not checked\n";
      std::abort();
    }
    return status;
  }
  std::cerr << "lumetrevisor-cli: unknown command '" << args[0] << "'\n";
  printCommandList(std::cerr);
  return lmv::cli::ExitUsage;
}
