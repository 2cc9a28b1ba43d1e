// lumetrevisor-cli log: several meters written into a logbook at an
// interval until stopped, for days or a year; continued when started again.
#include <signal.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "alarm_command_runner.h"
#include "publish/influx_line.h"
#include "publish/line_output.h"
#include "publish/mqtt_publisher.h"
#include "alarms/alarm_text.h"
#include "base/utc_time.h"

#include "base/charset.h"
#include "cli_options.h"
#include "command.h"
#include "logbook/logbook_logger.h"
#include "meter_ports.h"
#include "command_files.h"
#include "meter_session_cli.h"
#include "program_settings.h"
#include "record/record_settings.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// Upper bound of --fast in tenths of a second: 100 tenths is a 10 s interval, and --fast 5 gives
// 500 ms.
constexpr int kMaxFastTenths = 100;

// Optional fields record whether a setting was given at all. That drives the "give once" checks,
// the checks that options go together, and the comparison made on SIGHUP.
struct LogOptions {
  std::string logbook;
  std::vector<MeterSpec> meters;
  std::optional<std::string> interval;
  std::optional<long long> fastTenths;
  int language = kLanguageEnglish;
  std::string config;
  std::vector<AlarmSpec> alarms;
  std::optional<std::string> onAlarm;
  std::optional<std::string> mqtt;
  std::optional<std::string> mqttPrefix;
  std::optional<std::string> mqttUser;
  std::optional<std::string> mqttPasswordFile;
  bool mqttTls = false;
  std::optional<std::string> influx;
};

// SIGUSR1 acknowledges every alarm.
std::atomic<bool> acknowledgeRequested{false};
// Only stores the flag; the main loop clears it with exchange every 50 ms and acknowledges the
// alarms there, outside the signal handler.
void onAcknowledgeSignal(int) { acknowledgeRequested = true; }
// With a configuration file, SIGHUP reads its alarms again.
std::atomic<bool> reloadRequested{false};
// Only stores the flag; the main loop clears it and calls reloadAlarms, so the file is parsed
// outside the signal handler.
void onReloadSignal(int) { reloadRequested = true; }

