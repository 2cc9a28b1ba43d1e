// The plan and the map as drawing lists: what a surveyor must be able to
// read off them, and nothing they do not support.
#include "survey/survey_drawings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "monitor/shown_value.h"
#include "survey/picture_frame.h"

namespace lmv {
namespace {

constexpr Rgb kRed{215, 25, 28}, kBlack{30, 30, 30}, kGrey{140, 140, 140}, kBlue{0, 90, 200};
constexpr Rgb kIsoluxColour{35, 35, 35}, kWhite{255, 255, 255};
constexpr Rgb kOpenHatch{190, 190, 190}, kSkippedHatch{150, 150, 150};

// A 4 × 3 m area, no border, 2 × 2 points at (1, 0.75), (3, 0.75), (1, 2.25), (3, 2.25).
const PlanLayout kLayout{4, 3, 0, 2, 2};

std::vector<PlanPoint> points(std::initializer_list<PointValue> values) {
  std::vector<PlanPoint> out;
  int n = 0;
  for (const PointValue& v : values) {
    ++n;
    out.push_back({GridPoint{n, (n - 1) / 2 + 1, (n - 1) % 2 + 1, (n - 1) % 2 ? 3.0 : 1.0, (n - 1) / 2 ? 2.25 : 0.75},
                   v,
                   {},
                   false});
  }
  return out;
}

// The points of a grid at the cell centres; states gives each point's state
// row by row (m measured, o open, s skipped, x obstructed; spaces ignored),
// lux the value of a measured point at (row, column), both from 1.
std::vector<PlanPoint> gridPoints(const PlanLayout& l, std::string states, const std::function<double(int, int)>& lux) {
  states.erase(std::remove(states.begin(), states.end(), ' '), states.end());
  std::vector<PlanPoint> out;
  const double cw = (l.length - 2 * l.border) / l.columns, ch = (l.width - 2 * l.border) / l.rows;
  for (int r = 1; r <= l.rows; ++r) {
    for (int c = 1; c <= l.columns; ++c) {
      const int n = (r - 1) * l.columns + c;
      const char s = size_t(n - 1) < states.size() ? states[size_t(n - 1)] : 'm';
      PlanPoint p{{n, r, c, l.border + (c - 0.5) * cw, l.border + (r - 0.5) * ch}, {}, {}, false};
      p.value.state = s == 'o'   ? PointState::Open
                      : s == 's' ? PointState::Skipped
                      : s == 'x' ? PointState::Obstructed
                                 : PointState::Measured;
      if (p.value.state == PointState::Measured) {
        p.value.lux = lux(r, c);
        p.shownText = planLuxText(p.value.lux);
      }
      out.push_back(p);
    }
  }
  return out;
}

std::vector<std::string> texts(const Drawing& d, Rgb colour) {
  std::vector<std::string> out;
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Text && op.color == colour) out.push_back(op.text);
  return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

bool overlap(const PixelRect& a, const PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const PixelRect& outer, double x, double y) {
  return x >= outer.left && x < outer.right && y >= outer.top && y < outer.bottom;
}

// The boxes of the marks of the points drawn inside the area: every
// polygon and polyline but the isolux lines and the selection.
std::vector<PixelRect> markBoxes(const Drawing& d, const PixelRect& area) {
  std::vector<PixelRect> out;
  for (const DrawOp& op : d.ops) {
    if (op.kind != DrawKind::Polygon && op.kind != DrawKind::Polyline) continue;
    if (op.color == kIsoluxColour || op.color == kBlue) continue;
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const PointF& p : d.pointsOf(op))
      l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    if (!inside(area, (l + r) / 2, (t + b) / 2)) continue;
    const double pen = op.penWidth / 2;
    out.push_back(
        {int(std::floor(l - pen)), int(std::floor(t - pen)), int(std::ceil(r + pen)), int(std::ceil(b + pen))});
  }
  return out;
}

std::vector<const DrawOp*> textsInside(const Drawing& d, const PixelRect& area, std::optional<Rgb> colour = {}) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Text && (!colour || op.color == *colour) &&
        inside(area, (op.rect.left + op.rect.right) / 2.0, (op.rect.top + op.rect.bottom) / 2.0))
      out.push_back(&op);
  return out;
}

