// The alarm's state machine driven by a table of cases, each a timeline of
// readings, losses, ticks and acknowledgements at given seconds and local
// minutes of the week, and the changes it must give, in order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "alarms/alarm_machine.h"

namespace lmv {
namespace {

// One kind of step each: Lux, Over and NoValue feed reading() with the matching ReadingKind. Over
// carries 50000 and OverNegative carries NaN, and both are flagged over range. Lost, Back, Tick
// and Ack call the machine's other entry points, which take no reading.
enum class Do { Lux, Over, OverNegative, NoValue, Lost, Back, Tick, Ack };

// A moment on a case's timeline. second counts from the run's start, and lux is read only by
// Do::Lux steps.
struct Step {
  int64_t second;
  Do what;
  double lux = 0.0;
};

// An empty expected string means the steps must give no change at all.
struct Case {
  const char* name;
  AlarmSpec spec;
  int startWeekMinute;  // the local minute of the week at second 0
  std::vector<Step> steps;
  const char* expected;  // "word@second ..." of every change, in order
};

// Minutes of the week with Monday 00:00 as minute 0, so Friday starts at 4 * 1440 and Sunday at 6
// * 1440.
constexpr int kDay = 24 * 60;
constexpr int kMonday = 0, kFriday = 4 * kDay, kSunday = 6 * kDay;

// The deadband defaults to 0, so the alarm clears as soon as the light is back at or under the
// limit.
AlarmSpec above(double limit, double deadband = 0) {
  AlarmSpec s;
  s.name = "test";
  s.condition = AlarmCondition::Above;
  s.limitLux = limit;
  s.deadbandLux = deadband;
  return s;
}
AlarmSpec below(double limit, double deadband = 0) {
  AlarmSpec s = above(limit, deadband);
  s.condition = AlarmCondition::Below;
  return s;
}
// Delays are given in whole seconds and stored in milliseconds; withDelays(s, 10, 0) gives a set
// delay of 10000 and no clear delay.
AlarmSpec withDelays(AlarmSpec s, int64_t setS, int64_t clearS) {
  s.setDelayMilliseconds = setS * 1000;
  s.clearDelayMilliseconds = clearS * 1000;
  return s;
}
AlarmSpec latched(AlarmSpec s) {
  s.latched = true;
  return s;
}
// Seconds become milliseconds here as in withDelays: a repeat of 60 is stored as 60000.
AlarmSpec repeating(AlarmSpec s, int64_t seconds) {
  s.repeatMilliseconds = seconds * 1000;
  return s;
}
// Each call appends another span rather than replacing one, so spans accumulate.
AlarmSpec armed(AlarmSpec s, int fromMinute, int lengthMinutes) {
  s.armed.push_back({fromMinute, lengthMinutes});
  return s;
}
// A lost-meter alarm with no limit or deadband; only losses and returns of the meter move it.
AlarmSpec lostAlarm() {
  AlarmSpec s;
  s.name = "lost";
  s.condition = AlarmCondition::Lost;
  return s;
}

// One reading per second from `from`, starting high at i = 0 and then alternating; flapping(1, 4,
// 96, 104) gives 104 at 1, 96 at 2, 104 at 3 and 96 at 4.
std::vector<Step> flapping(int64_t from, int count, double low, double high) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) steps.push_back({from + i, Do::Lux, i % 2 ? low : high});
  return steps;
}
// Steps run in list order, not sorted by second, so a must end before b begins for the timeline to
// make sense.
std::vector<Step> joined(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A fresh machine runs each case's steps, and the result is every change as "word@second" joined
// by spaces.
std::string run(const Case& c) {
  AlarmMachine m(c.spec);
  std::string out;
  for (const Step& s : c.steps) {
    // Second s becomes a fixed UTC base plus s * 1000 ms. Its week minute is the start minute plus
    // whole minutes passed, wrapping at a week. Integer division keeps second 3599 in minute 59.
    // Starting Sunday 21:00, second 10800 is 180 minutes on and wraps to minute 0, Monday 00:00.
    const AlarmTime t{1'800'000'000'000 + s.second * 1000,
                      (c.startWeekMinute + static_cast<int>(s.second / 60)) % kMinutesPerWeek};
    // An empty optional means the step changed nothing; those steps are skipped, so only changes
    // reach out.
    std::optional<AlarmChange> change;
    switch (s.what) {
      case Do::Lux: change = m.reading(t, {ReadingKind::Valid, s.lux}); break;
      case Do::Over: change = m.reading(t, {ReadingKind::Over, 50000.0}); break;
      case Do::OverNegative:
        change = m.reading(t, {ReadingKind::Over, std::numeric_limits<double>::quiet_NaN()});
        break;
      case Do::NoValue: change = m.reading(t, {ReadingKind::NoValue, 0.0}); break;
      case Do::Lost: change = m.lost(t); break;
      case Do::Back: change = m.back(t); break;
      case Do::Tick: change = m.tick(t); break;
      case Do::Ack: change = m.acknowledge(t); break;
    }
    if (!change) continue;
    // Each change must carry the time of the step that caused it and the state the machine is in
    // right after it.
    EXPECT_EQ(change->utcMilliseconds, t.utcMilliseconds) << c.name;
    EXPECT_EQ(change->state, m.state()) << c.name;
    out += (out.empty() ? "" : " ") + std::string(alarmChangeWord(change->kind)) + "@" + std::to_string(s.second);
  }
  return out;
}

TEST(AlarmMachine, TableOfCases) {
  // Some worked cases. With above(100, 5), flapping between 96 and 104 stays set until a reading
  // below 95; 94.9 at 20 clears it and 104 at 21 sets it again. A 10 s set delay restarted by the
  // dip at 8 runs out at 9 + 10 = 19. Armed from Monday 18:00 for 14 hours, starting at 17:00, the
  // alarm sets at 3600 (18:00) and clears at 54000, which is 15 hours on, Tuesday 08:00, when the
  // span ends.
  const Case cases[] = {
      {"above and back below", above(100), kMonday,
       {{0, Do::Lux, 50}, {1, Do::Lux, 150}, {2, Do::Lux, 120}, {3, Do::Lux, 80}},
       "set@1 cleared@3"},
      {"below and back above", below(10), kMonday,
       {{0, Do::Lux, 50}, {1, Do::Lux, 5}, {2, Do::Lux, 9.9}, {3, Do::Lux, 10.1}},
       "set@1 cleared@3"},
      {"at the limit is not past it", above(100), kMonday, {{0, Do::Lux, 100}, {1, Do::Lux, 100}}, ""},
      // Flapping around the limit within the deadband notifies once.
      {"flapping inside the deadband", above(100, 5), kMonday,
       joined({{0, Do::Lux, 50}}, flapping(1, 40, 96, 104)), "set@1"},
      {"flapping clears only past the deadband", above(100, 5), kMonday,
       joined(flapping(1, 10, 96, 104), {{20, Do::Lux, 94.9}, {21, Do::Lux, 104}}), "set@1 cleared@20 set@21"},
      {"low alarm deadband", below(10, 2), kMonday,
       joined(flapping(0, 10, 11.9, 9), {{20, Do::Lux, 12.1}}), "set@0 cleared@20"},
      {"without deadband flapping notifies each time", above(100), kMonday, flapping(0, 4, 99, 101),
       "set@0 cleared@1 set@2 cleared@3"},
      // Delays: the condition must hold (be gone) the whole delay.
      {"set delay runs out on a tick", withDelays(above(100), 10, 0), kMonday,
       {{0, Do::Lux, 150}, {9, Do::Tick}, {10, Do::Tick}, {11, Do::Lux, 50}},
       "set@10 cleared@11"},
      {"a dip restarts the set delay", withDelays(above(100), 10, 0), kMonday,
       {{0, Do::Lux, 150}, {8, Do::Lux, 50}, {9, Do::Lux, 150}, {18, Do::Tick}, {19, Do::Tick}},
       "set@19"},
      {"clear delay", withDelays(above(100), 0, 30), kMonday,
       {{0, Do::Lux, 150}, {10, Do::Lux, 50}, {30, Do::Lux, 150}, {31, Do::Lux, 50}, {60, Do::Tick},
        {61, Do::Tick}},
       "set@0 cleared@61"},
      {"no value neither sets nor clears", above(100), kMonday,
       {{0, Do::Lux, 150}, {1, Do::NoValue}, {2, Do::NoValue}, {3, Do::Lux, 50}}, "set@0 cleared@3"},
      // Over range is above any limit, however high.
      {"over range is above", above(1e9), kMonday, {{0, Do::Over}, {1, Do::Lux, 5}}, "set@0 cleared@1"},
      {"over range is not below", below(10), kMonday, {{0, Do::Lux, 1}, {1, Do::Over}}, "set@0 cleared@1"},
      {"negative over range is no light", below(10), kMonday, {{0, Do::OverNegative}}, "set@0"},
      // Latch and acknowledge.
      {"latched waits for acknowledgement", latched(above(100)), kMonday,
       {{0, Do::Lux, 150}, {1, Do::Lux, 50}, {5, Do::Tick}, {6, Do::Ack}, {7, Do::Ack}},
       "set@0 latched@1 acknowledged@6"},
      {"acknowledged while active clears by itself later", latched(above(100)), kMonday,
       {{0, Do::Lux, 150}, {1, Do::Ack}, {2, Do::Lux, 150}, {3, Do::Lux, 50}},
       "set@0 acknowledged@1 cleared@3"},
      {"latched sets anew when the light comes back", latched(above(100)), kMonday,
       {{0, Do::Lux, 150}, {1, Do::Lux, 50}, {2, Do::Lux, 150}}, "set@0 latched@1 set@2"},
      {"self-clearing acknowledged", above(100), kMonday,
       {{0, Do::Lux, 150}, {1, Do::Ack}, {2, Do::Lux, 50}}, "set@0 acknowledged@1 cleared@2"},
      {"nothing to acknowledge", above(100), kMonday, {{0, Do::Ack}, {1, Do::Lux, 50}, {2, Do::Ack}}, ""},
      // Repeats while unacknowledged, not after.
      {"repeat while active", repeating(above(100), 60), kMonday,
       {{0, Do::Lux, 150}, {59, Do::Tick}, {60, Do::Tick}, {90, Do::Lux, 150}, {120, Do::Tick}, {130, Do::Ack},
        {300, Do::Tick}, {301, Do::Lux, 50}},
       "set@0 repeat@60 repeat@120 acknowledged@130 cleared@301"},
      {"repeat while latched", latched(repeating(above(100), 60)), kMonday,
       {{0, Do::Lux, 150}, {1, Do::Lux, 50}, {60, Do::Tick}, {119, Do::Tick}, {120, Do::Tick}, {121, Do::Ack},
        {400, Do::Tick}},
       "set@0 latched@1 repeat@60 repeat@120 acknowledged@121"},
      // Armed hours: Monday 18:00 for 14 hours, over midnight into Tuesday.
      {"armed across midnight", armed(above(5), 18 * 60, 14 * 60), kMonday + 17 * 60,
       {{0, Do::Lux, 50}, {30 * 60, Do::Lux, 50}, {60 * 60, Do::Tick}, {7 * 3600, Do::Lux, 50},
        {14 * 3600 + 59 * 60, Do::Lux, 50}, {15 * 3600, Do::Tick}},
       "set@3600 cleared@54000"},
      {"light on before arming sets at arming", withDelays(armed(above(5), 18 * 60, 60), 0, 0), kMonday + 17 * 60,
       {{0, Do::Lux, 50}, {3599, Do::Tick}, {3600, Do::Tick}}, "set@3600"},
      // Sunday 22:00 for 8 hours: over the week's end into Monday 06:00.
      {"armed across the week boundary", armed(above(5), kSunday + 22 * 60, 8 * 60), kSunday + 21 * 60,
       {{0, Do::Lux, 50}, {3600, Do::Tick}, {3 * 3600, Do::Lux, 1}, {4 * 3600, Do::Lux, 50},
        {8 * 3600 + 59 * 60, Do::Tick}, {9 * 3600, Do::Tick}},
       "set@3600 cleared@10800 set@14400 cleared@32400"},
      {"not armed on Friday", armed(above(5), kMonday, kDay), kFriday, {{0, Do::Lux, 50}, {60, Do::Tick}}, ""},
      // A lost meter is an alarm of its own; its readings keep it quiet.
      {"lost and back", withDelays(lostAlarm(), 30, 0), kMonday,
       {{0, Do::Lux, 10}, {1, Do::Lost}, {20, Do::Back}, {21, Do::Lost}, {50, Do::Tick}, {51, Do::Tick},
        {60, Do::NoValue}},
       "set@51 cleared@60"},
      {"light alarms ignore the loss", above(100), kMonday, {{0, Do::Lost}, {10, Do::Tick}, {20, Do::Back}}, ""},
  };
  // The case name is streamed with each failure, so a failing row can be found in the table.
  for (const Case& c : cases) EXPECT_EQ(run(c), c.expected) << c.name;
}

// A span's first minute is inside and its end is not. Sunday 22:00 plus 8 hours runs past the
// week's last minute into Monday and stops before Monday 06:00.
TEST(AlarmMachine, ArmedSpanWrapsTheWeek) {
  const ArmedSpan sundayNight{kSunday + 22 * 60, 8 * 60};
  const struct {
    int minute;
    bool armed;
  } cases[] = {{kSunday + 22 * 60 - 1, false}, {kSunday + 22 * 60, true}, {kMinutesPerWeek - 1, true},
               {0, true}, {6 * 60 - 1, true}, {6 * 60, false}, {kFriday, false}};
  for (const auto& c : cases) EXPECT_EQ(sundayNight.contains(c.minute), c.armed) << c.minute;
  // A span a whole week long contains every minute, even the one just before its start.
  EXPECT_TRUE((ArmedSpan{123, kMinutesPerWeek}.contains(122)));
}

}  // namespace
}  // namespace lmv
