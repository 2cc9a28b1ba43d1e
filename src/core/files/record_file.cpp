/*
 * Encodes and decodes the record file as one fixed sequence: header text, version, the fields
 * headerFields lists, a record count, the raw 32-byte samples, then the fields graphFields lists.
 * The same two field lists run with Writer when encoding and with Reader or PrefixReader when
 * decoding, so a change to the order applies to both directions at once. Decoding runs in stages:
 * prefix, size check, records, tail. decodeRecordFile chains the stages over bytes held in memory,
 * and each stage returns an outcome that stops the chain unless it is Read. The tail stage ends
 * with makeRecordFileConsistent, and the copy helpers at the end move settings and header between
 * the contents and AppSettings.
 */
#include "files/record_file.h"

#include <algorithm>
#include <cstring>
#include <cstdint>

#include "base/archive.h"
#include "base/settings.h"
#include "base/program_version.h"
#include "monitor/range_table.h"

namespace lmv {
namespace {

// A date is its status (4 bytes) followed by its value (8 bytes), 12 bytes in all;
// PrefixReader::date relies on that size.
void writeDate(ArchiveWriter& w, const OleDate& date) {
  w.writeInt32(date.status);
  w.writeDouble(date.value);
}

// Reads the two parts in the order writeDate writes them; a short read shows only in the reader's
// failed flag, which the caller checks.
OleDate readDate(ArchiveReader& r) {
  OleDate date;
  date.status = r.readInt32();
  date.value = r.readDouble();
  return date;
}

// Fields 3 to 45, in file order; the same list drives writing and reading.
template <typename Contents, typename Io>
void headerFields(Contents& c, Io&& io) {
  // Io is Writer, Reader or PrefixReader; every field is passed by reference, so the reading
  // variants fill the contents in place. Adding, removing or moving a line here changes the file
  // layout for writing and reading alike.
  auto& s = c.settings;
  io.int32(s.intervalMode);
  io.int32(s.totalMode);
  io.int32(s.fastIntervalIndex);
  io.int32(s.timeDisplayMode);
  io.int32(s.intervalHours);
  io.int32(s.intervalMinutes);
  io.int32(s.intervalSeconds);
  io.int32(s.dataCount);
  io.int32(s.recordHours);
  io.int32(s.recordMinutes);
  io.int32(s.recordSeconds);
  auto& h = c.header;
  io.int32(h.companyOn);
  io.text(h.companyText);
  io.int32(h.titleOn);
  io.text(h.titleText);
  io.int32(h.operatorOn);
  io.text(h.operatorText);
  io.int32(h.dateOn);
  io.text(h.dateText);
  io.int32(h.tempHumidOn);
  io.text(h.temperatureText);
  io.text(h.humidityText);
  io.int32(h.memoOn);
  io.text(h.memoText);
  io.int32(c.decimalSymbol);
  io.int32(c.listSeparator);
  io.int32(c.identity.modelIndex);
  io.text(c.identity.firmwareVersionText);
  io.text(c.identity.serialNumberText);
  auto& st = c.state;
  // This stored count is replaced by makeRecordFileConsistent with the number of samples actually
  // read; the count that sizes the samples is the separate one written after these fields.
  io.int32(st.recordCount);
  io.int32(st.runCount);
  io.date(st.baseTime);
  io.date(st.runStartTime);
  io.date(st.runStopTime);
  io.date(st.maxTime);
  io.date(st.minTime);
  io.text(st.maxText);
  io.text(st.minText);
  io.text(st.runStartText);
  io.text(st.runStopText);
  io.int32(st.maxFunctionIndex);
  io.int32(st.lastFunctionIndex);
  io.text(st.lastRangeText);
}

// Fields 48 to 62.
template <typename Contents, typename Io>
void graphFields(Contents& c, Io&& io) {
  // These fields lie after the samples, so a reader reaches them only past recordCount × 32 bytes;
  // decodeRecordFileTail reads them with a plain Reader because the tail is read whole.
  auto& g = c.graph;
  io.int32(g.axisTop);
  io.int32(g.axisBottom);
  io.int32(g.axisScale);
  io.int32(g.maxCount);
  io.int32(g.maxScale);
  io.int32(g.minCount);
  io.int32(g.minScale);
  io.int32(g.labelDecimals);
  io.text(g.extremeUnitText);
  io.int32(g.autoScale);
  io.int32(g.rescalePending);
  io.int32(g.timeSpan);
  io.int32(g.graphIntervalSeconds);
  io.int32(g.runFirstRecord);
  io.int32(g.blankFlag);
}

struct Writer {
  ArchiveWriter& w;
  void int32(int32_t v) { w.writeInt32(v); }
  void text(const std::string& v) { w.writeText(v); }
  void date(const OleDate& v) { writeDate(w, v); }
};

// Keeps assigning whatever the archive returns after a failure, so callers test r.failed() once
// after the whole list.
struct Reader {
  ArchiveReader& r;
  void int32(int32_t& v) { v = r.readInt32(); }
  void text(std::string& v) { v = r.readText(); }
  void date(OleDate& v) { v = readDate(r); }
};

// Reads like Reader and notes where the first value that could not be read
// starts and how many bytes it takes, so that a file read in pieces can be
// given exactly what is missing.
struct PrefixReader {
  ArchiveReader& r;
  // The whole buffer r reads from, needed to measure a text that r could not finish.
  std::span<const uint8_t> bytes;
  uint64_t neededEnd = 0;  // 0 while nothing failed

