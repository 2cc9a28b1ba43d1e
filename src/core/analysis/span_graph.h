#pragma once
// The graph of a span of a recording for the report and the analysis
// window: the samples in lux against time, each pixel column drawn from its
// lowest to its highest sample so that no peak of a long span is lost,
// value and time axes with their labels, and levels (thresholds, a limiting
// illuminance) drawn across as lines. The curve breaks where the recording
// has a gap (exposure_steps.h) or a sample holds no reading.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "draw/drawing.h"
#include "record/record_data.h"

namespace lmv {

class RecordingSeries;

// The colours of the levels: a threshold of the user's, the CIE 157
// limiting illuminance.
inline constexpr Rgb kThresholdColour{0, 90, 200};
inline constexpr Rgb kLimitColour{200, 110, 0};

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

SpanGraphScale spanGraphScale(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request);

Drawing drawSpanGraph(const RecordArray& records, size_t first, size_t last, const SpanGraphRequest& request);

// The plot's area in a graph of the given size.
PixelRect spanGraphPlot(int width, int height);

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
