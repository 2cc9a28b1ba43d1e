#pragma once
// The graph of a span of a recording for the report and the analysis
// window: the readings in lux against their real times, each pixel column
// drawn from its lowest to its highest sample so that no peak of a long span
// is lost, value and time axes with their labels, and levels (thresholds, a
// limiting illuminance) drawn across as lines, labelled in the margin right
// of the plot so that no label hides the curve or another label. The curve
// breaks where the recording has a gap (exposure_steps.h) or a sample holds
// no reading; over-range samples are marked along the plot's top edge.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/timed_reading.h"
#include "draw/drawing.h"

namespace lmv {

class RecordingSeries;

// The colours of the levels: a threshold of the user's, the CIE 157
// limiting illuminance.
inline constexpr Rgb kThresholdColour{0, 90, 200};
inline constexpr Rgb kLimitColour{200, 110, 0};
// The mark of over-range samples along the plot's top edge.
inline constexpr Rgb kOverColour{150, 0, 150};

// A level drawn across the plot, labelled at its right end.
struct GraphLevel {
  double lux = 0.0;
  Rgb color;
  std::string label;
};

struct SpanGraphRequest {
  int width = 680;
  int height = 320;
  double recordIntervalSeconds = 1.0;  // decides which steps are gaps
  std::vector<GraphLevel> levels;
  std::string luxCaption;  // over the value axis
  std::string timeCaption;  // under the time axis
  std::string noValuesText;  // in the plot when the span holds no reading
  std::string overText;      // the over-range mark's legend, shown when marks are drawn
};

// Where the graph puts a value and a time: the plot's area and its two
// scales, lux 0 at the plot's bottom edge and topLux at its top.
struct SpanGraphScale {
  PixelRect plot;
  double topLux = 10.0;
  double luxStep = 2.0;  // between the labels of the value axis
  double startDays = 0.0, endDays = 0.0;  // the times at the plot's left and right edges
  bool hasTimes = false;

  double y(double lux) const;
  double x(double days) const;
  // The pixel column of a time, within the plot.
  int column(double days) const;
};

SpanGraphScale spanGraphScale(std::span<const TimedReading> readings, size_t first, size_t last,
                              const SpanGraphRequest& request);

Drawing drawSpanGraph(std::span<const TimedReading> readings, size_t first, size_t last,
                      const SpanGraphRequest& request);

// The same of bare records, their times placed at the request's interval.
SpanGraphScale spanGraphScale(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request);
Drawing drawSpanGraph(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request);

// The plot's area in a graph of the request's size, with room on its right
// for the levels' labels.
PixelRect spanGraphPlot(const SpanGraphRequest& request);

// Where each level's label stands: its top edge, in the order of the
// levels. Labels keep their lines' heights where they can, and move apart
// (and back inside the graph) where they would touch.
std::vector<int> levelLabelTops(const SpanGraphScale& scale, const SpanGraphRequest& request);

// Each level's line across the plot and its label in the margin on the
// right, joined to its line by a short leader where it had to move.
void drawGraphLevels(Drawing& d, const SpanGraphScale& scale, const SpanGraphRequest& request);

// A part of a recording as the analysis window shows it: the samples whose
// times lie in [startDays, endDays] across the whole plot, the value axis up
// to their highest reading, the selection shaded behind the curve. A pixel
// column of many samples is drawn from its lowest to its highest one as the
// summary pyramid finds them, so that a view costs about one span query a
// column however many samples it covers; a column of few samples is drawn
// sample by sample, breaking at gaps as drawSpanGraph does.
struct SpanGraphView {
  double startDays = 0.0, endDays = 0.0;
  std::optional<std::pair<double, double>> selection;  // days
};

SpanGraphScale spanGraphViewScale(const RecordingSeries& series, const SpanGraphView& view,
                                  const SpanGraphRequest& request);

Drawing drawSpanGraphView(const RecordingSeries& series, const SpanGraphView& view, const SpanGraphRequest& request);

}  // namespace lmv
