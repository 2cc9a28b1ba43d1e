/*
 * Turns a refusal of the outdoor reading at a capture's moment, and a capture's doubt bits, into
 * the English words the command line prints.
 */
#include "outdoor_words.h"

#include <cstdio>

namespace lmv::cli {

std::string outdoorRefusal(const OutdoorAt& at) {
  const auto seconds = [&] {
    char buf[32];
    // The gap's count is divided by 1000 and printed with one decimal: 7300 gives "7.3 s".
    std::snprintf(buf, sizeof buf, "%.1f s", at.gap.count() / 1000.0);
    return std::string(buf);
  };
  switch (at.fit) {
    case OutdoorFit::NoReadings: return "the outdoor meter has given no reading yet";
    case OutdoorFit::BeforeFirst: return "the outdoor meter's first reading came " + seconds() + " after it";
    case OutdoorFit::AfterLast: return "the outdoor meter has given no reading for " + seconds();
    case OutdoorFit::InGap:
      return "the outdoor meter gave no reading for " + seconds() + " around it: E_out is not interpolated across " +
             "more than 5 s";
    default: break;
  }
  // Any other fit gives an empty text.
  return {};
}

std::string doubtWords(uint32_t doubts) {
  std::string out;
  const std::pair<uint32_t, const char*> words[] = {{kDoubtOutdoorChanging, "E_out changing"},
                                                    {kDoubtOutdoorLow, "dull sky"},
                                                    {kDoubtOutdoorUnwatched, "E_out not watched"}};
  // Words follow the table's order, joined by ", ": with the changing and unwatched bits set the
  // result is "E_out changing, E_out not watched".
  for (const auto& [bit, word] : words)
    if (doubts & bit) out += (out.empty() ? "" : ", ") + std::string(word);
  return out;
}

}  // namespace lmv::cli
