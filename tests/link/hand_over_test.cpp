// The hand-over numbers each reading and keeps the time it was taken: a
// reader tells a new reading from a repeat, and a value left behind (no new
// reading since, as after an unplug) from a live one.
#include "link/hand_over.h"

#include <gtest/gtest.h>

#include <thread>

namespace lmv {
namespace {

using namespace std::chrono_literals;
using Clock = HandOverArea::Clock;

HandOverValue valueOf(int32_t code) {
  HandOverValue v;
  v.valueCode = code;
  return v;
}

TEST(HandOver, NumbersEachReadingAndKeepsTheTimeItWasTaken) {
  HandOverArea area;
  const Clock::time_point t0 = Clock::now();
  EXPECT_EQ(area.take().sequence, 0u);
  EXPECT_TRUE(area.take().staleAt(t0, 1h)) << "nothing handed over yet";

  area.put(valueOf(100), t0);
  const HandOverValue first = area.take();
  EXPECT_EQ(first.valueCode, 100);
  EXPECT_EQ(first.sequence, 1u);
  EXPECT_EQ(first.takenAt, t0);
  EXPECT_TRUE(first.newerThan(0));
  EXPECT_FALSE(area.take().newerThan(first.sequence)) << "a repeat of the same reading";

  // The same value measured again is a new reading.
  HandOverValue again = valueOf(100);
  const HandOverValue previous = area.replace(again, t0 + 1s);
  EXPECT_EQ(previous.sequence, 1u);
  EXPECT_EQ(again.sequence, 2u);
  EXPECT_EQ(again.takenAt, t0 + 1s);
  const HandOverValue second = area.take();
  EXPECT_TRUE(second.newerThan(first.sequence));
  EXPECT_EQ(second.sequence, again.sequence);
  EXPECT_EQ(second.takenAt, t0 + 1s);

  // No reading since: the value left behind grows old.
  EXPECT_FALSE(second.staleAt(t0 + 1500ms, 1s));
  EXPECT_TRUE(second.staleAt(t0 + 2500ms, 1s));
}

TEST(HandOver, AReaderOnAnotherThreadSeesTheNumbersOnlyGrow) {
  HandOverArea area;
  constexpr int kReadings = 2000;
  std::thread writer([&] {
    for (int i = 1; i <= kReadings; ++i) area.put(valueOf(i));
  });
  uint64_t seen = 0;
  bool inOrder = true;
  while (inOrder && seen < kReadings) {
    const HandOverValue v = area.take();
    // The number only grows, and it travels with its reading.
    inOrder = v.sequence >= seen && v.sequence == static_cast<uint64_t>(v.valueCode);
    seen = v.sequence;
  }
  writer.join();
  EXPECT_TRUE(inOrder) << "after reading " << seen;
}

}  // namespace
}  // namespace lmv
