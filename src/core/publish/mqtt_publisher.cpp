/*
 * Publishes a log's messages to an MQTT broker through libmosquitto from a thread of its own,
 * while sample and alarm only queue messages under one mutex. The library's callbacks set
 * connected_ and freshConnection_. On each fresh connection run first sends the full retained set
 * from retainedLocked, then sends queued messages one at a time. start configures the client,
 * including a retained "offline" last will, and begins connecting. The destructor stops run,
 * publishes "offline" if still connected, and disconnects.
 */
#include "publish/mqtt_publisher.h"

#include <mosquitto.h>
#include <unistd.h>

#include <charconv>
#include <chrono>

namespace lmv {
namespace {

// Every message, the last will included, goes at QoS 1.
constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 30;

void initLibrary() {
  // A function-local static runs mosquitto_lib_init once per process, even with several publishers
  // or threads.
  static const int done = [] { return mosquitto_lib_init(); }();
  (void)done;
}

}  // namespace

std::optional<std::string> parseMqttUrl(const std::string& url, MqttSettings& s) {
  std::string rest;
  if (url.starts_with("mqtt://")) {
    rest = url.substr(7);
  } else if (url.starts_with("mqtts://")) {
    rest = url.substr(8);
    s.tls = true;
  } else {
    return "'" + url + "' is no mqtt://HOST[:PORT] or mqtts://HOST[:PORT]";
  }
  // Only one trailing slash is dropped; any other path fails the '/' check on the host.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string host = rest;
  std::optional<int> port;
  const size_t colon = rest.rfind(':');
  // An IPv6 address is written in brackets: [::1]:1883.
  if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
    host = rest.substr(0, colon);
    int p = 0;
    const std::string digits = rest.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), p);
    // An empty port ("host:"), trailing text or a value outside 1..65535 is refused.
    if (ec != std::errc() || end != digits.data() + digits.size() || p < 1 || p > 65535)
      return "'" + url + "': the port is a number 1..65535";
    port = p;
  }
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || host.find_first_of("/@ \t") != std::string::npos) return "'" + url + "': no host name";
  s.host = host;
  s.port = port.value_or(s.tls ? 8883 : 1883);
  return std::nullopt;
}

// alarmIds_ runs parallel to settings_.alarms. An alarm whose id matches an earlier alarm's gets
// "_2", then "_3", and so on until its id is unique.
MqttPublisher::MqttPublisher(MqttSettings settings) : settings_(std::move(settings)) {
  for (const auto& [meter, spec] : settings_.alarms) {
    std::string id = mqttObjectId(spec.name);
    for (int k = 2; std::find(alarmIds_.begin(), alarmIds_.end(), id) != alarmIds_.end(); ++k)
      id = mqttObjectId(spec.name) + "_" + std::to_string(k);
    alarmIds_.push_back(id);
  }
}

