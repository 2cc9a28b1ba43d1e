#include "base/number_fields.h"

#include <gtest/gtest.h>

namespace lmv {
namespace {

TEST(NumberFields, ReadsDigitsBetweenTheSeparatorsAndNothingElse) {
  using V = std::vector<int64_t>;
  struct Case {
    const char* text;
    const char* separators;
    std::optional<V> expected;
  };
  const Case cases[] = {
      {"2026-12-13T05:50:32", "--T::", V{2026, 12, 13, 5, 50, 32}},
      {"0:07:09", "::", V{0, 7, 9}},
      {"42", "", V{42}},
      {"999999999999999999", "", V{999999999999999999}},  // 18 digits
      {"9999999999999999999", "", std::nullopt},         // 19: refused, not overflowed
      {"1:2", "::", std::nullopt},                       // a field missing
      {"1:2:3:4", "::", std::nullopt},                   // one too many
      {"1::3", "::", std::nullopt},                      // an empty field
      {"-1:2:3", "::", std::nullopt},                    // a sign
      {"1: 2:3", "::", std::nullopt},                    // a space
      {"1/2,3", "//", std::nullopt},                     // another separator
  };
  for (const Case& c : cases) EXPECT_EQ(numberFields(c.text, c.separators), c.expected) << c.text;
}

}  // namespace
}  // namespace lmv
