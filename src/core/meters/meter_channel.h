#pragma once
// One meter of several: its own session (port, measurement block, hand-over
// area), its own measurement thread, and a supervisor thread that finds the
// meter, connects it (":SYST:INIT", ":SYST:LLO"), notices when it is lost
// and finds it again by its serial number, on its own device or on any other
// meter port, and gives it back to local operation (":SYST:GTL") on every
// way out. The supervisor is the channel's user-interface thread: the
// measurement thread's reports run there.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "link/hand_over.h"
#include "link/meter_identity.h"
#include "link/meter_session.h"
#include "ui/ui_host.h"

namespace lmv {

class MeasurementThread;

// A meter the user asks for: its device as given (a path; a link such as
// /dev/lx5810-0 stays a link), the name the user gives it and, when known
// (a logbook continued), the serial number it must have.
struct MeterSpec {
  std::string device;
  std::string name;    // empty: the serial number once it is known
  std::string serial;  // empty: the first meter that answers on device
};

enum class ChannelState {
  Searching,  // not connected; looking for the meter
  Connected,  // measuring
  Refused,    // a meter answered that cannot be used (firmware too old); given up
  Stopped,
};

enum class ChannelEventKind {
  Connected,     // first connection, identity known
  NotFound,      // a search pass found no meter (once per pass)
  Lost,          // the meter stopped answering; it is looked for again
  Back,          // found again after a loss (its identity as before)
  Refused,       // firmware too old: detail is its version
  WrongMeter,    // a meter of another serial number answered on the device
};

struct ChannelEvent {
  size_t meter = 0;  // the channel's index
  ChannelEventKind kind = ChannelEventKind::Connected;
  int64_t utcMilliseconds = 0;
  MeterIdentity identity;
  std::string device;  // where it was found or last seen
  std::string detail;
};

struct ChannelObserver {
  // On the channel's measurement thread, after every hand-over.
  std::function<void(size_t meter, const HandOverValue&)> reading;
  // On the channel's supervisor thread.
  std::function<void(const ChannelEvent&)> event;
};

// How long the supervisor waits between search passes.
struct ChannelTiming {
  std::chrono::milliseconds retry{1000};
};

class MeterChannel {
 public:
  MeterChannel(size_t index, MeterSpec spec, ChannelObserver observer, ChannelTiming timing = {});
  ~MeterChannel();
  MeterChannel(const MeterChannel&) = delete;
  MeterChannel& operator=(const MeterChannel&) = delete;

  void start();
  // Asks the supervisor to end; returns at once.
  void requestStop();
  // Ends measuring, gives the meter back and joins both threads.
  void stop();
  // Looks for a lost meter at once (a device appeared).
  void nudge();

  size_t index() const { return index_; }
  ChannelState state() const { return state_.load(); }
  bool connected() const { return state_.load() == ChannelState::Connected; }
  // The meter's identity once it answered; the name the user gave, else its
  // serial number (empty before it answered).
  MeterIdentity identity() const;
  bool identified() const;
  std::string name() const;
  const MeterSpec& spec() const { return spec_; }
  // Where the meter answered last (spec().device until then).
  std::string device() const;
  const HandOverArea& handOver() const { return session_.handOver; }

 private:
  class Host;

  void run();
  bool stopping() const { return stopRequested_.load(); }
  // Waits for posted work, a stop or a nudge, at most timeout; runs what was posted.
  void waitAndRunPosted(std::chrono::milliseconds timeout);
  void runPosted();
  // Finds and connects the meter; false when it is not there (or refused).
  bool search();
  bool connectFound(int32_t baud);
  // Ends measuring and gives the meter back.
  void disconnect();
  // ":SYST:GTL" to a meter that was locked and not given back since (also
  // one that stopped answering: it may only have been slow); best effort.
  void giveBack();
  void emit(ChannelEventKind kind, std::string detail = {});
  std::string resolveDevice() const;

  const size_t index_;
  const MeterSpec spec_;
  ChannelObserver observer_;
  ChannelTiming timing_;

  mutable std::mutex mutex_;  // identity_, device_, posted_, lost_, nudged_
  std::condition_variable wake_;
  std::deque<std::function<void()>> posted_;
  MeterIdentity identity_;
  bool identified_ = false;
  std::string device_;
  bool lost_ = false;
  bool nudged_ = false;

  // The device of a meter locked to the program (":SYST:LLO") and not
  // given back since; supervisor thread only.
  std::string lockedDevice_;
  std::atomic<ChannelState> state_{ChannelState::Searching};
  std::atomic<bool> stopRequested_{false};
  std::unique_ptr<Host> host_;
  MeterSession session_;
  std::unique_ptr<MeasurementThread> measurement_;
  std::thread supervisor_;
};

std::string_view channelEventWord(ChannelEventKind kind);

}  // namespace lmv
