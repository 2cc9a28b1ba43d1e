// Logbook files from anywhere: any file is refused or read whole; a logbook
// that opens gives every span's statistics, its samples, its graph and its
// CSV, and can be continued by a log, without a crash or a hang.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "logbook/logbook.h"
#include "logbook/logbook_csv.h"
#include "logbook/logbook_graph.h"
#include "logbook/logbook_statistics.h"
#include "logbook/logbook_writer.h"

namespace {

// The temporary folder is made by mkdtemp on the first call and reused for every input of the
// process; if it cannot be made, the run aborts.
const std::string& folder() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lmv-fuzz-logbook-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder() + "/site.lxlg";
  std::error_code ignored;
  // Removes the file and any files with these suffixes, so nothing from the previous input carries
  // over; the error_code keeps a missing file from throwing.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
  {
    // The scope closes the stream, so all bytes are written before the file is opened.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    auto opened = lmv::Logbook::open(path);
    if (!opened) {
      // A refusal must carry a message.
      if (opened.error().message().empty()) std::abort();
      return 0;
    }
    const lmv::Logbook& book = *opened.value();
    const double thresholds[] = {100.0};
    std::vector<size_t> meters;
    for (size_t m = 0; m < book.meterCount(); ++m) {
      meters.push_back(m);
      const lmv::LogSeries& series = book.series(m);
      uint64_t samples = 0;
      series.forEachSample(INT64_MIN, INT64_MAX, [&](const lmv::LogSample&, int64_t) { ++samples; });
      const lmv::LogSummary whole = series.summary(INT64_MIN, INT64_MAX);
      // A summary over all time can never report more samples than the series holds.
      if (whole.samples > series.sampleCount()) std::abort();
      // A span one ms inside each end; with a single sample the bounds cross, which tests an
      // inverted range.
      if (const auto first = series.firstMilliseconds()) series.summary(*first + 1, *series.lastMilliseconds() - 1);
      lmv::logSpanStatistics(series, INT64_MIN, INT64_MAX, thresholds, lmv::Responsivity::High);
    }
    if (const auto first = book.firstMilliseconds()) {
      lmv::LogbookGraphRequest graph;
      graph.width = 320;
      graph.height = 200;
      graph.startMilliseconds = *first;
      graph.endMilliseconds = *book.lastMilliseconds();
      lmv::drawLogbookGraph(book, graph);
    }
    lmv::LogbookCsvRequest csv;
    csv.meters = meters;
    lmv::makeLogbookCsv(book, csv, [](std::string_view) { return true; });
  }
  // After the book's scope has closed it, the same file is reopened for writing and one sample is
  // appended.
  auto writer = lmv::LogbookWriter::open(path);
  if (writer) {
    auto id = writer.value()->meter({0, "F0000001", "1.00"}, "");
    if (id) writer.value()->append(*id, {1767225600000, 500, 3, 0}, 1000);
    writer.value()->close();
  }
  return 0;
}
