#pragma once
// The illuminance between the measured points: the values of a regular grid
// of points completed where a point has no value, interpolated over the
// measured rectangle, cut into isolux lines and coloured for a false-colour
// map. The survey's plan, map and legend are drawn from it.
#include <optional>
#include <span>
#include <vector>

#include "draw/drawing.h"

namespace lmv {

// Values over a rectangle, columns × rows samples row by row; sample (i, j)
// stands for the cell whose centre is (i + ½, j + ½) in cell units.
struct Field {
  int columns = 0;
  int rows = 0;
  std::vector<double> values;

  double at(int column, int row) const { return values[size_t(row) * size_t(columns) + size_t(column)]; }
};

// The grid's values with every point that has none (open, skipped,
// obstructed) given the mean of its completed neighbours, spreading out from
// the measured points ring by ring. Empty when no point has a value.
std::vector<double> completeGridValues(int columns, int rows, std::span<const std::optional<double>> values);

// The completed grid values (points at the centres of equal cells, as the
// measuring grid lays them) interpolated bilinearly onto a finer raster of
// the same rectangle; beyond the outermost points the value stays that of
// the nearest edge. Never outside the values' own minimum and maximum.
Field interpolateField(int gridColumns, int gridRows, std::span<const double> completed, int rasterColumns,
                       int rasterRows);

// The lines where the field equals level, each a chain of points in the
// field's cell units (sample (i, j) at (i + ½, j + ½)); closed lines end
// where they start.
std::vector<std::vector<PointF>> isolines(const Field& field, double level);

// About wanted levels for isolux lines between low and high, at a round step
// (1, 2, 2.5 or 5 times a power of ten), all strictly between them. Empty
// when high is not above low.
std::vector<double> isoluxLevels(double low, double high, int wanted = 6);

// The false colour of a fraction 0..1 of the legend's range: dark blue
// through light blue, pale yellow and orange to red.
Rgb falseColour(double fraction);

}  // namespace lmv
