// The texts of times, lengths and bounds as the report, the window and the
// command line show them.
#include "analysis/report_rows.h"

#include <gtest/gtest.h>

namespace lmv {
namespace {

TEST(ReportTexts, TimesInTenthsOfASecondCarryIntoTheNextMinute) {
  const double noon = oleDateFromFields({2026, 1, 2, 12, 0, 0}).value;
  struct Case {
    double seconds;
    bool tenths;
    const char* text;
  };
  // 59.96 s rounds to 60.0 tenths and carries into 12:01:00.0, while 0.04 s rounds down to
  // 12:00:00.0.
  const Case cases[] = {{0, false, "2026/01/02,12:00:00"},    {0, true, "2026/01/02,12:00:00.0"},
                        {5.5, true, "2026/01/02,12:00:05.5"}, {59.96, true, "2026/01/02,12:01:00.0"},
                        {0.04, true, "2026/01/02,12:00:00.0"}, {3599.9, true, "2026/01/02,12:59:59.9"}};
  for (const Case& c : cases)
    EXPECT_EQ(sampleTimeText({noon + c.seconds / 86400, OleDate::Valid}, c.tenths), c.text) << c.seconds;
  // An invalid date gives a dash whether or not tenths are asked for.
  EXPECT_EQ(sampleTimeText({noon, OleDate::Invalid}, true), "—");
}

TEST(ReportTexts, LengthsAndBounds) {
  EXPECT_EQ(durationText(14, false), "0:00:14");
  // 604799 s shows as 167 hours, because hours are not folded into days.
  EXPECT_EQ(durationText(604799, false), "167:59:59");
  EXPECT_EQ(durationText(1.25, true), "0:00:01.3");
  // Rounding to tenths carries into the minutes here too, and a negative length gives a dash.
  EXPECT_EQ(durationText(59.96, true), "0:01:00.0");
  EXPECT_EQ(durationText(-1, false), "—");
  EXPECT_EQ(bounded("0.50 lx·h", true), "≥ 0.50 lx·h");
  EXPECT_EQ(bounded("44.1 %", true, true), "≤ 44.1 %");
  EXPECT_EQ(bounded("0.50 lx·h", false), "0.50 lx·h");
  // A dash is left unmarked even when asked to bound it.
  EXPECT_EQ(bounded("—", true), "—");
  EXPECT_EQ(shortLux(12.5), "12.5 lx");
}

}  // namespace
}  // namespace lmv
