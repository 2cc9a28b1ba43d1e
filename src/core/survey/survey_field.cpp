#include "survey/survey_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace lmv {

namespace {

// Where a sample falls on one axis of n points: the lower point of its
// span and the fraction t of the way to the next; false beyond the
// outermost points (a single point reaches half a cell to either side).
bool placeOnAxis(double g, int points, int& low, double& t) {
  constexpr double kSlack = 1e-9;
  if (points == 1) {
    low = 0;
    t = 0;
    return std::abs(g) <= 0.5 + kSlack;
  }
  if (g < -kSlack || g > points - 1 + kSlack) return false;
  low = std::clamp(int(std::floor(g)), 0, points - 2);
  t = std::clamp(g - low, 0.0, 1.0);
  return true;
}

}  // namespace

Field interpolateField(int gridColumns, int gridRows, std::span<const std::optional<double>> values,
                       const GridBox& box, int rasterColumns, int rasterRows) {
  Field field;
  if (gridColumns <= 0 || gridRows <= 0 || rasterColumns <= 0 || rasterRows <= 0 ||
      values.size() != size_t(gridColumns) * size_t(gridRows))
    return field;
  field.columns = rasterColumns;
  field.rows = rasterRows;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  field.values.assign(size_t(rasterColumns) * size_t(rasterRows), kNone);
  const auto value = [&](int c, int r) {
    const std::optional<double>& v = values[size_t(r) * size_t(gridColumns) + size_t(c)];
    return v && std::isfinite(*v) ? *v : kNone;
  };
  std::vector<int> lowX(size_t(rasterColumns), -1);
  std::vector<double> tx(size_t(rasterColumns), 0.0);
  for (int i = 0; i < rasterColumns; ++i) {
    const double g = box.left + (i + 0.5) / rasterColumns * (box.right - box.left);
    if (!placeOnAxis(g, gridColumns, lowX[size_t(i)], tx[size_t(i)])) lowX[size_t(i)] = -1;
  }
  for (int j = 0; j < rasterRows; ++j) {
    int y0 = 0;
    double ty = 0;
    if (!placeOnAxis(box.top + (j + 0.5) / rasterRows * (box.bottom - box.top), gridRows, y0, ty)) continue;
    const int y1 = std::min(y0 + 1, gridRows - 1);
    double* row = field.values.data() + size_t(j) * size_t(rasterColumns);
    for (int i = 0; i < rasterColumns; ++i) {
      const int x0 = lowX[size_t(i)];
      if (x0 < 0) continue;
      const int x1 = std::min(x0 + 1, gridColumns - 1);
      const double t = tx[size_t(i)];
      const double tl = value(x0, y0), tr = value(x1, y0), bl = value(x0, y1), br = value(x1, y1);
      const int missing = int(std::isnan(tl)) + int(std::isnan(tr)) + int(std::isnan(bl)) + int(std::isnan(br));
      if (missing == 0) {
        const double top = tl + (tr - tl) * t;
        const double bottom = bl + (br - bl) * t;
        row[i] = top + (bottom - top) * ty;
      } else if (missing == 1) {
        // The triangle of the three points with values, planar inside it.
        if (std::isnan(br)) {
          if (t + ty <= 1) row[i] = tl + (tr - tl) * t + (bl - tl) * ty;
        } else if (std::isnan(tl)) {
          if (t + ty >= 1) row[i] = br + (bl - br) * (1 - t) + (tr - br) * (1 - ty);
        } else if (std::isnan(tr)) {
          if (t <= ty) row[i] = bl + (br - bl) * t + (tl - bl) * (1 - ty);
        } else if (t >= ty) {  // bl missing
          row[i] = tr + (tl - tr) * (1 - t) + (br - tr) * ty;
        }
      }
    }
  }
  return field;
}

namespace {

// Edges of the sample lattice, numbered: the edge from sample (i, j) to
// (i + 1, j) is 2·(j·columns + i), to (i, j + 1) that plus one.
int64_t horizontalEdge(const Field& f, int i, int j) { return 2 * (int64_t(j) * f.columns + i); }
int64_t verticalEdge(const Field& f, int i, int j) { return horizontalEdge(f, i, j) + 1; }

struct Segment {
  int64_t edge[2];
  PointF point[2];
};

}  // namespace

