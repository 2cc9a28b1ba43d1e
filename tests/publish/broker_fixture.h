#pragma once
// A real Mosquitto broker on 127.0.0.1 at a free port, started and stopped
// by the test (its own configuration file and persistence folder), and a
// subscriber of the test's own through libmosquitto that keeps every
// message with its retained flag.
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"

namespace lmv::test {

using namespace std::chrono_literals;

inline int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

class Broker {
 public:
  explicit Broker(const std::string& folder) : folder_(folder), port_(freePort()) {
    std::ofstream(folder + "/mosquitto.conf") << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\n"
                                              << "persistence true\npersistence_location " << folder << "/\n"
                                              // Run as root, it would become the user "mosquitto", who cannot
                                              // write the test's folder.
                                              << "user " << ::getpwuid(::geteuid())->pw_name << "\n";
    start();
  }
  ~Broker() { stop(); }
  int port() const { return port_; }
  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

  // Returns once the broker accepts connections.
  void start() {
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string log = folder_ + "/mosquitto.log";
      FILE* out = std::freopen(log.c_str(), "a", stderr);
      (void)out;
      ::execlp("mosquitto", "mosquitto", "-c", (folder_ + "/mosquitto.conf").c_str(), nullptr);
      ::_exit(127);
    }
    eventually([&] { return accepts(port_); });
  }
  // Returns once it ended (its persistence saved).
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string folder_;
  int port_;
  pid_t pid_ = -1;
};

struct Received {
  std::string topic;
  std::string payload;
  bool retained = false;
};

class Subscriber {
 public:
  // A durable subscriber (clean == false) keeps its subscription on the
  // broker while away and gets what was published meanwhile.
  Subscriber(int port, const std::string& id, bool clean = true) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(id.c_str(), clean, this);
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
      auto* s = static_cast<Subscriber*>(self);
      std::lock_guard lock(s->mutex_);
      s->received_.push_back({m->topic, std::string(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
    });
    mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
      auto* s = static_cast<Subscriber*>(self);
      std::lock_guard lock(s->mutex_);
      ++s->subscribed_;
    });
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void*, int rc) {
      if (rc == 0) mosquitto_subscribe(m, nullptr, "#", 1);
    });
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    mosquitto_connect_async(mosq_, "127.0.0.1", port, 30);
    mosquitto_loop_start(mosq_);
    eventually([&] {
      std::lock_guard lock(mutex_);
      return subscribed_ > 0;
    });
  }
  ~Subscriber() {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
  }
  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::vector<Received> on(const std::string& topic) const {
    std::vector<Received> out;
    for (const Received& r : received())
      if (r.topic == topic) out.push_back(r);
    return out;
  }

 private:
  mosquitto* mosq_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
  int subscribed_ = 0;
};

}  // namespace lmv::test
