// The desktop's alarms on the monitor's handed-over value: only a newer
// reading counts, the monitor stopping is the meter lost, acknowledging one
// alarm leaves the others, and changing the list keeps the state of the
// alarms that stay.
#include <gtest/gtest.h>

#include "alarms/alarm_text.h"
#include "alarms/alarm_watch.h"

namespace lmv {
namespace {

AlarmSpec spec(const char* text) {
  std::string error;
  auto s = parseAlarmSpec(text, error);
  EXPECT_TRUE(s) << error;
  return *s;
}

HandOverValue value(uint64_t sequence, int32_t lux) {
  HandOverValue v;
  v.sequence = sequence;
  v.valueCode = lux;
  v.rangeIndex = 3;  // whole lux
  return v;
}

TEST(AlarmWatch, FollowsTheMonitor) {
  AlarmWatch watch;
  watch.setAlarms({spec("above=100,name=bright"), spec("lost,set=10,name=gone")});
  const struct {
    int64_t second;
    HandOverValue v;
    bool monitoring;
    const char* changes;  // "alarm:change ..."
  } looks[] = {
      {0, value(1, 50), true, ""},
      {1, value(2, 150), true, "0:set"},
      {2, value(2, 50), true, ""},  // the same number: not a new reading
      {3, value(3, 50), true, "0:cleared"},
      {4, value(4, 150), true, "0:set"},
      {5, value(4, 150), false, ""},  // the monitor stopped
      {15, value(4, 150), false, "1:set"},
      {16, value(5, 20), true, "0:cleared 1:cleared"},
  };
  for (const auto& l : looks) {
    std::string said;
    for (const auto& [alarm, change] : watch.look(l.v, l.monitoring, {l.second * 1000, 0}))
      said += (said.empty() ? "" : " ") + std::to_string(alarm) + ":" + std::string(alarmChangeWord(change.kind));
    EXPECT_EQ(said, l.changes) << "at " << l.second;
  }
}

TEST(AlarmWatch, AcknowledgesOneOrEveryAlarmAndKeepsStatesAcrossEdits) {
  AlarmWatch watch;
  watch.setAlarms({spec("above=100,latch,name=a"), spec("above=200,latch,name=b")});
  watch.look(value(1, 300), true, {0, 0});
  watch.look(value(2, 10), true, {1000, 0});
  EXPECT_TRUE(watch.unacknowledged());
  EXPECT_EQ(watch.acknowledge(1, {2000, 0}).size(), 1u);
  EXPECT_EQ(watch.alarms()[0].machine.state(), AlarmState::Latched);
  EXPECT_EQ(watch.alarms()[1].machine.state(), AlarmState::Normal);
  watch.setAlarms({spec("above=50,name=c"), spec("above=100,latch,name=a")});
  ASSERT_EQ(watch.alarms().size(), 2u);
  EXPECT_EQ(watch.alarms()[0].machine.state(), AlarmState::Normal);
  EXPECT_EQ(watch.alarms()[1].machine.state(), AlarmState::Latched) << "kept across the edit";
  EXPECT_EQ(watch.acknowledge(std::nullopt, {3000, 0}).size(), 1u);
  EXPECT_FALSE(watch.unacknowledged());
}

}  // namespace
}  // namespace lmv
