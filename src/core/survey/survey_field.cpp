#include "survey/survey_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace lmv {

std::vector<double> completeGridValues(int columns, int rows, std::span<const std::optional<double>> values) {
  const size_t count = size_t(std::max(columns, 0)) * size_t(std::max(rows, 0));
  if (count == 0 || values.size() != count) return {};
  std::vector<double> out(count, 0.0);
  std::vector<char> known(count, 0);
  std::vector<size_t> missing;
  for (size_t i = 0; i < count; ++i) {
    if (values[i] && std::isfinite(*values[i])) {
      out[i] = *values[i];
      known[i] = 1;
    } else {
      missing.push_back(i);
    }
  }
  if (missing.size() == count) return {};
  // Each ring takes the points next to known ones, all from the values of
  // the previous rings, so that the order of the points does not matter.
  std::vector<std::pair<size_t, double>> ring;
  while (!missing.empty()) {
    ring.clear();
    std::vector<size_t> still;
    for (size_t i : missing) {
      const int c = int(i % size_t(columns));
      const int r = int(i / size_t(columns));
      double sum = 0;
      int n = 0;
      constexpr std::array<std::array<int, 2>, 4> kSteps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
      for (const auto& s : kSteps) {
        const int cc = c + s[0], rr = r + s[1];
        if (cc < 0 || rr < 0 || cc >= columns || rr >= rows) continue;
        const size_t j = size_t(rr) * size_t(columns) + size_t(cc);
        if (!known[j]) continue;
        sum += out[j];
        ++n;
      }
      if (n > 0)
        ring.emplace_back(i, sum / n);
      else
        still.push_back(i);
    }
    for (const auto& [i, v] : ring) {
      out[i] = v;
      known[i] = 1;
    }
    missing.swap(still);
  }
  return out;
}

Field interpolateField(int gridColumns, int gridRows, std::span<const double> completed, int rasterColumns,
                       int rasterRows) {
  Field field;
  if (gridColumns <= 0 || gridRows <= 0 || rasterColumns <= 0 || rasterRows <= 0 ||
      completed.size() != size_t(gridColumns) * size_t(gridRows))
    return field;
  field.columns = rasterColumns;
  field.rows = rasterRows;
  field.values.resize(size_t(rasterColumns) * size_t(rasterRows));
  // A sample's place in grid-point units: point k sits at k.
  const auto place = [](int sample, int samples, int points, int& low, double& t) {
    const double g = (sample + 0.5) / samples * points - 0.5;
    const double clamped = std::clamp(g, 0.0, double(points - 1));
    low = std::min(int(clamped), points - 1);
    t = points > 1 && low < points - 1 ? clamped - low : 0.0;
  };
  std::vector<int> lowX(static_cast<size_t>(rasterColumns));
  std::vector<double> tx(static_cast<size_t>(rasterColumns));
  for (int i = 0; i < rasterColumns; ++i) place(i, rasterColumns, gridColumns, lowX[size_t(i)], tx[size_t(i)]);
  const auto value = [&](int c, int r) { return completed[size_t(r) * size_t(gridColumns) + size_t(c)]; };
  for (int j = 0; j < rasterRows; ++j) {
    int y0 = 0;
    double ty = 0;
    place(j, rasterRows, gridRows, y0, ty);
    const int y1 = std::min(y0 + 1, gridRows - 1);
    double* row = field.values.data() + size_t(j) * size_t(rasterColumns);
    for (int i = 0; i < rasterColumns; ++i) {
      const int x0 = lowX[size_t(i)];
      const int x1 = std::min(x0 + 1, gridColumns - 1);
      const double t = tx[size_t(i)];
      const double top = value(x0, y0) + (value(x1, y0) - value(x0, y0)) * t;
      const double bottom = value(x0, y1) + (value(x1, y1) - value(x0, y1)) * t;
      row[i] = top + (bottom - top) * ty;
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
