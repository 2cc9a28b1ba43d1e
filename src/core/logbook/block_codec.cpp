/*
 * Encodes logbook samples into a block's bytes and decodes them back, and computes, encodes and
 * decodes the light extremes of each chunk of a block. Times are stored as deviations from a
 * nominal interval, and values as deltas from the previous sample while range, unit and kind stay
 * the same; a full state token is written otherwise. Decoding reads through Reader, which refuses
 * reads past the end, overlong varints and non-finite floats. decodeBlock leaves out as it was
 * whenever it refuses.
 */
#include "logbook/block_codec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lmv {
namespace {

// Special value codes are stored as their kind alone; every other code is a reading that carries
// its value.
enum Kind : uint8_t { KindReading = 0, KindOver = 1, KindOverNegative = 2, KindNoValue = 3, KindNoSensor = 4 };

Kind kindOf(int32_t code) {
  switch (code) {
    case CodeOver: return KindOver;
    case CodeOverNegative: return KindOverNegative;
    case CodeNoValue: return KindNoValue;
    case CodeNotConnected: return KindNoSensor;
    default: return KindReading;
  }
}

int32_t codeOfKind(Kind kind) {
  switch (kind) {
    case KindOver: return CodeOver;
    case KindOverNegative: return CodeOverNegative;
    case KindNoValue: return CodeNoValue;
    case KindNoSensor: return CodeNotConnected;
    default: return 0;
  }
}

// Zigzag maps small magnitudes of either sign to small numbers: 0, -1, 1 and -2 become 0, 1, 2 and
// 3.
uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t u) { return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1); }

// Seven bits go in each byte, lowest first, with the top bit set on all but the last: 300 becomes
// 0xAC 0x02.
void putVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void putState(std::string& out, const LogSample& s) {
  const Kind kind = kindOf(s.valueCode);
  // Range takes bits 0 to 2, unit bit 3 and kind the bits from 4 on, and the low bit added next
  // marks a state token. For example, range 2 and unit 1 with a reading give state 10 and token
  // 21.
  const uint64_t state = uint64_t{s.rangeIndex} | uint64_t{s.unitCode} << 3 | uint64_t{kind} << 4;
  putVarint(out, state << 1 | 1);
  if (kind == KindReading) putVarint(out, zigzag(s.valueCode));
}

void putFloat(std::string& out, float f) {
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool atEnd() const { return at_ == bytes_.size(); }
  bool byte(uint8_t& out) {
    if (at_ >= bytes_.size()) return false;
    out = bytes_[at_++];
    return true;
  }
  // At most ten bytes, and no bits beyond the 64th.
  bool varint(uint64_t& out) {
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = 0;
      if (!byte(b)) return false;
      const uint64_t part = b & 0x7f;
      // At shift 63 only one of the 64 bits is left, so a larger part would be cut off.
      if (shift == 63 && part > 1) return false;
      out |= part << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool floatValue(float& out) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = 0;
      if (!byte(b)) return false;
      bits |= uint32_t{b} << (8 * i);
    }
    out = std::bit_cast<float>(bits);
    return std::isfinite(out);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

bool readState(Reader& r, uint64_t token, LogSample& s) {
  const uint64_t state = token >> 1;
  // A state has seven bits at most; range and kind are then checked against their limits.
  if (state > 0x7f) return false;
  const auto range = static_cast<uint8_t>(state & 7);
  const auto unit = static_cast<uint8_t>((state >> 3) & 1);
  const auto kind = static_cast<uint8_t>(state >> 4);
  if (range > kMaxRangeIndex || kind > KindNoSensor) return false;
  s.rangeIndex = range;
  s.unitCode = unit;
  if (kind != KindReading) {
    s.valueCode = codeOfKind(static_cast<Kind>(kind));
    return true;
  }
  uint64_t code = 0;
  if (!r.varint(code)) return false;
  const int64_t v = unzigzag(code);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  if (kindOf(static_cast<int32_t>(v)) != KindReading) return false;  // a reserved code is written by its kind
  s.valueCode = static_cast<int32_t>(v);
  return true;
}

// a + b, false when it leaves the 64-bit range.
bool add(int64_t a, int64_t b, int64_t& out) { return !__builtin_add_overflow(a, b, &out); }

}  // namespace

