#pragma once
// The pieces the survey's plan and map are drawn with: their colours, the
// marks of a point's state, hatching, the area with its rulers and edges,
// labels and the legend.
#include <functional>
#include <string>
#include <vector>

#include "draw/drawing.h"
#include "survey/picture_frame.h"

namespace lmv::picture {

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBand{226, 226, 226};  // the border band, not measured
inline constexpr Rgb kOutline{0, 0, 0};
inline constexpr Rgb kCellLine{200, 200, 200};
inline constexpr Rgb kRuler{90, 90, 90};
inline constexpr Rgb kOpen{140, 140, 140};
inline constexpr Rgb kMeasured{30, 30, 30};
inline constexpr Rgb kBelow{215, 25, 28};
inline constexpr Rgb kObstructed{200, 100, 0};
inline constexpr Rgb kSelected{0, 90, 200};
inline constexpr Rgb kDoubtful{235, 140, 0};
inline constexpr Rgb kIsolux{35, 35, 35};
inline constexpr Rgb kHatchOpen{190, 190, 190};
inline constexpr Rgb kHatchSkipped{150, 150, 150};
inline constexpr Rgb kEmptyEdge{170, 170, 170};
inline constexpr Rgb kLuminaire{40, 40, 40};

// Pixels and rectangles of them; texts in the Plain face.
int pixel(double v);
PixelRect rectOf(double left, double top, double right, double bottom);
bool empty(const PixelRect& r);
PixelRect intersect(const PixelRect& a, const PixelRect& b);
void outline(Drawing& d, const PixelRect& r, Rgb c, bool dotted = false);
void text(Drawing& d, const PixelRect& r, std::string t, TextAlign a, Rgb c, int pixels);
// A label of the plan in box, on a white ground as wide as its letters, so
// that the cell lines and the area's edge do not run through them.
void label(Drawing& d, const PixelRect& box, std::string t, Rgb c, int pixels);
std::vector<PointF> circle(double x, double y, double r);

// The marks of a point's state, centred at (x, y), r the point's radius.
void ringMark(Drawing& d, double x, double y, double r, Rgb c);
void dotMark(Drawing& d, double x, double y, double r, Rgb c);
void skippedMark(Drawing& d, double x, double y, double r, Rgb c);  // ∅
void obstructedMark(Drawing& d, double x, double y, double r);      // ×
// The box a mark of radius r covers, its pen included.
PixelRect markBox(double x, double y, double r);

// Diagonal lines across r, spaced so that neighbouring cells continue the
// pattern: rising ("/") or falling ("\").
void hatch(Drawing& d, const PixelRect& r, Rgb c, bool rising, int spacing = 8);

// A value in lux in the plan's unit.
double inUnit(double lux, PlanUnit unit);

// The size of the grid's cells in metres.
struct Cells {
  double width = 0, height = 0;
  explicit Cells(const PlanLayout& l)
      : width((l.length - 2 * l.border) / l.columns), height((l.width - 2 * l.border) / l.rows) {}
};

// An escape route's lines across strip, the part of the route drawn there,
// y giving the pixel row of a place metres across the route (width wide,
// kept with rows rows): the centre line solid and, where the band's points
// were measured, the central band's edges dotted. A line outside the strip
// is left out. And a luminaire over the route: a triangle pointing down to
// its tip at (x, tipY).
void routeLines(Drawing& d, const PixelRect& strip, double width, int rows, const std::function<double(double)>& y);
void luminaireMark(Drawing& d, double x, double tipY);
inline constexpr int kLuminaireHeight = 11;

// The area's part with its border band, and rulers along the top and left
// in metres, ticks about every 48 pixels at a round step. The measured
// rectangle's part in pixels.
PixelRect drawArea(Drawing& d, const PlanLayout& l, const PictureFrame& f);

// The part's outline: the area's own edges solid, the edges where the part
// cuts the area dotted (the area goes on there).
void drawOutline(Drawing& d, const PlanLayout& l, const PictureFrame& f);

// The legend's entries, each mark beside its text.
void drawLegend(Drawing& d, const PictureFrame& f);

// A note that the values are too small to write at this size: at the end
// of the legend's last row, else above the area, where it covers nothing.
void hiddenValuesNote(Drawing& d, const PictureFrame& f, const std::string& note);

}  // namespace lmv::picture
