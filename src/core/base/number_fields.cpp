/*
 * Splits text into whole numbers at a fixed sequence of separators, refusing the whole text on any
 * missing separator, empty field, non-digit or too-long field.
 */
#include "base/number_fields.h"

#include <charconv>

namespace lmv {

std::optional<std::vector<int64_t>> numberFields(std::string_view text, std::string_view separators) {
  std::vector<int64_t> out;
  out.reserve(separators.size() + 1);
  size_t at = 0;
  for (size_t i = 0; i <= separators.size(); ++i) {
    const size_t end = i < separators.size() ? text.find(separators[i], at) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(at, end - at);
    // Eighteen digits always fit in int64_t, so from_chars below cannot overflow.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    for (const char c : digits)
      if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    out.push_back(value);
    at = end + 1;
  }
  return out;
}

}  // namespace lmv
