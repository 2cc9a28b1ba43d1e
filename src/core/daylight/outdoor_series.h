#pragma once
// The outdoor meter's readings over a daylight-factor survey, and E_out at
// the moment of an indoor reading: interpolated linearly between the two
// outdoor readings around it. Nothing is guessed across a stretch without
// outdoor readings: a capture in a gap, or farther than the gap allowance
// before the first or after the last reading, has no E_out and says why.
#include <chrono>
#include <optional>
#include <span>

namespace lmv {

using DaylightClock = std::chrono::system_clock;
using DaylightTime = DaylightClock::time_point;

struct OutdoorReading {
  DaylightTime takenAt{};
  double lux = 0.0;
};

// The longest stretch between two outdoor readings that is bridged by a
// straight line, and how far before the first or after the last reading the
// nearest one is still taken as it is. The meter hands over a value several
// times a second; a few seconds without one means it was lost, and a sky
// that is not watched may have changed.
inline constexpr std::chrono::milliseconds kMaxOutdoorGap{5000};

// The span around a capture over which E_out must hold steady, and the
// largest change allowed in it (more than 5 % makes the point doubtful).
inline constexpr std::chrono::seconds kSteadyWindow{10};
inline constexpr double kMaxOutdoorChange = 0.05;

enum class OutdoorFit {
  Between,      // between two readings no farther apart than the allowance
  AtReading,    // exactly at a reading's time
  NearFirst,    // before the first reading, within the allowance: its value
  NearLast,     // after the last reading, within the allowance: its value
  NoReadings,   // nothing to interpolate from
  BeforeFirst,  // before the first reading by more than the allowance
  AfterLast,    // after the last reading by more than the allowance
  InGap,        // between two readings farther apart than the allowance
};

struct OutdoorAt {
  OutdoorFit fit = OutdoorFit::NoReadings;
  std::optional<double> lux;  // E_out; none when the fit refuses one
  // The gap or the distance that refused it (InGap, BeforeFirst, AfterLast).
  std::chrono::milliseconds gap{0};
};

// E_out at t from readings in time order (equal times allowed: the later
// one counts). maxGap is the allowance above.
OutdoorAt outdoorAt(std::span<const OutdoorReading> readings, DaylightTime t,
                    std::chrono::milliseconds maxGap = kMaxOutdoorGap);

// How E_out behaved within ±window of t, over the interpolated values at
// both ends of the window, at t, and every reading inside it.
struct OutdoorSteadiness {
  // The largest relative change in the window: (max − min) / min. None when
  // a part of the window has no E_out (not yet read, a gap) or min is 0.
  std::optional<double> change;
  bool covered = false;  // the readings cover the whole window without a gap
};

OutdoorSteadiness outdoorSteadiness(std::span<const OutdoorReading> readings, DaylightTime t,
                                    std::chrono::seconds window = kSteadyWindow,
                                    std::chrono::milliseconds maxGap = kMaxOutdoorGap);

}  // namespace lmv
