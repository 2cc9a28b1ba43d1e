/*
 * Matches the argument at args[i] against one option name, given as a separate or a joined value,
 * maps a word to its index in a list, and reads --encoding through both.
 */
#include "cli_options.h"

namespace lmv::cli {

OptionMatch matchOption(const std::vector<std::string>& args, size_t& i, const std::string& name,
                        std::string& value) {
  const std::string& arg = args[i];
  if (arg == name) {
    // With no following argument, or an empty one, i stays where it was.
    if (i + 1 >= args.size() || args[i + 1].empty()) return OptionMatch::MissingValue;
    value = args[++i];
    return OptionMatch::Yes;
  }
  // rfind at 0 tests for a prefix: with name --csv, "--csv=a.csv" gives a.csv, while "--csvx" is
  // No because the "=" is required.
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    return value.empty() ? OptionMatch::MissingValue : OptionMatch::Yes;
  }
  return OptionMatch::No;
}

std::optional<int> wordIndex(const std::string& value, const std::vector<std::string>& words) {
  for (size_t k = 0; k < words.size(); ++k)
    if (value == words[k]) return static_cast<int>(k);
  return std::nullopt;
}

OptionMatch takeEncodingOption(const std::vector<std::string>& args, size_t& i, CsvEncoding& target) {
  std::string value;
  const OptionMatch m = matchOption(args, i, "--encoding", value);
  if (m != OptionMatch::Yes) return m;
  const auto encoding = csvEncodingFromWord(value);
  // i has already moved past the value; an unknown word is reported as MissingValue so the caller
  // gives a usage error.
  if (!encoding) return OptionMatch::MissingValue;
  target = *encoding;
  return OptionMatch::Yes;
}

}  // namespace lmv::cli