// One option, from the command line or as a "key = value" line of the
// configuration file; ExitOk or the usage error's code (reported).
int takeOption(const Command& command, const std::string& key, const std::string& value, LogOptions& o) {
  // Keys come without dashes: the configuration file gives them as written and the command line
  // passes the option name past its "--". An option given both in the file and on the command line
  // goes through here twice.
  if (key == "port") {
    std::string error;
    // Each port is appended, so meters keep the order they were given in; the file's ports come
    // first and the command line's follow.
    MeterSpec spec = parsePortValue(value, error);
    if (!error.empty()) return usageError(command, error);
    o.meters.push_back(std::move(spec));
  } else if (key == "interval") {
    int32_t h = 0, m = 0, s = 0;
    // Checked here but stored as text; runLog parses it again. "0:0:0" is refused as shorter than
    // a second, and "0:1:30" passes as 90 s.
    if (!parseHms(value, h, m, s) || hmsSeconds(h, m, s) < 1)
      return usageError(command, "option '--interval' takes H:M:S, each 0..99, at least one second");
    o.interval = value;
  } else if (key == "fast") {
    long long n = 0;
    if (!parseNumber(value, 1, kMaxFastTenths, n))
      return usageError(command, "option '--fast' takes tenths of a second, 1.." + std::to_string(kMaxFastTenths));
    o.fastTenths = n;
  } else if (key == "lang") {
    // "ja" maps to 0 and "en" to 1, the same values the export command uses.
    const auto code = wordIndex(value, {"ja", "en"});
    if (!code) return usageError(command, "option '--lang' takes en or ja");
    o.language = *code;
  } else if (key == "alarm") {
    std::string error;
    auto alarm = parseAlarmSpec(value, error);
    if (!alarm) return usageError(command, error);
    // Alarm names must be unique across the file and the command line together; a second alarm
    // with a name already taken is a usage error.
    for (const AlarmSpec& other : o.alarms)
      if (other.name == alarm->name) return usageError(command, "two alarms are named '" + alarm->name + "'");
    o.alarms.push_back(std::move(*alarm));
  } else if (key == "on-alarm") {
    if (value.empty()) return usageError(command, "option '--on-alarm' needs a command");
    if (o.onAlarm) return usageError(command, "give one '--on-alarm' command");
    o.onAlarm = value;
  } else if (key == "mqtt" || key == "mqtt-prefix" || key == "mqtt-user" || key == "mqtt-password-file" ||
             key == "influx") {
    // slot refers to the field for this key. Any key not named in the chain falls through to
    // mqttPasswordFile, the only one left.
    std::optional<std::string>& slot = key == "mqtt"          ? o.mqtt
                                       : key == "mqtt-prefix" ? o.mqttPrefix
                                       : key == "mqtt-user"   ? o.mqttUser
                                       : key == "influx"      ? o.influx
                                                              : o.mqttPasswordFile;
    // Since the file is read first, one of these keys given in the file and again on the command
    // line is refused rather than overridden.
    if (slot) return usageError(command, "give '--" + key + "' once");
    if (value.empty()) return usageError(command, "option '--" + key + "' needs a value");
    if (key == "mqtt") {
      // The URL is parsed into a throwaway only to refuse a bad one early; runLog parses it again
      // into the settings it uses.
      MqttSettings check;
      if (auto wrong = parseMqttUrl(value, check)) return usageError(command, "option '--mqtt': " + *wrong);
    }
    if (key == "mqtt-prefix" && !validMqttPrefix(value))
      return usageError(command, "option '--mqtt-prefix' takes topic levels without '+' or '#' and no '/' at an end");
    slot = value;
  } else if (key == "mqtt-tls") {
    // This yes/no form is reached only from the configuration file. On the command line --mqtt-tls
    // is a flag without a value and is taken in parse.
    const auto yes = wordIndex(value, {"no", "yes"});
    if (!yes) return usageError(command, "the setting 'mqtt-tls' takes yes or no");
    o.mqttTls = *yes == 1;
  } else if (key == "logbook") {
    // A logbook named in the file fills this field, so a logbook argument on the command line then
    // fails in parse as an unexpected argument.
    if (!o.logbook.empty()) return usageError(command, "give one logbook");
    o.logbook = value;
  } else {
    // Only the file can reach this branch, because the command line passes only names from its
    // fixed list.
    return usageError(command, "unknown setting '" + key + "'");
  }
  return ExitOk;
}

// Strips spaces, tabs and CR at both ends; a CR LF file's lines lose their CR. A line of blanks
// only gives an empty string, which readConfig skips.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The configuration file: "key = value" lines (logbook, port, interval,
// fast, lang), blank lines and lines starting with '#' skipped.
int readConfig(const Command& command, const std::string& path, LogOptions& o) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "lumetrevisor-cli " << command.name << ": " << path << ": cannot be read\n";
    return ExitFileError;
  }
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    line = trimmed(line);
    // A line is a comment only when '#' is its first character after trimming; a '#' later in the
    // line stays part of the value.
    if (line.empty() || line[0] == '#') continue;
    // The split is at the first '=', so a value may hold more: "port = /dev/ttyACM0=Hall" gives
    // the key "port" and the value "/dev/ttyACM0=Hall".
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
      return usageError(command, path + ":" + std::to_string(lineNumber) + ": not a 'key = value' line");
    if (int status = takeOption(command, trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)), o);
        status != ExitOk)
      return status;
  }
  return ExitOk;
}

