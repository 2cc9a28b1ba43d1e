// The alarm lines of a log's settings file written back by the desktop
// program: every other line and comment kept, alarms changed in place,
// removed and added; a read-only file or one changed meanwhile refused and
// left as it was. And the active alarms read back from a log's events.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <sstream>

#include "alarms/alarm_text.h"
#include "alarms/log_config_alarms.h"
#include "logbook/log_alarm_states.h"
#include "test_files.h"

namespace lmv {
namespace {

std::vector<AlarmSpec> specs(const std::vector<std::string>& texts) {
  std::vector<AlarmSpec> out;
  for (const std::string& text : texts) {
    std::string error;
    out.push_back(*parseAlarmSpec(text, error));
  }
  return out;
}

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr const char* kConfig =
    "# the gallery\n"
    "logbook = gallery.lxlg\n"
    "port = /dev/ttyACM0=hall\n"
    "  alarm = hall:above=5,latch\n"
    "port = /dev/ttyACM1=desk\n"
    "alarm = desk:below=\n"
    "alarm = desk:lost\n"
    "\n"
    "interval = 0:0:5\n";

TEST(LogConfigAlarms, KeepsEveryOtherLine) {
  const struct {
    const char* text;
    std::vector<std::string> alarms;
    const char* expected;
  } cases[] = {
      // Unchanged: the text as it was, apart from each alarm written in its own form.
      {"a = 1\nalarm = hall:above=5\n# x\n", {"hall:above=5"}, "a = 1\nalarm = hall:above=5\n# x\n"},
      // Changed in place, indentation and CR LF kept; a line that does not parse stays.
      {"  alarm = hall:above=5\r\nalarm = x:below=\r\n", {"hall:above=7,latch"},
       "  alarm = hall:above=7,latch\r\nalarm = x:below=\r\n"},
      // Removed: the first of two.
      {"# c\nalarm = a:above=1\nport = p\nalarm = b:lost\n# end", {"b:lost"}, "# c\nport = p\nalarm = b:lost\n# end"},
      // Added after the last alarm line.
      {"alarm = a:above=1\n# after\n", {"a:above=1", "b:lost"}, "alarm = a:above=1\nalarm = b:lost\n# after\n"},
      // Added where there were none: at the end.
      {"port = p\n# end\n", {"p:below=2"}, "port = p\n# end\nalarm = p:below=2\n"},
      {"", {"above=2"}, "alarm = above=2\n"},
      // All removed.
      {"alarm = a:above=1\nalarm = b:lost\nport = p\n", {}, "port = p\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(textWithAlarms(c.text, specs(c.alarms)), c.expected) << c.text;
}

TEST(LogConfigAlarms, ReadsWritesAndRefuses) {
  test::TempDir dir;
  const std::string path = dir.file("gallery log.conf");
  std::ofstream(path) << kConfig;
  std::string error;
  auto config = readLogConfigAlarms(path, error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->meters, (std::vector<std::string>{"hall", "desk"}));
  EXPECT_EQ(config->logbook, "gallery.lxlg");
  ASSERT_EQ(config->alarms.size(), 2u);
  EXPECT_EQ(config->alarms[0].name, "hall above 5 lx");
  ASSERT_EQ(config->problems.size(), 1u);

  // Changed on disk since it was read: refused, the other's change kept.
  std::ofstream(path, std::ios::app) << "# someone else\n";
  auto refused = writeLogConfigAlarms(*config, specs({"hall:above=9"}));
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("changed meanwhile"), std::string::npos) << *refused;
  EXPECT_EQ(contents(path), std::string(kConfig) + "# someone else\n");

  // Read again and written: only the alarm lines differ.
  config = readLogConfigAlarms(path, error);
  ASSERT_FALSE(writeLogConfigAlarms(*config, specs({"hall:above=9", "desk:lost", "desk:above=800,name=glare ☀"})));
  EXPECT_EQ(contents(path),
            "# the gallery\nlogbook = gallery.lxlg\nport = /dev/ttyACM0=hall\n  alarm = hall:above=9\n"
            "port = /dev/ttyACM1=desk\nalarm = desk:below=\nalarm = desk:lost\nalarm = desk:above=800,name=glare ☀\n"
            "\ninterval = 0:0:5\n# someone else\n");
  // Read-only: refused, the file as it was, no file left beside it.
  ::chmod(path.c_str(), 0444);
  config = readLogConfigAlarms(path, error);
  const std::string before = contents(path);
  refused = writeLogConfigAlarms(*config, {});
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("read-only"), std::string::npos) << *refused;
  EXPECT_EQ(contents(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(LogConfigAlarms, ActiveAlarmsOfTheLastRun) {
  const auto ev = [](const char* kind, const char* text, int64_t at = 0) {
    LogEvent e;
    e.kind = kind;
    e.text = text;
    e.atMilliseconds = at;
    return e;
  };
  const struct {
    std::vector<LogEvent> events;
    bool running;
    std::vector<std::string> active;  // name=state
  } cases[] = {
      {{ev("start", ""), ev("alarm", "hot: set (active); 12 lx"), ev("alarm", "dark: set (active); 1 lx"),
        ev("alarm", "dark: cleared (normal); 9 lx")},
       true,
       {"hot=active"}},
      // A name holding ": " and "(...)"; over range.
      {{ev("start", ""), ev("alarm", "a: b (c): latched (latched); over range")}, true, {"a: b (c)=latched"}},
      // A log that stopped, or started again, has none of before.
      {{ev("start", ""), ev("alarm", "hot: set (active); 12 lx"), ev("stop", "")}, false, {}},
      {{ev("start", ""), ev("alarm", "hot: set (active); 12 lx"), ev("start", "")}, true, {}},
      // Removed from the settings while active; a text that is not a change.
      {{ev("start", ""), ev("alarm", "hot: set (active)"), ev("alarm", "hot: removed (normal)"), ev("alarm", "junk")},
       true,
       {}},
      {{}, false, {}},
  };
  for (const auto& c : cases) {
    const LogAlarmStates states = logAlarmStates(c.events);
    EXPECT_EQ(states.running, c.running);
    std::vector<std::string> active;
    for (const LogAlarmState& a : states.alarms) active.push_back(a.name + "=" + std::string(alarmStateWord(a.state)));
    EXPECT_EQ(active, c.active) << (c.events.size() > 1 ? c.events[1].text : "");
  }
}

}  // namespace
}  // namespace lmv
