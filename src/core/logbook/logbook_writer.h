#pragma once
// Writing a logbook: samples of each meter gathered into blocks in memory
// and committed, with the events, in one transaction whenever commit() is
// called (the logger does so at least once a second), so that what was
// committed survives a killed program or a power cut. A block closes when
// it is full; its summary and extremes are written then. Memory stays flat
// however long the log runs: an open block per meter, nothing else.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/meter_identity.h"
#include "logbook/block_codec.h"
#include "logbook/log_summary.h"
#include "logbook/logbook_error.h"
#include "logbook/logbook_file.h"
#include "logbook/logbook_records.h"

namespace lmv {

class LogbookWriter {
 public:
  // Makes the logbook or continues it: blocks a killed log left open are
  // closed first.
  static LogbookResult<std::unique_ptr<LogbookWriter>> open(const std::string& path);
  ~LogbookWriter();
  LogbookWriter(const LogbookWriter&) = delete;
  LogbookWriter& operator=(const LogbookWriter&) = delete;

  const std::string& path() const { return file_->path(); }
  bool created() const { return file_->created(); }

  // The meter's id: the one of its model and serial number (renamed when a
  // new name is given), else a new meter named name (default: its serial
  // number). Committed at once.
  LogbookResult<int64_t> meter(const MeterIdentity& identity, const std::string& name);
  std::vector<LogMeter> meters() const;

  // A sample of the meter, kept until the next commit. A time before the
  // meter's last sample (the clock set back) is stored as that sample's
  // time, and the step back is an event. Returns the time stored.
  int64_t append(int64_t meterId, LogSample sample, int64_t intervalMilliseconds);
  void addEvent(LogEvent event);
  // The meter's latest sample, committed or not.
  std::optional<LogSample> lastSample(int64_t meterId) const;
  size_t pendingSamples() const { return pending_; }

  // Everything appended and added since the last commit, in one
  // transaction; on failure nothing of it is lost from memory and the next
  // commit tries again.
  std::optional<LogbookError> commit();
  // Closes every open block, commits and folds the write-ahead log into the
  // file. The writer takes nothing more afterwards.
  std::optional<LogbookError> close();

  // Bytes the writer holds for its open blocks.
  size_t memoryBytes() const;

 private:
  struct Block {
    // Written out: clang cannot default-construct a nested class with member
    // initializers while the enclosing class is incomplete.
    Block() {}
    int64_t id = 0;  // 0 until inserted
    BlockEncoder encoder;
    std::vector<LogSample> samples;
    LogStep lead{0.0, 0.0, true};
    bool written = true;  // nothing new since the last commit
  };
  struct MeterState {
    std::optional<LogSample> last;
    std::optional<Block> open;
    std::vector<Block> full;  // closed since the last commit
    bool clockBehind = false;  // samples take the last time until the clock passes it
  };

  explicit LogbookWriter(std::unique_ptr<LogbookFile> file) : file_(std::move(file)) {}
  std::optional<LogbookError> load();
  bool writeBlock(int64_t meterId, Block& block, bool closed);
  MeterState& state(int64_t meterId);

  std::unique_ptr<LogbookFile> file_;
  std::map<int64_t, MeterState> meters_;
  std::vector<LogEvent> events_;
  size_t pending_ = 0;
  bool closed_ = false;
};

}  // namespace lmv