// The false-colour raster: the first image wider than one pixel.
const DrawOp* raster(const Drawing& d) {
  for (const DrawOp& op : d.ops)
    if (op.kind == DrawKind::Image && op.imageWidth > 1) return &op;
  return nullptr;
}

// Each square between four neighbouring points as the map paints it: '#'
// wholly coloured, '/' in part, '.' not at all; one string a row of squares.
std::vector<std::string> paintedSquares(const PlanLayout& l, const Drawing& d, const PictureFrame& f) {
  const DrawOp* image = raster(d);
  const double cw = (l.length - 2 * l.border) / l.columns, ch = (l.width - 2 * l.border) / l.rows;
  std::vector<std::string> out;
  for (int r = 0; r + 1 < l.rows; ++r) {
    std::string row;
    for (int c = 0; c + 1 < l.columns; ++c) {
      int coloured = 0, all = 0;
      const int x0 = int(f.px(l.border + (c + 0.5) * cw)) + 3, x1 = int(f.px(l.border + (c + 1.5) * cw)) - 3;
      const int y0 = int(f.py(l.border + (r + 0.5) * ch)) + 3, y1 = int(f.py(l.border + (r + 1.5) * ch)) - 3;
      for (int y = y0; y < y1; y += 2) {
        for (int x = x0; x < x1; x += 2) {
          ++all;
          if (!image || !inside(image->rect, x, y)) continue;
          const auto px = d.pixelsOf(*image);
          const int columns = image->imageWidth, rows = int(px.size()) / columns;
          const int i = (x - image->rect.left) * columns / (image->rect.right - image->rect.left);
          const int j = (y - image->rect.top) * rows / (image->rect.bottom - image->rect.top);
          coloured += px[size_t(j) * size_t(columns) + size_t(i)] != kWhite ? 1 : 0;
        }
      }
      row += coloured == all ? '#' : coloured > 0 ? '/' : '.';
    }
    out.push_back(row);
  }
  return out;
}

TEST(SurveyPlan, ShowsValuesMarksLowPointsAndTheSelection) {
  auto plan = points({{PointState::Measured, 512.4, {}},
                      {PointState::Measured, 298.0, {}},
                      {PointState::Skipped, 0, {}},
                      {PointState::Open, 0, {}}});
  plan[0].shownText = "512";
  plan[1].shownText = "298";
  PlanOptions options;
  options.markBelow = 300;
  options.selected = 4;
  const Drawing d = drawSurveyPlan(kLayout, plan, options, 600, 450);
  EXPECT_TRUE(has(texts(d, kBlack), "512"));  // measured: its value
  EXPECT_TRUE(has(texts(d, kRed), "298"));    // below the minimum: in red
  EXPECT_TRUE(has(texts(d, kGrey), "3"));     // not measured: its number
  EXPECT_TRUE(has(texts(d, kGrey), "4"));
  // The filled points (the measured ones) and the selection ring, at their
  // places to scale: point 1 at (1, 0.75) m, 2 at (3, 0.75) m, 4 at (3, 2.25) m.
  const PictureFrame f = pictureFrame(kLayout, plan, options, false, 600, 450);
  const auto centre = [&](const DrawOp& op) {
    auto pts = d.pointsOf(op);
    pts = pts.first(pts.size() - 1);  // a closed ring repeats its first point
    PointF c;
    for (const PointF& p : pts) c.x += p.x / double(pts.size()), c.y += p.y / double(pts.size());
    return c;
  };
  std::vector<PointF> filled, rings;
  for (const DrawOp& op : d.ops) {
    if (op.kind == DrawKind::Polygon && inside(f.area, d.pointsOf(op)[0].x, d.pointsOf(op)[0].y))
      filled.push_back(centre(op));
    if (op.kind == DrawKind::Polyline && op.color == kBlue && inside(f.area, d.pointsOf(op)[0].x, d.pointsOf(op)[0].y))
      rings.push_back(centre(op));
  }
  ASSERT_EQ(filled.size(), 2u);
  ASSERT_EQ(rings.size(), 1u);
  const double scale = (filled[1].x - filled[0].x) / 2.0;  // pixels per metre
  EXPECT_GT(scale, 50);
  EXPECT_NEAR(filled[1].y, filled[0].y, 1e-6);
  EXPECT_NEAR(rings[0].x - filled[0].x, 2.0 * scale, 1e-6);
  EXPECT_NEAR(rings[0].y - filled[0].y, 1.5 * scale, 1e-6);
  for (const PointF& c : filled) EXPECT_TRUE(c.x > 0 && c.x < 600 && c.y > 0 && c.y < 450);
  // Labels give way when the cells get too small to hold them.
  const Drawing tiny = drawSurveyPlan(kLayout, plan, options, 60, 45);
  EXPECT_FALSE(has(texts(tiny, kBlack), "512"));
}

