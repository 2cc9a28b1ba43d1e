/*
 * Reads a logbook's meters, blocks and events from its SQLite file into memory and answers span
 * queries from that index. load reads everything inside one read transaction, checks each block
 * row against its neighbours, and decodes open blocks, whose stored summaries do not exist yet. It
 * then recomputes over-range exposure and builds, for each series, a pyramid of summaries over
 * aligned groups of blocks. summary merges pyramid pieces for the whole blocks of a span with
 * summaries of the decoded samples in its two end blocks. Decoded blocks are kept in an LRU cache
 * shared by the series, and cacheMutex_ both guards that cache and lets only one thread at a time
 * use the connection.
 */
#include "logbook/logbook.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "logbook/logbook_schema.h"
#include "logbook/sql_statement.h"

namespace lmv {
namespace {

// The upper limits a block row may hold for its sample count and its interval; a row beyond them
// is refused as damaged.
constexpr uint32_t kMostBlockSamples = 1u << 16;
constexpr int64_t kLongestInterval = int64_t{1} << 40;

// Block columns by position, as kBlockColumns lists them.
enum BlockColumn {
  // The order must match kBlockColumns, since each column is read by its position in the SELECT.
  cId, cMeter, cFirst, cLast, cSamples, cInterval, cClosed, cValid, cOver, cNoValue, cNoSensor, cLuxSum,
  cLuxSquares, cMinLux, cMinMs, cMaxLux, cMaxMs, cLuxHours, cHours, cLeadLuxHours, cLeadHours, cLeadGap, cChunks
};

bool isNumber(const SqlStatement& s, int c) { return s.type(c) == SQLITE_INTEGER || s.type(c) == SQLITE_FLOAT; }

bool finiteReal(const SqlStatement& s, int c, double& out) {
  if (!isNumber(s, c)) return false;
  out = s.real(c);
  return std::isfinite(out);
}

// Only an SQLite integer passes, so a real or text value that happens to hold a whole number is
// refused.
bool wholeNumber(const SqlStatement& s, int c, int64_t low, int64_t high, int64_t& out) {
  if (s.type(c) != SQLITE_INTEGER) return false;
  out = s.integer(c);
  return out >= low && out <= high;
}

}  // namespace

std::optional<int64_t> LogSeries::firstMilliseconds() const {
  if (blocks_.empty()) return std::nullopt;
  return blocks_.front().firstMilliseconds;
}

std::optional<int64_t> LogSeries::lastMilliseconds() const {
  if (blocks_.empty()) return std::nullopt;
  return blocks_.back().lastMilliseconds;
}

// Both searches rely on the order that load enforces: the blocks of a series do not overlap and
// are in time order. Example: blocks [0,9], [10,19], [20,29] with from 12 and to 20 give a = 1,
// since block 0 ends before 12, and b = 3, so blocks 1 and 2 meet the span.
std::pair<size_t, size_t> LogSeries::blocksMeeting(int64_t from, int64_t to) const {
  const auto a = std::partition_point(blocks_.begin(), blocks_.end(),
                                      [&](const LogBlockEntry& b) { return b.lastMilliseconds < from; });
  const auto b = std::partition_point(a, blocks_.end(), [&](const LogBlockEntry& e) { return e.firstMilliseconds <= to; });
  return {static_cast<size_t>(a - blocks_.begin()), static_cast<size_t>(b - blocks_.begin())};
}

// Level 0 holds one summary for each full run of kGroup blocks; trailing blocks that do not fill a
// group stay out. Each higher level joins adjacent pairs of the level below, and a last unpaired
// summary has no parent.
void LogSeries::buildPyramid() {
  pyramid_.clear();
  std::vector<LogSummary> level;
  for (size_t g = 0; (g + 1) * kGroup <= blocks_.size(); ++g) {
    LogSummary s;
    // The group's first block goes into an empty summary, so its lead is dropped here; wholeBlocks
    // adds it when it uses the group.
    for (size_t b = g * kGroup; b < (g + 1) * kGroup; ++b) appendSummary(s, blocks_[b].summary, blocks_[b].lead);
    level.push_back(s);
  }
  size_t span = kGroup;
  while (!level.empty()) {
    std::vector<LogSummary> next;
    for (size_t j = 0; j + 1 < level.size(); j += 2) {
      LogSummary s = level[j];
      // The bridge is the lead of the first block of the right-hand piece: level span times j + 1.
      appendSummary(s, level[j + 1], blocks_[(j + 1) * span].lead);
      next.push_back(s);
    }
    pyramid_.push_back(std::move(level));
    level = std::move(next);
    span *= 2;
  }
}

// Must run before buildPyramid, since the pyramid copies the block summaries. A block is read when
// it holds over-range samples or follows one that does, because both its own exposure and its lead
// can change. Leads that were stored as gaps stay gaps.
bool LogSeries::countOverRangeAsLight() {
  for (size_t k = 0; k < blocks_.size(); ++k) {
    LogBlockEntry& e = blocks_[k];
    const bool here = e.summary.over > 0;
    const bool before = k > 0 && blocks_[k - 1].summary.over > 0;
    if (!here && !before) continue;
    const auto samples = blockSamples(k);
    if (!samples) return false;
    if (here) {
      const LogSummary s = summariseSamples(*samples, e.intervalMilliseconds);
      e.summary.luxHours = s.luxHours;
      e.summary.hours = s.hours;
    }
    if (k > 0 && !e.lead.gap) {
      const auto previous = blockSamples(k - 1);
      if (!previous) return false;
      // The lead is the step from the previous block's last sample to this block's first, judged
      // by this block's interval.
      e.lead = stepBetween(previous->back(), samples->front(), e.intervalMilliseconds);
    }
  }
  return true;
}

// Greedy cover of [first, last): at an aligned index, the widest pyramid piece that fits is used.
// Example with last 40: at 0, the 16-block piece fits, then the 32-block one, and 64 does not, so
// one piece covers 0 to 31; at 32, a 16-block piece would reach 48, so blocks 32 to 39 go one by
// one.
LogSummary LogSeries::wholeBlocks(size_t first, size_t last) const {
  LogSummary out;
  size_t i = first;
  while (i < last) {
    const LogSummary* piece = &blocks_[i].summary;
    size_t width = 1;
    if (i % kGroup == 0) {
      for (size_t k = 0; k < pyramid_.size(); ++k) {
        const size_t w = kGroup << k;
        if (i % w != 0 || i + w > last || i / w >= pyramid_[k].size()) break;
        piece = &pyramid_[k][i / w];
        width = w;
      }
    }
    // Each piece comes in by the lead of its first block; the first piece's lead is dropped
    // because out is still empty.
    appendSummary(out, *piece, blocks_[i].lead);
    i += width;
  }
  return out;
}

LogSummary LogSeries::summary(int64_t from, int64_t to) const {
  LogSummary out;
  if (from > to) return out;
  auto [a, b] = blocksMeeting(from, to);
  const auto inside = [&](size_t k) {
    return blocks_[k].firstMilliseconds >= from && blocks_[k].lastMilliseconds <= to;
  };
  const auto partial = [&](size_t k) -> std::optional<LogSummary> {
    const auto samples = blockSamples(k);
    if (!samples) return std::nullopt;
    const auto lo = std::partition_point(samples->begin(), samples->end(),
                                         [&](const LogSample& s) { return s.utcMilliseconds < from; });
    const auto hi = std::partition_point(lo, samples->end(), [&](const LogSample& s) { return s.utcMilliseconds <= to; });
    return summariseSamples(std::span<const LogSample>(samples->data() + (lo - samples->begin()),
                                                       static_cast<size_t>(hi - lo)),
                            blocks_[k].intervalMilliseconds);
  };
  size_t middleFirst = a, middleLast = b;
  // An end block that is only partly inside the span is summarised from its decoded samples, and
  // its step in from before the span is not counted. If it cannot be read, it adds nothing.
  if (a < b && !inside(a)) {
    if (auto p = partial(a)) appendSummary(out, *p, {});
    middleFirst = a + 1;
  }
  std::optional<LogSummary> tail;
  // With only one block, which the first branch handled, middleFirst already equals b, so the same
  // block is not summarised twice.
  if (middleFirst < b && !inside(b - 1)) {
    tail = partial(b - 1);
    middleLast = b - 1;
  }
  // The lead of the first whole block is the step from the partial first block's last sample, if
  // that block is in out.
  if (middleFirst < middleLast) appendSummary(out, wholeBlocks(middleFirst, middleLast), blocks_[middleFirst].lead);
  if (tail) appendSummary(out, *tail, blocks_[b - 1].lead);
  return out;
}

// The lock is released while the block is decoded, because readBlock takes the same non-recursive
// mutex. After decoding, a block that another thread cached meanwhile keeps its cached copy, and
// this copy is returned uncached. A decoded block whose first or last time disagrees with the
// index is treated as unreadable.
std::shared_ptr<const std::vector<LogSample>> LogSeries::blockSamples(size_t b) const {
  const LogBlockEntry& e = blocks_.at(b);
  {
    std::lock_guard lock(logbook_->cacheMutex_);
    const auto it = logbook_->cacheIndex_.find(e.id);
    if (it != logbook_->cacheIndex_.end()) {
      // Moves the hit to the front, so the back of the list is the least recently used block,
      // evicted at 371.
      logbook_->cache_.splice(logbook_->cache_.begin(), logbook_->cache_, it->second);
      return it->second->second;
    }
  }
  auto samples = std::make_shared<std::vector<LogSample>>();
  if (!logbook_->readBlock(e.id, e.samples, *samples) || samples->front().utcMilliseconds != e.firstMilliseconds ||
      samples->back().utcMilliseconds != e.lastMilliseconds)
    return nullptr;
  std::lock_guard lock(logbook_->cacheMutex_);
  if (logbook_->cacheIndex_.count(e.id) == 0) {
    logbook_->cache_.emplace_front(e.id, samples);
    logbook_->cacheIndex_[e.id] = logbook_->cache_.begin();
    if (logbook_->cache_.size() > Logbook::kCachedBlocks) {
      logbook_->cacheIndex_.erase(logbook_->cache_.back().first);
      logbook_->cache_.pop_back();
    }
  }
  return samples;
}

bool LogSeries::forEachSample(int64_t from, int64_t to,
                              const std::function<void(const LogSample&, int64_t)>& visit) const {
  if (from > to) return true;
  const auto [a, b] = blocksMeeting(from, to);
  for (size_t k = a; k < b; ++k) {
    const auto samples = blockSamples(k);
    if (!samples) return false;
    for (const LogSample& s : *samples) {
      if (s.utcMilliseconds < from) continue;
      // Samples are in time order within a block, so the first one past to ends that block.
      if (s.utcMilliseconds > to) break;
      visit(s, blocks_[k].intervalMilliseconds);
    }
  }
  return true;
}

// Counts the capacity of the index vectors only: neither the block cache nor the heap memory
// inside the entries.
size_t LogSeries::memoryBytes() const {
  size_t bytes = blocks_.capacity() * sizeof(LogBlockEntry) + chunks_.capacity() * sizeof(ChunkExtremes);
  for (const auto& level : pyramid_) bytes += level.capacity() * sizeof(LogSummary);
  return bytes;
}

Logbook::~Logbook() {
  // The prepared statement goes before the connection it belongs to.
  readData_.reset();
}

LogbookResult<std::unique_ptr<Logbook>> Logbook::open(const std::string& path) {
  auto file = LogbookFile::openForReading(path);
  if (!file) return file.error();
  std::unique_ptr<Logbook> book(new Logbook(std::move(file.value())));
  if (auto refused = book->load()) return *refused;
  return book;
}

// The statement is reset before binding and again after the step, so it holds no read open on the
// file between calls. A decoded count other than the expected one is a failure.
bool Logbook::readBlock(int64_t blockId, uint32_t samples, std::vector<LogSample>& out) const {
  std::lock_guard lock(cacheMutex_);  // one reader of the connection at a time
  out.clear();
  if (!readData_) readData_ = std::make_unique<SqlStatement>(file_->db(), "SELECT data FROM block_data WHERE block_id = ?");
  SqlStatement& s = *readData_;
  s.reset();
  s.bind(1, blockId);
  const bool ok = s.step() == SQLITE_ROW && s.type(0) == SQLITE_BLOB && decodeBlock(s.blob(0), out, samples) &&
                  out.size() == samples;
  s.reset();
  return ok;
}

// Names are searched before serials, so a name equal to another meter's serial finds the named
// meter; the first match wins.
std::optional<size_t> Logbook::findMeter(const std::string& nameOrSerial) const {
  for (size_t i = 0; i < series_.size(); ++i)
    if (series_[i]->meter().name == nameOrSerial) return i;
  for (size_t i = 0; i < series_.size(); ++i)
    if (series_[i]->meter().serial == nameOrSerial) return i;
  return std::nullopt;
}

std::optional<int64_t> Logbook::firstMilliseconds() const {
  std::optional<int64_t> t;
  for (const auto& s : series_)
    if (auto f = s->firstMilliseconds()) t = t ? std::min(*t, *f) : *f;
  return t;
}

std::optional<int64_t> Logbook::lastMilliseconds() const {
  std::optional<int64_t> t;
  for (const auto& s : series_)
    if (auto l = s->lastMilliseconds()) t = t ? std::max(*t, *l) : *l;
  return t;
}

// Events come in time order, with ties broken by id. A null meter_id marks an event of the whole
// logbook. laterMeters decides whether an event of a meter not in meterIndex is skipped or makes
// the logbook damaged.
std::optional<LogbookError> Logbook::readEvents(const std::unordered_map<int64_t, size_t>& meterIndex,
                                                bool laterMeters) {
  sqlite3* db = file_->db();
  events_.clear();
  SqlStatement s(db, "SELECT id, meter_id, kind, at_ms, until_ms, text, value FROM event ORDER BY at_ms, id");
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    LogEvent e;
    e.id = s.integer(0);
    if (!s.isNull(1)) {
      if (meterIndex.count(s.integer(1)) == 0) {
        // A meter the log added after this reading was made.
        if (laterMeters) continue;
        return file_->damaged("event " + std::to_string(e.id) + " of no meter");
      }
      e.meterId = s.integer(1);
    }
    if (s.type(2) != SQLITE_TEXT || s.type(3) != SQLITE_INTEGER || s.type(5) != SQLITE_TEXT)
      return file_->damaged("event " + std::to_string(e.id) + " is incomplete");
    e.kind = s.text(2);
    e.atMilliseconds = s.integer(3);
    if (!s.isNull(4)) {
      if (s.type(4) != SQLITE_INTEGER) return file_->damaged("event " + std::to_string(e.id) + " has no end time");
      e.untilMilliseconds = s.integer(4);
    }
    e.text = s.text(5);
    double v = 0;
    if (!s.isNull(6)) {
      if (!finiteReal(s, 6, v)) return file_->damaged("event " + std::to_string(e.id) + " has an impossible value");
      e.value = v;
    }
    events_.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) return file_->damaged(sqlite3_errmsg(db));
  return std::nullopt;
}

