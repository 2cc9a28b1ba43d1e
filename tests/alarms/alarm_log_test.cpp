// Alarms of a real log: lumetrevisor-cli log on a simulated meter whose
// light goes on and off, with a latched, repeating alarm that is then
// acknowledged; every change printed, kept as an event and handed to the
// user's command in its environment. And the refusals.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "cli_process.h"
#include "eventually.h"
#include "logbook/logbook.h"
#include "logbook/log_alarm_states.h"
#include "logbook/logbook_log_process.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv {
namespace {

using namespace std::chrono_literals;

using test::eventually;

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The text of the next "alarm" line the log prints.
std::string nextAlarm(test::CliProcess& log) {
  for (;;) {
    const auto line = log.readLine();
    if (!line || line->empty()) return "(none)";
    if (!line->starts_with("alarm\t")) continue;
    return line->substr(line->rfind('\t') + 1);
  }
}

TEST(AlarmLog, SetsLatchesRepeatsAndIsAcknowledged) {
  test::TempDir dir;
  sim::MeterConfig config;
  config.serialNumber = "A0000007";
  config.range = 3;
  // Light on for two seconds, off for two, and so on.
  config.source = *sim::IlluminanceSource::parse("steps:50,2:2", nullptr);
  test::SimulatedMeter meter(config);
  const std::string path = dir.file("alarms.lxlg");
  const std::string said = dir.file("said $(touch pwned).txt");
  test::CliProcess log({"log", path, "--port", meter.path() + "=hall", "--fast", "2", "--alarm",
                        "hall:above=10,latch,repeat=1,name=light on $(touch pwned)", "--alarm", "hall:lost",
                        "--on-alarm",
                        "printf '%s|%s|%s|%s|%s\\n' \"$LMV_ALARM_NAME\" \"$LMV_ALARM_CHANGE\" \"$LMV_ALARM_STATE\" "
                        "\"$LMV_ALARM_METER\" \"$LMV_ALARM_SERIAL\" >> '" +
                            said + "'"});
  ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging into the new logbook")) << log.errorText();
  const std::string name = "light on $(touch pwned)";
  // The light goes on and off faster than anyone reads the lines: whatever
  // the order of repeats, the alarm sets, latches as the light goes off and
  // repeats while latched.
  std::vector<std::string> seen = {nextAlarm(log)};
  EXPECT_TRUE(seen[0].starts_with(name + ": set (active); ")) << seen[0] << log.errorText();
  const auto saw = [&](const std::string& part) {
    return std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return s.starts_with(name + part); });
  };
  while (!(saw(": latched (latched); 2 lx") && saw(": repeat (latched); 2 lx")) && seen.back() != "(none)")
    seen.push_back(nextAlarm(log));
  ASSERT_NE(seen.back(), "(none)");
  std::string next;
  // Acknowledged while the light is off: back to normal.
  std::string acknowledged;
  for (int k = 0; k < 20 && acknowledged.empty(); ++k) {
    log.signal(SIGUSR1);
    for (next = nextAlarm(log); !next.starts_with(name + ": acknowledged"); next = nextAlarm(log))
      if (next == "(none)") break;
    acknowledged = next;
  }
  EXPECT_TRUE(acknowledged == name + ": acknowledged (normal); 2 lx" ||
              acknowledged == name + ": acknowledged (acknowledged); 50 lx")
      << acknowledged;
  log.signal(SIGINT);
  ASSERT_EQ(log.wait(), 0) << log.errorText();
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned"))) << "values never reach a command line";
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  std::vector<std::string> events;
  for (const LogEvent& e : book.value()->events())
    if (e.kind == "alarm") {
      events.push_back(e.text);
      EXPECT_EQ(e.meterId, book.value()->series(0).meter().id);
      EXPECT_TRUE(e.value.has_value()) << e.text;
    }
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front().rfind(name + ": set (active)", 0), 0u);
  EXPECT_NE(std::find(events.begin(), events.end(), acknowledged), events.end()) << "each change is an event";
  for (const std::string& e : events) EXPECT_EQ(e.find("hall lost"), std::string::npos) << "the meter never left";

  // The command ran once per change, in order, with the details.
  ASSERT_TRUE(eventually([&] { return linesOf(said).size() >= events.size(); }));
  const auto ran = linesOf(said);
  ASSERT_EQ(ran.size(), events.size());
  EXPECT_EQ(ran[0], name + "|set|active|hall|A0000007");
  for (size_t k = 0; k < events.size(); ++k) {
    const std::string change = events[k].substr(name.size() + 2, events[k].find(" (") - name.size() - 2);
    EXPECT_TRUE(ran[k].starts_with(name + "|" + change + "|")) << k << ": " << ran[k] << " for " << events[k];
  }
}