TEST(SurveyMap, ColoursTheAreaDrawsIsoluxLinesAndSaysWhenThereIsNothing) {
  const auto measured = points({{PointState::Measured, 200, {}},
                                {PointState::Measured, 600, {}},
                                {PointState::Measured, 200, {}},
                                {PointState::Obstructed, 0, {}}});
  const Drawing d = drawSurveyMap(kLayout, measured, {}, 600, 400);
  const DrawOp* image = raster(d);
  ASSERT_NE(image, nullptr);
  const auto px = d.pixelsOf(*image);
  // Inside the triangle of the three measured points the colours run from
  // the lowest value's to the highest's.
  const auto near = [&](Rgb want) {
    return std::any_of(px.begin(), px.end(), [&](Rgb c) {
      return std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b) <= 12;
    });
  };
  EXPECT_TRUE(near(Rgb{44, 123, 182}));
  EXPECT_TRUE(near(Rgb{215, 25, 28}));
  const std::vector<std::string> labels = texts(d, kBlack);
  for (const char* tick : {"200", "600", "lx"}) EXPECT_TRUE(has(labels, tick)) << tick;
  int isolux = 0;
  for (const DrawOp& op : d.ops) isolux += op.kind == DrawKind::Polyline && op.color == kIsoluxColour ? 1 : 0;
  EXPECT_GE(isolux, 3);  // 250 ... 550 lx between 200 and 600

  // Lamps-off basis without lamps-off readings, or nothing measured: the text.
  PlanOptions artificial;
  artificial.basis = LightBasis::Artificial;
  const Drawing none = drawSurveyMap(kLayout, measured, artificial, 600, 400);
  EXPECT_TRUE(has(texts(none, kBlack), "No point has been measured yet."));
  EXPECT_EQ(raster(none), nullptr);
}

