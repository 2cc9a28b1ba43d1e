#include "meters/meter_channel.h"

#include <filesystem>

#include "link/explicit_ports.h"
#include "link/identification.h"
#include "link/idn_reply.h"
#include "link/measurement_thread.h"
#include "link/port_list.h"

namespace lmv {
namespace {

// The channel's port is always opened under this number: its resolver
// leads to the channel's current device whatever the number.
constexpr int32_t kChannelPortNumber = 1;
constexpr size_t kCommandReplyCapacity = 32;

int64_t utcNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One command and its one-line reply; the reply itself is not looked at.
LinkResult command(SerialPort& port, std::string_view text) {
  if (!port.writeLine(text)) return SendFailed;
  char buffer[kCommandReplyCapacity];
  return port.readLine(buffer, sizeof buffer);
}

std::string canonicalOf(const std::string& path) {
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(path, ec);
  return ec ? path : resolved.string();
}

}  // namespace

// The channel's user-interface side: no controls, every posted handler run
// by the supervisor thread.
class MeterChannel::Host final : public UiHost {
 public:
  explicit Host(MeterChannel& channel) : channel_(channel) {}
  void setText(int, int, std::string_view) override {}
  void setEnabled(int, int, bool) override {}
  void setVisible(int, int, bool) override {}
  void setComboItems(int, int, const std::vector<std::string>&) override {}
  void setComboSelection(int, int, int) override {}
  void setMenuEnabled(int, bool) override {}
  void setWindowTitle(int, std::string_view) override {}
  void openDialog(int) override {}
  void closeDialog(int) override {}
  MessageAnswer showMessage(const MessageRequest& request) override { return request.defaultAnswer; }
  void post(std::function<void()> handler) override {
    std::lock_guard lock(channel_.mutex_);
    channel_.posted_.push_back(std::move(handler));
    channel_.wake_.notify_all();
  }
  void setTimer(int, std::chrono::milliseconds, std::function<void()>) override {}
  void killTimer(int) override {}

 private:
  MeterChannel& channel_;
};

MeterChannel::MeterChannel(size_t index, MeterSpec spec, ChannelObserver observer, ChannelTiming timing)
    : index_(index),
      spec_(std::move(spec)),
      observer_(std::move(observer)),
      timing_(timing),
      device_(spec_.device),
      host_(std::make_unique<Host>(*this)),
      session_([this](int32_t) { return resolveDevice(); }) {
  MeasurementEvents events;
  events.commError = [this](int) {
    std::lock_guard lock(mutex_);
    lost_ = true;
    wake_.notify_all();
  };
  events.bufferOver = [] {};
  events.handedOver = [this](const HandOverValue& v) {
    if (observer_.reading) observer_.reading(index_, v);
  };
  measurement_ = std::make_unique<MeasurementThread>(session_, *host_, std::move(events));
}

MeterChannel::~MeterChannel() { stop(); }

std::string MeterChannel::resolveDevice() const {
  std::lock_guard lock(mutex_);
  return device_;
}

MeterIdentity MeterChannel::identity() const {
  std::lock_guard lock(mutex_);
  return identity_;
}

bool MeterChannel::identified() const {
  std::lock_guard lock(mutex_);
  return identified_;
}

std::string MeterChannel::name() const {
  if (!spec_.name.empty()) return spec_.name;
  std::lock_guard lock(mutex_);
  return identified_ ? identity_.serialNumberText : spec_.serial;
}

std::string MeterChannel::device() const { return resolveDevice(); }

void MeterChannel::start() {
  if (supervisor_.joinable()) return;
  stopRequested_ = false;
  state_ = ChannelState::Searching;
  supervisor_ = std::thread([this] { run(); });
}

void MeterChannel::requestStop() {
  stopRequested_ = true;
  std::lock_guard lock(mutex_);
  wake_.notify_all();
}

void MeterChannel::stop() {
  requestStop();
  if (supervisor_.joinable()) supervisor_.join();
}

void MeterChannel::nudge() {
  std::lock_guard lock(mutex_);
  nudged_ = true;
  wake_.notify_all();
}

void MeterChannel::runPosted() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return;
      job = std::move(posted_.front());
      posted_.pop_front();
    }
    job();
  }
}

void MeterChannel::waitAndRunPosted(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, timeout, [&] { return !posted_.empty() || stopping() || lost_ || nudged_; });
    nudged_ = false;
  }
  runPosted();
}

void MeterChannel::emit(ChannelEventKind kind, std::string detail) {
  if (!observer_.event) return;
  ChannelEvent e;
  e.meter = index_;
  e.kind = kind;
  e.utcMilliseconds = utcNow();
  {
    std::lock_guard lock(mutex_);
    e.identity = identity_;
    e.device = device_;
  }
  e.detail = std::move(detail);
  observer_.event(e);
}

