/*
 * Keeps per-meter state in memory (the last sample, one open block and the blocks closed since the
 * last commit) and turns it into SQLite rows in commit. open first reads any existing logbook
 * through Logbook::open, then load reopens each meter's newest block when it was left unclosed.
 * append routes samples into the open block and closes it when the encoder is full, the block is
 * too long or the interval changes. commit writes closed blocks with their summary and chunk
 * extremes, writes the open block without them, and writes the queued events, all in one
 * transaction; close moves every open block to the closed list before its final commit.
 */
#include "logbook/logbook_writer.h"

#include <sqlite3.h>

#include <filesystem>

#include "base/utc_time.h"
#include "logbook/logbook.h"
#include "logbook/sql_statement.h"

namespace lmv {
namespace {

// Lets bindBlob take a std::string's bytes as a string_view without copying them.
std::string_view blobOf(const std::string& bytes) { return bytes; }

// Only indexes 0 and 1 are read from kModelNames; any other index is stored as the model
// "unknown".
std::string modelText(int32_t modelIndex) {
  return modelIndex == 0 || modelIndex == 1 ? kModelNames[modelIndex] : "unknown";
}

// The low byte of an extended error code is its primary code, so every kind of constraint failure
// (unique, not null and so on) counts here.
bool isConstraint(sqlite3* db) { return (sqlite3_errcode(db) & 0xff) == SQLITE_CONSTRAINT; }

}  // namespace

LogbookResult<std::unique_ptr<LogbookWriter>> LogbookWriter::open(const std::string& path) {
  // A logbook that is there is read whole first: one whose blocks
  // contradict each other is refused before anything is added to it.
  std::error_code ec;
  // The read happens only for a non-empty regular file; a missing or empty path goes straight to
  // openForWriting. The !ec test comes after file_size, so an error from either call skips the
  // read.
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec) {
    auto reading = Logbook::open(path);
    if (!reading) return reading.error();
  }
  auto file = LogbookFile::openForWriting(path);
  if (!file) return file.error();
  std::unique_ptr<LogbookWriter> writer(new LogbookWriter(std::move(file.value())));
  // When load fails, the writer is dropped before it is returned, so the caller gets only the
  // error.
  if (auto failed = writer->load()) return *failed;
  return writer;
}

LogbookWriter::~LogbookWriter() { close(); }

// operator[] makes an empty state for an unknown id, so any call with a new id creates its entry.
LogbookWriter::MeterState& LogbookWriter::state(int64_t meterId) { return meters_[meterId]; }

// Only each meter's newest block (by first_ms, ties by id) is read. It gives the meter's last
// sample, so append's clock check carries across runs, and it is reopened when its closed column
// is 0.
std::optional<LogbookError> LogbookWriter::load() {
  sqlite3* db = file_->db();
  std::vector<int64_t> ids;
  {
    SqlStatement s(db, "SELECT id FROM meter ORDER BY id");
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) ids.push_back(s.integer(0));
    if (rc != SQLITE_DONE) return file_->damaged(sqlite3_errmsg(db));
  }
  bool reopened = false;
  for (const int64_t meterId : ids) {
    MeterState& st = state(meterId);
    SqlStatement s(db,
                   "SELECT b.id, b.closed, b.samples, b.interval_ms, d.data FROM block b JOIN block_data d "
                   "ON d.block_id = b.id WHERE b.meter_id = ? ORDER BY b.first_ms DESC, b.id DESC LIMIT 1");
    s.bind(1, meterId);
    const int rc = s.step();
    if (rc == SQLITE_DONE) continue;
    if (rc != SQLITE_ROW) return file_->damaged(sqlite3_errmsg(db));
    std::vector<LogSample> samples;
    // A block that decodes to a different count than its samples column is reported as damage
    // rather than used.
    if (!decodeBlock(s.blob(4), samples) || samples.size() != static_cast<size_t>(s.integer(2)))
      return file_->damaged("the samples of block " + std::to_string(s.integer(0)) + " cannot be read");
    st.last = samples.back();
    // Nothing more is needed from a closed block; only its last sample is kept.
    if (s.integer(1) != 0) continue;
    // A log that was killed left this block open: it is closed as it stands
    // and the meter's next sample starts a new one.
    Block block;
    block.id = s.integer(0);
    // The encoder is rebuilt by adding the decoded samples again. The block goes on the closed
    // list with its id kept, so the commit below updates its rows in place, through writeBlock's
    // UPDATE branch, with closed set and the summary filled.
    block.encoder = BlockEncoder(s.integer(3));
    for (const LogSample& sample : samples) block.encoder.add(sample);
    block.samples = std::move(samples);
    block.written = false;
    st.full.push_back(std::move(block));
    reopened = true;
  }
  // Something is written only when a block was reopened; commit finds it because its written flag
  // is false.
  if (reopened) return commit();
  return std::nullopt;
}

