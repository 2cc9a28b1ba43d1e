#pragma once
// The curve of a mains-failure test, for the window and the report: the
// illuminance on a logarithmic axis (so that the 1 lx of the emergency
// lighting reads as clearly as the 500 lx of the normal lighting before it)
// against the seconds from the drop, with the requirement and its half drawn
// across and the marks of t0, t50, t100 and the end of the rated duration.
// A pixel column of many samples is drawn from its lowest to its highest
// one; the curve breaks where no reading was taken for longer than the
// judge calls unseen.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "draw/drawing.h"
#include "record/record_data.h"

namespace lmv {

inline constexpr Rgb kCurveColour{0, 70, 190};
inline constexpr Rgb kRequiredColour{200, 30, 30};
inline constexpr Rgb kDropMarkColour{60, 60, 60};
inline constexpr Rgb kHalfMarkColour{210, 120, 0};
inline constexpr Rgb kFullMarkColour{0, 130, 60};

struct CurveMark {
  double seconds = 0.0;  // after the origin
  Rgb color;
  std::string label;
};

struct MainsFailureCurveRequest {
  int width = 680;
  int height = 320;
  // The time the axis counts from (t0, or before a drop the latest sample)
  // and the span shown, in seconds from it.
  double originDays = 0.0;
  double fromSeconds = -5.0;
  double toSeconds = 70.0;
  double requiredLux = 1.0;
  std::string requiredLabel;  // at the requirement's line
  std::string halfLabel;      // at the line of half of it
  std::vector<CurveMark> marks;
  std::string luxCaption;
  std::string timeCaption;
  std::string noSamplesText;  // in the plot when no reading lies in the span
};

Drawing drawMainsFailureCurve(std::span<const _RECORD_DATA> samples, const MainsFailureCurveRequest& request);

// The views of a test the window and the report show.
enum class CurveSpan {
  Response,  // from just before t0 to past the full response limit
  Whole,     // the rated duration
};

struct MainsFailureResult;
struct MainsFailureRules;

// The request for a view of a test in the language: about t0 with its
// marks, or before a drop the last minute up to the latest sample.
MainsFailureCurveRequest testCurveRequest(CurveSpan span, std::span<const _RECORD_DATA> samples,
                                          const MainsFailureResult& result, const MainsFailureRules& rules,
                                          int language, int width, int height);

// The labels of the time axis: seconds ("-5", "30", "0.5") for spans up to
// ten minutes, else "h:mm:ss".
std::string curveTimeLabel(double seconds, double spanSeconds);

}  // namespace lmv