TEST(SurveyMap, PaintsOnlyBetweenMeasuredPoints) {
  struct Case {
    const char* what;
    int columns, rows;
    const char* states;
    std::vector<std::string> squares;
  };
  const Case cases[] = {
      {"every point measured", 4, 3, "mmmm mmmm mmmm", {"###", "###"}},
      {"a corridor measured at one end", 6, 2, "mmoooo mmoooo", {"#...."}},
      {"the live map with its last row open", 3, 3, "mmm mmm ooo", {"##", ".."}},
      {"the first row alone", 3, 3, "mmm ooo ooo", {"..", ".."}},
      {"a skipped centre", 3, 3, "mmm msm mmm", {"//", "//"}},
      {"an obstructed corner", 3, 3, "xmm mmm mmm", {"/#", "##"}},
  };
  for (const Case& c : cases) {
    const PlanLayout layout{double(c.columns), double(c.rows), 0, c.columns, c.rows};
    const auto pts = gridPoints(layout, c.states, [](int r, int col) { return 100.0 * r + 37.0 * col; });
    const Drawing d = drawSurveyMap(layout, pts, {}, 700, 420);
    const PictureFrame f = pictureFrame(layout, pts, {}, true, 700, 420);
    EXPECT_EQ(paintedSquares(layout, d, f), c.squares) << c.what;
    // Nothing beyond the outermost points: the raster stays between them.
    if (const DrawOp* image = raster(d)) {
      EXPECT_GE(image->rect.left, int(f.px(0.5)) - 1) << c.what;
      EXPECT_LE(image->rect.right, int(f.px(c.columns - 0.5)) + 2) << c.what;
      EXPECT_GE(image->rect.top, int(f.py(0.5)) - 1) << c.what;
      EXPECT_LE(image->rect.bottom, int(f.py(c.rows - 0.5)) + 2) << c.what;
    }
  }
}

TEST(SurveyMap, DrawsALineOfPointsAsABandAndEveryGridWithoutFault) {
  // A corridor's centre line, 8 points along 8 m of 2 m width: the map is a
  // band of half a cell (1 m) along the line, between the end points.
  const PlanLayout line{8, 2, 0, 8, 1};
  const auto pts = gridPoints(line, "", [](int, int c) { return 50.0 * c; });
  const Drawing d = drawSurveyMap(line, pts, {}, 700, 300);
  const PictureFrame f = pictureFrame(line, pts, {}, true, 700, 300);
  const DrawOp* image = raster(d);
  ASSERT_NE(image, nullptr);
  EXPECT_NEAR(image->rect.top, f.py(0.5), 1.5);
  EXPECT_NEAR(image->rect.bottom, f.py(1.5), 1.5);
  EXPECT_NEAR(image->rect.left, f.px(0.5), 1.5);
  EXPECT_NEAR(image->rect.right, f.px(7.5), 1.5);

  // Grids of one point, one row, one column and ten thousand points, with
  // values and without, in pictures from none to large: drawn, never a fault.
  const PlanLayout layouts[] = {{1, 1, 0, 1, 1}, {5, 1, 0, 5, 1}, {1, 5, 0, 1, 5}, {100, 100, 0.5, 100, 100},
                                {4, 3, 2, 2, 2} /* a border that leaves nothing: not drawable */};
  for (const PlanLayout& l : layouts) {
    for (const char* states : {"", "o"}) {
      auto grid = gridPoints(l, std::string(size_t(l.columns) * size_t(l.rows), states[0] ? 'o' : 'm'),
                             [](int r, int c) { return 10.0 * r + c; });
      for (const auto& [w, h] : {std::pair{0, 0}, {10, 10}, {640, 460}}) {
        PlanOptions options;
        options.selected = 1;
        const Drawing plan = drawSurveyPlan(l, grid, options, w, h);
        const Drawing map = drawSurveyMap(l, grid, options, w, h);
        EXPECT_EQ(plan.width, w);
        EXPECT_EQ(map.height, h);
        EXPECT_FALSE(surveyPictureParts(l, grid, options, false, 680, 880).empty() && l.border < 2);
      }
    }
  }
}

