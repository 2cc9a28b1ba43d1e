#pragma once
// Reading a logbook: its meters and events, and per meter the index of its
// blocks held in memory (times, summaries, the extremes of every run of
// kChunkSamples), so that the statistics and exposure of any span come from
// a few dozen summaries plus the samples of its two end blocks, and a graph
// of any zoom from the extremes, whatever the length of the log. Samples
// themselves are decoded only where a span or a view needs them. Every value
// read is checked: a logbook whose blocks contradict each other is refused
// as damaged. The logbook is read as it stood when it was opened, also while
// a log goes on writing it.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "logbook/block_codec.h"
#include "logbook/log_summary.h"
#include "logbook/logbook_error.h"
#include "logbook/logbook_file.h"
#include "logbook/logbook_records.h"
#include "logbook/sql_statement.h"

namespace lmv {

class Logbook;

// One block as the reader keeps it.
struct LogBlockEntry {
  int64_t id = 0;
  int64_t firstMilliseconds = 0;
  int64_t lastMilliseconds = 0;
  uint32_t samples = 0;
  int64_t intervalMilliseconds = 0;
  LogSummary summary;
  LogStep lead;             // from the meter's previous sample into this block
  uint32_t firstChunk = 0;  // the block's chunks in the series' chunk list
  uint32_t chunkCount = 0;
};

// One meter's samples over the whole log.
class LogSeries {
 public:
  const LogMeter& meter() const { return meter_; }
  const std::vector<LogBlockEntry>& blocks() const { return blocks_; }
  const std::vector<ChunkExtremes>& chunks() const { return chunks_; }
  uint64_t sampleCount() const { return sampleCount_; }
  std::optional<int64_t> firstMilliseconds() const;
  std::optional<int64_t> lastMilliseconds() const;

  // The summary of the samples whose times lie in [from, to].
  LogSummary summary(int64_t fromMilliseconds, int64_t toMilliseconds) const;
  // Calls visit for each sample in [from, to], in time order, with the
  // interval of its block (which decides whether the step to it is a gap).
  // False when a block cannot be read (the logbook changed or is damaged).
  bool forEachSample(int64_t fromMilliseconds, int64_t toMilliseconds,
                     const std::function<void(const LogSample&, int64_t intervalMilliseconds)>& visit) const;
  // The decoded samples of block b (from a cache of recently used blocks);
  // null when it cannot be read.
  std::shared_ptr<const std::vector<LogSample>> blockSamples(size_t b) const;

  // The blocks [first, last) whose times meet [from, to].
  std::pair<size_t, size_t> blocksMeeting(int64_t fromMilliseconds, int64_t toMilliseconds) const;
  // Bytes held in memory for the index.
  size_t memoryBytes() const;

 private:
  friend class Logbook;
  LogSummary wholeBlocks(size_t first, size_t last) const;
  // Works out again from their samples the exposure of the blocks that hold
  // over-range samples and of the steps into and out of them, so that
  // logbooks written when over range was left out of the exposure are read
  // as those written since. False when such a block cannot be read.
  bool countOverRangeAsLight();
  void buildPyramid();

  const Logbook* logbook_ = nullptr;
  LogMeter meter_;
  std::vector<LogBlockEntry> blocks_;
  std::vector<ChunkExtremes> chunks_;
  uint64_t sampleCount_ = 0;
  // pyramid_[k][j] summarises blocks [j * kGroup << k, (j + 1) * kGroup << k).
  static constexpr size_t kGroup = 16;
  std::vector<std::vector<LogSummary>> pyramid_;
};

class Logbook {
 public:
  static LogbookResult<std::unique_ptr<Logbook>> open(const std::string& path);
  ~Logbook();
  Logbook(const Logbook&) = delete;
  Logbook& operator=(const Logbook&) = delete;

  const std::string& path() const { return file_->path(); }
  size_t meterCount() const { return series_.size(); }
  const LogSeries& series(size_t meter) const { return *series_[meter]; }
  // The meter of that name, or of that serial number.
  std::optional<size_t> findMeter(const std::string& nameOrSerial) const;
  const std::vector<LogEvent>& events() const { return events_; }
  // Reads the events again (notes added, edited or removed since): the
  // samples stay as they were read. On failure the events stay as they were.
  std::optional<LogbookError> reloadEvents();
  // The first and last sample times over every meter.
  std::optional<int64_t> firstMilliseconds() const;
  std::optional<int64_t> lastMilliseconds() const;
  // The samples of one block, read from the file; false when they cannot be.
  bool readBlock(int64_t blockId, uint32_t samples, std::vector<LogSample>& out) const;

 private:
  explicit Logbook(std::unique_ptr<LogbookFile> file) : file_(std::move(file)) {}
  std::optional<LogbookError> load();
  std::optional<LogbookError> readEvents(const std::unordered_map<int64_t, size_t>& meterIndex, bool laterMeters);

  friend class LogSeries;
  std::unique_ptr<LogbookFile> file_;
  std::vector<std::unique_ptr<LogSeries>> series_;
  std::vector<LogEvent> events_;
  // Decoded blocks most recently used, by block id.
  static constexpr size_t kCachedBlocks = 512;
  mutable std::mutex cacheMutex_;
  mutable std::list<std::pair<int64_t, std::shared_ptr<const std::vector<LogSample>>>> cache_;
  mutable std::unordered_map<int64_t, decltype(cache_)::iterator> cacheIndex_;
  // The block read, prepared once (under cacheMutex_).
  mutable std::unique_ptr<SqlStatement> readData_;
};

}  // namespace lmv
