#pragma once
// The bar chart of a recording's daily exposure for the report: one bar per
// calendar day, the value axis in lx·h, and the class's annual limit spread
// over the days of a year drawn across, so that a day above the line used
// more than its share. A day whose exposure is a lower bound (over-range
// samples) has a bar of the over-range colour.
#include <optional>
#include <string>
#include <vector>

#include "analysis/daily_exposure.h"
#include "draw/drawing.h"

namespace lmv {

struct DailyChartRequest {
  int width = 680;
  int height = 240;
  std::optional<double> dailyShareLuxHours;  // the annual limit / 365
  std::string shareLabel;                    // the line's label
  std::string valueCaption;                  // over the value axis
  std::string overText;                      // the legend of a lower bound's bar
};

inline constexpr double kDaysPerYear = 365.0;
inline constexpr Rgb kDayBarColour{70, 130, 200};

Drawing drawDailyChart(const std::vector<DayExposure>& days, const DailyChartRequest& request);

}  // namespace lmv
