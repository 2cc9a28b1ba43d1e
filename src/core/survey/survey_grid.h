#pragma once
// The measuring grid of an area: a rectangle of length L and width W, less a
// border band b along each side, covered by n_x × n_y points at the centres
// of equal cells. x runs along the length (columns), y across the width
// (rows); both are metres from the area's corner.
#include <cstdint>
#include <optional>
#include <vector>

#include "survey/survey_error.h"

namespace lmv {

enum class GridRule {
  En12464_2021,    // n = nearest whole number to side / p (halves up)
  En12464_2011,    // n = next whole number at or above side / p
  Din5035_6,       // n = next odd whole number at or above side / p
  Free,            // n_x × n_y as the user gives them
  // The room index k of the whole room (L and W, not what the border
  // leaves) gives the fewest points; the grid is the nearest square one
  // holding them: n × n with the smallest n where n² reaches the minimum
  // (4, 9, 16, 25 give 2 × 2 to 5 × 5; 8, 18, 32, 50 give 3 × 3, 5 × 5,
  // 6 × 6, 8 × 8), laid at cell centres over the measured rectangle.
  RoomIndex,
  JapaneseSchool,  // the classroom's 9 fixed points, 3 × 3
};

// How close to the true average the room-index grid is meant to come.
enum class RoomIndexAccuracy { Within10Percent, Within5Percent };

inline constexpr double kDefaultBorder = 0.5;  // metres, along walls
inline constexpr int64_t kMaxGridPoints = 10000;
// Heights above the floor or the working plane a survey takes, metres.
inline constexpr double kMaxHeight = 100.0;
// The narrowest strip a border may leave to measure, metres: a cell no
// wider than the meter's sensor head is no place of its own.
inline constexpr double kMinCellSize = 0.1;

struct GridRequest {
  double length = 0.0;  // L, metres
  double width = 0.0;   // W, metres
  double border = kDefaultBorder;
  GridRule rule = GridRule::En12464_2021;
  int64_t freeColumns = 0;       // n_x of a free grid
  int64_t freeRows = 0;          // n_y of a free grid
  double luminaireHeight = 0.0;  // H_m above the working plane, for the room index
  RoomIndexAccuracy accuracy = RoomIndexAccuracy::Within10Percent;
};

struct GridPoint {
  int number = 0;  // 1-based, row by row: row 1 columns 1..n_x, then row 2...
  int row = 0;     // 1..n_y, along y
  int column = 0;  // 1..n_x, along x
  double x = 0.0;  // metres along the length
  double y = 0.0;  // metres across the width
};

struct MeasuringGrid {
  GridRule rule = GridRule::En12464_2021;
  double measuredLength = 0.0;  // L' = L - 2b
  double measuredWidth = 0.0;   // W' = W - 2b
  // d and the maximum cell size p of EN 12464-1 for the measured rectangle.
  // Every layout gives them, so that a report can set the real spacings
  // beside p whatever rule made the grid.
  double referenceSize = 0.0;      // d
  double maxCellSize = 0.0;        // p
  int columns = 0;                 // n_x
  int rows = 0;                    // n_y
  double spacingX = 0.0;           // L' / n_x
  double spacingY = 0.0;           // W' / n_y
  bool spacingExceedsMax = false;  // L'/n_x > p or W'/n_y > p
  double roomIndex = 0.0;          // k, only for GridRule::RoomIndex
  int minimumPoints = 0;           // the room index's minimum, only for GridRule::RoomIndex
  std::vector<GridPoint> points;
};

// d of EN 12464-1: the longer side, but the shorter one when the longer is at
// least twice the shorter. Both sides positive.
double gridReferenceSize(double measuredLength, double measuredWidth);

// p = 0.2 × 5^(log10 d) metres, at most 10 m.
double gridMaxCellSize(double referenceSize);

// k = L·W / (H_m·(L + W)).
double roomIndex(double length, double width, double luminaireHeight);

// The fewest points for a room index: k < 1, 1 ≤ k < 2, 2 ≤ k < 3, k ≥ 3
// give 4, 9, 16, 25 within ±10 % and 8, 18, 32, 50 within ±5 %.
int roomIndexMinimumPoints(double k, RoomIndexAccuracy accuracy);

// The grid of the request, or why there is none.
Checked<MeasuringGrid> makeGrid(const GridRequest& request);

// The same without its points (points stays empty): what a grid's size is
// checked against without making up to 10,000 points.
Checked<MeasuringGrid> makeGridShape(const GridRequest& request);

// What a new survey's grid is refused for beyond makeGrid's reasons: a
// border that leaves a strip narrower than kMinCellSize, a luminaire height
// beyond kMaxHeight. (Surveys kept before are read as they were made.)
std::optional<SurveyError> gridInputFault(const GridRequest& request);

}  // namespace lmv