std::unique_ptr<MqttPublisher> MqttPublisher::start(MqttSettings settings, std::string& error) {
  if (!validMqttPrefix(settings.prefix)) {
    error = "the MQTT prefix '" + settings.prefix + "' cannot stand in topics (empty, '+', '#', or '/' at an end)";
    return nullptr;
  }
  initLibrary();
  if (settings.clientId.empty()) {
    char host[256] = {};
    // The buffer is zero-filled and one byte is kept back, so a truncated host name still ends in
    // a terminator.
    gethostname(host, sizeof host - 1);
    settings.clientId = "lumetrevisor-" + std::string(host) + "-" + std::to_string(getpid());
  }
  // On any early return below, p is destroyed; its destructor destroys the client, and no thread_
  // has started yet to be joined.
  std::unique_ptr<MqttPublisher> p(new MqttPublisher(std::move(settings)));
  const MqttSettings& s = p->settings_;
  // Clean session; p.get() is the user data the static callbacks cast back to the publisher.
  p->mosq_ = mosquitto_new(s.clientId.c_str(), true, p.get());
  if (!p->mosq_) {
    error = "cannot make an MQTT client";
    return nullptr;
  }
  mosquitto_int_option(p->mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_connect_callback_set(p->mosq_, connectCallback);
  mosquitto_disconnect_callback_set(p->mosq_, disconnectCallback);
  // After a lost connection the library waits 1 s, doubling up to 10 s between tries.
  mosquitto_reconnect_delay_set(p->mosq_, 1, 10, true);
  const auto failed = [&](int rc, const std::string& what) {
    error = what + ": " + mosquitto_strerror(rc);
    return nullptr;
  };
  if (s.user) {
    if (int rc = mosquitto_username_pw_set(p->mosq_, s.user->c_str(), s.password ? s.password->c_str() : nullptr))
      return failed(rc, "the MQTT user name");
  }
  if (s.tls) {
    if (int rc = mosquitto_tls_set(p->mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr))
      return failed(rc, "MQTT over TLS");
  }
  // The broker publishes this retained "offline" status if the connection ends without a
  // disconnect.
  const MqttMessage will = statusMessage(s.prefix, false);
  if (int rc = mosquitto_will_set(p->mosq_, will.topic.c_str(), static_cast<int>(will.payload.size()),
                                  will.payload.data(), kQos, true))
    return failed(rc, "the MQTT last will");
  // A broker that is not there yet is no error: the library's thread tries
  // again until it answers.
  const int rc = mosquitto_connect_async(p->mosq_, s.host.c_str(), s.port, kKeepAliveSeconds);
  // Only invalid arguments are fatal; an unreachable broker is left to the retries in run.
  if (rc == MOSQ_ERR_INVAL) return failed(rc, "MQTT broker " + s.host);
  if (int started = mosquitto_loop_start(p->mosq_)) return failed(started, "the MQTT client's thread");
  // The thread holds a raw pointer; the destructor joins it before the client or the publisher
  // goes.
  p->thread_ = std::thread([q = p.get()] { q->run(); });
  return p;
}

MqttPublisher::~MqttPublisher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // thread_ is not joinable when start failed before creating it.
  if (thread_.joinable()) thread_.join();
  if (mosq_) {
    bool online = false;
    {
      std::lock_guard lock(mutex_);
      online = connected_;
    }
    // Sent after run has returned, from the destroying thread; mosquitto_loop_stop then waits for
    // the library's thread to end.
    if (online) publish(statusMessage(settings_.prefix, false));
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
  }
}

// These run on libmosquitto's thread.
void MqttPublisher::connectCallback(mosquitto*, void* self, int rc) { static_cast<MqttPublisher*>(self)->onConnect(rc); }
void MqttPublisher::disconnectCallback(mosquitto*, void* self, int) { static_cast<MqttPublisher*>(self)->onDisconnect(); }

void MqttPublisher::onConnect(int rc) {
  if (rc != 0) return;  // refused (bad user or password): tried again later
  {
    std::lock_guard lock(mutex_);
    connected_ = true;
    // freshConnection_ makes run resend every retained message before any queued one.
    freshConnection_ = true;
    ++connections_;
  }
  wake_.notify_all();
}

void MqttPublisher::onDisconnect() {
  std::lock_guard lock(mutex_);
  connected_ = false;
}

bool MqttPublisher::connected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}
uint64_t MqttPublisher::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}
uint64_t MqttPublisher::published() const {
  std::lock_guard lock(mutex_);
  return published_;
}
uint64_t MqttPublisher::takeDropped() {
  std::lock_guard lock(mutex_);
  return std::exchange(dropped_, 0);
}

// A sample with no serial number is ignored. Only model indexes 0 and 1 get a model name. When a
// meter index is new, or its serial or name changed, its device configuration is queued. Each
// alarm bound to it gets a configuration and its latest state, which starts as Normal.
void MqttPublisher::sample(const LoggedSample& s) {
  if (s.identity.serialNumberText.empty()) return;
  PublishedMeter meter{s.identity.serialNumberText,
                       s.identity.modelIndex == 0 || s.identity.modelIndex == 1 ? kModelNames[s.identity.modelIndex] : "",
                       s.identity.firmwareVersionText, s.name};
  const auto reading = readingMessage(settings_.prefix, meter, s.sample);
  {
    std::lock_guard lock(mutex_);
    auto known = meters_.find(s.meter);
    if (known == meters_.end() || known->second.serial != meter.serial || known->second.name != meter.name) {
      // A meter new to the broker: its device and its alarms' sensors.
      meters_[s.meter] = meter;
      queue_.push_back(sensorConfig(settings_.prefix, meter));
      for (size_t a = 0; a < settings_.alarms.size(); ++a) {
        if (settings_.alarms[a].first != s.meter) continue;
        queue_.push_back(alarmConfig(settings_.prefix, meter, alarmIds_[a], settings_.alarms[a].second));
        if (!alarmStates_.count(a))
          alarmStates_[a] = alarmStateMessage(settings_.prefix, meter, alarmIds_[a], settings_.alarms[a].second,
                                              AlarmState::Normal, std::nullopt);
        queue_.push_back(alarmStates_[a]);
      }
    }
    if (reading) queue_.push_back(*reading);
    // Trimming removes from the front whatever message is oldest, and each removal counts in
    // dropped_.
    while (queue_.size() > settings_.queueLimit) {
      // The oldest reading goes; configurations and alarm states are sent
      // again at the next connection anyway.
      queue_.pop_front();
      ++dropped_;
    }
  }
  wake_.notify_all();
}

