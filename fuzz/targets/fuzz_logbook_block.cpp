// Logbook block bytes from anywhere: the samples and the chunk extremes are
// refused or read whole, and samples that were read come back the same when
// encoded again. The first byte chooses the reader: even, the samples; odd,
// the chunks of a block whose sample count and span follow as two 32-bit
// little-endian numbers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "logbook/block_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::vector<lmv::LogSample> samples;
    if (!lmv::decodeBlock(rest, samples)) {
      if (!samples.empty()) std::abort();  // a refused block adds nothing
      return 0;
    }
    if (samples.empty()) std::abort();
    for (size_t i = 1; i < samples.size(); ++i)
      if (samples[i].utcMilliseconds < samples[i - 1].utcMilliseconds) std::abort();
    lmv::BlockEncoder again(lmv::blockIntervalOf(rest));
    for (const lmv::LogSample& s : samples) again.add(s);
    std::vector<lmv::LogSample> back;
    const auto& bytes = again.bytes();
    if (!lmv::decodeBlock({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, back) || back != samples)
      std::abort();
    // The extremes of what was read, written and read again.
    const auto chunks = lmv::chunkExtremes(samples);
    // Times read from outside bytes may lie any distance apart.
    int64_t span = 0;
    const bool spanFits =
        !__builtin_sub_overflow(samples.back().utcMilliseconds, samples.front().utcMilliseconds, &span);
    if (spanFits && span < lmv::kLongestBlockMilliseconds) {
      const std::string encoded = lmv::encodeChunks(chunks);
      std::vector<lmv::ChunkExtremes> decoded;
      if (!lmv::decodeChunks({reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size()}, samples.size(), span,
                             decoded) ||
          decoded != chunks)
        std::abort();
    }
    return 0;
  }
  if (rest.size() < 8) return 0;
  uint32_t count = 0, span = 0;
  std::memcpy(&count, rest.data(), 4);
  std::memcpy(&span, rest.data() + 4, 4);
  std::vector<lmv::ChunkExtremes> chunks;
  if (lmv::decodeChunks(rest.subspan(8), count % (1u << 20), span, chunks)) {
    for (const lmv::ChunkExtremes& c : chunks)
      if (c.firstOffset > span || (c.hasReading && (c.minOffset > span || c.maxOffset > span || c.minLux > c.maxLux)))
        std::abort();
  }
  return 0;
}
