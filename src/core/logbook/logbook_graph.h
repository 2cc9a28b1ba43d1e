#pragma once
// The graph of a logbook: each meter a curve of its own colour on one time
// axis (local time), a legend naming the meters shown, the value axis up to
// the highest reading in view, levels drawn across and a selection shaded
// behind. A pixel column of many samples is drawn from the extremes the
// logbook keeps (per block and per run of 128 samples, each at its own
// time), so a frame costs about the same at any zoom over a year; where a
// column holds few samples, they are decoded and drawn one by one, breaking
// at gaps and at samples without a reading.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/span_graph.h"
#include "draw/drawing.h"
#include "logbook/logbook.h"

namespace lmv {

// The colour of the meter of that index (repeating after eight).
Rgb meterColour(size_t meter);

struct LogbookGraphRequest {
  int width = 800;
  int height = 400;
  int64_t startMilliseconds = 0;  // the view
  int64_t endMilliseconds = 0;
  std::vector<bool> shown;  // per meter; missing entries are shown
  std::optional<std::pair<int64_t, int64_t>> selection;
  std::vector<GraphLevel> levels;
  std::string luxCaption;
  std::string timeCaption;
  std::string noValuesText;
  bool notes = true;  // the notes of the meters shown (and of all meters) as marks
};

// A note's mark on the graph, in pixels: a line at its start with a flag
// and its number at the top of the plot, a band along the top over its
// span. number counts the logbook's notes in time order from 1, as the
// report's table of notes does.
struct NoteMark {
  const LogEvent* note = nullptr;
  int number = 0;
  int left = 0;   // the start's column
  int right = 0;  // the end's column (left for a note at a time)
};
// The marks of the notes that meet the request's view, in time order.
std::vector<NoteMark> logbookNoteMarks(const Logbook& book, const LogbookGraphRequest& request);
// The number of each note of the book as logbookNoteMarks gives it.
std::vector<std::pair<const LogEvent*, int>> numberedNotes(const Logbook& book);

// The plot area of the request's graph (as the recording's graph has it,
// with room for the levels' labels on its right).
PixelRect logbookGraphPlot(const LogbookGraphRequest& request);

Drawing drawLogbookGraph(const Logbook& book, const LogbookGraphRequest& request);

// Whether a column of that many samples is drawn from the kept extremes.
inline constexpr size_t kDecodedColumnSamples = 4 * kChunkSamples;

}  // namespace lmv
