// The block encoding: samples come back exactly as they went in, a steady
// light costs no more than 3 bytes a sample, and bytes that are not a block
// are refused.
#include <gtest/gtest.h>

#include <random>

#include "logbook/block_codec.h"
#include "logbook/log_summary.h"

namespace lmv {
namespace {

constexpr int64_t kT0 = 1767225600000;  // 2026-01-01T00:00:00Z

// Builds n repeatable samples from the seed: each time lies intervalMs plus 0 to 149 ms after the
// last, and each value steps by at most 3 from 1500, all in range 3 and unit 0; with intervalMs 0,
// as in NoIntervalAtAll, the times advance by the jitter alone.
std::vector<LogSample> steadyDay(size_t n, int64_t intervalMs, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<LogSample> out;
  int64_t t = kT0;
  int32_t v = 1500;
  for (size_t i = 0; i < n; ++i) {
    t += intervalMs + static_cast<int64_t>(rng() % 150);  // read up to 150 ms after the tick
    // rng() % 7 gives 0 to 6, so the step is -3 to +3, and the clamp keeps the code within 0 to
    // 19999.
    v = std::clamp<int32_t>(v + static_cast<int32_t>(rng() % 7) - 3, 0, 19999);
    out.push_back({t, v, 3, 0});
  }
  return out;
}

// Encodes the samples, reports the encoded size through bytes when asked, decodes them again and
// checks that the block records the interval it was made with.
std::vector<LogSample> roundTrip(const std::vector<LogSample>& samples, int64_t intervalMs, size_t* bytes = nullptr) {
  BlockEncoder e(intervalMs);
  for (const LogSample& s : samples) e.add(s);
  if (bytes) *bytes = e.bytes().size();
  std::vector<LogSample> out;
  const auto* p = reinterpret_cast<const uint8_t*>(e.bytes().data());
  EXPECT_TRUE(decodeBlock({p, e.bytes().size()}, out));
  // The max expects any negative interval to be recorded as 0; every case here passes 0 or more.
  EXPECT_EQ(blockIntervalOf({p, e.bytes().size()}), std::max<int64_t>(0, intervalMs));
  return out;
}

struct CodecCase {
  const char* name;
  std::vector<LogSample> samples;
  int64_t intervalMs;
};

// Each CodecCase runs as its own test, named by its name field through the lambda at the end of
// the instantiation.
class BlockCodec : public testing::TestWithParam<CodecCase> {};

TEST_P(BlockCodec, SamplesComeBackExactly) {
  EXPECT_EQ(roundTrip(GetParam().samples, GetParam().intervalMs), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockCodec,
    testing::Values(
        CodecCase{"OneSample", {{kT0, 123, 2, 0}}, 1000},
        CodecCase{"SteadyLight", steadyDay(1024, 1000, 1), 1000},
        CodecCase{"RangesUnitsAndReservedCodes",
                  {{kT0, 19999, 3, 0},
                   {kT0 + 1000, 2000, 4, 0},
                   {kT0 + 2000, 1000000, 4, 0},
                   {kT0 + 3000, -1000000, 4, 0},
                   {kT0 + 4000, 2000000, 0, 0},
                   {kT0 + 5000, 3000000, 0, 1},
                   {kT0 + 6000, 1234, 2, 1},
                   {kT0 + 6000, -55, 2, 1},
                   {kT0 + 6000, -55, 5, 1}},
                  1000},
        CodecCase{"ExtremeCodesAndTimes",
                  {{-5000, std::numeric_limits<int32_t>::min(), 1, 0},
                   {-4999, std::numeric_limits<int32_t>::max(), 1, 0},
                   {int64_t{1} << 45, 0, 1, 0}},
                  100},
        CodecCase{"FastIntervalWithEqualTimes", {{kT0, 5, 1, 0}, {kT0, 6, 1, 0}, {kT0 + 130, 7, 1, 0}}, 100},
        CodecCase{"LongInterval", steadyDay(40, 3600000, 2), 3600000},
        CodecCase{"NoIntervalAtAll", steadyDay(20, 0, 3), 0}),
    [](const testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

TEST(BlockCodecSize, ASteadyLightCostsAtMostThreeBytesASample) {
  size_t bytes = 0;
  const auto samples = steadyDay(1024, 1000, 7);
  roundTrip(samples, 1000, &bytes);
  // With 1024 samples the block may take at most 3072 bytes.
  EXPECT_LE(static_cast<double>(bytes) / samples.size(), 3.0) << bytes;
}

TEST(BlockCodecRefusal, BytesThatAreNotABlockAreRefusedAndAddNothing) {
  BlockEncoder e(1000);
  for (const LogSample& s : steadyDay(10, 1000, 4)) e.add(s);
  const std::string good = e.bytes();
  const auto decode = [](const std::string& bytes) {
    // Starts with one sample in out, so a refused decode can be seen to have appended nothing.
    std::vector<LogSample> out{{1, 2, 3, 0}};
    const bool ok = decodeBlock({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out);
    if (!ok) {
      EXPECT_EQ(out.size(), 1u) << "a refused block adds nothing";
    }
    return ok;
  };
  ASSERT_TRUE(decode(good));
  EXPECT_FALSE(decode("")) << "empty";
  EXPECT_FALSE(decode(std::string(1, '\x02') + good.substr(1))) << "another format";
  EXPECT_FALSE(decode(good.substr(0, good.size() - 1))) << "cut short";
  // Every one of these bytes has its high bit set, so no varint ends within them.
  EXPECT_FALSE(decode(good + std::string(11, '\xff'))) << "a varint of eleven bytes";
  // After one sample at interval 1000 ms: a step token, then the value
  // token 0 (the same value).
  BlockEncoder back(1000);
  // back holds one sample; withStep appends a step token and then a zero byte as the value token.
  back.add({kT0, 1, 1, 0});
  const auto withStep = [&](const char* stepToken) { return back.bytes() + stepToken + std::string(1, '\0'); };
  EXPECT_TRUE(decode(withStep("\xcf\x0f"))) << "zigzag 1999: -1000 ms beyond the interval, the same time";
  EXPECT_FALSE(decode(withStep("\xd1\x0f"))) << "zigzag 2001: -1001 ms beyond the interval, back in time";
  // A range outside the table.
  EXPECT_TRUE(decode(back.bytes() + std::string("\0", 1) + static_cast<char>((5 << 1) | 1) + "\x02"));
  EXPECT_FALSE(decode(back.bytes() + std::string("\0", 1) + static_cast<char>((6 << 1) | 1) + "\x02"));
  // More samples than allowed.
  std::vector<LogSample> out;
  // good holds ten samples, so a limit of 9 refuses it and leaves out empty.
  EXPECT_FALSE(decodeBlock({reinterpret_cast<const uint8_t*>(good.data()), good.size()}, out, 9));
  EXPECT_TRUE(out.empty());
}

// Three chunks from 300 samples put the third chunk's start at or beyond sample 256, so that chunk
// holds only the codes marked as no reading.
TEST(ChunkExtremes, EachRunOfSamplesKeepsItsExtremesWithTheirTimes) {
  std::vector<LogSample> samples = steadyDay(300, 1000, 5);
  samples[10].valueCode = 1000000;  // over range: no reading
  samples[200] = {samples[200].utcMilliseconds, 3000000, 0, 0};
  for (size_t i = 256; i < 300; ++i) samples[i].valueCode = 2000000;  // the last run holds no reading
  const auto chunks = chunkExtremes(samples);
  ASSERT_EQ(chunks.size(), 3u);
  for (size_t c = 0; c < 2; ++c) {
    // Only the first two chunks are checked against summariseSamples run over the same samples,
    // because the third has no reading to compare.
    const size_t first = c * kChunkSamples, last = first + kChunkSamples;
    const LogSummary s =
        summariseSamples(std::span<const LogSample>(samples).subspan(first, last - first), 1000);
    ASSERT_TRUE(chunks[c].hasReading);
    EXPECT_FLOAT_EQ(chunks[c].minLux, static_cast<float>(s.minimum->lux));
    // Offsets count from the first sample of the whole run, not from the first sample of the
    // chunk.
    EXPECT_EQ(samples[0].utcMilliseconds + chunks[c].minOffset, s.minimum->utcMilliseconds);
    EXPECT_EQ(samples[0].utcMilliseconds + chunks[c].maxOffset, s.maximum->utcMilliseconds);
    EXPECT_EQ(samples[0].utcMilliseconds + chunks[c].firstOffset, samples[first].utcMilliseconds);
  }
  EXPECT_FALSE(chunks[2].hasReading);
  const std::string bytes = encodeChunks(chunks);
  std::vector<ChunkExtremes> back;
  const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The span of the whole run bounds every offset that decodeChunks accepts.
  const int64_t span = samples.back().utcMilliseconds - samples.front().utcMilliseconds;
  ASSERT_TRUE(decodeChunks(view, samples.size(), span, back));
  EXPECT_EQ(back, chunks);
  // Claiming kChunkSamples more samples calls for a fourth chunk that the bytes lack.
  EXPECT_FALSE(decodeChunks(view, samples.size() + kChunkSamples, span, back)) << "a chunk missing";
  // A span one less than the third chunk's first offset puts that offset outside the block.
  EXPECT_FALSE(decodeChunks(view, samples.size(), chunks[2].firstOffset - 1, back)) << "an offset beyond the block";
}

}  // namespace
}  // namespace lmv
