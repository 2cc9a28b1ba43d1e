#pragma once
// Any number of meters at once, each on its own port with its own session,
// measurement thread and handed-over value (meter_channel.h), known by model
// and serial number and by the name the user gives it (default: the serial
// number). A port has one user: a device is in a set once, and a meter whose
// port another part of the program already holds (the main window's
// monitor) joins as a shared meter, read through that part's hand-over area
// and never opened a second time.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meters/meter_channel.h"

namespace lmv {

// A meter of the set as a reader sees it.
struct MeterView {
  std::string name;
  MeterIdentity identity;  // empty serial until the meter answered
  bool identified = false;
  ChannelState state = ChannelState::Searching;
  bool shared = false;
  std::string device;
};

class MeterSet {
 public:
  explicit MeterSet(ChannelObserver observer = {}, ChannelTiming timing = {});
  ~MeterSet();
  MeterSet(const MeterSet&) = delete;
  MeterSet& operator=(const MeterSet&) = delete;

  // Adds a meter of its own; refused (the reason, in English) when its
  // device or its name is in the set already or the name cannot stand in
  // a tab-separated line. Only before start().
  std::optional<std::string> add(MeterSpec spec);
  // A meter whose session belongs to someone else, who keeps it alive for
  // as long as the set. Only before start().
  std::optional<std::string> addShared(const MeterSession& session, std::string name, std::string device);

  void start();
  // Every meter of its own stops and is given back (":SYST:GTL"); returns
  // once all threads have ended.
  void stop();
  // A device appeared: lost meters are looked for at once.
  void nudge();

  size_t size() const { return meters_.size(); }
  MeterView view(size_t meter) const;
  // The meter's latest handed-over value (sequence 0 while none came).
  HandOverValue latest(size_t meter) const;
  bool connected(size_t meter) const;

 private:
  struct Member {
    std::unique_ptr<MeterChannel> channel;  // a meter of its own, or
    const MeterSession* shared = nullptr;   // one read through someone else's session
    std::string name;                       // the shared meter's
    std::string device;
  };
  std::optional<std::string> admit(const std::string& name, const std::string& device) const;

  ChannelObserver observer_;
  ChannelTiming timing_;
  std::vector<Member> meters_;
  bool started_ = false;
};

// Whether a meter's name can be used: not empty, no control characters
// (tabs and line ends would break the lines it heads), at most 64 bytes.
bool validMeterName(const std::string& name);

// Two device paths that lead to the same device (a link and its target).
bool sameDevice(const std::string& a, const std::string& b);

}  // namespace lmv