BlockEncoder::BlockEncoder(int64_t intervalMilliseconds) : interval_(std::max<int64_t>(0, intervalMilliseconds)) {
  bytes_.push_back(static_cast<char>(kBlockFormat));
  putVarint(bytes_, static_cast<uint64_t>(interval_));
}

void BlockEncoder::add(const LogSample& s) {
  if (count_ == 0) {
    putVarint(bytes_, zigzag(s.utcMilliseconds));
    putState(bytes_, s);
  } else {
    // With interval 1000, a sample 1003 ms after the previous one stores zigzag(3) = 6, a single
    // byte.
    putVarint(bytes_, zigzag(s.utcMilliseconds - previous_.utcMilliseconds - interval_));
    const Kind kind = kindOf(s.valueCode);
    if (kind == KindReading && kindOf(previous_.valueCode) == KindReading && s.rangeIndex == previous_.rangeIndex &&
        s.unitCode == previous_.unitCode) {
      // The shift leaves the low bit 0, which marks a delta: 500 after 498 is zigzag(2) = 4,
      // stored as 8.
      putVarint(bytes_, zigzag(int64_t{s.valueCode} - previous_.valueCode) << 1);
    } else {
      putState(bytes_, s);
    }
  }
  previous_ = s;
  ++count_;
}

bool decodeBlock(std::span<const uint8_t> bytes, std::vector<LogSample>& out, size_t maxSamples) {
  const size_t start = out.size();
  // Every refusal shrinks out back to the size it had on entry.
  const auto fail = [&] {
    out.resize(start);
    return false;
  };
  Reader r(bytes);
  uint8_t version = 0;
  uint64_t interval = 0, token = 0;
  if (!r.byte(version) || version != kBlockFormat || !r.varint(interval) || interval > (uint64_t{1} << 40))
    return fail();
  LogSample s;
  if (!r.varint(token)) return fail();
  s.utcMilliseconds = unzigzag(token);
  // The first sample's value must be a state token, since there is nothing yet to take a delta
  // from.
  if (!r.varint(token) || (token & 1) == 0 || !readState(r, token, s)) return fail();
  out.push_back(s);
  while (!r.atEnd()) {
    // The first sample counts toward maxSamples too, and the check comes before each further
    // sample is read.
    if (out.size() - start >= maxSamples) return fail();
    if (!r.varint(token)) return fail();
    int64_t step = 0;
    // The real step is the stored deviation plus the interval; a negative step would put the time
    // before the previous one.
    if (!add(unzigzag(token), static_cast<int64_t>(interval), step) || step < 0 ||
        !add(s.utcMilliseconds, step, s.utcMilliseconds))
      return fail();
    if (!r.varint(token)) return fail();
    if (token & 1) {
      if (!readState(r, token, s)) return fail();
    } else {
      // A delta may only follow a reading, and its result must stay an int32 that is not a
      // reserved code.
      if (kindOf(s.valueCode) != KindReading) return fail();
      const int64_t v = int64_t{s.valueCode} + unzigzag(token >> 1);
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max() ||
          kindOf(static_cast<int32_t>(v)) != KindReading)
        return fail();
      s.valueCode = static_cast<int32_t>(v);
    }
    out.push_back(s);
  }
  return true;
}

int64_t blockIntervalOf(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  uint8_t version = 0;
  uint64_t interval = 0;
  if (!r.byte(version) || version != kBlockFormat || !r.varint(interval) || interval > (uint64_t{1} << 40)) return 0;
  return static_cast<int64_t>(interval);
}