// Two passes over the arguments: the first reads each --config file in turn, the second takes the
// other options on top; the cross-checks come last.
int parse(const Command& command, const std::vector<std::string>& args, LogOptions& o) {
  // The configuration file first, so that the command line adds to it.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    const OptionMatch m = matchOption(args, i, "--config", value);
    if (m == OptionMatch::MissingValue) return usageError(command, "option '--config' needs a path");
    // Several --config options are each read, in order, into the same LogOptions.
    if (m == OptionMatch::Yes) {
      o.config = value;
      if (int status = readConfig(command, value, o); status != ExitOk) return status;
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    bool taken = false;
    // On a match, name + 2 skips the "--" and yields the key takeOption expects. --config is only
    // marked as taken here, since the first pass already read it.
    for (const char* name : {"--port", "--interval", "--fast", "--lang", "--config", "--alarm", "--on-alarm", "--mqtt",
                             "--mqtt-prefix", "--mqtt-user", "--mqtt-password-file", "--influx"}) {
      const OptionMatch m = matchOption(args, i, name, value);
      if (m == OptionMatch::No) continue;
      if (m == OptionMatch::MissingValue) return usageError(command, std::string("option '") + name + "' needs a value");
      taken = true;
      if (std::string(name) == "--config") break;
      if (int status = takeOption(command, name + 2, value, o); status != ExitOk) return status;
      break;
    }
    if (taken) continue;
    // On the command line TLS is a bare flag; giving it only turns it on.
    if (args[i] == "--mqtt-tls") {
      o.mqttTls = true;
      continue;
    }
    // A bare argument is the logbook only while none is set; a second one, or one after a file's
    // logbook, is an error.
    if (!args[i].empty() && args[i][0] != '-' && o.logbook.empty()) {
      o.logbook = args[i];
    } else {
      return usageError(command, "unexpected argument '" + args[i] + "'");
    }
  }
  // These checks run after both passes, so the file and the command line together must satisfy
  // them.
  if (o.logbook.empty()) return usageError(command, "no logbook given");
  if (o.meters.empty()) return usageError(command, "no meter given: name each with --port DEVICE or --port DEVICE=NAME");
  if (o.interval && o.fastTenths) return usageError(command, "give only one of '--interval' and '--fast'");
  if (!o.mqtt && (o.mqttPrefix || o.mqttUser || o.mqttPasswordFile || o.mqttTls))
    return usageError(command, "the MQTT options need '--mqtt mqtt://HOST[:PORT]'");
  if (o.mqttPasswordFile && !o.mqttUser) return usageError(command, "'--mqtt-password-file' needs '--mqtt-user'");
  return ExitOk;
}

// The four-iterator std::equal also demands equal lengths, and order matters: the same meters in a
// different order count as changed.
bool sameMeters(const std::vector<MeterSpec>& a, const std::vector<MeterSpec>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MeterSpec& x, const MeterSpec& y) {
    return x.device == y.device && x.name == y.name && x.serial == y.serial;
  });
}

// The settings read again on SIGHUP: the alarms are taken; a change of any
// other setting waits for the log to start again, and is said so.
void reloadAlarms(const Command& command, const std::vector<std::string>& args, LogOptions& o,
                  const LoggerSettings& settings, LogbookLogger& logger, bool publishing) {
  // The whole argument list is parsed again, which reads the configuration file afresh; a parse
  // error keeps the running alarms and options.
  LogOptions fresh;
  if (parse(command, args, fresh) != ExitOk) {
    printMessage("lumetrevisor-cli log: " + o.config + " was not taken: the alarms stay as they were");
    return;
  }
  // Every setting other than the alarms is compared only to be reported; none of them is applied
  // to the running log.
  const bool others = fresh.logbook != o.logbook || !sameMeters(fresh.meters, o.meters) ||
                      fresh.interval != o.interval || fresh.fastTenths != o.fastTenths ||
                      fresh.language != o.language || fresh.onAlarm != o.onAlarm || fresh.mqtt != o.mqtt ||
                      fresh.mqttPrefix != o.mqttPrefix || fresh.mqttUser != o.mqttUser ||
                      fresh.mqttPasswordFile != o.mqttPasswordFile || fresh.mqttTls != o.mqttTls ||
                      fresh.influx != o.influx;
  if (others)
    printMessage("lumetrevisor-cli log: " + o.config +
                 ": settings other than the alarms changed; they are taken when the log starts again");
  // Unchanged alarms end here, so the logger's alarm states are left as they are.
  if (fresh.alarms == o.alarms) return;
  // The publisher was given its alarm list when it started, so while it runs the alarms are not
  // swapped.
  if (publishing) {
    printMessage("lumetrevisor-cli log: " + o.config +
                 ": the alarms changed but are published over MQTT; they are taken when the log starts again");
    return;
  }
  // The new alarms are tested on a copy of the settings first, so a refused set leaves the logger
  // untouched.
  LoggerSettings check = settings;
  check.alarms = fresh.alarms;
  if (auto refused = LogbookLogger::alarmsRefused(check)) {
    printMessage("lumetrevisor-cli log: " + o.config + ": " + *refused + "; the alarms stay as they were");
    return;
  }
  // o.alarms is updated too, so the next SIGHUP compares against the alarms in use.
  o.alarms = fresh.alarms;
  logger.replaceAlarms(fresh.alarms);
  printMessage("lumetrevisor-cli log: the alarms of " + o.config + " taken again: " + std::to_string(o.alarms.size()) +
               (o.alarms.size() == 1 ? " alarm" : " alarms"));
}