TEST(SurveyMap, HatchesTheCellsOfPointsWithoutAValue) {
  // A corridor of 6 × 2 one-metre cells measured in its first two columns,
  // and a room whose centre was skipped: the cells of the points without a
  // value are hatched, and only those.
  const PlanLayout corridor{6, 2, 0, 6, 2};
  const auto pts = gridPoints(corridor, "mmoooo mmsooo", [](int, int c) { return 100.0 * c; });
  const Drawing d = drawSurveyMap(corridor, pts, {}, 700, 420);
  const PictureFrame f = pictureFrame(corridor, pts, {}, true, 700, 420);
  int open = 0, skipped = 0;
  for (const DrawOp& op : d.ops) {
    if (op.kind != DrawKind::Line || !inside(f.area, op.x1, op.y1)) continue;
    if (op.color == kOpenHatch) {
      ++open;
      EXPECT_GE(op.x1, int(f.px(2)) - 1);  // columns 3 to 6
    }
    if (op.color == kSkippedHatch) {
      ++skipped;
      EXPECT_TRUE(op.x1 >= int(f.px(2)) - 1 && op.x1 <= int(f.px(3)) + 1 && op.y1 >= int(f.py(1)) - 1)
          << op.x1 << "," << op.y1;  // column 3, row 2
    }
  }
  EXPECT_GT(open, 10);
  EXPECT_GT(skipped, 3);
}

TEST(SurveyPictures, HaveALegendOfEveryMarkInBothLanguages) {
  const auto pts = gridPoints({3, 3, 0, 3, 3}, "mms xmo mmm", [](int, int) { return 420.0; });
  PlanOptions options;
  options.markBelow = 300;
  options.selected = 2;
  struct Case {
    int language;
    bool map;
    std::vector<std::string> entries;
    LightBasis basis = LightBasis::Total;
  };
  const Case cases[] = {
      // The artificial light's plan and map say so, and name a blank cell
      // for the lamps-off reading it lacks.
      {kLanguageEnglish,
       false,
       {"artificial light, lamps on − off (value in lx)", "not measured yet (point number)", "skipped", "obstructed",
        "below 300 lx", "selected point"},
       LightBasis::Artificial},
      {kLanguageJapanese,
       true,
       {"測定点", "等照度曲線 (lx)", "値なし（測定点の外側）", "消灯時の測定なし", "省略", "障害物", "選択中の測定点"},
       LightBasis::Artificial},
      {kLanguageEnglish,
       false,
       {"measured (value in lx)", "not measured yet (point number)", "skipped", "obstructed", "below 300 lx",
        "selected point"}},
      {kLanguageJapanese,
       false,
       {"測定値（lx）", "未測定（測定点番号）", "省略", "障害物", "300 lx 未満", "選択中の測定点"}},
      {kLanguageEnglish,
       true,
       {"measured point", "isolux line (lx)", "no value (outside the measured points)", "not measured yet", "skipped",
        "obstructed", "selected point"}},
      {kLanguageJapanese,
       true,
       {"測定点", "等照度曲線 (lx)", "値なし（測定点の外側）", "未測定", "省略", "障害物", "選択中の測定点"}},
  };
  for (const Case& c : cases) {
    options.language = c.language;
    options.basis = c.basis;
    const PlanLayout layout{3, 3, 0, 3, 3};
    const Drawing d =
        c.map ? drawSurveyMap(layout, pts, options, 640, 460) : drawSurveyPlan(layout, pts, options, 640, 460);
    const std::vector<std::string> shown = texts(d, kBlack);
    for (const std::string& e : c.entries) EXPECT_TRUE(has(shown, e)) << e;
    // Every entry below the area, inside the picture.
    const PictureFrame f = pictureFrame(layout, pts, options, c.map, 640, 460);
    ASSERT_EQ(f.legend.size(), c.entries.size());
    for (const LegendEntry& e : f.legend) {
      EXPECT_GE(e.swatch.top, f.area.bottom) << e.text;
      EXPECT_LE(e.label.right, 640) << e.text;
      EXPECT_LE(e.label.bottom, 460) << e.text;
    }
  }
}

