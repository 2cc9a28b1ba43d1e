// lumetrevisor-cli settings: shows what the program would take from a
// settings file.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/paths.h"
#include "base/settings.h"
#include "command.h"
#include "command_files.h"

namespace lmv::cli {
namespace {

// One line per value: line breaks and other control characters inside a
// text are written as C escapes, and so is the backslash.
std::string escapeText(const std::string& text) {
  // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable. For example, a tab
  // followed by byte 0x01 becomes the six characters \t\x01.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          // Four characters such as \x7F plus the terminating NUL.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Prints the two read flags, then every field in the order forEachSettingsField gives them.
// Rectangles are printed as four comma-separated numbers, texts are escaped, and all other fields
// are streamed as they are.
void printSettings(std::ostream& out, const SettingsReadResult& read, const AppSettings& settings) {
  out << "settingsLoaded=" << (read.settingsLoaded ? 1 : 0) << "\n";
  out << "settingsFromOtherVersion=" << (read.settingsFromOtherVersion ? 1 : 0) << "\n";
  forEachSettingsField(settings, [&](const char* name, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    out << name << "=";
    if constexpr (std::is_same_v<T, IntRect>) {
      out << value.left << "," << value.top << "," << value.right << "," << value.bottom;
    } else if constexpr (std::is_same_v<T, std::string>) {
      out << escapeText(value);
    } else {
      out << value;
    }
    out << "\n";
  });
}

// A reason is given only for the outcomes that fall back to defaults. FileError is handled before
// this is called, and Loaded prints no reason.
std::optional<std::string> whyDefaults(SettingsReadOutcome outcome) {
  switch (outcome) {
    case SettingsReadOutcome::Missing: return "does not exist";
    case SettingsReadOutcome::Empty: return "is empty";
    case SettingsReadOutcome::VersionRejected: return "has a format version this program cannot read";
    case SettingsReadOutcome::Truncated: return "ends before its last setting";
    case SettingsReadOutcome::Loaded:
    case SettingsReadOutcome::FileError: break;
  }
  return std::nullopt;
}

// Accepts "--file PATH" and "--file=PATH"; a later --file replaces an earlier one, and an empty
// path or any other argument is a usage error.
int runSettings(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  std::optional<std::string> file;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--file") {
      if (i + 1 >= args.size()) return usageError(command, "option '--file' needs a path");
      file = args[++i];
    } else if (arg.rfind("--file=", 0) == 0) {
      // 7 is the length of "--file=".
      file = arg.substr(7);
    } else {
      return usageError(command, "unexpected argument '" + arg + "'");
    }
    if (file && file->empty()) return usageError(command, "option '--file' needs a path");
  }

  // Only looks: the data directory is not created here.
  const std::string dataDir = dataDirectory(currentPathEnvironment(), false);
  // The data directory is only computed, because its creation flag is false.
  const std::string path = file.value_or(settingsFilePath(dataDir));
  files.reads("the settings file", path);
  if (int status = files.check(command); status != ExitOk) return status;

  const SettingsReadResult read = readSettings(path);
  // A file error is the only read outcome that ends the command; every other unloaded outcome
  // shows the defaults.
  if (read.outcome == SettingsReadOutcome::FileError) {
    std::cerr << "lumetrevisor-cli settings: " << read.error << "\n";
    return ExitFileError;
  }
  AppSettings settings = read.settings;
  if (!read.settingsLoaded) {
    std::cerr << "lumetrevisor-cli settings: '" << path << "' " << whyDefaults(read.outcome).value_or("")
              << "; showing the defaults\n";
    // No port is passed, so currentPort gets its value for no port found, as the help text states.
    applyStartupDefaults(settings, std::nullopt, dataDir);
  }
  printSettings(std::cout, read, settings);
  std::cout.flush();
  // A failed write or flush to stdout, for example to a closed pipe, exits 1.
  return std::cout ? ExitOk : ExitFileError;
}

const Command kSettingsCommand{
    "settings",
    "show the settings stored in a settings file",
    "Usage: lumetrevisor-cli settings [--file PATH]\n"
    "\n"
    "Reads a settings file (default: LX5810appli.ini in the data directory) and\n"
    "prints, one per line as name=value:\n"
    "  settingsLoaded            1 if the file was accepted\n"
    "  settingsFromOtherVersion  1 if it carries another format version\n"
    "  the 41 settings in file order (windowRect as left,top,right,bottom;\n"
    "  texts in UTF-8, with backslash, line breaks and other control\n"
    "  characters written as \\\\, \\n, \\r, \\t, \\xHH).\n"
    "\n"
    "A missing, empty, cut-short or rejected file prints the values the program\n"
    "would start with (currentPort as with no port found).\n"
    "\n"
    "Options:\n"
    "  --file PATH  the settings file to read\n"
    "  --help       show this help\n"
    "\n"
    "Exit status: 0 success, 1 file error, 2 usage error.\n",
    {}};

// Copies the descriptor and binds run to runSettings with it, during static initialisation.
const CommandRegistration kRegistration{[] {
  Command command = kSettingsCommand;
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) {
    return runSettings(kSettingsCommand, args, files);
  };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
