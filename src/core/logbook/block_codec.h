#pragma once
// The bytes of a logbook block: consecutive samples of one meter, compactly
// encoded, and the extremes of each run of kChunkSamples of them for the
// graph. A block's samples are
//
//   version (1 byte, 1)
//   interval: varint, the nominal milliseconds from one sample to the next
//   first time: zigzag varint, UTC milliseconds
//   first value: a state token (below)
//   then per sample
//     zigzag varint of (its time - the previous time - interval): 1 or 2
//       bytes while the samples come about on time
//     a value token: an even varint is zigzag(value code - previous value
//       code) << 1, the same range, unit and kind as before; an odd varint
//       is (state << 1) | 1 with state = range | unit << 3 | kind << 4 (kind
//       0 a reading, followed by its value code as a zigzag varint; 1 over
//       range, 2 over range negative, 3 no value, 4 no sensor)
//
// so that a sample of a steady light costs 2 to 3 bytes. Decoding checks
// every field and refuses (false) bytes that are not such a block.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "logbook/log_sample.h"

namespace lmv {

// A block is closed when its bytes reach kBlockBytes, so that each block's
// samples fill one page of the file (4,096 bytes; a larger block would waste
// the rest of its last page, a smaller one would share pages badly, and a
// commit rewrites the open block's one page only), when it holds
// kBlockSamples samples or would span more than kLongestBlockMilliseconds
// (its offsets then still fit 32 bits).
inline constexpr size_t kBlockBytes = 3968;
inline constexpr size_t kBlockSamples = 4096;
inline constexpr int64_t kLongestBlockMilliseconds = int64_t{1} << 31;
inline constexpr size_t kChunkSamples = 128;
inline constexpr uint8_t kBlockFormat = 1;
inline constexpr uint8_t kChunkFormat = 1;

class BlockEncoder {
 public:
  explicit BlockEncoder(int64_t intervalMilliseconds = 1000);
  // The sample's time must not lie before the previous sample's.
  void add(const LogSample& sample);
  size_t count() const { return count_; }
  // Whether another sample may not fit kBlockBytes any more (a sample takes
  // at most 26 bytes).
  bool full() const { return bytes_.size() + 26 > kBlockBytes || count_ >= kBlockSamples; }
  int64_t intervalMilliseconds() const { return interval_; }
  const std::string& bytes() const { return bytes_; }

 private:
  int64_t interval_;
  size_t count_ = 0;
  LogSample previous_;
  std::string bytes_;
};

// Appends the block's samples to out; false (out as it was) when the bytes
// are not a whole block, a time goes back or overflows, a range or unit is
// out of its table, or more than maxSamples would come out.
bool decodeBlock(std::span<const uint8_t> bytes, std::vector<LogSample>& out, size_t maxSamples = 1u << 20);
// The nominal interval a block was written with (0 when the bytes are none).
int64_t blockIntervalOf(std::span<const uint8_t> bytes);

// The extremes of one run of kChunkSamples samples (the last may be
// shorter), times as offsets from the block's first sample.
struct ChunkExtremes {
  uint32_t firstOffset = 0;  // of the chunk's first sample
  bool hasReading = false;   // the run holds a valid reading; then:
  uint32_t minOffset = 0, maxOffset = 0;
  float minLux = 0, maxLux = 0;

  bool operator==(const ChunkExtremes&) const = default;
};

std::vector<ChunkExtremes> chunkExtremes(std::span<const LogSample> samples);
std::string encodeChunks(std::span<const ChunkExtremes> chunks);
// The chunks of a block of sampleCount samples spanning spanMilliseconds;
// false when the bytes do not say exactly that.
bool decodeChunks(std::span<const uint8_t> bytes, size_t sampleCount, int64_t spanMilliseconds,
                  std::vector<ChunkExtremes>& out);

}  // namespace lmv
