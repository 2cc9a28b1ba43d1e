// One frame of the analysis window's graph while zooming and panning over a
// run of 1,048,576 samples: the view moved as a wheel notch or an arrow key
// moves it, the visible part drawn from the summary pyramid, and the
// drawing painted into an 800 × 600 image, as the widget does every frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "analysis/recording_series.h"
#include "analysis/span_graph.h"
#include "analysis/time_view.h"
#include "bench_support.h"
#include "render/drawing_painter.h"

namespace lmv::bench {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

void AnalysisViewFrame(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  RecordingSeries series(0.1);
  series.follow(runOf(n));
  SpanGraphRequest request;
  request.width = kWidth;
  request.height = kHeight;
  request.levels = {{500, {0, 90, 200}, "500 lx"}, {1500, {0, 90, 200}, "1500 lx"}};
  TimeView view;
  const PixelRect plot = spanGraphPlot(request);
  view.setPlot(plot.left, plot.right - plot.left);
  view.setBounds(*series.firstDays(), *series.lastDays());
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  // Zoom in by wheel notches towards a point left of the centre, pan a
  // while, zoom out again: every frame a different view.
  uint64_t frame = 0;
  for (auto _ : state) {
    const uint64_t phase = frame++ % 60;
    if (phase < 20) {
      view.zoomAt(plot.left + 0.4 * (plot.right - plot.left), 0.8);
    } else if (phase < 40) {
      view.panKey(phase < 30 ? -1 : +1);
    } else {
      view.zoomAt(plot.left + 0.6 * (plot.right - plot.left), 1.25);
    }
    SpanGraphView part;
    part.startDays = view.start();
    part.endDays = view.end();
    part.selection = std::pair{view.timeAt(300), view.timeAt(420)};
    QPainter painter(&image);
    render::drawDrawing(painter, drawSpanGraphView(series, part, request));
  }
  state.counters["n"] = static_cast<double>(n);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("AnalysisViewFrame", AnalysisViewFrame)->Arg(1048576)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace lmv::bench
