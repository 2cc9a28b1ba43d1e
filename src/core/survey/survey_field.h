#pragma once
// The illuminance between the measured points: the values of a regular grid
// of points interpolated where readings support them (never beyond them),
// cut into isolux lines and coloured for a false-colour map. The survey's
// map and its legend are drawn from it.
#include <optional>
#include <span>
#include <vector>

#include "draw/drawing.h"

namespace lmv {

// Values over a rectangle, columns × rows samples row by row; sample (i, j)
// stands for the cell whose centre is (i + ½, j + ½) in cell units. NaN
// where there is no value.
struct Field {
  int columns = 0;
  int rows = 0;
  std::vector<double> values;

  double at(int column, int row) const { return values[size_t(row) * size_t(columns) + size_t(column)]; }
};

// A rectangle in grid units: point (column c, row r), counted from 0, sits
// at (c, r), so that the measured points of an n_x × n_y grid span
// [0, n_x − 1] × [0, n_y − 1].
struct GridBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The grid's values (columns × rows, row by row; none where a point has no
// value: open, skipped, obstructed) on a raster of rasterColumns ×
// rasterRows samples spread evenly over box, sample (i, j) at the centre of
// its share. A sample takes a value only between points that have one:
// bilinearly inside a square of four such points, linearly inside the
// triangle of three of them; everywhere else, and beyond the outermost
// points, it is NaN, so that nothing is made up where nobody measured. A
// grid of a single column (or row) is a line of points: its samples take
// the line's value as far as half a cell to either side.
Field interpolateField(int gridColumns, int gridRows, std::span<const std::optional<double>> values,
                       const GridBox& box, int rasterColumns, int rasterRows);

// The lines where the field equals level, each a chain of points in the
// field's cell units (sample (i, j) at (i + ½, j + ½)); closed lines end
// where they start. A line ends where the field has no value.
std::vector<std::vector<PointF>> isolines(const Field& field, double level);

// About wanted levels for isolux lines between low and high, at a round step
// (1, 2, 2.5 or 5 times a power of ten), all strictly between them. Empty
// when high is not above low.
std::vector<double> isoluxLevels(double low, double high, int wanted = 6);

// The false colour of a fraction 0..1 of the legend's range: dark blue
// through light blue, pale yellow and orange to red.
Rgb falseColour(double fraction);

}  // namespace lmv
