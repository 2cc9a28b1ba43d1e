#pragma once
// A mains-failure test's outcome as texts, for the command line, the window
// and the PDF report alike. Times are shown rounded up and illuminances
// rounded down to their last decimal, so that no shown value is better than
// the one judged: a t50 of 5.004 s shows as 5.01 s, a minimum of 0.996 lx
// as 0.99 lx.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emergency/emergency_test.h"
#include "emergency/mains_failure.h"

namespace lmv {

// "0.67" seconds and "1.02" lux for key=value lines; "none" for nothing.
std::string resultSeconds(const std::optional<int64_t>& ms);
std::string resultLux(const std::optional<double>& lux);

// "t50=0.67 t100=1.08 e_min=1.02 below_at=none e_end=1.50 verdict=pass"
std::string resultLine(const MainsFailureResult& result);
// "t0=2026/12/13,12:00:03.412 level_before=500.00", or "t0=none".
std::string dropLine(const MainsFailureResult& result);
std::string testVerdictWord(TestVerdict verdict);  // pass, fail, incomplete

// "0.67 s", "60.00 s", from ten minutes on "0:40:00.10"; "1.02 lx".
std::string testSecondsText(int64_t ms);
std::string testLuxText(double lux);
// The local clock time of an OLE date to a tenth of a second,
// "2026/12/13 12:00:03.4".
std::string testClockText(double days);

struct TestRow {
  std::string item;
  std::string limit;
  std::string measured;
  std::string result;
};

using FactRows = std::vector<std::pair<std::string, std::string>>;

FactRows testFactRows(const TestFacts& facts, int language);
FactRows requirementRows(const TestSetup& setup, int language);
// t0 with the level before it, t50, t100, the minimum, the first fall
// below the requirement, the light at the end, the time recorded.
std::vector<TestRow> resultRows(const MainsFailureResult& result, const MainsFailureRules& rules, int language);
// Why the verdict is not a pass, one sentence each.
std::vector<std::string> shortfallTexts(const MainsFailureResult& result, const MainsFailureRules& rules,
                                        int language);

}  // namespace lmv
