// A year of logging at one sample a second: two meters (63 million samples)
// and one, generated into real logbook files once per run. Measured: bytes
// a sample on disk, opening the logbook, statistics and exposure of spans
// of the year, a graph frame while zooming and panning (drawn and painted at
// 800 x 600), appending a sample, a commit, and the memory of a log that
// runs on.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "analysis/time_view.h"
#include "bench_support.h"
#include "logbook/logbook.h"
#include "logbook/logbook_graph.h"
#include "logbook/logbook_statistics.h"
#include "logbook/logbook_writer.h"
#include "render/drawing_painter.h"

namespace lmv::bench {
namespace {

constexpr int64_t kYearStart = 1767225600000;  // 2026-01-01T00:00:00Z
constexpr int64_t kSecondsPerYear = 365LL * 86400;
constexpr double kPi = 3.14159265358979323846;

size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The meter's range for a light, as automatic ranging picks it, and the
// value code it shows.
LogSample sampleOf(int64_t t, double lux) {
  static constexpr double kTop[] = {0, 19.99, 199.9, 1999, 19999, 199999};
  static constexpr double kScale[] = {1, 100, 10, 1, 1, 1};
  int range = 1;
  while (range < 5 && lux > kTop[range]) ++range;
  return {t, static_cast<int32_t>(std::lround(lux * kScale[range])), static_cast<uint8_t>(range), 0};
}

// Outdoors: daylight with the seasons and drifting clouds. Indoors: a
// gallery lit from 9 to 18 with a little daylight through a blind.
class YearSource {
 public:
  explicit YearSource(bool outdoor, uint32_t seed) : outdoor_(outdoor), rng_(seed) {}

  LogSample at(int64_t second) {
    const double day = static_cast<double>(second) / 86400.0;
    const double hour = std::fmod(static_cast<double>(second) / 3600.0, 24.0);
    const double season = 0.6 + 0.4 * std::cos(2 * kPi * (day - 172) / 365.0);
    const double sun = std::max(0.0, std::sin(kPi * (hour - 6.0) / 12.0));
    cloud_ = std::clamp(cloud_ + (static_cast<double>(rng_() % 2001) - 1000.0) * 2e-5, 0.2, 1.0);
    double lux = 0;
    if (outdoor_) {
      lux = 80000.0 * season * sun * cloud_;
    } else {
      const bool open = hour >= 9.0 && hour < 18.0;
      lux = (open ? 150.0 : 0.4) + 30.0 * season * sun * cloud_ + static_cast<double>(rng_() % 3) * 0.1;
    }
    // Read up to 150 ms after the tick, as a meter's pass lands.
    const int64_t t = kYearStart + second * 1000 + static_cast<int64_t>(rng_() % 150);
    return sampleOf(t, lux);
  }