// A log of a settings file takes the file's alarms again on SIGHUP (sent
// to the log that writes the logbook, as the desktop program sends it):
// an alarm added sets, a bad file or another setting changed is said and
// changes nothing; SIGUSR1 reaches the same log.
TEST(AlarmLog, TakesTheAlarmsOfItsSettingsFileAgain) {
  test::TempDir dir;
  sim::MeterConfig config;
  config.range = 3;
  config.source = *sim::IlluminanceSource::parse("50", nullptr);
  test::SimulatedMeter meter(config);
  const std::string conf = dir.file("gallery.conf");
  const std::string logbook = dir.file("gallery.lxlg");
  const std::string head = "# the gallery\nlogbook = " + logbook + "\nport = " + meter.path() + "=hall\nfast = 2\n";
  std::ofstream(conf) << head;
  test::CliProcess log({"log", "--config", conf});
  ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging into the new logbook")) << log.errorText();
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(logbook); }));
  EXPECT_TRUE(logbookLogRunning(logbook));
  EXPECT_EQ(logFolderOfConfig(conf), std::filesystem::current_path().string()) << "where a relative logbook is";

  EXPECT_NE(signalLogbookLog(logbook, SIGHUP, dir.file("other.conf")), std::nullopt) << "not its settings file";
  const auto reload = [&](const std::string& text, const std::string& said) {
    std::ofstream(conf, std::ios::trunc) << text;
    ASSERT_EQ(signalLogbookLog(logbook, SIGHUP, conf), std::nullopt);
    ASSERT_TRUE(eventually([&] { return log.errorText().find(said) != std::string::npos; }))
        << said << "\n" << log.errorText();
  };
  reload(head + "alarm = hall:above=\n", "was not taken: the alarms stay as they were");
  reload(head + "alarm = nobody:above=1\n", "which no --port names; the alarms stay as they were");
  reload(head + "alarm = hall:above=10,latch,name=light on\nfast = 3\n", "taken again: 1 alarm");
  EXPECT_NE(log.errorText().find("settings other than the alarms changed"), std::string::npos) << log.errorText();
  EXPECT_EQ(nextAlarm(log), "light on: set (active); 50 lx");

  ASSERT_EQ(signalLogbookLog(logbook, SIGUSR1), std::nullopt);
  EXPECT_EQ(nextAlarm(log), "light on: acknowledged (acknowledged); 50 lx");
  // Read from the logbook while the log writes it: active until removed.
  const auto active = [&] {
    auto states = readLogAlarmStates(logbook);
    return states && states.value().running && states.value().alarms.size() == 1 &&
           states.value().alarms[0].name == "light on" && states.value().alarms[0].state == AlarmState::Acknowledged;
  };
  ASSERT_TRUE(eventually(active));
  reload(head, "taken again: 0 alarms");
  ASSERT_TRUE(eventually([&] {
    auto states = readLogAlarmStates(logbook);
    return states && states.value().running && states.value().alarms.empty();
  })) << "a removed alarm is no longer active";
  log.signal(SIGINT);
  ASSERT_EQ(log.wait(), 0) << log.errorText();
  EXPECT_EQ(signalLogbookLog(logbook, SIGUSR1), "no log is writing " + logbook);
  EXPECT_FALSE(logbookLogRunning(logbook));
  EXPECT_EQ(logFolderOfConfig(conf), std::nullopt);
}

TEST(AlarmLog, RefusesAlarmsItCannotKeep) {
  test::TempDir dir;
  const std::string conf = dir.file("log.conf");
  const struct {
    std::vector<std::string> args;
    const char* config;  // nullptr: none
    const char* said;
  } cases[] = {
      {{"--port", "/dev/null=a", "--alarm", "a:above=5,set=9x"}, nullptr, "alarm 'a:above=5,set=9x': 'set=9x'"},
      {{"--port", "/dev/null=a", "--alarm", "b:above=5"}, nullptr, "watches the meter 'b', which no --port names"},
      {{"--port", "/dev/null=a", "--port", "/dev/zero=b", "--alarm", "above=5"}, nullptr, "does not say which meter"},
      {{"--port", "/dev/null=a", "--alarm", "a:above=5", "--alarm", "a:above=5"}, nullptr, "two alarms are named"},
      {{"--port", "/dev/null=a", "--on-alarm", "true", "--on-alarm", "false"}, nullptr, "give one '--on-alarm'"},
      {{"--config", conf}, "port = /dev/null=a\nalarm = a:below=\n", "alarm 'a:below=': 'below=': takes a number"},
  };
  for (const auto& c : cases) {
    if (c.config) std::ofstream(conf, std::ios::trunc) << c.config;
    std::vector<std::string> args = {"log", dir.file("x.lxlg")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    test::CliProcess r(args);
    EXPECT_EQ(r.wait(), 2) << c.said;
    EXPECT_NE(r.errorText().find(c.said), std::string::npos) << r.errorText();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.lxlg"))) << "refused before the logbook is made";
}

}  // namespace
}  // namespace lmv