std::optional<LogbookError> Logbook::reloadEvents() {
  std::lock_guard lock(cacheMutex_);  // one user of the connection at a time
  std::unordered_map<int64_t, size_t> meterIndex;
  for (size_t m = 0; m < series_.size(); ++m) meterIndex[series_[m]->meter().id] = m;
  // readEvents clears events_ first, so the old list is moved out to be put back on failure.
  std::vector<LogEvent> kept = std::move(events_);
  if (auto refused = readEvents(meterIndex, true)) {
    events_ = std::move(kept);
    return refused;
  }
  return std::nullopt;
}

std::optional<LogbookError> Logbook::load() {
  sqlite3* db = file_->db();
  // One snapshot of the whole logbook, even while a log writes it.
  if (!sqlExec(db, "BEGIN")) return file_->damaged(sqlite3_errmsg(db));
  // Ends the read transaction on every return path, including each damaged return below.
  struct EndRead {
    sqlite3* db;
    ~EndRead() { sqlExec(db, "COMMIT"); }
  } endRead{db};
  const auto damaged = [&](const std::string& what) { return file_->damaged(what); };
  std::unordered_map<int64_t, size_t> meterIndex;
  {
    SqlStatement s(db, "SELECT id, model, serial, firmware, name, added_ms FROM meter ORDER BY id");
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
      auto series = std::make_unique<LogSeries>();
      series->logbook_ = this;
      // Columns 1 to 4 must be text; added_ms is read as an integer without a type check.
      for (int c = 1; c <= 4; ++c)
        if (s.type(c) != SQLITE_TEXT) return damaged("meter " + std::to_string(s.integer(0)) + " has no name");
      series->meter_ = {s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5)};
      meterIndex[series->meter_.id] = series_.size();
      series_.push_back(std::move(series));
    }
    if (rc != SQLITE_DONE) return damaged(sqlite3_errmsg(db));
  }
  {
    const std::string select = std::string("SELECT ") + kBlockColumns + " FROM block ORDER BY id";
    SqlStatement s(db, select.c_str());
    int rc;
    std::vector<bool> openSeen(series_.size(), false);
    while ((rc = s.step()) == SQLITE_ROW) {
      const std::string which = "block " + std::to_string(s.integer(cId));
      const auto it = meterIndex.find(s.integer(cMeter));
      if (it == meterIndex.end()) return damaged(which + " belongs to no meter");
      LogSeries& series = *series_[it->second];
      LogBlockEntry e;
      e.id = s.integer(cId);
      int64_t samples = 0, closed = 0, gap = 0;
      // The last time must lie within kLongestBlockMilliseconds of the first, the count must be 1
      // to kMostBlockSamples, the flags must be 0 or 1, and the lead values must be finite and
      // non-negative.
      if (s.type(cFirst) != SQLITE_INTEGER || !wholeNumber(s, cLast, s.integer(cFirst),
                                                           s.integer(cFirst) + kLongestBlockMilliseconds - 1,
                                                           e.lastMilliseconds) ||
          !wholeNumber(s, cSamples, 1, kMostBlockSamples, samples) ||
          !wholeNumber(s, cInterval, 0, kLongestInterval, e.intervalMilliseconds) ||
          !wholeNumber(s, cClosed, 0, 1, closed) || !wholeNumber(s, cLeadGap, 0, 1, gap) ||
          !finiteReal(s, cLeadLuxHours, e.lead.luxHours) || !finiteReal(s, cLeadHours, e.lead.hours) ||
          e.lead.luxHours < 0 || e.lead.hours < 0)
        return damaged(which + " has impossible times or counts");
      e.firstMilliseconds = s.integer(cFirst);
      e.samples = static_cast<uint32_t>(samples);
      e.lead.gap = gap != 0;
      // A block may start at the time its predecessor ended, since equal times are allowed, but
      // not before it.
      if (!series.blocks_.empty() && e.firstMilliseconds < series.blocks_.back().lastMilliseconds)
        return damaged(which + " lies before the block it follows");
      // Only the last block of a meter may be open.
      if (openSeen[it->second]) return damaged(which + " follows a block that is still open");
      std::vector<ChunkExtremes> chunks;
      if (closed) {
        LogSummary& m = e.summary;
        int64_t counts[4] = {};
        for (int c = 0; c < 4; ++c)
          if (!wholeNumber(s, cValid + c, 0, samples, counts[c])) return damaged(which + " has impossible counts");
        if (counts[0] + counts[1] + counts[2] + counts[3] != samples) return damaged(which + " miscounts its samples");
        m.samples = static_cast<uint64_t>(samples);
        m.valid = static_cast<uint64_t>(counts[0]);
        m.over = static_cast<uint64_t>(counts[1]);
        m.noValue = static_cast<uint64_t>(counts[2]);
        m.noSensor = static_cast<uint64_t>(counts[3]);
        m.firstMilliseconds = e.firstMilliseconds;
        m.lastMilliseconds = e.lastMilliseconds;
        if (!finiteReal(s, cLuxSum, m.luxSum) || !finiteReal(s, cLuxSquares, m.luxSquares) || m.luxSquares < 0 ||
            !finiteReal(s, cLuxHours, m.luxHours) || !finiteReal(s, cHours, m.hours) || m.luxHours < 0 ||
            m.hours < 0 || m.hours * 3600000.0 > static_cast<double>(e.lastMilliseconds - e.firstMilliseconds) + 1)
          return damaged(which + " has an impossible summary");
        if (m.valid > 0) {
          LogExtreme low, high;
          if (!finiteReal(s, cMinLux, low.lux) || !finiteReal(s, cMaxLux, high.lux) || low.lux > high.lux ||
              !wholeNumber(s, cMinMs, e.firstMilliseconds, e.lastMilliseconds, low.utcMilliseconds) ||
              !wholeNumber(s, cMaxMs, e.firstMilliseconds, e.lastMilliseconds, high.utcMilliseconds))
            return damaged(which + " has impossible extremes");
          m.minimum = low;
          m.maximum = high;
        } else if (!s.isNull(cMinLux) || !s.isNull(cMaxLux)) {
          return damaged(which + " has extremes without readings");
        }
        if (s.type(cChunks) != SQLITE_BLOB ||
            !decodeChunks(s.blob(cChunks), e.samples, e.lastMilliseconds - e.firstMilliseconds, chunks))
          return damaged(which + " has unreadable extremes");
      } else {
        // An open block (a log writes it, or was killed): its summary
        // comes from its samples.
        openSeen[it->second] = true;
        std::vector<LogSample> decoded;
        if (!readBlock(e.id, e.samples, decoded) || decoded.front().utcMilliseconds != e.firstMilliseconds ||
            decoded.back().utcMilliseconds != e.lastMilliseconds)
          return damaged(which + " has unreadable samples");
        // An open block is summarised from its decoded samples. Its lead is still the one stored
        // in its row.
        e.summary = summariseSamples(decoded, e.intervalMilliseconds);
        chunks = chunkExtremes(decoded);
      }
      // Records where this block's chunks start in the series' chunk list before appending them.
      e.firstChunk = static_cast<uint32_t>(series.chunks_.size());
      e.chunkCount = static_cast<uint32_t>(chunks.size());
      series.chunks_.insert(series.chunks_.end(), chunks.begin(), chunks.end());
      series.sampleCount_ += e.samples;
      series.blocks_.push_back(e);
    }
    if (rc != SQLITE_DONE) return damaged(sqlite3_errmsg(db));
  }
  if (auto refused = readEvents(meterIndex, false)) return refused;
  for (auto& series : series_) {
    if (!series->countOverRangeAsLight()) return damaged("a block with over-range samples cannot be read");
    series->blocks_.shrink_to_fit();
    series->chunks_.shrink_to_fit();
    series->buildPyramid();
  }
  return std::nullopt;
}

}  // namespace lmv
