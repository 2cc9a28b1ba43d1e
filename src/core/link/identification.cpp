#include "link/identification.h"

#include <algorithm>

#include "base/charset.h"
#include "link/idn_reply.h"
#include "link/port_list.h"

namespace lmv {
namespace {

bool sendAndReceive(SerialPort& port, std::string_view command, std::string& reply, LinkResult& result) {
  if (!port.writeLine(command)) return false;
  char buffer[kIdentifyReplyCapacity];
  result = port.readLine(buffer, sizeof buffer);
  reply = buffer;
  return true;
}

bool portLost(LinkResult r) { return r == LinkError || r == LinkTimeout; }

// Lines passed over while the "*IDN?" reply is awaited, at most.
constexpr int kMaxStaleLines = 3;

// The "*IDN?" reply. A reply that came after its time limit (to the "QPID"
// before, or to a command of the monitor that was lost) is still queued and
// would be read first: such lines are not identities and are passed over,
// so that the meter is never given a serial number and firmware version
// made from them (an old firmware would be reported of a good meter).
LinkResult readIdnReply(SerialPort& port, std::string& reply) {
  for (int i = 0; i <= kMaxStaleLines; ++i) {
    char buffer[kIdentifyReplyCapacity];
    const LinkResult result = port.readLine(buffer, sizeof buffer);
    reply = buffer;
    if (result != LineReceived || isIdnReply(reply)) return result;
  }
  return LinkTimeout;
}

// One identification attempt; modelSeen gets the model index of the last
// "QPID" reply judged (2 for one that names no model).
std::optional<IdentifiedMeter> identifyOnPort(SerialPort& port, int32_t portNumber, int32_t firstBaud,
                                              const ProbeAbort& aborted, int32_t& modelSeen) {
  auto stop = [&] { return aborted && aborted(); };
  const int32_t first = firstBaud == 19200 ? 19200 : 9600;
  const int32_t bauds[2] = {first, first == 19200 ? 9600 : 19200};
  // Kept across the two "QPID" exchanges and the baud rates: a second
  // "QPID" that cannot be sent is judged by the reply before it.
  std::string reply;
  for (int32_t baud : bauds) {
    if (stop()) break;
    port.configure(baud);
    if (!port.open(portNumber)) continue;
    LinkResult result = LineReceived;
    // The meter's answer to the first "QPID" is not relied on.
    if (stop()) break;
    if (sendAndReceive(port, "QPID", reply, result) && portLost(result)) continue;
    if (stop()) break;
    if (sendAndReceive(port, "QPID", reply, result) && portLost(result)) continue;
    const auto model = modelIndexOfReply(reply);
    modelSeen = model.value_or(2);
    if (!model) {
      port.close();
      continue;
    }
    std::string idn;
    if (stop()) break;
    result = port.writeLine("*IDN?") ? readIdnReply(port, idn) : SendFailed;
    port.close();
    if (result != LineReceived) continue;
    const IdnFields fields = parseIdnReply(idn);
    return IdentifiedMeter{{*model, localeToUtf8(fields.serialNumberText), localeToUtf8(fields.firmwareVersionText)},
                           baud};
  }
  port.close();
  return std::nullopt;
}

}  // namespace

std::optional<IdentifiedMeter> identifyMeter(SerialPort& port, int32_t portNumber, int32_t firstBaud,
                                             const ProbeAbort& aborted) {
  int32_t modelSeen = -1;
  return identifyOnPort(port, portNumber, firstBaud, aborted, modelSeen);
}

bool probePort(MeterSession& session, int32_t portNumber, const ProbeAbort& aborted) {
  int32_t modelSeen = -1;
  const auto found =
      identifyOnPort(session.port, portNumber, currentBaud.load() == 19200 ? 19200 : 9600, aborted, modelSeen);
  if (modelSeen >= 0) session.setModelIndex(modelSeen);
  if (!found) return false;
  session.setIdentity(found->identity);
  currentPort = portNumber;
  currentBaud = found->baud;
  return true;
}

bool probeAllPorts(const std::vector<int32_t>& ports, int32_t currentPortNumber,
                   std::atomic<int32_t>& probeAbortRequested, const std::function<bool(int32_t)>& probe) {
  probeAbortRequested = 0;
  const size_t n = ports.size();
  if (n == 0) return false;
  const auto it = std::find(ports.begin(), ports.end(), currentPortNumber);
  const size_t start = it == ports.end() ? 0 : static_cast<size_t>(it - ports.begin());
  for (size_t k = 0; k < n; ++k) {
    if (probeAbortRequested) return false;
    if (probe(ports[(start + k) % n])) return true;
  }
  return false;
}

bool probeAllPorts(MeterSession& session, const ProbeAbort& stopRequested) {
  std::vector<int32_t> ports;
  for (const auto& entry : portList().snapshot()) ports.push_back(entry.portNumber);
  const ProbeAbort aborted = [&] { return session.probeAbortRequested != 0 || (stopRequested && stopRequested()); };
  return probeAllPorts(ports, currentPort, session.probeAbortRequested, [&](int32_t n) {
    return !aborted() && probePort(session, n, aborted);
  });
}

}  // namespace lmv
