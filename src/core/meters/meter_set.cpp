/*
 * Holds the meters of a set in the order they were added, each either a channel of its own or a
 * pointer to a session that someone else keeps. A new meter is admitted only before start, and
 * only when its name can be used and neither its device nor its name clashes with a member's.
 * start, stop and nudge pass on to the set's own channels only. view, latest and connected answer
 * for both kinds, reading a shared meter straight from its session.
 */
#include "meters/meter_set.h"

#include <sys/stat.h>

#include <filesystem>

namespace lmv {

bool validMeterName(const std::string& name) {
  // Counts bytes, not characters: a UTF-8 name passes as long as it fits in 64 bytes, and only
  // bytes below 0x20 and DEL are refused, so tabs and line ends never reach a name.
  if (name.empty() || name.size() > 64) return false;
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool sameDevice(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // stat follows links, so when both paths can be examined, a link such as /dev/lx5810-0 and the
  // port it points to compare equal.
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    // Character devices are the same device by their number; anything else
    // (a test's terminal, say) by its inode.
    if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // When either path cannot be examined, both are resolved as far as they exist; if even that
  // fails, the texts are compared as given.
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(a, ea);
  const auto cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb ? ca == cb : a == b;
}

MeterSet::MeterSet(ChannelObserver observer, ChannelTiming timing)
    : observer_(std::move(observer)), timing_(timing) {}

MeterSet::~MeterSet() { stop(); }

std::optional<std::string> MeterSet::admit(const std::string& name, const std::string& device) const {
  if (started_) return "meters are added before the set starts";
  if (device.empty()) return "no device given";
  if (!name.empty() && !validMeterName(name))
    return "the name '" + name + "' cannot be used: 1 to 64 bytes without tabs or line ends";
  for (size_t i = 0; i < meters_.size(); ++i) {
    // Goes through view, so an own channel is compared by the device it last answered on and by
    // the name it shows (its serial number when the user gave none). An empty new name is never
    // checked for a clash.
    const MeterView other = view(i);
    if (sameDevice(other.device, device)) return device + " is given twice: a port has one user";
    if (!name.empty() && other.name == name) return "two meters are named '" + name + "'";
  }
  return std::nullopt;
}

std::optional<std::string> MeterSet::add(MeterSpec spec) {
  if (auto refused = admit(spec.name, spec.device)) return refused;
  Member m;
  // Copied before spec is moved into the channel. The channel's index is meters_.size(), the
  // position it is about to take.
  m.device = spec.device;
  m.channel = std::make_unique<MeterChannel>(meters_.size(), std::move(spec), observer_, timing_);
  meters_.push_back(std::move(m));
  return std::nullopt;
}

std::optional<std::string> MeterSet::addShared(const MeterSession& session, std::string name, std::string device) {
  if (auto refused = admit(name, device)) return refused;
  Member m;
  m.shared = &session;
  m.name = std::move(name);
  m.device = std::move(device);
  meters_.push_back(std::move(m));
  return std::nullopt;
}

void MeterSet::start() {
  started_ = true;
  for (Member& m : meters_)
    if (m.channel) m.channel->start();
}

void MeterSet::stop() {
  // Asked all at once, so that the meters are given back side by side.
  for (Member& m : meters_)
    if (m.channel) m.channel->requestStop();
  for (Member& m : meters_)
    if (m.channel) m.channel->stop();
}

void MeterSet::nudge() {
  for (Member& m : meters_)
    if (m.channel) m.channel->nudge();
}

MeterView MeterSet::view(size_t meter) const {
  const Member& m = meters_.at(meter);
  MeterView v;
  if (m.channel) {
    v.identity = m.channel->identity();
    v.identified = m.channel->identified();
    v.name = m.channel->name();
    v.state = m.channel->state();
    v.device = m.channel->device();
    return v;
  }
  // A shared meter counts as identified and connected while its session's meterConnected is
  // nonzero. It is named by its serial number when it was given no name.
  v.shared = true;
  v.identity = m.shared->identity();
  v.identified = m.shared->meterConnected != 0;
  v.name = m.name.empty() ? v.identity.serialNumberText : m.name;
  v.state = m.shared->meterConnected != 0 ? ChannelState::Connected : ChannelState::Searching;
  v.device = m.device;
  return v;
}

HandOverValue MeterSet::latest(size_t meter) const {
  const Member& m = meters_.at(meter);
  return m.channel ? m.channel->handOver().take() : m.shared->handOver.take();
}

bool MeterSet::connected(size_t meter) const {
  const Member& m = meters_.at(meter);
  return m.channel ? m.channel->connected() : m.shared->meterConnected != 0;
}

}  // namespace lmv
