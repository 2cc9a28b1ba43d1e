#pragma once
// The results of a daylight-factor survey over its measured points, each
// standing for an equal share of the area, and the judgements a user picks.
#include <optional>
#include <span>
#include <vector>

namespace lmv {

struct DaylightPointValue {
  bool measured = false;  // open, skipped and obstructed points are not
  double factor = 0.0;    // DF, percent
  bool doubtful = false;
};

struct DaylightResults {
  int measured = 0;
  int doubtful = 0;
  // Meaningful only when measured > 0.
  double average = 0.0;              // DF_avg
  double minimum = 0.0;              // DF_min
  std::optional<double> uniformity;  // DF_min / DF_avg, when DF_avg > 0
  double target = 0.0;               // the DF the share is counted at
  int atTarget = 0;                  // points with DF ≥ target
  double shareAtTarget = 0.0;        // atTarget / measured, 0..1
};

DaylightResults daylightResults(std::span<const DaylightPointValue> points, double targetPercent);

// CIBSE LG10 bands of the average: below 2 % underlit, 2 to 5 % adequate,
// above 5 % well daylit.
inline constexpr double kLg10AdequateFrom = 2.0;
inline constexpr double kLg10WellDaylitAbove = 5.0;

// "Average DF of at least T over at least S % of the area", BREEAM style.
inline constexpr double kDefaultDaylightTarget = 2.0;      // T, percent
inline constexpr double kDefaultDaylightAreaShare = 80.0;  // S, percent of the area

enum class DaylightJudging {
  Lg10Bands,  // the band the average falls in; no pass or fail
  AreaShare,  // DF ≥ T at points standing for at least S % of the area
};

struct DaylightRequirement {
  DaylightJudging judging = DaylightJudging::AreaShare;
  double target = kDefaultDaylightTarget;        // T, percent (AreaShare)
  double areaShare = kDefaultDaylightAreaShare;  // S, percent (AreaShare)
  bool own = false;                              // the user's values, not the defaults
};

// Whether the user's values can be judged by: T above 0 and at most 100,
// S above 0 and at most 100.
bool validDaylightRequirement(const DaylightRequirement& requirement);

enum class Lg10Band { Underlit, Adequate, WellDaylit };
Lg10Band lg10Band(double averageFactor);

enum class DaylightOutcome {
  None,        // no measured point
  Incomplete,  // points still open: no verdict yet
  Pass,
  Fail,
  Underlit,  // the LG10 bands
  Adequate,
  WellDaylit,
};

// open: points not yet measured, skipped or obstructed.
DaylightOutcome judgeDaylight(const DaylightResults& results, int open, const DaylightRequirement& requirement);

}  // namespace lmv
