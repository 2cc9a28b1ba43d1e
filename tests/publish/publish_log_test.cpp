// lumetrevisor-cli log of two simulated meters published to a real
// Mosquitto broker with an alarm and InfluxDB lines: what a subscriber
// receives (discovery, states, alarm state, retained flags), and the broker
// stopped and started again mid-run without a sample lost in the logbook.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <regex>

#include "broker_fixture.h"
#include "cli_process.h"
#include "logbook/logbook.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv {
namespace {

// Builds a meter on range 3 with the given serial. The source text must parse, because the parse
// result is dereferenced without a check.
sim::MeterConfig meterConfig(const std::string& serial, const std::string& source) {
  sim::MeterConfig c;
  c.serialNumber = serial;
  c.range = 3;
  c.source = *sim::IlluminanceSource::parse(source, nullptr);
  return c;
}

// Opens the logbook afresh on each call, so it counts what is committed on disk at that moment,
// summed over all meters. It returns 0 while the file cannot be opened, which lets eventually()
// keep polling.
uint64_t committedSamples(const std::string& path) {
  auto book = Logbook::open(path);
  if (!book) return 0;
  uint64_t n = 0;
  for (size_t m = 0; m < book.value()->meterCount(); ++m) n += book.value()->series(m).sampleCount();
  return n;
}

// Counts the events of one kind whose text contains the given part. Each match adds the boolean 1
// to the sum.
size_t eventsLike(const std::string& path, const std::string& kind, const std::string& part) {
  auto book = Logbook::open(path);
  if (!book) return 0;
  size_t n = 0;
  for (const LogEvent& e : book.value()->events()) n += e.kind == kind && e.text.find(part) != std::string::npos;
  return n;
}

TEST(PublishLog, TwoMetersToABrokerThatGoesAwayAndComesBack) {
  test::TempDir dir;
  test::Broker broker(dir.path());
  test::Subscriber live(broker.port(), "lmv-test-live");
  test::SimulatedMeter east(meterConfig("P0000001", "steps:50,2:2"));
  test::SimulatedMeter west(meterConfig("P0000002", "300"));
  const std::string path = dir.file("site.lxlg");
  const std::string lines = dir.file("site.lp");
  // Two simulated meters are named east and west. The alarm watches east above 10 lux, MQTT goes
  // to the test broker under the prefix "site", and every sample is also written as an InfluxDB
  // line to site.lp.
  test::CliProcess log({"log", path, "--port", east.path() + "=east", "--port", west.path() + "=west", "--fast", "2",
                        "--alarm", "east:above=10,name=east light", "--mqtt", broker.url(), "--mqtt-prefix", "site",
                        "--influx", lines});
  // value_or gives a text that fails the check when the process printed nothing. In that case the
  // error text explains why.
  ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging into the new logbook")) << log.errorText();

  // Discovery topics carry the serial in lower case. The alarm's object id turns "east light" into
  // east_light.
  const std::string eastSensor = "homeassistant/sensor/lumetrevisor_p0000001/illuminance/config";
  const std::string westSensor = "homeassistant/sensor/lumetrevisor_p0000002/illuminance/config";
  const std::string eastAlarm = "homeassistant/binary_sensor/lumetrevisor_p0000001/east_light/config";
  const std::string alarmState = "site/p0000001/alarm/east_light";
  // Waits for discovery of both sensors and the alarm, at least three west readings, and an alarm
  // state whose payload starts with active ON. That state shows east's reading went past its
  // limit.
  ASSERT_TRUE(test::eventually([&] {
    const auto states = live.on(alarmState);
    return !live.on(eastSensor).empty() && !live.on(westSensor).empty() && !live.on(eastAlarm).empty() &&
           live.on("site/p0000002/state").size() >= 3 &&
           std::any_of(states.begin(), states.end(),
                       [](const test::Received& r) { return r.payload.starts_with("{\"active\": \"ON\""); });
  })) << log.errorText();
  // Checks the first configuration message received for west, which comes from the live
  // subscriber's own session.
  for (const char* part : {"\"device_class\": \"illuminance\"", "\"unit_of_measurement\": \"lx\"",
                           "\"state_class\": \"measurement\"", "\"model\": \"LX5810\"",
                           "\"serial_number\": \"P0000002\"", "\"name\": \"west\""})
    EXPECT_NE(live.on(westSensor)[0].payload.find(part), std::string::npos) << part;
  EXPECT_NE(live.on(eastAlarm)[0].payload.find("\"name\": \"east light\""), std::string::npos);
  // West's constant source of 300 shows as an integer lux value followed by a comma, so it is not
  // the last field.
  EXPECT_NE(live.on("site/p0000002/state")[0].payload.find("\"lux\": 300,"), std::string::npos);

  // A subscriber that comes later gets what is retained, marked so; the
  // readings are not retained.
  {
    // A new client id starts a fresh session. The topics it sees at once are the ones the broker
    // retained, plus readings that arrive while it waits.
    test::Subscriber late(broker.port(), "lmv-test-late");
    ASSERT_TRUE(test::eventually([&] {
      return !late.on(eastSensor).empty() && !late.on(westSensor).empty() && !late.on(eastAlarm).empty() &&
             !late.on(alarmState).empty() && !late.on("site/status").empty() && !late.on("site/p0000001/state").empty();
    }));
    // Discovery, alarm state and status are all retained. Each is checked on the first copy this
    // subscriber got, which is the broker's replay.
    for (const std::string& topic : {eastSensor, westSensor, eastAlarm, alarmState, std::string("site/status")})
      EXPECT_TRUE(late.on(topic)[0].retained) << topic;
    EXPECT_EQ(late.on("site/status")[0].payload, "online");
    // Readings arrive live, never from the broker's retained store.
    for (const test::Received& r : late.on("site/p0000001/state")) EXPECT_FALSE(r.retained);
  }

  // The broker goes away while the log goes on, and comes back.
  const uint64_t before = committedSamples(path);
  // While the broker is down, logging must go on. The test waits for 30 more committed samples and
  // for a publish event that reports the connection lost.
  broker.stop();
  ASSERT_TRUE(test::eventually([&] { return committedSamples(path) >= before + 30; }));
  ASSERT_TRUE(test::eventually([&] { return eventsLike(path, "publish", "mqtt: lost") >= 1; }));
  // This count, taken while the broker is away, lets the later wait prove that new west readings
  // reach the live subscriber after it reconnects.
  const size_t westStates = live.on("site/p0000002/state").size();
  broker.start();
  // A second "connected" event means the log reconnected by itself. More than three new states
  // means it is publishing again.
  ASSERT_TRUE(test::eventually([&] {
    return eventsLike(path, "publish", "mqtt: connected") >= 2 && live.on("site/p0000002/state").size() > westStates + 3;
  })) << log.errorText();
  // SIGINT is the normal way to end the log. It must exit with status 0.
  log.signal(SIGINT);
  ASSERT_EQ(log.wait(), 0) << log.errorText();

  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  ASSERT_EQ(book.value()->meterCount(), 2u);
  size_t alarms = 0;
  for (const LogEvent& e : book.value()->events()) {
    // A gap event would mean samples were lost while the broker was away.
    EXPECT_NE(e.kind, "gap") << "no sample was lost: " << e.text;
    alarms += e.kind == "alarm";
  }
  EXPECT_GE(alarms, 1u);
  uint64_t samples = 0;
  for (size_t m = 0; m < 2; ++m) {
    std::optional<int64_t> previous;
    // Walks every sample of both meters over the whole time range. stepCounts must accept each
    // difference between neighbouring timestamps, given the interval the callback reports.
    book.value()->series(m).forEachSample(INT64_MIN, INT64_MAX, [&](const LogSample& s, int64_t interval) {
      if (previous) EXPECT_TRUE(stepCounts(s.utcMilliseconds - *previous, interval)) << s.utcMilliseconds - *previous;
      previous = s.utcMilliseconds;
      ++samples;
    });
  }
  // Every sample is a line of InfluxDB's, as Telegraf reads them.
  std::ifstream in(lines);
  // Measurement, meter and name tags, a decimal lux field, and a 19-digit nanosecond timestamp.
  const std::regex line(R"(illuminance,meter=P000000[12],name=(east|west) lux=[0-9.]+ [0-9]{19})");
  uint64_t written = 0;
  for (std::string l; std::getline(in, l); ++written) EXPECT_TRUE(std::regex_match(l, line)) << l;
  // One line per sample, including those taken while the broker was down, shows the InfluxDB
  // output never depended on MQTT.
  EXPECT_EQ(written, samples);
}

}  // namespace
}  // namespace lmv
