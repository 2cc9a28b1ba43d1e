#pragma once
// Whole numbers between fixed separators, as dates and times are written:
// "2026-12-13T05:50:32" with the separators "--T::" gives six numbers.
// Unlike sscanf's %d, a number too large to hold is refused, not undefined.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lmv {

// separators.size() + 1 numbers, each of 1 to 18 decimal digits and nothing
// else, with exactly separators[i] between number i and i + 1; nothing when
// the text is not so.
std::optional<std::vector<int64_t>> numberFields(std::string_view text, std::string_view separators);

}  // namespace lmv