  // An int32 takes 4 bytes, so a failed read needs the file to reach start + 4.
  void int32(int32_t& v) {
    const size_t start = r.position();
    v = r.readInt32();
    noteFailure(start, 4);
  }
  void date(OleDate& v) {
    const size_t start = r.position();
    v = readDate(r);
    noteFailure(start, 12);
  }
  // A text has no fixed size, so its extent is measured from its length prefix. Only the first
  // failure counts: once one field is incomplete, the start of the next one is not known.
  void text(std::string& v) {
    const size_t start = r.position();
    v = r.readText();
    if (r.failed() && neededEnd == 0) neededEnd = start + textExtent(bytes.subspan(start));
  }

  void noteFailure(size_t start, uint64_t size) {
    if (r.failed() && neededEnd == 0) neededEnd = start + size;
  }

  // The bytes a text takes, its length prefix included, as far as the bytes
  // given tell (a prefix cut short: the longest prefix); UINT64_MAX for a
  // length no text can have.
  static uint64_t textExtent(std::span<const uint8_t> t) {
    // 18 bytes, the largest prefix the decoding below can consume. Returning it when the bytes run
    // out asks for enough to decode any prefix; the next attempt then measures the real length.
    constexpr uint64_t kLongestPrefix = 1 + 2 + 1 + 2 + 4 + 8;
    size_t at = 0;
    // Reads size bytes little-endian from position at, or returns false when fewer remain; at
    // never passes t.size(), so the subtraction cannot wrap.
    const auto u = [&](size_t size, uint64_t& out) {
      if (t.size() - at < size) return false;
      out = 0;
      for (size_t i = 0; i < size; ++i) out |= uint64_t{t[at + i]} << (8 * i);
      at += size;
      return true;
    };
    uint64_t length = 0;
    uint64_t word = 0;
    uint64_t unit = 1;
    // A first byte below 0xFF is the length itself: bytes 05 ... give 1 + 5 = 6.
    if (!u(1, length)) return kLongestPrefix;
    if (length == 0xFF) {
      if (!u(2, word)) return kLongestPrefix;
      // 0xFFFE marks two-byte characters: unit becomes 2 and a fresh length byte follows, e.g. FF
      // FE FF 03 gives at 4, length 3, extent 4 + 6 = 10.
      if (word == 0xFFFE) {
        unit = 2;
        if (!u(1, length)) return kLongestPrefix;
        if (length == 0xFF && !u(2, word)) return kLongestPrefix;
      }
      // A 0xFF marker followed by a word below 0xFFFF takes the word as the length (FF 10 00 gives
      // 3 + 16 = 19); a word of 0xFFFF is followed by a 4-byte length, and a 4-byte 0xFFFFFFFF by
      // an 8-byte one.
      if (length == 0xFF) {
        if (word != 0xFFFF) {
          length = word;
        } else {
          if (!u(4, length)) return kLongestPrefix;
          if (length == 0xFFFFFFFFu) {
            if (!u(8, length)) return kLongestPrefix;
            // UINT64_MAX is larger than any fileSize, so decodeRecordFilePrefix asks for no more
            // bytes and the file ends early.
            if (length > 0x7FFFFFFFu) return UINT64_MAX;
          }
        }
      }
    }
    // On this path length stays below 2^32 and unit is at most 2, so the product fits in 64 bits.
    return at + length * unit;
  }
};

// A sample lies in memory exactly as in the file (record_data.h checks
// the layout), so the samples go out and come in as one block.
static_assert(sizeof(_RECORD_DATA) == kRecordBytes);

// Clamps value into [low, high] and reports whether it moved; low must not exceed high, as
// std::clamp requires.
template <typename T>
bool clampInto(T& value, T low, T high) {
  const T clamped = std::clamp(value, low, high);
  const bool changed = clamped != value;
  value = clamped;
  return changed;
}

}  // namespace

std::vector<uint8_t> encodeRecordFile(const RecordFileContents& contents) {
  return encodeRecordFile(contents, contents.records);
}

// The count written comes from the caller, not from contents.state, so it can match the span the
// caller places between head and tail.
RecordFileFrame encodeRecordFileFrame(const RecordFileContents& contents, size_t recordCount) {
  RecordFileFrame frame;
  ArchiveWriter head;
  head.writeText(kRecordFileHeader);
  // The version written is always this program's, whatever version the contents were read with.
  head.writeInt32(kProgramVersionNumber);
  headerFields(contents, Writer{head});
  head.writeInt32(static_cast<int32_t>(recordCount));
  frame.head = head.takeBytes();
  ArchiveWriter tail;
  graphFields(contents, Writer{tail});
  frame.tail = tail.takeBytes();
  return frame;
}

// Reserves the exact final size, then appends head, the samples' raw bytes and tail in that order.
std::vector<uint8_t> encodeRecordFile(const RecordFileContents& contents, std::span<const _RECORD_DATA> records) {
  const RecordFileFrame frame = encodeRecordFileFrame(contents, records.size());
  std::vector<uint8_t> bytes;
  bytes.reserve(frame.head.size() + records.size_bytes() + frame.tail.size());
  bytes.insert(bytes.end(), frame.head.begin(), frame.head.end());
  const auto* samples = reinterpret_cast<const uint8_t*>(records.data());
  bytes.insert(bytes.end(), samples, samples + records.size_bytes());
  bytes.insert(bytes.end(), frame.tail.begin(), frame.tail.end());
  return bytes;
}

// fileSize is the size of the whole file, which may exceed bytes when the file is read in pieces.
RecordFilePrefix decodeRecordFilePrefix(std::span<const uint8_t> bytes, uint64_t fileSize,
                                        RecordFileDecodeResult& result) {
  RecordFilePrefix prefix;
  ArchiveReader r(bytes);
  // Any valid header and version lie within the first bytes.
  const std::string header = r.readText();
  // Either header text is accepted; what follows it is read the same way.
  if (r.failed() || (header != kRecordFileHeader && header != kOldRecordFileHeader)) {
    prefix.outcome = RecordFileOutcome::WrongHeader;
    return prefix;
  }
  result.version = r.readInt32();
  if (r.failed()) {
    prefix.outcome = RecordFileOutcome::EndsEarly;
    return prefix;
  }
  // A negative version stops here; any version of zero or more goes on with the same layout.
  if (result.version < 0) {
    prefix.outcome = RecordFileOutcome::NegativeVersion;
    return prefix;
  }
  // Only the fields after the version are measured for missing bytes; the header and version are
  // expected within the first bytes.
  PrefixReader reader{r, bytes};
  headerFields(result.contents, reader);
  reader.int32(prefix.recordCount);
  if (r.failed()) {
    // More bytes help only when the file has them.
    if (bytes.size() < fileSize && reader.neededEnd <= fileSize) {
      prefix.needsMoreBytes = true;
      prefix.bytesNeeded = reader.neededEnd;
    }
    prefix.outcome = RecordFileOutcome::EndsEarly;
    return prefix;
  }
  prefix.recordsOffset = r.position();
  prefix.outcome = RecordFileOutcome::Read;
  return prefix;
}

RecordFileOutcome checkRecordFileSize(uint64_t fileSize, size_t recordsOffset, int32_t recordCount) {
  if (fileSize < recordsOffset) return RecordFileOutcome::EndsEarly;
  // A zero or negative count means no records; an int32 times 32 fits in 64 bits.
  const uint64_t records = recordCount > 0 ? static_cast<uint64_t>(recordCount) * kRecordBytes : 0;
  const uint64_t after = fileSize - recordsOffset;
  // A count the remaining bytes cannot hold is a damaged file, not an
  // allocation to attempt.
  if (after < records + kRecordFileTailMinBytes) return RecordFileOutcome::EndsEarly;
  // Example: 10 records at offset 500 need a file of 877 to 4916 bytes (500 + 320 + 57, 500 + 320
  // + 4096).
  if (after > records + kRecordFileTailMaxBytes) return RecordFileOutcome::Oversized;
  return RecordFileOutcome::Read;
}

// Appends bytes.size() / 32 records and drops a remainder shorter than one record; records already
// held stay, so pieces can be added one after another.
void decodeRecords(std::span<const uint8_t> bytes, RecordArray& records) {
  const size_t count = bytes.size() / kRecordBytes;
  const size_t first = records.size();
  records.resize(first + count);
  if (count > 0) std::memcpy(records.data() + first, bytes.data(), count * kRecordBytes);
}

RecordFileOutcome decodeRecordFileTail(std::span<const uint8_t> bytes, RecordFileDecodeResult& result) {
  ArchiveReader r(bytes);
  graphFields(result.contents, Reader{r});
  if (r.failed()) return RecordFileOutcome::EndsEarly;
  // The limit keeps a file that is written out again within the tail size checkRecordFileSize
  // accepts.
  if (result.contents.graph.extremeUnitText.size() > kMaxExtremeUnitTextBytes) return RecordFileOutcome::Oversized;
  // Runs only after everything has been read, so the counts are checked against the records
  // actually held.
  result.corrected = makeRecordFileConsistent(result.contents);
  return RecordFileOutcome::Read;
}

// The whole file is in bytes, so the prefix never asks for more.
RecordFileDecodeResult decodeRecordFile(std::span<const uint8_t> bytes) {
  RecordFileDecodeResult result;
  const RecordFilePrefix prefix = decodeRecordFilePrefix(bytes, bytes.size(), result);
  result.outcome = prefix.outcome;
  if (result.outcome != RecordFileOutcome::Read) return result;
  result.outcome = checkRecordFileSize(bytes.size(), prefix.recordsOffset, prefix.recordCount);
  if (result.outcome != RecordFileOutcome::Read) return result;
  // checkRecordFileSize has made sure these bytes and the tail's minimum lie within bytes, so both
  // subspans stay in range.
  const size_t recordBytes = prefix.recordCount > 0 ? static_cast<size_t>(prefix.recordCount) * kRecordBytes : 0;
  result.contents.records.reserve(recordBytes / kRecordBytes);
  decodeRecords(bytes.subspan(prefix.recordsOffset, recordBytes), result.contents.records);
  result.outcome = decodeRecordFileTail(bytes.subspan(prefix.recordsOffset + recordBytes), result);
  return result;
}

bool makeRecordFileConsistent(RecordFileContents& contents) {
  RecordState& st = contents.state;
  GraphState& g = contents.graph;
  const int32_t n = static_cast<int32_t>(contents.records.size());
  bool changed = false;
  // recordCount follows the records actually held, not the stored count.
  if (st.recordCount != n) {
    st.recordCount = n;
    changed = true;
  }
  changed |= clampInto(st.runCount, 0, n);
  // The run's samples are runFirstRecord .. recordCount; n + 1 is an empty run.
  const int32_t lowest = n - st.runCount + 1;
  if (st.runCount > 0 ? g.runFirstRecord != lowest : (g.runFirstRecord < 1 || g.runFirstRecord > n + 1)) {
    g.runFirstRecord = st.runCount > 0 ? lowest : n + 1;
    changed = true;
  }
  // Range indexes go into 0 to kRangeCount - 1, so lookups in the range table stay inside it.
  changed |= clampInto(g.axisScale, 0, kRangeCount - 1);
  changed |= clampInto(g.maxScale, 0, kRangeCount - 1);
  changed |= clampInto(g.minScale, 0, kRangeCount - 1);
  return changed;
}

// Copies field by field; a field added to RecordSettings or RecordHeader is neither saved nor
// restored unless it is added to these four functions and to headerFields.
RecordSettings recordSettingsOf(const AppSettings& s) {
  RecordSettings r;
  r.intervalMode = s.intervalMode;
  r.totalMode = s.totalMode;
  r.fastIntervalIndex = s.fastIntervalIndex;
  r.timeDisplayMode = s.timeDisplayMode;
  r.intervalHours = s.intervalHours;
  r.intervalMinutes = s.intervalMinutes;
  r.intervalSeconds = s.intervalSeconds;
  r.dataCount = s.dataCount;
  r.recordHours = s.recordHours;
  r.recordMinutes = s.recordMinutes;
  r.recordSeconds = s.recordSeconds;
  return r;
}

RecordHeader recordHeaderOf(const AppSettings& s) {
  RecordHeader h;
  h.companyOn = s.companyOn;
  h.companyText = s.companyText;
  h.titleOn = s.titleOn;
  h.titleText = s.titleText;
  h.operatorOn = s.operatorOn;
  h.operatorText = s.operatorText;
  h.dateOn = s.dateOn;
  h.dateText = s.dateText;
  h.tempHumidOn = s.tempHumidOn;
  h.temperatureText = s.temperatureText;
  h.humidityText = s.humidityText;
  h.memoOn = s.memoOn;
  h.memoText = s.memoText;
  return h;
}

// The reverse of recordSettingsOf, applied when a file has been read.
void storeRecordSettings(AppSettings& s, const RecordSettings& r) {
  s.intervalMode = r.intervalMode;
  s.totalMode = r.totalMode;
  s.fastIntervalIndex = r.fastIntervalIndex;
  s.timeDisplayMode = r.timeDisplayMode;
  s.intervalHours = r.intervalHours;
  s.intervalMinutes = r.intervalMinutes;
  s.intervalSeconds = r.intervalSeconds;
  s.dataCount = r.dataCount;
  s.recordHours = r.recordHours;
  s.recordMinutes = r.recordMinutes;
  s.recordSeconds = r.recordSeconds;
}

void storeRecordHeader(AppSettings& s, const RecordHeader& h) {
  s.companyOn = h.companyOn;
  s.companyText = h.companyText;
  s.titleOn = h.titleOn;
  s.titleText = h.titleText;
  s.operatorOn = h.operatorOn;
  s.operatorText = h.operatorText;
  s.dateOn = h.dateOn;
  s.dateText = h.dateText;
  s.tempHumidOn = h.tempHumidOn;
  s.temperatureText = h.temperatureText;
  s.humidityText = h.humidityText;
  s.memoOn = h.memoOn;
  s.memoText = h.memoText;
}

}  // namespace lmv