std::vector<std::vector<PointF>> isolines(const Field& field, double level) {
  std::vector<std::vector<PointF>> lines;
  if (field.columns < 2 || field.rows < 2 || !std::isfinite(level)) return lines;
  // Marching squares over the cells between four samples. A sample exactly
  // on the level counts as above, so that a line never runs through a
  // sample twice.
  const auto crossing = [&](int i0, int j0, int i1, int j1) {
    const double a = field.at(i0, j0), b = field.at(i1, j1);
    const double t = b != a ? std::clamp((level - a) / (b - a), 0.0, 1.0) : 0.5;
    return PointF{i0 + 0.5 + (i1 - i0) * t, j0 + 0.5 + (j1 - j0) * t};
  };
  std::vector<Segment> segments;
  for (int j = 0; j + 1 < field.rows; ++j) {
    for (int i = 0; i + 1 < field.columns; ++i) {
      if (std::isnan(field.at(i, j)) || std::isnan(field.at(i + 1, j)) || std::isnan(field.at(i, j + 1)) ||
          std::isnan(field.at(i + 1, j + 1)))
        continue;  // the line ends at the edge of the values
      const bool tl = field.at(i, j) >= level, tr = field.at(i + 1, j) >= level;
      const bool br = field.at(i + 1, j + 1) >= level, bl = field.at(i, j + 1) >= level;
      const int mask = (tl ? 8 : 0) | (tr ? 4 : 0) | (br ? 2 : 0) | (bl ? 1 : 0);
      if (mask == 0 || mask == 15) continue;
      // The cell's edges: top, right, bottom, left.
      const int64_t edges[4] = {horizontalEdge(field, i, j), verticalEdge(field, i + 1, j),
                                horizontalEdge(field, i, j + 1), verticalEdge(field, i, j)};
      const auto cut = [&](int e) {
        switch (e) {
          case 0: return crossing(i, j, i + 1, j);
          case 1: return crossing(i + 1, j, i + 1, j + 1);
          case 2: return crossing(i, j + 1, i + 1, j + 1);
          default: return crossing(i, j, i, j + 1);
        }
      };
      const auto add = [&](int e1, int e2) { segments.push_back({{edges[e1], edges[e2]}, {cut(e1), cut(e2)}}); };
      const double centre = (field.at(i, j) + field.at(i + 1, j) + field.at(i + 1, j + 1) + field.at(i, j + 1)) / 4;
      switch (mask) {
        case 1: case 14: add(3, 2); break;
        case 2: case 13: add(2, 1); break;
        case 3: case 12: add(3, 1); break;
        case 4: case 11: add(0, 1); break;
        case 6: case 9: add(0, 2); break;
        case 7: case 8: add(3, 0); break;
        case 5:  // top-right and bottom-left above: the centre decides
          if (centre >= level) { add(3, 0); add(2, 1); } else { add(0, 1); add(3, 2); }
          break;
        case 10:  // top-left and bottom-right above
          if (centre >= level) { add(0, 1); add(3, 2); } else { add(3, 0); add(2, 1); }
          break;
        default: break;
      }
    }
  }
  // Chains: every lattice edge a line crosses joins at most two segments.
  std::unordered_map<int64_t, std::array<int, 2>> byEdge;
  byEdge.reserve(segments.size() * 2);
  for (int s = 0; s < int(segments.size()); ++s) {
    for (int64_t e : segments[size_t(s)].edge) {
      auto [it, fresh] = byEdge.try_emplace(e, std::array<int, 2>{-1, -1});
      (it->second[0] < 0 ? it->second[0] : it->second[1]) = s;
    }
  }
  std::vector<char> used(segments.size(), 0);
  const auto other = [&](int64_t edge, int from) {
    const auto& pair = byEdge.at(edge);
    const int next = pair[0] == from ? pair[1] : pair[0];
    return next >= 0 && !used[size_t(next)] ? next : -1;
  };
  // Walks from segment s out through edge, appending the points met.
  const auto walk = [&](int s, int64_t edge, std::vector<PointF>& out) {
    for (int next = other(edge, s); next >= 0; next = other(edge, s)) {
      used[size_t(next)] = 1;
      const Segment& g = segments[size_t(next)];
      const int exit = g.edge[0] == edge ? 1 : 0;
      out.push_back(g.point[exit]);
      edge = g.edge[exit];
      s = next;
    }
  };
  for (int s = 0; s < int(segments.size()); ++s) {
    if (used[size_t(s)]) continue;
    used[size_t(s)] = 1;
    const Segment& g = segments[size_t(s)];
    std::vector<PointF> forward{g.point[0], g.point[1]};
    walk(s, g.edge[1], forward);
    std::vector<PointF> backward;
    walk(s, g.edge[0], backward);
    std::vector<PointF> line(backward.rbegin(), backward.rend());
    line.insert(line.end(), forward.begin(), forward.end());
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<double> isoluxLevels(double low, double high, int wanted) {
  std::vector<double> levels;
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high) || wanted < 1) return levels;
  const double raw = (high - low) / (wanted + 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * power;
  for (double m : {1.0, 2.0, 2.5, 5.0}) {
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  }
  // The levels are counted, not stepped to: where the step is below the
  // values' own resolution (1e16 and 1e16 + 2), adding one to k would no
  // longer change it. Between low and high lie at most about wanted + 1
  // steps; a step the values cannot tell apart gives no level.
  const double first = std::floor(low / step) + 1;
  const double last = std::ceil(high / step) - 1;
  if (!(last - first <= 2.0 * (wanted + 2)) || first + 1 == first) return levels;
  for (double k = first; k <= last; ++k) {
    const double level = k * step;
    if (level > low && level < high) levels.push_back(level);
  }
  return levels;
}

Rgb falseColour(double fraction) {
  // A diverging scale that stays apart for common colour vision deficiencies.
  static constexpr std::array<Rgb, 5> kStops{{{44, 123, 182}, {171, 217, 233}, {255, 255, 191}, {253, 174, 97},
                                             {215, 25, 28}}};
  const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  const double at = f * (kStops.size() - 1);
  const size_t i = std::min(size_t(at), kStops.size() - 2);
  const double t = at - double(i);
  const auto mix = [&](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
  return {mix(kStops[i].r, kStops[i + 1].r), mix(kStops[i].g, kStops[i + 1].g), mix(kStops[i].b, kStops[i + 1].b)};
}

}  // namespace lmv
