#pragma once
// Publishing a log to an MQTT broker through libmosquitto: each meter's
// readings, each alarm's state and Home Assistant's discovery messages (see
// home_assistant.h). The log hands each sample and alarm change over and
// goes on: nothing it calls waits for the network. Readings wait in a
// bounded queue while the broker is away (the oldest are dropped when it is
// full, and counted); libmosquitto's own thread connects again by itself,
// and at each connection the retained messages (status, discovery, alarm
// states) are published anew, so that a broker that lost them has them
// again.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "logbook/logbook_logger.h"
#include "publish/home_assistant.h"

struct mosquitto;

namespace lmv {

struct MqttSettings {
  std::string host;
  int port = 1883;
  std::string prefix = "lumetrevisor";
  std::optional<std::string> user;
  std::optional<std::string> password;
  bool tls = false;  // verified against the system's certificate authorities
  std::string clientId;  // empty: made of the host name and process id
  size_t queueLimit = 10000;
  // The alarms of the log, with the index of the meter each watches (if
  // known), so that their binary sensors exist before their first change.
  std::vector<std::pair<std::optional<size_t>, AlarmSpec>> alarms;
};

// "mqtt://HOST[:PORT]" or "mqtts://HOST[:PORT]" (TLS, port 8883) into the
// settings; the error otherwise.
std::optional<std::string> parseMqttUrl(const std::string& url, MqttSettings& settings);

class MqttPublisher {
 public:
  // Starts connecting (a broker that is not there yet is tried again); the
  // reason when the settings cannot work at all.
  static std::unique_ptr<MqttPublisher> start(MqttSettings settings, std::string& error);
  // Says "offline", waits briefly for what is in flight to go, disconnects.
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // From the log's thread; never wait.
  void sample(const LoggedSample& sample);
  void alarm(const LoggedAlarm& alarm);

  bool connected() const;
  uint64_t connections() const;  // made so far
  uint64_t published() const;    // handed to the library while connected
  // Readings dropped since the last call.
  uint64_t takeDropped();

 private:
  explicit MqttPublisher(MqttSettings settings);
  void run();
  void onConnect(int rc);
  void onDisconnect();
  std::vector<MqttMessage> retainedLocked() const;
  bool publish(const MqttMessage& m);
  static void connectCallback(mosquitto*, void* self, int rc);
  static void disconnectCallback(mosquitto*, void* self, int rc);

  MqttSettings settings_;
  mosquitto* mosq_ = nullptr;
  std::vector<std::string> alarmIds_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<MqttMessage> queue_;
  std::map<size_t, PublishedMeter> meters_;  // by meter index, once they answered
  std::map<size_t, MqttMessage> alarmStates_;  // by alarm index, the latest
  bool connected_ = false;
  bool freshConnection_ = false;
  bool stopping_ = false;
  uint64_t connections_ = 0;
  uint64_t published_ = 0;
  uint64_t dropped_ = 0;
  std::thread thread_;
};

}  // namespace lmv
