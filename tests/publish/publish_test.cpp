// Publishing: the InfluxDB lines and the MQTT messages as tables of cases,
// then the publisher against a real Mosquitto broker that is away while
// readings come (the oldest dropped and counted, the rest delivered once it
// is back).
#include <gtest/gtest.h>

#include "broker_fixture.h"
#include "publish/home_assistant.h"
#include "publish/influx_line.h"
#include "publish/mqtt_publisher.h"
#include "test_files.h"

namespace lmv {
namespace {

constexpr int64_t kT0 = 1767265200000;  // 2026-01-01T11:00:00Z

// Each case maps a serial, a name and a sample to the expected line. The worked values show lux as
// the value scaled by the range: 4125 at range 2 gives 412.5, 5 at range 1 gives 0.05, and 12 at
// range 3 gives 12. The fourth field set to 1 turns 10 into 10.764. Tag values escape comma,
// space, equals and backslash, and a newline becomes an escaped space. An empty name drops the
// name tag. Milliseconds become nanoseconds by six more zeros.
TEST(Publish, InfluxLines) {
  const struct {
    const char* serial;
    const char* name;
    LogSample sample;
    const char* line;  // nullptr: none
  } cases[] = {
      {"S1", "gallery", {kT0, 4125, 2, 0}, "illuminance,meter=S1,name=gallery lux=412.5 1767265200000000000"},
      {"S1", "west, 2=b c\\", {kT0 + 1, 5, 1, 0},
       "illuminance,meter=S1,name=west\\,\\ 2\\=b\\ c\\\\ lux=0.05 1767265200001000000"},
      {"S1", "line\nbreak", {kT0, 10, 3, 1}, "illuminance,meter=S1,name=line\\ break lux=10.764 1767265200000000000"},
      {"S 2", "", {kT0, 12, 3, 0}, "illuminance,meter=S\\ 2 lux=12 1767265200000000000"},
      {"S1", "☀ roof", {kT0, 1000000, 3, 0}, "illuminance,meter=S1,name=☀\\ roof over=true 1767265200000000000"},
      {"S1", "roof", {kT0, -1000000, 3, 0}, nullptr},
      {"S1", "roof", {kT0, 2000000, 3, 0}, nullptr},
      {"S1", "roof", {kT0, 3000000, 3, 0}, nullptr},
  };
  for (const auto& c : cases) {
    const auto line = influxLine(c.serial, c.name, c.sample);
    if (!c.line) {
      // The streamed message is only evaluated when the expectation fails, that is when line holds
      // a value, so the dereference happens only then.
      EXPECT_FALSE(line) << *line;
      continue;
    }
    // Stops the test instead of dereferencing an empty result on the next line.
    ASSERT_TRUE(line) << c.line;
    EXPECT_EQ(*line, c.line);
  }
}

// parseMqttUrl returns something that tests true only on refusal. The ports default to 1883 for
// mqtt and 8883 for mqtts, with TLS only for the latter. IPv6 brackets are stripped. Refusals
// cover other schemes, an empty host, port 0, ports above 65535, and user info.
TEST(Publish, BrokerAddressesAndPrefixes) {
  const struct {
    const char* url;
    const char* host;  // nullptr: refused
    int port;
    bool tls;
  } cases[] = {
      {"mqtt://broker.local", "broker.local", 1883, false}, {"mqtt://10.0.0.5:1884/", "10.0.0.5", 1884, false},
      {"mqtts://ha.example", "ha.example", 8883, true},     {"mqtt://[::1]:1885", "::1", 1885, false},
      {"http://x", nullptr, 0, false},                      {"mqtt://", nullptr, 0, false},
      {"mqtt://h:0", nullptr, 0, false},                    {"mqtt://h:99999", nullptr, 0, false},
      {"mqtt://user@h", nullptr, 0, false},
  };
  for (const auto& c : cases) {
    MqttSettings s;
    const auto wrong = parseMqttUrl(c.url, s);
    // A URL is accepted exactly when the table gives a host for it.
    EXPECT_EQ(!wrong, c.host != nullptr) << c.url;
    if (!c.host) continue;
    EXPECT_EQ(s.host, c.host);
    EXPECT_EQ(s.port, c.port) << c.url;
    EXPECT_EQ(s.tls, c.tls) << c.url;
  }
  // Prefixes may hold spaces and inner slashes. They must not be empty, hold the wildcards # or +,
  // or start or end with a slash.
  for (const char* good : {"lumetrevisor", "site/hall 3"}) EXPECT_TRUE(validMqttPrefix(good)) << good;
  for (const char* bad : {"", "a/#", "+/x", "/a", "a/"}) EXPECT_FALSE(validMqttPrefix(bad)) << bad;
  // Letters are lowered, and the two spaces and the sun symbol each give one underscore.
  EXPECT_EQ(mqttObjectId("Gallery 3 ☀"), "gallery_3__");
  EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(Publish, HomeAssistantDiscoveryOfAMeterAndItsAlarm) {
  // A name with quotes checks that the discovery payload escapes it as a JSON string.
  const PublishedMeter meter{"S0000009", "LX5811", "1.02", "hall \"east\""};
  // The topic is built from the lowercased serial and is independent of the prefix. The prefix
  // appears only in the state and availability topics checked below.
  const MqttMessage sensor = sensorConfig("site", meter);
  EXPECT_EQ(sensor.topic, "homeassistant/sensor/lumetrevisor_s0000009/illuminance/config");
  EXPECT_TRUE(sensor.retain);
  for (const char* part : {"\"device_class\": \"illuminance\"", "\"unit_of_measurement\": \"lx\"",
                           "\"state_class\": \"measurement\"", "\"state_topic\": \"site/s0000009/state\"",
                           "\"model\": \"LX5811\"", "\"serial_number\": \"S0000009\"", "\"name\": \"hall \\\"east\\\"\"",
                           "\"availability_topic\": \"site/status\""})
    EXPECT_NE(sensor.payload.find(part), std::string::npos) << part << " in " << sensor.payload;
  AlarmSpec alarm;
  alarm.name = "after hours";
  alarm.limitLux = 5;
  // The alarm's object id is passed in already formed ("after_hours") and is used as given in both
  // the topic and the state topic.
  const MqttMessage binary = alarmConfig("site", meter, "after_hours", alarm);
  EXPECT_EQ(binary.topic, "homeassistant/binary_sensor/lumetrevisor_s0000009/after_hours/config");
  EXPECT_NE(binary.payload.find("\"device_class\": \"problem\""), std::string::npos);
  EXPECT_NE(binary.payload.find("\"state_topic\": \"site/s0000009/alarm/after_hours\""), std::string::npos);
  // The payload lists, in order, the active flag, the state, the condition from the limit, the
  // kind of change, the ISO time with milliseconds and the lux value.
  const MqttMessage state =
      alarmStateMessage("site", meter, "after_hours", alarm, AlarmState::Latched,
                        AlarmChange{AlarmChangeKind::Latched, AlarmState::Latched, kT0, 2.5, false});
  EXPECT_TRUE(state.retain);
  EXPECT_EQ(state.payload,
            "{\"active\": \"ON\", \"state\": \"latched\", \"condition\": \"above 5 lx\", \"change\": \"latched\", "
            "\"time\": \"2026-01-01T11:00:00.000Z\", \"lux\": 2.5}");
  // The over code gives a null lux with over true. Readings are not retained, unlike
  // configurations and alarm states.
  const auto over = readingMessage("site", meter, {kT0, 1000000, 3, 0});
  ASSERT_TRUE(over);
  EXPECT_FALSE(over->retain);
  EXPECT_EQ(over->payload, "{\"lux\": null, \"over\": true, \"time\": \"2026-01-01T11:00:00.000Z\"}");
}

// Sample k is k seconds after kT0 with value 100 + k at range 3, so its lux is 100 + k. That lets
// the test tell which readings survived.
LoggedSample sampleOf(int k) {
  LoggedSample s;
  s.meter = 0;
  s.name = "hall";
  s.identity = {0, "Q0000001", "1.00"};
  s.sample = {kT0 + k * 1000, 100 + k, 3, 0};
  return s;
}

// The broker is away while twelve readings come; the queue holds five: the
// seven oldest (and the discovery message) are dropped and counted, and the
// five newest reach a subscriber once the broker is back.
TEST(Publish, ReadingsWaitForTheBrokerInABoundedQueue) {
  test::TempDir dir;
  // The broker is started only so the durable subscriber can register its session.
  test::Broker broker(dir.path());
  { test::Subscriber durable(broker.port(), "lmv-test-durable", false); }
  broker.stop();

  MqttSettings settings;
  parseMqttUrl(broker.url(), settings);
  settings.prefix = "t";
  // With at most five queued messages, the discovery message and the seven oldest readings are
  // pushed out: 8 dropped in all.
  settings.queueLimit = 5;
  std::string error;
  auto publisher = MqttPublisher::start(settings, error);
  ASSERT_TRUE(publisher) << error;
  for (int k = 1; k <= 12; ++k) publisher->sample(sampleOf(k));
  EXPECT_FALSE(publisher->connected());
  // takeDropped hands over the count and resets it. The second call proves each drop is reported
  // once.
  EXPECT_EQ(publisher->takeDropped(), 8u);
  EXPECT_EQ(publisher->takeDropped(), 0u) << "counted once";

  broker.start();
  // Status, the sensor's configuration, then the five readings.
  ASSERT_TRUE(test::eventually([&] { return publisher->published() >= 7; }));
  EXPECT_EQ(publisher->connections(), 1u);
  // The same id with clean == false resumes the stored session and receives what the broker queued
  // for it while it was away.
  test::Subscriber durable(broker.port(), "lmv-test-durable", false);
  ASSERT_TRUE(test::eventually([&] { return durable.on("t/q0000001/state").size() >= 5; }));
  const auto states = durable.on("t/q0000001/state");
  // Exactly five arrive, oldest first. The first kept reading is k = 8, as checked below.
  ASSERT_EQ(states.size(), 5u);
  for (int k = 8; k <= 12; ++k) {
    EXPECT_NE(states[k - 8].payload.find("\"lux\": " + std::to_string(100 + k) + ","), std::string::npos)
        << states[k - 8].payload;
    EXPECT_FALSE(states[k - 8].retained);
  }
  // A clean newcomer receives only what is retained: one status and one configuration, each
  // exactly once.
  test::Subscriber late(broker.port(), "lmv-test-late");
  ASSERT_TRUE(test::eventually([&] { return late.on("t/status").size() == 1 &&
                                            late.on("homeassistant/sensor/lumetrevisor_q0000001/illuminance/config").size() == 1; }));
  EXPECT_TRUE(late.on("t/status")[0].retained);
  EXPECT_EQ(late.on("t/status")[0].payload, "online");
  EXPECT_TRUE(late.on("homeassistant/sensor/lumetrevisor_q0000001/illuminance/config")[0].retained);
  // Destroying the publisher makes it announce "offline" on the status topic. The late subscriber
  // sees this as a second message.
  publisher.reset();
  ASSERT_TRUE(test::eventually([&] { return late.on("t/status").size() == 2; }));
  EXPECT_EQ(late.on("t/status")[1].payload, "offline") << "said when the log ends";
}

}  // namespace
}  // namespace lmv