// The meter is looked up by model text and serial. A found meter gets its firmware updated and
// keeps its stored name when name is empty; a constraint failure on the update or the insert is
// returned as NameTaken.
LogbookResult<int64_t> LogbookWriter::meter(const MeterIdentity& identity, const std::string& name) {
  sqlite3* db = file_->db();
  const std::string model = modelText(identity.modelIndex);
  std::optional<int64_t> id;
  std::string storedName;
  {
    SqlStatement s(db, "SELECT id, name FROM meter WHERE model = ? AND serial = ?");
    s.bind(1, model).bind(2, identity.serialNumberText);
    const int rc = s.step();
    if (rc == SQLITE_ROW) {
      id = s.integer(0);
      storedName = s.text(1);
    } else if (rc != SQLITE_DONE) {
      return file_->writeFailed();
    }
  }
  if (id) {
    SqlStatement s(db, "UPDATE meter SET firmware = ?, name = ? WHERE id = ?");
    s.bind(1, identity.firmwareVersionText).bind(2, name.empty() ? storedName : name).bind(3, *id);
    if (!s.run()) {
      if (isConstraint(db)) return LogbookError{LogbookProblem::NameTaken, {name, path()}};
      return file_->writeFailed();
    }
    // Called for its side effect: the meter gets an entry in meters_ before its first sample.
    state(*id);
    return *id;
  }
  // A new meter given no name takes its serial number as its name.
  const std::string given = name.empty() ? identity.serialNumberText : name;
  SqlStatement s(db, "INSERT INTO meter(model, serial, firmware, name, added_ms) VALUES (?, ?, ?, ?, ?)");
  s.bind(1, model).bind(2, identity.serialNumberText).bind(3, identity.firmwareVersionText).bind(4, given);
  s.bind(5, utcMillisecondsNow());
  if (!s.run()) {
    if (isConstraint(db)) return LogbookError{LogbookProblem::NameTaken, {given, path()}};
    return file_->writeFailed();
  }
  // The id of the row just inserted on this connection.
  const int64_t newId = sqlite3_last_insert_rowid(db);
  state(newId);
  return newId;
}

std::vector<LogMeter> LogbookWriter::meters() const {
  std::vector<LogMeter> out;
  SqlStatement s(file_->db(), "SELECT id, model, serial, firmware, name, added_ms FROM meter ORDER BY id");
  while (s.step() == SQLITE_ROW)
    out.push_back({s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5)});
  return out;
}

// Example: with the last sample at 10 000 ms, a sample stamped 9 400 ms adds one clock event with
// value 600 and is stored at 10 000. Later samples before 10 000 are also stored at 10 000 with no
// new event, and the first at or after 10 000 clears clockBehind.
int64_t LogbookWriter::append(int64_t meterId, LogSample sample, int64_t intervalMilliseconds) {
  MeterState& st = state(meterId);
  if (st.last && sample.utcMilliseconds < st.last->utcMilliseconds) {
    // One event for each step back, not one per sample until the clock has
    // caught up again.
    if (!st.clockBehind) {
      LogEvent back;
      back.meterId = meterId;
      back.kind = std::string(log_event::kClock);
      back.atMilliseconds = st.last->utcMilliseconds;
      back.value = static_cast<double>(st.last->utcMilliseconds - sample.utcMilliseconds);
      back.text = "the clock went back";
      events_.push_back(std::move(back));
    }
    st.clockBehind = true;
    sample.utcMilliseconds = st.last->utcMilliseconds;
  } else {
    st.clockBehind = false;
  }
  // The open block moves to the closed list when its encoder is full, when the new sample is
  // kLongestBlockMilliseconds or more after the block's first sample, or when the interval
  // differs; a negative interval is compared as 0.
  if (st.open && (st.open->encoder.full() ||
                  sample.utcMilliseconds - st.open->samples.front().utcMilliseconds >= kLongestBlockMilliseconds ||
                  st.open->encoder.intervalMilliseconds() != std::max<int64_t>(0, intervalMilliseconds))) {
    st.full.push_back(std::move(*st.open));
    st.open.reset();
  }
  if (!st.open) {
    st.open.emplace();
    st.open->encoder = BlockEncoder(intervalMilliseconds);
    // A block that follows an earlier sample records the step from that sample as its lead. A
    // meter's first block keeps the default lead {0, 0, true}.
    if (st.last) st.open->lead = stepBetween(*st.last, sample, intervalMilliseconds);
  }
  st.open->encoder.add(sample);
  st.open->samples.push_back(sample);
  // written false marks the open block for the next commit; pending_ counts the samples since the
  // last successful commit.
  st.open->written = false;
  st.last = sample;
  ++pending_;
  return sample.utcMilliseconds;
}