void MqttPublisher::alarm(const LoggedAlarm& a) {
  // An alarm index outside the settings is ignored.
  if (a.alarm >= settings_.alarms.size()) return;
  {
    std::lock_guard lock(mutex_);
    // bound is true when the change names a meter other than the one the alarm was bound to. The
    // new binding is stored even when that meter has not answered yet, so the sample that first
    // brings the meter publishes the alarm's sensor.
    const bool bound = a.meter && settings_.alarms[a.alarm].first != a.meter;
    if (a.meter) settings_.alarms[a.alarm].first = a.meter;
    const auto meter = a.meter ? meters_.find(*a.meter) : meters_.end();
    // A change with no meter index also ends here and publishes nothing.
    if (meter == meters_.end()) return;  // published with the meter once it answers
    // An alarm known by its meter's serial number only now: its sensor too.
    if (bound) queue_.push_back(alarmConfig(settings_.prefix, meter->second, alarmIds_[a.alarm], a.spec));
    alarmStates_[a.alarm] =
        alarmStateMessage(settings_.prefix, meter->second, alarmIds_[a.alarm], a.spec, a.change.state, a.change);
    queue_.push_back(alarmStates_[a.alarm]);
    while (queue_.size() > settings_.queueLimit) {
      queue_.pop_front();
      ++dropped_;
    }
  }
  wake_.notify_all();
}

// Called with mutex_ held. It returns "online" first, then each answered meter's configuration
// with its bound alarms' configurations, in meter-index order, then every stored alarm state.
std::vector<MqttMessage> MqttPublisher::retainedLocked() const {
  std::vector<MqttMessage> out = {statusMessage(settings_.prefix, true)};
  for (const auto& [index, meter] : meters_) {
    out.push_back(sensorConfig(settings_.prefix, meter));
    for (size_t a = 0; a < settings_.alarms.size(); ++a)
      if (settings_.alarms[a].first == index)
        out.push_back(alarmConfig(settings_.prefix, meter, alarmIds_[a], settings_.alarms[a].second));
  }
  for (const auto& [index, state] : alarmStates_) out.push_back(state);
  return out;
}

bool MqttPublisher::publish(const MqttMessage& m) {
  // True only when the library accepted the message; no message id is asked for.
  return mosquitto_publish(mosq_, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()), m.payload.data(), kQos,
                           m.retain) == MOSQ_ERR_SUCCESS;
}

// Waits until it is connected and has work. A fresh connection sends the retained set, leaving the
// queue as it is; otherwise one queued message goes per pass. When stopping while connected, the
// queue is emptied before returning. When stopping while disconnected, the queue is abandoned.
void MqttPublisher::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto ready = [&] { return stopping_ || (connected_ && (freshConnection_ || !queue_.empty())); };
    if (connections_ == 0 && !connected_) {
      // libmosquitto's thread tries again only after a first connection:
      // until then the tries are made from here.
      if (!wake_.wait_for(lock, std::chrono::seconds(2), ready)) {
        lock.unlock();
        mosquitto_reconnect_async(mosq_);
        lock.lock();
        continue;
      }
    }
    wake_.wait(lock, ready);
    if (stopping_ && (!connected_ || queue_.empty())) return;
    std::vector<MqttMessage> batch;
    if (freshConnection_) {
      freshConnection_ = false;
      batch = retainedLocked();
    } else {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    lock.unlock();
    size_t sent = 0;
    while (sent < batch.size() && publish(batch[sent])) ++sent;
    lock.lock();
    published_ += sent;
    if (sent < batch.size()) {
      // The connection went meanwhile (its callback follows): a reading not
      // sent waits again at the front; the retained ones go out at the next
      // connection. One the library refuses while connected is dropped.
      wake_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_ || !connected_; });
      // A single queued message is dropped if still connected, or put back at the front otherwise.
      // A retained batch that failed while still connected sets freshConnection_ again to resend
      // the whole set. If disconnected, the next onConnect sets it.
      if (batch.size() == 1 && !freshConnection_) {
        if (connected_) ++dropped_;
        else queue_.push_front(std::move(batch[0]));
      } else if (connected_) {
        freshConnection_ = true;
      }
      if (stopping_) return;
    }
  }
}

}  // namespace lmv