bool MeterChannel::search() {
  std::string serial;
  {
    std::lock_guard lock(mutex_);
    serial = identified_ ? identity_.serialNumberText : spec_.serial;
  }
  // The meter's own device first; a meter of known serial number may come
  // back anywhere (a re-plugged USB meter gets the next free ttyACM).
  std::vector<std::string> candidates = {spec_.device};
  if (!serial.empty()) {
    const std::string own = canonicalOf(spec_.device);
    for (const _COM_LIST& entry : buildPortList(listTtyDevices(), ExplicitPorts::instance().entries())) {
      if (canonicalOf(entry.devicePath) != own) candidates.push_back(entry.devicePath);
    }
  }
  const ProbeAbort aborted = [this] { return stopping(); };
  int32_t firstBaud = 19200;
  for (const std::string& candidate : candidates) {
    if (stopping()) return false;
    {
      std::lock_guard lock(mutex_);
      device_ = candidate;
    }
    const auto found = identifyMeter(session_.port, kChannelPortNumber, firstBaud, aborted);
    // A meter names its firmware: a reply without one is a reply out of
    // step (the late answer to a command of a program that was killed came
    // in first), not an old meter. The next pass asks again.
    if (!found || found->identity.firmwareVersionText.empty()) continue;
    if (!serial.empty() && found->identity.serialNumberText != serial) {
      if (candidate == spec_.device) emit(ChannelEventKind::WrongMeter, found->identity.serialNumberText);
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      identity_ = found->identity;
      identified_ = true;
    }
    session_.setIdentity(found->identity);
    if (firmwareTooOld(found->identity.firmwareVersionText)) {
      emit(ChannelEventKind::Refused, found->identity.firmwareVersionText);
      state_ = ChannelState::Refused;
      return false;
    }
    if (connectFound(found->baud)) return true;
  }
  {
    std::lock_guard lock(mutex_);
    device_ = spec_.device;
  }
  emit(ChannelEventKind::NotFound);
  return false;
}

bool MeterChannel::connectFound(int32_t baud) {
  SerialPort& port = session_.port;
  port.configure(baud);
  if (!port.open(kChannelPortNumber) || command(port, ":SYST:INIT") != LineReceived ||
      command(port, ":SYST:LLO") != LineReceived) {
    port.close();
    return false;
  }
  session_.block.resetStatus();
  session_.block.resetShown();
  session_.consecutiveErrors = 0;
  {
    std::lock_guard lock(mutex_);
    lost_ = false;
  }
  lockedDevice_ = resolveDevice();
  if (!measurement_->start()) {
    giveBack();
    return false;
  }
  session_.meterConnected = 1;
  return true;
}

void MeterChannel::disconnect() {
  measurement_->stopAndJoin();
  giveBack();
  session_.meterConnected = 0;
  std::lock_guard lock(mutex_);
  posted_.clear();
}

void MeterChannel::giveBack() {
  SerialPort& port = session_.port;
  if (!lockedDevice_.empty()) {
    // A pass that timed out closed the port, and a meter that stopped
    // answering may be there still: the port is opened once more for it,
    // on the device it was locked on.
    if (!port.isOpen()) {
      {
        std::lock_guard lock(mutex_);
        device_ = lockedDevice_;
      }
      port.open(kChannelPortNumber);
    }
    if (command(port, ":SYST:GTL") == LineReceived) lockedDevice_.clear();
  }
  port.close();
}

void MeterChannel::run() {
  bool everConnected = false;
  while (!stopping()) {
    if (state_ == ChannelState::Refused) {
      waitAndRunPosted(std::chrono::hours(1));
      continue;
    }
    if (!search()) {
      if (!stopping()) waitAndRunPosted(timing_.retry);
      continue;
    }
    state_ = ChannelState::Connected;
    emit(everConnected ? ChannelEventKind::Back : ChannelEventKind::Connected);
    everConnected = true;
    for (;;) {
      waitAndRunPosted(std::chrono::seconds(1));
      std::lock_guard lock(mutex_);
      if (lost_ || stopping()) break;
    }
    disconnect();
    if (stopping()) break;
    state_ = ChannelState::Searching;
    emit(ChannelEventKind::Lost);
  }
  // Stopped while looking for a meter that was locked and lost: it may be
  // back on its device without having answered yet.
  giveBack();
  state_ = ChannelState::Stopped;
}

std::string_view channelEventWord(ChannelEventKind kind) {
  switch (kind) {
    case ChannelEventKind::Connected: return "connected";
    case ChannelEventKind::NotFound: return "not_found";
    case ChannelEventKind::Lost: return "lost";
    case ChannelEventKind::Back: return "back";
    case ChannelEventKind::Refused: return "refused";
    case ChannelEventKind::WrongMeter: return "wrong_meter";
  }
  return "";
}

}  // namespace lmv
