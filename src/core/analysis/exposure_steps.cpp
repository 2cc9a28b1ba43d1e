#include "analysis/exposure_steps.h"

#include <ctime>

#include "base/ole_date.h"

namespace lmv {
namespace {

// No zone moves its clock by more than this at once for daylight saving.
constexpr double kLongestClockChangeMilliseconds = 2 * kMillisecondsPerHour;

// The calendar-clock seconds a local time (days) may stand for, in n of
// out, and the fraction of a second beyond them.
int realTimes(double days, std::time_t out[2], double& fraction) {
  const double seconds = days * 86400.0;
  const double whole = std::floor(seconds);
  fraction = seconds - whole;
  const auto fields = oleDateFields({whole / 86400.0, OleDate::Valid});
  return fields ? timesOfLocal(*fields, out) : 0;
}

}  // namespace

double GapRule::acrossClockChange(double fromDays, double toDays) const {
  const double localMs = (toDays - fromDays) * kMillisecondsPerDay;
  if (!(std::fabs(localMs) < longestStepMilliseconds_ + kLongestClockChangeMilliseconds)) return 0.0;
  std::time_t from[2], to[2];
  double fromFraction = 0.0, toFraction = 0.0;
  const int nFrom = realTimes(fromDays, from, fromFraction);
  const int nTo = realTimes(toDays, to, toFraction);
  // Of every reading of the two times, the shortest step that is no gap.
  double best = -1.0;
  for (int a = 0; a < nFrom; ++a) {
    for (int b = 0; b < nTo; ++b) {
      const double ms = (static_cast<double>(to[b] - from[a]) + toFraction - fromFraction) * 1000.0;
      if (ms > -0.5 && ms < longestStepMilliseconds_ + 0.5 && (best < 0.0 || ms < best)) best = ms;
    }
  }
  return best < 0.0 ? 0.0 : static_cast<double>(static_cast<int64_t>(best + 0.5));
}

}  // namespace lmv