TEST(SurveyPictures, GiveValuesInTheUnitTheMeterShowed) {
  const auto point = [](double lux, std::string shown, bool fc, std::optional<double> off = {}) {
    PlanPoint p{{1, 1, 1, 0.5, 0.5}, {PointState::Measured, lux, off}, std::move(shown), fc};
    return p;
  };
  const double fc45 = 45.0 * kLuxPerFootCandle;  // 484.38 lx
  struct Case {
    const char* what;
    PlanPoint point;
    LightBasis basis;
    PlanUnit unit;
    std::string expected;
  };
  const Case cases[] = {
      {"foot-candles on a plan in foot-candles", point(fc45, "45.0", true), LightBasis::Total, PlanUnit::FootCandle,
       "45.0"},
      {"foot-candles among lux readings", point(fc45, "45.0", true), LightBasis::Total, PlanUnit::Lux, "45.0 FC"},
      {"lux among foot-candle readings", point(450, "450", false), LightBasis::Total, PlanUnit::FootCandle, "450 lx"},
      {"lux", point(450, "450", false), LightBasis::Total, PlanUnit::Lux, "450"},
      {"the artificial light in foot-candles", point(fc45, "45.0", true, 5.0 * kLuxPerFootCandle),
       LightBasis::Artificial, PlanUnit::FootCandle, "40.0"},
      {"no value without a lamps-off reading", point(450, "450", false), LightBasis::Artificial, PlanUnit::Lux, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(planValueText(c.point, c.basis, c.unit), c.expected) << c.what;

  // A survey read in foot-candles: its plan, legend and colour bar say so.
  const PlanLayout layout{3, 3, 0, 3, 3};
  auto pts = gridPoints(layout, "mmm mmm mmm", [](int r, int c) { return (40.0 + r + c) * kLuxPerFootCandle; });
  for (PlanPoint& p : pts) p.shownText = planLuxText(p.value.lux / kLuxPerFootCandle), p.footCandles = true;
  EXPECT_EQ(planUnit(pts), PlanUnit::FootCandle);
  const Drawing plan = drawSurveyPlan(layout, pts, {}, 640, 460);
  EXPECT_TRUE(has(texts(plan, kBlack), "42.0"));  // row 1, column 1, not 452
  EXPECT_TRUE(has(texts(plan, kBlack), "measured (value in FC)"));
  const Drawing map = drawSurveyMap(layout, pts, {}, 640, 460);
  for (const char* t : {"FC", "46.0", "42.0"}) EXPECT_TRUE(has(texts(map, kBlack), t)) << t;
}

TEST(SurveyPictures, LabelsCoverNeitherEachOtherNorAMark) {
  // A bright spot among dim points crowds the isolux lines around it (the
  // labels once stood on each other as "13|14|15|160"); a hall of a
  // thousand points and a long corridor crowd the plan's labels.
  const PlanLayout office{3, 3, 0, 3, 3}, hall{40, 25, 0.5, 40, 25}, corridor{20, 1.8, 0, 66, 6};
  const auto spot =
      gridPoints(office, "mmm mmm mmm", [](int r, int c) { return r == 2 && c == 2 ? 160.0 : 12.0 + r + c; });
  const auto holes =
      gridPoints(office, "mms mxm omm", [](int r, int c) { return r == 1 && c == 1 ? 900.0 : 10.0 * r * c; });
  const auto wavy = [](int r, int c) { return 300 + 200 * std::sin(r * 0.7) * std::cos(c * 0.45) + 3 * c; };
  const auto hallPoints = gridPoints(hall, "", wavy);
  const auto corridorPoints = gridPoints(corridor, "", wavy);
  struct Case {
    const char* what;
    const PlanLayout& layout;
    const std::vector<PlanPoint>& points;
    int width, height;
    AreaPart part;
  };
  const Case cases[] = {
      {"spot, small", office, spot, 300, 220, {}},
      {"spot", office, spot, 640, 460, {}},
      {"spot, large", office, spot, 1200, 900, {}},
      {"skipped and obstructed", office, holes, 640, 460, {}},
      {"hall", hall, hallPoints, 800, 600, {}},
      {"hall, a part", hall, hallPoints, 800, 600, {10, 5, 20, 12}},
      {"corridor", corridor, corridorPoints, 800, 300, {}},
      {"corridor, a part", corridor, corridorPoints, 680, 260, {0, 0, 6.97, 1.8}},
  };
  int isoluxLabels = 0, planLabels = 0;
  for (const Case& c : cases) {
    PlanOptions options;
    options.part = c.part;
    options.selected = 5;
    for (bool map : {false, true}) {
      const Drawing d = map ? drawSurveyMap(c.layout, c.points, options, c.width, c.height)
                            : drawSurveyPlan(c.layout, c.points, options, c.width, c.height);
      const PictureFrame f = pictureFrame(c.layout, c.points, options, map, c.width, c.height);
      const std::vector<PixelRect> marks = markBoxes(d, f.area);
      const auto labels = map ? textsInside(d, f.area, kIsoluxColour) : textsInside(d, f.area);
      (map ? isoluxLabels : planLabels) += int(labels.size());
      if (map) std::printf("%s: %zu isolux labels\n", c.what, labels.size());
      for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j)
          EXPECT_FALSE(overlap(labels[i]->rect, labels[j]->rect))
              << c.what << (map ? " map: " : " plan: ") << labels[i]->text << " and " << labels[j]->text;
        for (const PixelRect& m : marks)
          EXPECT_FALSE(overlap(labels[i]->rect, m)) << c.what << (map ? " map: " : " plan: ") << labels[i]->text
                                                    << " on a mark at " << m.left << "," << m.top;
      }
    }
  }
  EXPECT_GT(isoluxLabels, 20);
  EXPECT_GT(planLabels, 200);
}