void LogbookWriter::addEvent(LogEvent event) { events_.push_back(std::move(event)); }

std::optional<LogSample> LogbookWriter::lastSample(int64_t meterId) const {
  const auto it = meters_.find(meterId);
  return it == meters_.end() ? std::nullopt : it->second.last;
}

// Inserts the block when its id is 0 and updates it otherwise. The summary columns and chunks are
// filled only for a closed block and bound NULL for an open one; first_ms and the lead columns are
// written only on insert.
bool LogbookWriter::writeBlock(int64_t meterId, Block& block, bool closed) {
  sqlite3* db = file_->db();
  const std::vector<LogSample>& samples = block.samples;
  const int64_t interval = block.encoder.intervalMilliseconds();
  std::optional<LogSummary> summary;
  std::string chunks;
  if (closed) {
    summary = summariseSamples(samples, interval);
    chunks = encodeChunks(chunkExtremes(samples));
  }
  // Binds the twelve summary columns from position at: four counts, the sum, the squares, the
  // minimum and maximum (value and time), lux-hours and hours. A summary with a minimum is taken
  // to have a maximum too; without one, the four extreme columns are NULL.
  const auto bindSummary = [&](SqlStatement& s, int at) {
    if (!summary) {
      // Twelve NULLs, at positions at to at + 11.
      for (int i = 0; i < 11; ++i) s.bindNull(at + i);
      s.bindNull(at + 11);
      return;
    }
    const LogSummary& m = *summary;
    s.bind(at, static_cast<int64_t>(m.valid))
        .bind(at + 1, static_cast<int64_t>(m.over))
        .bind(at + 2, static_cast<int64_t>(m.noValue))
        .bind(at + 3, static_cast<int64_t>(m.noSensor))
        .bind(at + 4, m.luxSum)
        .bind(at + 5, m.luxSquares);
    if (m.minimum) {
      s.bind(at + 6, m.minimum->lux).bind(at + 7, m.minimum->utcMilliseconds);
      s.bind(at + 8, m.maximum->lux).bind(at + 9, m.maximum->utcMilliseconds);
    } else {
      for (int i = 6; i < 10; ++i) s.bindNull(at + i);
    }
    s.bind(at + 10, m.luxHours);
    s.bind(at + 11, m.hours);
  };
  // Insert positions: 1 to 6 are the block's header, 7 to 18 the summary, 19 to 21 the lead and 22
  // the chunks. The data blob goes to block_data in a second insert, keyed by the new id.
  if (block.id == 0) {
    SqlStatement s(db,
                   "INSERT INTO block(meter_id, first_ms, last_ms, samples, interval_ms, closed, valid, over, no_value, "
                   "no_sensor, lux_sum, lux_squares, min_lux, min_ms, max_lux, max_ms, lux_hours, hours, "
                   "lead_lux_hours, lead_hours, lead_gap, chunks) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, meterId)
        .bind(2, samples.front().utcMilliseconds)
        .bind(3, samples.back().utcMilliseconds)
        .bind(4, static_cast<int64_t>(samples.size()))
        .bind(5, interval)
        .bind(6, int64_t{closed});
    bindSummary(s, 7);
    s.bind(19, block.lead.luxHours).bind(20, block.lead.hours).bind(21, int64_t{block.lead.gap});
    if (closed) {
      s.bindBlob(22, chunks);
    } else {
      s.bindNull(22);
    }
    if (!s.run()) return false;
    block.id = sqlite3_last_insert_rowid(db);
    SqlStatement d(db, "INSERT INTO block_data(block_id, data) VALUES (?, ?)");
    d.bind(1, block.id).bindBlob(2, blobOf(block.encoder.bytes()));
    return d.run();
  }
  // Update positions: 1 to 3 are the header, 4 to 15 the summary, 16 the chunks and 17 the id.
  SqlStatement s(db,
                 "UPDATE block SET last_ms = ?, samples = ?, closed = ?, valid = ?, over = ?, no_value = ?, "
                 "no_sensor = ?, lux_sum = ?, lux_squares = ?, min_lux = ?, min_ms = ?, max_lux = ?, max_ms = ?, "
                 "lux_hours = ?, hours = ?, chunks = ? WHERE id = ?");
  s.bind(1, samples.back().utcMilliseconds).bind(2, static_cast<int64_t>(samples.size())).bind(3, int64_t{closed});
  bindSummary(s, 4);
  if (closed) {
    s.bindBlob(16, chunks);
  } else {
    s.bindNull(16);
  }
  s.bind(17, block.id);
  if (!s.run()) return false;
  SqlStatement d(db, "UPDATE block_data SET data = ? WHERE block_id = ?");
  d.bindBlob(1, blobOf(block.encoder.bytes())).bind(2, block.id);
  return d.run();
}

// Returns at once after close, or when no event, closed block or unwritten open block waits. BEGIN
// IMMEDIATE takes the write lock at the start of the transaction.
std::optional<LogbookError> LogbookWriter::commit() {
  if (closed_) return std::nullopt;
  bool work = !events_.empty();
  for (const auto& [id, st] : meters_) work = work || !st.full.empty() || (st.open && !st.open->written);
  if (!work) return std::nullopt;
  sqlite3* db = file_->db();
  if (!sqlExec(db, "BEGIN IMMEDIATE")) return file_->writeFailed();
  // Ids given by this transaction are taken back if it fails.
  std::vector<Block*> inserted;
  // On a failure, the ids given to rows inserted in this transaction are set back to 0, so the
  // next attempt inserts those blocks again instead of updating rows that were never kept. Blocks
  // and events stay queued because they are cleared only after COMMIT.
  const auto fail = [&] {
    LogbookError error = file_->writeFailed();
    for (Block* b : inserted) b->id = 0;
    return error;
  };
  for (auto& [meterId, st] : meters_) {
    for (Block& block : st.full) {
      const bool fresh = block.id == 0;
      if (!writeBlock(meterId, block, true)) return fail();
      // These pointers stay valid because nothing is added to full or open while the transaction
      // runs.
      if (fresh) inserted.push_back(&block);
    }
    if (st.open && !st.open->written) {
      const bool fresh = st.open->id == 0;
      if (!writeBlock(meterId, *st.open, false)) return fail();
      if (fresh) inserted.push_back(&*st.open);
    }
  }
  for (const LogEvent& e : events_) {
    SqlStatement s(db, "INSERT INTO event(meter_id, kind, at_ms, until_ms, text, value) VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(1, e.meterId).bind(2, e.kind).bind(3, e.atMilliseconds).bind(4, e.untilMilliseconds).bind(5, e.text);
    s.bind(6, e.value);
    if (!s.run()) return fail();
  }
  if (!sqlExec(db, "COMMIT")) return fail();
  // Only after COMMIT succeeds are the closed blocks dropped, the open blocks marked written, and
  // the events and the pending count cleared.
  for (auto& [meterId, st] : meters_) {
    st.full.clear();
    if (st.open) st.open->written = true;
  }
  events_.clear();
  pending_ = 0;
  return std::nullopt;
}

// Each open block moves to full with written false, so commit writes it as closed with its
// summary. closed_ is set only after the commit succeeds, so a failed close can be called again,
// and the destructor tries again too.
std::optional<LogbookError> LogbookWriter::close() {
  if (closed_) return std::nullopt;
  for (auto& [meterId, st] : meters_) {
    if (!st.open) continue;
    st.open->written = false;
    st.full.push_back(std::move(*st.open));
    st.open.reset();
  }
  if (auto failed = commit()) return failed;
  closed_ = true;
  file_->closeWriting();
  return std::nullopt;
}

// Counts capacities, not sizes, of each block's samples and encoder bytes, plus the events'
// vector. Heap memory held inside the events' strings is not counted.
size_t LogbookWriter::memoryBytes() const {
  size_t bytes = 0;
  for (const auto& [id, st] : meters_) {
    const auto blockBytes = [](const Block& b) {
      return b.samples.capacity() * sizeof(LogSample) + b.encoder.bytes().capacity();
    };
    if (st.open) bytes += blockBytes(*st.open);
    for (const Block& b : st.full) bytes += blockBytes(b);
  }
  return bytes + events_.capacity() * sizeof(LogEvent);
}

}  // namespace lmv