// Declares and checks the files in two rounds around parse, builds the MQTT and logger settings,
// opens the outputs and the logbook, then polls the signal flags until a stop is requested and
// closes everything in order.
int runLog(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  // The configuration file is read with the arguments: declared before.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    // Only a --config with a value is declared here; a missing value is reported by parse.
    if (matchOption(args, i, "--config", value) == OptionMatch::Yes) files.reads("the configuration file", value);
  }
  // This first check runs before parse opens the configuration file.
  if (int status = files.check(command); status != ExitOk) return status;
  LogOptions o;
  if (int status = parse(command, args, o); status != ExitOk) return status;
  FillLanguageTable(o.language);
  // Only now, after parse, are the logbook, the ports, the password file and the influx file
  // known, so they are declared and checked here; "-" is standard output, not a file.
  files.writes("the logbook", o.logbook);
  for (const MeterSpec& meter : o.meters) files.reads("--port", meter.device);
  if (o.mqttPasswordFile) files.reads("--mqtt-password-file", *o.mqttPasswordFile);
  if (o.influx && *o.influx != "-") files.writes("--influx", *o.influx);
  if (int status = files.check(command); status != ExitOk) return status;
  MqttSettings mqtt;
  if (o.mqtt) {
    // The result is not checked because takeOption already refused a bad URL.
    parseMqttUrl(*o.mqtt, mqtt);
    // TLS is on when the URL asks for it (mqtts) or when --mqtt-tls is given.
    mqtt.tls = mqtt.tls || o.mqttTls;
    if (o.mqttTls && o.mqtt->find("://") != std::string::npos && !mqtt.host.empty() &&
        o.mqtt->rfind(':') < o.mqtt->find("://") + 3)
      mqtt.port = 8883;  // mqtt://HOST with --mqtt-tls: the TLS port
    if (o.mqttPrefix) mqtt.prefix = *o.mqttPrefix;
    mqtt.user = o.mqttUser;
    if (o.mqttPasswordFile) {
      std::ifstream in(*o.mqttPasswordFile);
      std::string password;
      // Only the first line is the password. An empty file fails getline and is refused, while an
      // empty first line gives an empty password.
      if (!in || !std::getline(in, password)) {
        std::cerr << "lumetrevisor-cli " << command.name << ": " << *o.mqttPasswordFile << ": cannot be read\n";
        return ExitFileError;
      }
      // Strips the CR that a CR LF file leaves on the line.
      if (!password.empty() && password.back() == '\r') password.pop_back();
      mqtt.password = password;
    }
  }
  // Defaults to one second. --fast 5 gives 500 ms and --interval 0:1:30 gives 90000 ms; parse
  // refuses both together.
  int64_t intervalMs = 1000;
  if (o.fastTenths) intervalMs = *o.fastTenths * 100;
  if (o.interval) {
    int32_t h = 0, m = 0, s = 0;
    parseHms(*o.interval, h, m, s);
    intervalMs = hmsSeconds(h, m, s) * 1000;
  }
  LoggerSettings settings;
  settings.meters = o.meters;
  settings.intervalMilliseconds = intervalMs;
  settings.language = o.language;
  settings.alarms = o.alarms;
  // The alarms are checked against the meters before any signal handler is set or any output
  // opened; a refusal is a usage error.
  if (auto refused = LogbookLogger::alarmsRefused(settings)) return usageError(command, *refused);
  installStopSignals();

  // With the readings on standard output, what the log says goes to
  // standard error.
  std::ostream& info = o.influx && *o.influx == "-" ? std::cerr : std::cout;
  const auto say = [](const std::string& t) { printMessage(t); };
  std::unique_ptr<LineOutput> influx;
  if (o.influx) {
    std::string error;
    influx = LineOutput::open(*o.influx, error, say);
    if (!influx) {
      printMessage(error);
      return ExitFileError;
    }
  }
  // A logbook that cannot be opened reports its error in the chosen language and exits with
  // ExitFileError.
  auto writer = LogbookWriter::open(o.logbook);
  if (!writer) {
    printMessage(writer.error().message(o.language));
    return ExitFileError;
  }
  std::unique_ptr<MqttPublisher> publisher;
  if (o.mqtt) {
    // Each alarm is paired with the meter it watches before the publisher starts; this list is why
    // reloadAlarms will not change alarms while publishing.
    for (const AlarmSpec& alarm : settings.alarms) mqtt.alarms.push_back({LogbookLogger::alarmMeter(settings, alarm), alarm});
    std::string error;
    publisher = MqttPublisher::start(mqtt, error);
    // A publisher that cannot start is reported as a usage error, exit status 2.
    if (!publisher) return usageError(command, error);
  }
  // Each sample goes to MQTT and to the line output when they are set; influxLine may give no line
  // for a sample, and then nothing is written.
  settings.onSample = [&](const LoggedSample& s) {
    if (publisher) publisher->sample(s);
    if (influx)
      if (auto line = influxLine(s.identity.serialNumberText, s.name, s.sample)) influx->put(std::move(*line));
  };
  // Serialises the writes to info from onAlarm and the starting line.
  std::mutex outputMutex;
  std::unique_ptr<AlarmCommandRunner> runner;
  // The runner exists only with --on-alarm; each alarm change is offered to it after being
  // printed.
  if (o.onAlarm) runner = std::make_unique<AlarmCommandRunner>(*o.onAlarm, [](const std::string& t) { printMessage(t); });
  settings.onAlarm = [&](const LoggedAlarm& alarm) {
    {
      std::lock_guard lock(outputMutex);
      // One tab-separated line per alarm change: the word alarm, the local time, and the text in
      // the locale's character set.
      info << "alarm\t" << localTimeText(alarm.change.utcMilliseconds) << "\t" << utf8ToLocale(alarm.text)
                << std::endl;
    }
    if (runner) runner->offer(alarm);
    if (publisher) publisher->alarm(alarm);
  };
  LogbookLogger logger(*writer.value(), settings, [](const std::string& text) { printMessage(text); });
  // prepare's refusal is a usage error and comes before any signal handler or start.
  if (auto refused = logger.prepare()) return usageError(command, *refused);
  // SIGUSR1 always acknowledges. With a configuration file, SIGHUP's handler replaces the stop
  // handler set by installStopSignals, so SIGHUP reloads instead of stopping.
  struct sigaction action {};
  action.sa_handler = onAcknowledgeSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  if (!o.config.empty()) {
    action.sa_handler = onReloadSignal;
    sigaction(SIGHUP, &action, nullptr);
  }
  {
    std::lock_guard lock(outputMutex);
    // created() tells a new logbook from one being continued.
    info << (writer.value()->created() ? "Logging into the new logbook " : "Logging on in the logbook ")
              << utf8ToLocale(o.logbook) << ": " << o.meters.size() << (o.meters.size() == 1 ? " meter" : " meters")
              << ", a sample every " << intervalMs / 1000.0 << " s; Ctrl-C stops." << std::endl;
  }
  logger.start();
  // What publishing lost while its broker was away is an event once the
  // broker is back (or at the end); so are its connections.
  uint64_t mqttDropped = 0, influxDropped = 0;
  // Starts false, so the first look that finds the broker connected records a "connected to"
  // event.
  bool wasConnected = false;
  const auto publishEvent = [&](const std::string& text, std::optional<double> value) {
    LogEvent e;
    e.kind = std::string(log_event::kPublish);
    e.atMilliseconds = utcMillisecondsNow();
    e.text = text;
    e.value = value;
    logger.addEvent(e);
    printMessage(text);
  };
  // Connection changes become events, except on the final look. MQTT drops add up while the broker
  // is away and are reported once it is connected again or at the end, so one event covers a whole
  // outage; influx drops are reported at every look.
  const auto lookAtPublishing = [&](bool end) {
    if (publisher) {
      mqttDropped += publisher->takeDropped();
      const bool connected = publisher->connected();
      if (connected != wasConnected && !end)
        publishEvent(std::string("mqtt: ") + (connected ? "connected to " : "lost ") + mqtt.host + ":" +
                         std::to_string(mqtt.port),
                     std::nullopt);
      wasConnected = connected;
      if (mqttDropped > 0 && (connected || end)) {
        publishEvent("mqtt: " + std::to_string(mqttDropped) + " readings dropped while the broker was away",
                     static_cast<double>(mqttDropped));
        mqttDropped = 0;
      }
    }
    if (influx) {
      influxDropped += influx->takeDropped();
      if (influxDropped > 0) {
        publishEvent("influx: " + std::to_string(influxDropped) + " lines dropped", static_cast<double>(influxDropped));
        influxDropped = 0;
      }
    }
  };
  // Each turn sleeps 50 ms, so the signal flags are seen within about 50 ms; every 20th turn,
  // about once a second, publishing is looked at.
  for (int turn = 0; !stopRequested(); ++turn) {
    if (acknowledgeRequested.exchange(false)) logger.acknowledgeAlarms();
    if (reloadRequested.exchange(false)) reloadAlarms(command, args, o, settings, logger, publisher != nullptr);
    if (turn % 20 == 0) lookAtPublishing(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The final look runs while the logger is still running, so the drop counts still go into the
  // logbook as events.
  lookAtPublishing(true);
  // The writer is closed only when the logger stopped without failure; either failure is reported
  // in the chosen language and exits with ExitFileError.
  auto failed = logger.stop();
  if (!failed) failed = writer.value()->close();
  if (failed) {
    printMessage(failed->message(o.language));
    return ExitFileError;
  }
  // The alarm runner and the outputs are released only after the logger has stopped, so no sample
  // or alarm can reach them afterwards.
  runner.reset();
  publisher.reset();
  influx.reset();
  info << "Stopped after " << logger.samplesTaken() << " samples; every meter given back." << std::endl;
  return ExitOk;
}

// The command's name, summary and help text; run is set by kRegistration below.
const Command kLogCommand{
    "log",
    "log several meters into a logbook (.lxlg) until stopped",
    "Usage: lumetrevisor-cli log LOGBOOK.lxlg --port DEVICE [--port DEVICE]...\n"
    "                           [--interval H:M:S | --fast TENTHS] [--lang en|ja]\n"
    "                           [--alarm SPEC]... [--on-alarm CMD]\n"
    "                           [--mqtt mqtt://HOST[:PORT] [--mqtt-prefix P]\n"
    "                            [--mqtt-user U --mqtt-password-file F]\n"
    "                            [--mqtt-tls]]\n"
    "                           [--influx FILE|-]\n"
    "       lumetrevisor-cli log --config FILE\n"
    "\n"
    "Logs every meter into the logbook until interrupted (SIGINT, SIGTERM,\n"
    "SIGHUP; with --config, SIGHUP reads the file's alarms again instead), for\n"
    "days or a year: at each interval, each meter's newest reading\n"
    "becomes a sample with the PC's time it was read (UTC, milliseconds).\n"
    "Samples are committed at least once a second, so a power cut or a killed\n"
    "log loses at most the last second; a logbook that is there is continued\n"
    "(the same meters are known by their serial numbers). A meter that stops\n"
    "answering is looked for again by its serial number, on its device or on\n"
    "any other meter port, while the others go on; its loss, its return and the\n"
    "gap are events of the logbook. On the way out every meter is given back\n"
    "(\":SYST:GTL\").\n"
    "\n"
    "  --port DEVICE         a meter's device; DEVICE=NAME also gives the name it\n"
    "                        is logged under (default: its serial number);\n"
    "                        repeatable\n"
    "  --interval H:M:S      the interval, at least one second (default 0:0:1)\n"
    "  --fast TENTHS         an interval of TENTHS x 100 ms (1..100)\n"
    "  --lang en|ja          language of the messages (default en)\n"
    "  --alarm SPEC          an alarm on a meter, repeatable; SPEC is\n"
    "                        [METER:]above=LUX|below=LUX|lost[,SETTING]... with the\n"
    "                        settings deadband=LUX, set=DURATION, clear=DURATION,\n"
    "                        latch, repeat=DURATION, armed=[DAYS/]HH:MM-HH:MM\n"
    "                        (repeatable; DAYS: daily, Mon..Sun or Mon-Fri) and\n"
    "                        name=NAME; DURATION: seconds or 90s, 15m, 2h. Each\n"
    "                        change is printed ('alarm', time, text) and kept as\n"
    "                        an event; SIGUSR1 acknowledges every alarm\n"
    "  --on-alarm CMD        run CMD (by /bin/sh -c) on each change, one at a time,\n"
    "                        with LMV_ALARM_NAME, _METER, _SERIAL, _CHANGE, _STATE,\n"
    "                        _CONDITION, _LIMIT, _LUX, _TIME and _TEXT set\n"
    "  --mqtt URL            publish each meter's readings and each alarm's state\n"
    "                        to the MQTT broker at mqtt://HOST[:PORT] (1883) or\n"
    "                        mqtts://HOST[:PORT] (TLS, 8883), with Home Assistant\n"
    "                        discovery; the log never waits for the broker\n"
    "  --mqtt-prefix P       the topics' first levels (default lumetrevisor)\n"
    "  --mqtt-user U         the broker's user name; --mqtt-password-file F\n"
    "                        holds the password on its first line\n"
    "  --mqtt-tls            connect over TLS, checked against the system's\n"
    "                        certificate authorities\n"
    "  --influx FILE|-       add each reading to FILE (or write it to standard\n"
    "                        output) in InfluxDB line protocol:\n"
    "                        illuminance,meter=SERIAL,name=NAME lux=412.5 NS\n"
    "  --config FILE         take the settings from FILE: 'key = value' lines\n"
    "                        with the keys logbook, port (repeatable), interval,\n"
    "                        fast, lang, alarm (repeatable), on-alarm, mqtt,\n"
    "                        mqtt-prefix, mqtt-user, mqtt-password-file, mqtt-tls\n"
    "                        (yes or no) and influx; '#' starts a comment line.\n"
    "                        SIGHUP reads the file again and takes its alarms\n"
    "                        (an unchanged alarm keeps its state); other\n"
    "                        settings changed are taken at the next start\n"
    "  --help                show this help\n"
    "\n"
    "Exit status: 0 stopped by an interrupt, 1 the logbook was refused (not a\n"
    "logbook, newer, damaged, read-only, or written by another log) or could\n"
    "not be written, 2 usage error.\n",
    {}};

// Copies kLogCommand and sets run to call runLog with kLogCommand, so messages carry the command's
// name. The lambda is invoked at once during static initialization.
const CommandRegistration kRegistration{[] {
  Command command = kLogCommand;
  command.run = [](const std::vector<std::string>& args, CommandFiles& files) { return runLog(kLogCommand, args, files); };
  return command;
}()};

}  // namespace
}  // namespace lmv::cli
