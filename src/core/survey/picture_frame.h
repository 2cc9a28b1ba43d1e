#pragma once
// Where the pieces of a survey picture go: the area (or the part of it
// shown) to scale in the room the rulers, the map's colour bar and the
// legend leave, and the legend's entries in rows along the foot.
#include <span>
#include <string>
#include <vector>

#include "survey/survey_drawings.h"

namespace lmv {

inline constexpr int kRulerPixels = 11;   // the rulers' figures
inline constexpr int kLegendPixels = 11;  // the legend's texts
inline constexpr int kColourBarWidth = 92;
inline constexpr int kLeastMarkedCell = 24;

// What a legend entry shows beside its text.
enum class LegendMark {
  Measured,       // a filled point
  Open,           // a ring
  Skipped,        // ∅
  Obstructed,     // ×
  Below,          // a red point
  Selected,       // the blue frame of the selected point's cell
  MeasuredPoint,  // the map's small point
  Isolux,         // a line
  NoValue,        // an empty cell
  OpenCell,       // the map's hatched cells, with their marks
  SkippedCell,
  ObstructedCell,
  Doubtful,       // an amber ring round the point
};

struct LegendEntry {
  LegendMark mark;
  std::string text;
  PixelRect swatch;
  PixelRect label;
};

struct PictureFrame {
  bool drawable = false;  // false for a layout that cannot be drawn or a picture without room
  AreaPart part;          // the part shown, inside the area
  PixelRect room;         // where it is fitted in
  PixelRect area;         // where it is drawn, to scale
  // A place of the area at (x, y) metres is drawn at (left + x·scale, top + y·scale).
  double left = 0, top = 0, scale = 0;
  // Whether the points are marked: on a map only where the cells are at
  // least kLeastMarkedCell pixels, so that isolux labels find room.
  bool pointMarks = true;
  std::vector<LegendEntry> legend;

  double px(double x) const { return left + x * scale; }
  double py(double y) const { return top + y * scale; }
};

// A layout with a positive size, a border that leaves something to measure
// and at least one point.
bool drawableLayout(const PlanLayout& layout);

// The part of the options inside the area; the whole area when it has none.
AreaPart shownPart(const PlanLayout& layout, const AreaPart& part);

// The frame of a plan (map false) or map picture of width × height pixels.
PictureFrame pictureFrame(const PlanLayout& layout, std::span<const PlanPoint> points, const PlanOptions& options,
                          bool map, int width, int height);

// Whether a point's place lies in the part shown (its edges included).
bool inPart(const AreaPart& part, const GridPoint& place);

// The plan's labels: the radius of a point's mark in a cell of cellWidth ×
// cellHeight pixels, and the letter size of its value (or number) above
// the mark, for labels of which the widest is widest pixels wide for each
// pixel of letter size; 0 when they would be too small to read.
inline constexpr int kLeastLabelPixels = 8;
inline constexpr int kReadableLabelPixels = 10;
double planMarkRadius(double cellWidth, double cellHeight);
int planLabelPixels(double cellWidth, double cellHeight, double widest);

// The widest label of the plan's points (values and numbers) of at most
// kLongestLabel letters, in pixels for each pixel of letter size.
inline constexpr size_t kLongestLabel = 8;
double widestPlanLabel(std::span<const PlanPoint> points, LightBasis basis, PlanUnit unit);

}  // namespace lmv