TEST(SurveyPictures, ALongAreaComesInPartsWhoseValuesAreReadable) {
  // The corridor of 20 × 1.8 m with its 396 points, at the report's width.
  const PlanLayout corridor{20, 1.8, 0, 66, 6};
  const auto pts = gridPoints(corridor, "", [](int r, int c) { return 100.0 + r + c; });
  const std::vector<AreaPart> parts = surveyPictureParts(corridor, pts, {}, false, 680, 880);
  ASSERT_GE(parts.size(), 2u);
  double reached = 0;
  size_t labelled = 0;
  for (const AreaPart& part : parts) {
    EXPECT_NEAR(part.left, reached, 1e-9);  // side by side, no gap
    EXPECT_EQ(part.top, 0);
    EXPECT_EQ(part.bottom, 1.8);
    reached = part.right;
    PlanOptions options;
    options.part = part;
    const int height = surveyPictureHeight(corridor, pts, options, false, 680);
    EXPECT_LE(height, 880);
    const Drawing d = drawSurveyPlan(corridor, pts, options, 680, height);
    const PictureFrame f = pictureFrame(corridor, pts, options, false, 680, height);
    for (const DrawOp* label : textsInside(d, f.area, kBlack)) {
      EXPECT_GE(label->textPixels, kReadableLabelPixels) << label->text;
      ++labelled;
    }
  }
  EXPECT_NEAR(reached, 20, 1e-9);
  EXPECT_EQ(labelled, pts.size());  // every value, once
  // The map comes in parts too, each at least 150 units tall.
  const auto mapParts = surveyPictureParts(corridor, pts, {}, true, 680, 880);
  ASSERT_GE(mapParts.size(), 2u);
  for (const AreaPart& part : mapParts) {
    PlanOptions options;
    options.part = part;
    const PictureFrame f =
        pictureFrame(corridor, pts, options, true, 680, surveyPictureHeight(corridor, pts, options, true, 680));
    EXPECT_GE(f.area.bottom - f.area.top, 149);
  }
  // A value longer than any reading (a damaged workbook) neither shrinks
  // the other values nor makes parts of a few columns: it is left out.
  auto damaged = pts;
  damaged[70].shownText = "21474836.47";
  EXPECT_EQ(surveyPictureParts(corridor, damaged, {}, false, 680, 880).size(), parts.size());
  PlanOptions first;
  first.part = parts[0];
  const Drawing d = drawSurveyPlan(corridor, damaged, first, 680, surveyPictureHeight(corridor, damaged, first, false, 680));
  const PictureFrame f = pictureFrame(corridor, damaged, first, false, 680, d.height);
  const auto labels = textsInside(d, f.area, kBlack);
  EXPECT_TRUE(std::none_of(labels.begin(), labels.end(), [](const DrawOp* op) { return op->text == "21474836.47"; }));
  EXPECT_GT(labels.size(), 100u);
  // A small room stays whole.
  const PlanLayout office{4, 3, 0.5, 3, 3};
  const auto room = gridPoints(office, "", [](int, int) { return 500.0; });
  EXPECT_EQ(surveyPictureParts(office, room, {}, false, 680, 880), std::vector<AreaPart>{AreaPart{}});
  EXPECT_EQ(surveyPictureParts(office, room, {}, true, 680, 880), std::vector<AreaPart>{AreaPart{}});
}

