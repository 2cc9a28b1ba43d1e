// lumetrevisor-cli monitor: connects as the Monitor button does and prints
// every measurement pass until the count is reached or it is interrupted.
#include <iostream>
#include <mutex>

#include "base/charset.h"
#include "app/monitor_control.h"
#include "ui/monitor_controls.h"
#include "command.h"
#include "command_files.h"
#include "meter_ports.h"
#include "meter_session_cli.h"
#include "multi_monitor.h"
#include "record/time_text.h"

namespace lmv::cli {
namespace {

// The time is the PC's at printing. OVER is added as a fifth field only for an over-range value.
std::string passLine(const HandOverValue& v) {
  const MeasuredValue& m = v.recordCopy;
  std::string line = absoluteTimeText(oleDateNow()) + "\t" + m.valueText + "\t" + m.unitText + "\t" + m.rangeText;
  if (m.overMark) line += "\tOVER";
  return line;
}

int runMonitor(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  // Several ports go to the multi-meter path before parsing, since parseMeterOptions keeps only
  // the last --port.
  if (countPortOptions(args) > 1) return runMultiMonitor(command, args, files);
  MeterOptions options;
  if (int status = parseMeterOptions(command, args, true, options); status != ExitOk) return status;
  files.reads("--port", options.port);
  if (int status = files.check(command); status != ExitOk) return status;
  if (prepareMeterPort(command, options) == 0) return ExitFailed;
  installStopSignals();

  ConsoleUiHost ui;
  MeterSession session;
  std::mutex outputMutex;
  std::atomic<long> printed{0};
  MonitorHooks hooks;
  // Lines and the count change only under the mutex. Passes that arrive after the count is reached
  // are dropped, because the monitor keeps running until the wait below notices.
  hooks.handedOver = [&](const HandOverValue& v) {
    std::lock_guard lock(outputMutex);
    if (options.count && printed >= *options.count) return;
    std::cout << utf8ToLocale(passLine(v)) << std::endl;
    ++printed;
    // A failed write, such as a closed pipe, turns into a stop request, so the meter is still
    // released.
    if (!std::cout) requestStop();  // nobody takes the output any more
  };
  MonitorControl control(ui, session, std::move(hooks));
  MeterRelease release(ui, control, session);
  control.startUp(false);

  // The connect step: identification, firmware check, ":SYST:INIT", ":SYST:LLO".
  if (!connectMonitor(ui, control, session)) return ExitFailed;

  // Ends on a lost connection, on reaching the count, or, being stoppable, on a stop signal. After
  // a signal the meter is still connected and goes the normal release way, with exit 0.
  ui.runUntil([&] { return !session.meterConnected || (options.count && printed >= *options.count); });
  if (!session.meterConnected) {
    // A communication failure stopped the monitor; its message has been shown.
    ui.runUntil([&] { return ui.enabled(kMonitorButton); }, false);
    return ExitFailed;
  }
  release.release();
  std::cout.flush();
  // Flushed first, so a write that fails only at the end still gives ExitFileError.
  return std::cout ? ExitOk : ExitFileError;
}

const Command kMonitorCommand{
    "monitor",
    "connect to the meter and print its measured values",
    "Usage: lumetrevisor-cli monitor [--port DEVICE] [--count N] [--lang en|ja]\n"
    "       lumetrevisor-cli monitor --port DEVICE --port DEVICE... [--count N]\n"
    "\n"
    "Identifies the meter on DEVICE, refuses a firmware older than 0.24,\n"
    "connects (\":SYST:INIT\", \":SYST:LLO\") and runs the measurement cycle.\n"
    "Each pass prints one line, tab-separated: local time, the value as the\n"
    "monitor shows it, the unit, the range label, and OVER when the value is\n"
    "over range. After N passes, or when interrupted (SIGINT, SIGTERM, SIGHUP,\n"
    "or the output closed), the monitor is stopped as the Stop Monitor button\n"
    "does it (\":SYST:GTL\"). Without --port the first meter port found is\n"
    "used.\n"
    "\n"
    "With more than one --port, every meter is measured at once on its own\n"
    "port and the readings are merged by the PC's time they were read: a\n"
    "header line (time, then NAME, NAME unit, NAME range for each meter),\n"
    "then one line per reading time with the local time in milliseconds and\n"
    "each meter's value (OVER when over range), unit and range, empty where\n"
    "that meter gave nothing at that time. --port DEVICE=NAME names a meter;\n"
    "NAME defaults to the meter's serial number. A meter that stops\n"
    "answering is looked for again by its serial number while the others go\n"
    "on; every meter is given back on every way out.\n"
    "\n"
    "Options:\n"
    "  --port DEVICE  the meter's serial port or a simulated meter's terminal\n"
    "  --count N      stop after N passes (default: until interrupted)\n"
    "  --lang en|ja   language of the messages (default en)\n"
    "  --help         show this help\n"
    "\n"
    "Exit status: 0 stopped after N passes or by an interrupt, 1 the output\n"
    "could not be written, 2 usage error,\n"
    "3 no meter, firmware too old, or a communication failure (its message\n"
    "is printed on stderr).\n",
    {}};

// Built during static initialization. run refers to kMonitorCommand, which is defined earlier in
// this file.
const CommandRegistration kRegistration{[] {
  Command command = kMonitorCommand;
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) {
    return runMonitor(kMonitorCommand, args, files);
  };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