 private:
  bool outdoor_;
  std::mt19937 rng_;
  double cloud_ = 0.7;
};

struct YearFile {
  std::string path;
  uint64_t samples = 0;
  double bytesPerSample = 0;
  double generateSeconds = 0;
};

// The logbook of a year of meters meters, made on first use.
const YearFile& yearOf(int meters) {
  static std::map<int, YearFile> made;
  if (auto it = made.find(meters); it != made.end()) return it->second;
  YearFile f;
  f.path = (benchFolder() / ("year-" + std::to_string(meters) + ".lxlg")).string();
  std::filesystem::remove(f.path);
  const auto started = std::chrono::steady_clock::now();
  {
    auto writer = LogbookWriter::open(f.path);
    if (!writer) std::abort();
    std::vector<int64_t> ids;
    std::vector<YearSource> sources;
    for (int m = 0; m < meters; ++m) {
      ids.push_back(*writer.value()->meter({m % 2, "Y000000" + std::to_string(m), "1.00"}, m ? "gallery" : "outdoor"));
      sources.emplace_back(m == 0, 20260101 + m);
    }
    for (int64_t s = 0; s < kSecondsPerYear; ++s) {
      for (int m = 0; m < meters; ++m) writer.value()->append(ids[m], sources[m].at(s), 1000);
      // A commit an hour: the blocks come out the same as with one a second.
      if (s % 3600 == 3599 && writer.value()->commit()) std::abort();
    }
    if (writer.value()->close()) std::abort();
  }
  f.generateSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  f.samples = static_cast<uint64_t>(kSecondsPerYear) * meters;
  f.bytesPerSample = static_cast<double>(std::filesystem::file_size(f.path)) / static_cast<double>(f.samples);
  return made[meters] = f;
}

void LogbookOpen(benchmark::State& state) {
  const YearFile& year = yearOf(static_cast<int>(state.range(0)));
  size_t index = 0;
  for (auto _ : state) {
    auto book = Logbook::open(year.path);
    if (!book) state.SkipWithError(book.error().message().c_str());
    index = 0;
    for (size_t m = 0; book && m < book.value()->meterCount(); ++m) index += book.value()->series(m).memoryBytes();
  }
  state.counters["samples"] = static_cast<double>(year.samples);
  state.counters["B_per_sample"] = year.bytesPerSample;
  state.counters["file_MB"] = year.bytesPerSample * static_cast<double>(year.samples) / 1e6;
  state.counters["index_MB"] = static_cast<double>(index) / 1e6;
  state.counters["generated_s"] = year.generateSeconds;
}

std::unique_ptr<Logbook> openYear(int meters) {
  auto book = Logbook::open(yearOf(meters).path);
  if (!book) std::abort();
  return std::move(book.value());
}

// Statistics and exposure of a span anywhere in the year, of any length,
// for every meter: each iteration another span.
void LogbookSpanStatistics(benchmark::State& state) {
  const auto book = openYear(static_cast<int>(state.range(0)));
  std::mt19937_64 rng(7);
  double checksum = 0;
  for (auto _ : state) {
    const int64_t a = kYearStart + static_cast<int64_t>(rng() % (kSecondsPerYear * 1000));
    const int64_t b = kYearStart + static_cast<int64_t>(rng() % (kSecondsPerYear * 1000));
    for (size_t m = 0; m < book->meterCount(); ++m) {
      const LogSummary s = book->series(m).summary(std::min(a, b), std::max(a, b));
      checksum += s.luxHours + s.mean().value_or(0) + s.standardDeviation().value_or(0);
    }
  }
  benchmark::DoNotOptimize(checksum);
}

// The whole year's statistics of one meter with the median, percentiles and
// the time above a threshold, which read every sample.
void LogbookYearFullStatistics(benchmark::State& state) {
  const auto book = openYear(static_cast<int>(state.range(0)));
  const double thresholds[] = {150.0};
  for (auto _ : state) {
    const auto s = logSpanStatistics(book->series(0), INT64_MIN, INT64_MAX, thresholds);
    benchmark::DoNotOptimize(s->ranks->median);
  }
}

// One frame of the graph while zooming in by wheel notches, panning, and
// zooming out again, over the whole year: drawn and painted at 800 x 600.
void LogbookGraphFrame(benchmark::State& state) {
  const auto book = openYear(static_cast<int>(state.range(0)));
  constexpr int kWidth = 800, kHeight = 600;
  LogbookGraphRequest request;
  request.width = kWidth;
  request.height = kHeight;
  request.levels = {{150, kThresholdColour, "150 lx"}};
  // The view counts in days from the first sample, as the window's does.
  const double first = static_cast<double>(*book->firstMilliseconds());
  const double last = static_cast<double>(*book->lastMilliseconds());
  TimeView view;
  const PixelRect plot = logbookGraphPlot(request);
  view.setPlot(plot.left, plot.right - plot.left);
  view.setBounds(0, (last - first) / 86400000.0);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  uint64_t frame = 0;
  for (auto _ : state) {
    const uint64_t phase = frame++ % 90;
    if (phase < 30) {
      view.zoomAt(plot.left + 0.4 * (plot.right - plot.left), 0.7);
    } else if (phase < 60) {
      view.panKey(phase < 45 ? -1 : +1);
    } else {
      view.zoomAt(plot.left + 0.6 * (plot.right - plot.left), 1.0 / 0.7);
    }
    request.startMilliseconds = static_cast<int64_t>(first + view.start() * 86400000.0);
    request.endMilliseconds = static_cast<int64_t>(first + view.end() * 86400000.0);
    request.selection = std::pair{static_cast<int64_t>(first + view.timeAt(300) * 86400000.0),
                                  static_cast<int64_t>(first + view.timeAt(420) * 86400000.0)};
    QPainter painter(&image);
    render::drawDrawing(painter, drawLogbookGraph(*book, request));
  }
}

// Appending a sample of each of two meters to a log that has run for a
// year: in memory until the commit (measured apart, below).
void LogbookAppend(benchmark::State& state) {
  const std::string path = (benchFolder() / "append.lxlg").string();
  std::filesystem::remove(path);
  auto writer = LogbookWriter::open(path);
  if (!writer) std::abort();
  const int64_t a = *writer.value()->meter({0, "A0000001", "1.00"}, "");
  const int64_t b = *writer.value()->meter({1, "B0000002", "1.00"}, "");
  YearSource outdoor(true, 1), indoor(false, 2);
  int64_t second = 0;
  for (auto _ : state) {
    writer.value()->append(a, outdoor.at(second), 1000);
    writer.value()->append(b, indoor.at(second), 1000);
    ++second;
    if (second % 1024 == 0) {
      state.PauseTiming();
      if (writer.value()->commit()) std::abort();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
  writer.value()->close();
}

// The commit of one second of two meters (their open blocks and an event),
// synced to the disk as the log does it once a second.
void LogbookCommitSecond(benchmark::State& state) {
  const std::string path = (benchFolder() / "commit.lxlg").string();
  std::filesystem::remove(path);
  auto writer = LogbookWriter::open(path);
  if (!writer) std::abort();
  const int64_t a = *writer.value()->meter({0, "A0000001", "1.00"}, "");
  const int64_t b = *writer.value()->meter({1, "B0000002", "1.00"}, "");
  YearSource outdoor(true, 1), indoor(false, 2);
  int64_t second = 0;
  for (auto _ : state) {
    writer.value()->append(a, outdoor.at(second), 1000);
    writer.value()->append(b, indoor.at(second), 1000);
    ++second;
    if (writer.value()->commit()) std::abort();
  }
  writer.value()->close();
}

// The memory of a log as it runs on: after 8 and after 32 days of two
// meters (commits every 1,024 seconds; the memory does not depend on how
// often, only the disk writes do). It grows until SQLite's page cache of
// the writer (2 MB) is full, in the first day, and stays there.
void LogbookLogMemory(benchmark::State& state) {
  for (auto _ : state) {
    const std::string path = (benchFolder() / "memory.lxlg").string();
    std::filesystem::remove(path);
    const size_t before = heapInUse();
    auto writer = LogbookWriter::open(path);
    if (!writer) std::abort();
    const int64_t a = *writer.value()->meter({0, "A0000001", "1.00"}, "");
    const int64_t b = *writer.value()->meter({1, "B0000002", "1.00"}, "");
    YearSource outdoor(true, 1), indoor(false, 2);
    std::map<int64_t, double> heap;
    for (int64_t s = 0; s < 32 * 86400; ++s) {
      writer.value()->append(a, outdoor.at(s), 1000);
      writer.value()->append(b, indoor.at(s), 1000);
      if (s % 1024 == 1023 && writer.value()->commit()) std::abort();
      if (s == 8 * 86400 - 1 || s == 32 * 86400 - 1) heap[s] = static_cast<double>(heapInUse() - before) / 1e6;
    }
    state.counters["heap_MB_8_days"] = heap[8 * 86400 - 1];
    state.counters["heap_MB_32_days"] = heap[32 * 86400 - 1];
    state.counters["sqlite_MB"] = static_cast<double>(sqlite3_memory_used()) / 1e6;
    state.counters["writer_kB"] = static_cast<double>(writer.value()->memoryBytes()) / 1e3;
    writer.value()->close();
  }
}

const bool registered = [] {
  for (const int meters : {1, 2}) {
    benchmark::RegisterBenchmark("LogbookOpen", LogbookOpen)->Arg(meters)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("LogbookSpanStatistics", LogbookSpanStatistics)
        ->Arg(meters)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LogbookGraphFrame", LogbookGraphFrame)->Arg(meters)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("LogbookYearFullStatistics", LogbookYearFullStatistics)
      ->Arg(2)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("LogbookAppend", LogbookAppend)->Arg(2)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("LogbookCommitSecond", LogbookCommitSecond)->Arg(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LogbookLogMemory", LogbookLogMemory)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);
  return true;
}();

}  // namespace
}  // namespace lmv::bench
