// The text form of alarms: what each text means (written back in its
// canonical form, which parses to the same alarm), and what is refused,
// with the part that is wrong named.
#include <gtest/gtest.h>

#include "alarms/alarm_text.h"

namespace lmv {
namespace {

// Each text must parse, be written back in exactly its canonical form, and parse again to an equal
// spec. The canonical form lowercases the condition and adds a default name from the meter,
// condition and limit. It gives a bare duration its "s", and writes day ranges one armed span per
// day. A range given without days becomes all seven days, days alone become 00:00-24:00, and
// Fri-Mon wraps over the week's end.
TEST(AlarmText, ReadsEachSettingAndWritesItBack) {
  const struct {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"above=5", "above=5,name=above 5 lx"},
      {"gallery:above=5", "gallery:above=5,name=gallery above 5 lx"},
      {"gallery 3 ☀:BELOW=0.5,deadband=0.25", "gallery 3 ☀:below=0.5,deadband=0.25,name=gallery 3 ☀ below 0.5 lx"},
      {"R0000001:lost,set=90,clear=2m,latch,repeat=1h,name=roof gone",
       "R0000001:lost,set=90s,clear=2m,latch,repeat=1h,name=roof gone"},
      {"above=400,set=1.5", "above=400,set=1.5s,name=above 400 lx"},
      // The museum closed: weekdays from 18:00 to 08:00 the next morning.
      {"above=5,armed=Mon-Fri/18:00-08:00",
       "above=5,armed=Mon/18:00-08:00,armed=Tue/18:00-08:00,armed=Wed/18:00-08:00,armed=Thu/18:00-08:00,"
       "armed=Fri/18:00-08:00,name=above 5 lx"},
      {"above=5,armed=sat-sun", "above=5,armed=Sat/00:00-24:00,armed=Sun/00:00-24:00,name=above 5 lx"},
      {"above=5,armed=Sun/22:00-22:00,armed=Fri-Mon/00:00-01:00",
       "above=5,armed=Sun/22:00-22:00,armed=Fri/00:00-01:00,armed=Sat/00:00-01:00,armed=Sun/00:00-01:00,"
       "armed=Mon/00:00-01:00,name=above 5 lx"},
      {"above=5,armed=23:30-24:00", "above=5,armed=Mon/23:30-24:00,armed=Tue/23:30-24:00,armed=Wed/23:30-24:00,"
                                     "armed=Thu/23:30-24:00,armed=Fri/23:30-24:00,armed=Sat/23:30-24:00,"
                                     "armed=Sun/23:30-24:00,name=above 5 lx"},
  };
  for (const auto& c : cases) {
    std::string error;
    // On failure, error carries the text of the refusal.
    const auto spec = parseAlarmSpec(c.text, error);
    ASSERT_TRUE(spec) << c.text << ": " << error;
    EXPECT_EQ(alarmSpecText(*spec), c.canonical) << c.text;
    // The round trip: the canonical text must mean the very same alarm.
    const auto again = parseAlarmSpec(alarmSpecText(*spec), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *spec) << c.text;
  }
  // A span written with an end earlier than its start runs over midnight into the next day, still
  // as one span.
  std::string error;
  const auto spec = parseAlarmSpec("above=5,armed=Sun/22:00-06:00", error);
  ASSERT_TRUE(spec);
  ASSERT_EQ(spec->armed.size(), 1u);
  // Minute 0 is Monday 00:00, inside Sunday 22:00-06:00; minute 360 is Monday 06:00, the span's
  // end, and is outside.
  EXPECT_TRUE(spec->armedAt(0)) << "Monday 00:00 is inside Sunday night's span";
  EXPECT_FALSE(spec->armedAt(6 * 60));
}

// Every refusal must return no spec and name the wrong part. It must also begin with the whole
// text quoted, so "above=-1" starts its error with "alarm 'above=-1': ".
TEST(AlarmText, RefusesWithThePartThatIsWrong) {
  const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"", "no condition"},
      {"gallery:", "no condition"},
      {":above=5", "no meter before ':'"},
      {"a\rb:above=5", "a meter's name has no tabs"},
      {"deadband=3", "no condition"},
      {"above=5,below=3", "'below=3': give one of"},
      {"above=-1", "'above=-1': takes a number of lux"},
      {"above=1e99", "takes a number of lux"},
      {"above=nan", "takes a number of lux"},
      {"above=5 lx", "takes a number of lux"},
      {"above=", "takes a number of lux"},
      {"above=5,,latch", "an empty setting"},
      {"above=5,set=-3", "'set=-3': takes a duration"},
      {"above=5,repeat=8d", "takes a duration"},
      {"above=5,clear=169h", "takes a duration"},
      {"above=5,latch=yes", "latch takes no value"},
      {"lost=3", "lost takes no value"},
      {"lost,deadband=2", "a lost meter has no deadband"},
      {"above=5,armed=Mon-Fri/18:00", "'armed=Mon-Fri/18:00': takes"},
      {"above=5,armed=Monday", "takes DAYS"},
      {"above=5,armed=25:00-26:00", "takes DAYS"},
      {"above=5,armed=24:00-01:00", "takes DAYS"},
      {"above=5,armed=8:5-9:00", "takes DAYS"},
      {"above=5,name=", "takes a name"},
      {"above=5,name=a\tb", "takes a name"},
      {"above=5,sett=3", "'sett=3': unknown; the settings are"},
  };
  // The error string is fresh for each case, so a message left by an earlier case cannot satisfy a
  // later one.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseAlarmSpec(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.text << " said: " << error;
    EXPECT_TRUE(error.starts_with("alarm '" + std::string(c.text) + "': ")) << error;
  }
}

// The change is built from kind, state, time, value and an over-range flag, in that order. A set
// flag prints "over range" instead of the value. An empty value prints no value part, and a
// lost-meter alarm prints none even when given 3.0.
TEST(AlarmText, ChangesAsEventsWriteThem) {
  std::string error;
  const AlarmSpec high = *parseAlarmSpec("gallery:above=5", error);
  const AlarmSpec gone = *parseAlarmSpec("gallery:lost,name=gallery meter", error);
  EXPECT_EQ(alarmChangeText(high, {AlarmChangeKind::Set, AlarmState::Active, 0, 412.5, false}),
            "gallery above 5 lx: set (active); 412.5 lx");
  EXPECT_EQ(alarmChangeText(high, {AlarmChangeKind::Repeat, AlarmState::Active, 0, 200000.0, true}),
            "gallery above 5 lx: repeat (active); over range");
  EXPECT_EQ(alarmChangeText(high, {AlarmChangeKind::Cleared, AlarmState::Normal, 0, std::nullopt, false}),
            "gallery above 5 lx: cleared (normal)");
  EXPECT_EQ(alarmChangeText(gone, {AlarmChangeKind::Latched, AlarmState::Latched, 0, 3.0, false}),
            "gallery meter: latched (latched)");
}

}  // namespace
}  // namespace lmv