std::vector<ChunkExtremes> chunkExtremes(std::span<const LogSample> samples) {
  std::vector<ChunkExtremes> chunks;
  if (samples.empty()) return chunks;
  const int64_t first = samples.front().utcMilliseconds;
  // A block spans less than kLongestBlockMilliseconds, so offsets fit 32 bits;
  // times read from a damaged file may lie any distance apart, and their
  // offsets wrap instead of overflowing.
  const auto offset = [&](const LogSample& s) {
    return static_cast<uint32_t>(static_cast<uint64_t>(s.utcMilliseconds) - static_cast<uint64_t>(first));
  };
  // 300 samples give chunks starting at 0, 128 and 256, the last of them holding 44 samples.
  for (size_t at = 0; at < samples.size(); at += kChunkSamples) {
    ChunkExtremes c;
    c.firstOffset = offset(samples[at]);
    double low = 0, high = 0;
    for (size_t i = at; i < std::min(samples.size(), at + kChunkSamples); ++i) {
      const LuxReading r = samples[i].reading();
      if (r.kind != ReadingKind::Valid) continue;
      // Only valid readings count, and the strict comparisons keep the earliest of equal extremes.
      // A chunk without a valid reading keeps hasReading false and both lux values at 0.
      if (!c.hasReading || r.lux < low) low = r.lux, c.minOffset = offset(samples[i]);
      if (!c.hasReading || r.lux > high) high = r.lux, c.maxOffset = offset(samples[i]);
      c.hasReading = true;
    }
    c.minLux = static_cast<float>(low);
    c.maxLux = static_cast<float>(high);
    chunks.push_back(c);
  }
  return chunks;
}

std::string encodeChunks(std::span<const ChunkExtremes> chunks) {
  std::string out;
  out.push_back(static_cast<char>(kChunkFormat));
  uint32_t previous = 0;
  for (const ChunkExtremes& c : chunks) {
    // Offsets are stored as differences: the chunk's start from the previous chunk's start (the
    // first from 0), and the extreme offsets from the chunk's own start.
    putVarint(out, c.firstOffset - previous);
    previous = c.firstOffset;
    out.push_back(static_cast<char>(c.hasReading ? 1 : 0));
    if (!c.hasReading) continue;
    putVarint(out, c.minOffset - c.firstOffset);
    putFloat(out, c.minLux);
    putVarint(out, c.maxOffset - c.firstOffset);
    putFloat(out, c.maxLux);
  }
  return out;
}

bool decodeChunks(std::span<const uint8_t> bytes, size_t sampleCount, int64_t spanMilliseconds,
                  std::vector<ChunkExtremes>& out) {
  out.clear();
  // The expected number of chunks rounds the sample count up: 300 samples need 3.
  const size_t expected = (sampleCount + kChunkSamples - 1) / kChunkSamples;
  // A span below 2^31 ms keeps every offset within 32 bits.
  if (spanMilliseconds < 0 || spanMilliseconds >= kLongestBlockMilliseconds) return false;
  const auto span = static_cast<uint64_t>(spanMilliseconds);
  Reader r(bytes);
  uint8_t version = 0;
  if (!r.byte(version) || version != kChunkFormat) return false;
  uint64_t previous = 0;
  while (!r.atEnd()) {
    // A chunk beyond the number the sample count allows is refused before it is read.
    if (out.size() == expected) return false;
    ChunkExtremes c;
    uint64_t v = 0;
    uint8_t flag = 0;
    // Each step and the running offset must stay within the block's span, and the flag must be 0
    // or 1.
    if (!r.varint(v) || v > span || previous + v > span || !r.byte(flag) || flag > 1) return false;
    previous += v;
    c.firstOffset = static_cast<uint32_t>(previous);
    if (out.empty() && c.firstOffset != 0) return false;
    c.hasReading = flag == 1;
    if (c.hasReading) {
      uint64_t a = 0, b = 0;
      if (!r.varint(a) || a > span || previous + a > span || !r.floatValue(c.minLux) || !r.varint(b) ||
          b > span || previous + b > span || !r.floatValue(c.maxLux) || c.minLux > c.maxLux)
        return false;
      c.minOffset = static_cast<uint32_t>(previous + a);
      c.maxOffset = static_cast<uint32_t>(previous + b);
    }
    out.push_back(c);
  }
  // Fewer chunks than expected are refused too; with no samples, only the version byte passes.
  return out.size() == expected;
}

}  // namespace lmv