TEST(SurveyPictures, FindThePointUnderAClickInAPart) {
  const PlanLayout corridor{20, 1.8, 0, 66, 6};
  const auto pts = gridPoints(corridor, "", [](int, int) { return 100.0; });
  PlanOptions options;
  options.part = {10, 0, 14, 1.8};
  const PictureFrame f = pictureFrame(corridor, pts, options, false, 640, 300);
  const PlanPoint& p = pts[size_t(2 * 66 + 40)];  // row 3, column 41, x = 12.27 m
  EXPECT_EQ(surveyPointAt(corridor, pts, options, false, 640, 300, f.px(p.place.x) + 2, f.py(p.place.y) - 2),
            p.place.number);
  EXPECT_EQ(surveyPointAt(corridor, pts, options, false, 640, 300, 2, 2), 0);
}

// Layouts no survey has (a workbook may hold anything until it is checked)
// draw nothing rather than take all memory, and areas of any size draw a
// ruler of a few ticks.
TEST(SurveyPictures, StayBoundedWhateverTheLayout) {
  const auto measured = points({{PointState::Measured, 200}, {PointState::Measured, 600}, {PointState::Measured, 200},
                                {PointState::Measured, 300}});
  const struct {
    const char* what;
    PlanLayout layout;
  } cases[] = {
      {"100000 x 100000 points", {4, 3, 0, 100000, 100000}},
      {"a grid beyond the int range", {4, 3, 0, 2147483647, 2147483647}},
      {"an area of 1e12 m", {1e12, 1e12, 0, 2, 2}},
      {"an area of 1e300 m by 1e-300 m", {1e300, 1e-300, 0, 2, 2}},
      {"an area of 1e-320 m", {1e-320, 1e-320, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    PlanOptions options;
    const Drawing plan = drawSurveyPlan(c.layout, measured, options, 600, 400);
    const Drawing map = drawSurveyMap(c.layout, measured, options, 600, 400);
    EXPECT_LT(plan.ops.size(), 500u) << c.what;
    EXPECT_LT(map.ops.size(), 500u) << c.what;
    EXPECT_EQ(surveyPointAt(c.layout, measured, options, true, 600, 400, 300, 200) >= 0, true) << c.what;
  }
}

TEST(PlanLuxText, KeepsThreeSignificantDigitsOrWholeLux) {
  EXPECT_EQ(planLuxText(1234.4), "1234");
  EXPECT_EQ(planLuxText(99.96), "100");
  EXPECT_EQ(planLuxText(12.34), "12.3");
  EXPECT_EQ(planLuxText(3.456), "3.46");
}

}  // namespace
}  // namespace lmv
