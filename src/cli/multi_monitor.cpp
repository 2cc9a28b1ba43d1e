// The several-meter monitor: each meter on its own port and thread, one
// tab-separated line per reading time with a column group per meter, every
// meter given back (":SYST:GTL") however the command ends.
#include "multi_monitor.h"

#include <condition_variable>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "base/charset.h"
#include "base/utc_time.h"
#include "cli_options.h"
#include "command_files.h"
#include "meter_ports.h"
#include "meter_session_cli.h"
#include "meters/meter_set.h"
#include "meters/meter_texts.h"
#include "meters/reading_merge.h"
#include "program_settings.h"
#include "ui/language_table.h"

namespace lmv::cli {
namespace {

// The options of one run; the position of a meter in meters is its index everywhere below, in the
// merge, the meter set, label() and the column groups, so the order of the --port options is the
// order of the columns. An empty count means no line limit.
struct MultiOptions {
  std::vector<MeterSpec> meters;
  int language = kLanguageEnglish;
  std::optional<long> count;
};

// Options may come in any order: each --port adds a meter, while a repeated --lang or --count
// keeps the last value. The result is ExitOk or the status usageError gives, and the first bad
// argument ends the parse.
int parse(const Command& command, const std::vector<std::string>& args, MultiOptions& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (OptionMatch m = matchOption(args, i, "--port", value); m != OptionMatch::No) {
      if (m == OptionMatch::MissingValue) return usageError(command, "option '--port' needs a device path");
      std::string error;
      MeterSpec spec = parsePortValue(value, error);
      if (!error.empty()) return usageError(command, error);
      out.meters.push_back(std::move(spec));
    } else if (OptionMatch m = matchOption(args, i, "--lang", value); m != OptionMatch::No) {
      const auto code = wordIndex(value, {"ja", "en"});
      if (m == OptionMatch::MissingValue || !code) return usageError(command, "option '--lang' takes en or ja");
      out.language = *code;
    } else if (OptionMatch m = matchOption(args, i, "--count", value); m != OptionMatch::No) {
      long long n = 0;
      // The number is parsed as long long between 1 and the largest long, so the narrowing cast
      // below cannot change it.
      if (m == OptionMatch::MissingValue || !parseNumber(value, 1, std::numeric_limits<long>::max(), n))
        return usageError(command, "option '--count' takes a whole number of lines, at least 1");
      out.count = static_cast<long>(n);
    } else {
      return usageError(command, "unexpected argument '" + args[i] + "'");
    }
  }
  return ExitOk;
}

// The meter's group of a line: value (OVER when over range), unit, range.
void appendGroup(std::string& line, const std::optional<HandOverValue>& v) {
  // A meter with no reading at that time still adds its three tabs, so every line keeps one column
  // group per header group; with two meters and only the second read, a line runs "time", three
  // empty fields, then value, unit and range.
  if (!v) {
    line += "\t\t\t";
    return;
  }
  const MeasuredValue& m = v->recordCopy;
  line += "\t" + (m.overMark ? std::string("OVER") : m.valueText) + "\t" + m.unitText + "\t" + m.rangeText;
}

}  // namespace

// The order matters: every port is checked and every meter accepted before any thread starts, the
// header is printed only when all meters are connected, and set.stop() is called on every path
// after set.start().
int runMultiMonitor(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  MultiOptions options;
  if (int status = parse(command, args, options); status != ExitOk) return status;
  for (const MeterSpec& meter : options.meters) files.reads("--port", meter.device);
  if (int status = files.check(command); status != ExitOk) return status;
  FillLanguageTable(options.language);
  if (!checkMeterDevices(command, options.meters)) return ExitFailed;
  installStopSignals();

  const size_t n = options.meters.size();
  ReadingMerge merge(n);
  std::mutex eventsMutex;
  std::vector<ChannelEvent> events;
  ChannelObserver observer;
  // Both callbacks are called from the meters' threads; events are queued under eventsMutex and
  // handled only by this thread, through takeEvents.
  observer.reading = [&](size_t meter, const HandOverValue& v) { merge.add(meter, v); };
  observer.event = [&](const ChannelEvent& e) {
    std::lock_guard lock(eventsMutex);
    events.push_back(e);
  };
  MeterSet set(observer);
  for (const MeterSpec& spec : options.meters) {
    // A refused meter ends the command before start(), so no meter is ever opened in that case.
    if (auto refused = set.add(spec)) return usageError(command, *refused);
  }
  set.start();

  const auto label = [&](size_t meter) {
    const MeterView v = set.view(meter);
    // A meter that reports no name is labelled by its device path, both in messages and in the
    // header.
    return v.name.empty() ? options.meters[meter].device : v.name;
  };
  const auto takeEvents = [&] {
    std::lock_guard lock(eventsMutex);
    // Swapping the queue out under the lock lets the events be handled with the lock released, so
    // the meter threads are not held up meanwhile.
    return std::exchange(events, {});
  };
  // Every meter connects first; a meter that is not there or is refused
  // ends the command, the others given back.
  std::vector<bool> connected(n, false);
  size_t connectedCount = 0;
  bool failed = false;
  // This loop polls every 20 ms until every meter has connected, one has failed, or a stop is
  // requested.
  while (connectedCount < n && !failed && !stopRequested()) {
    for (const ChannelEvent& e : takeEvents()) {
      // A repeated Connected event from one meter is counted only once, so connectedCount cannot
      // reach n early.
      if (e.kind == ChannelEventKind::Connected && !connected[e.meter]) {
        connected[e.meter] = true;
        ++connectedCount;
      } else if (e.kind == ChannelEventKind::NotFound || e.kind == ChannelEventKind::Refused) {
        printMessage(meterEventMessage(e, label(e.meter), options.meters[e.meter].serial, options.language));
        failed = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (failed || connectedCount < n) {
    set.stop();
    // A stop requested before all meters connected is not a failure and gives ExitOk.
    return failed ? ExitFailed : ExitOk;
  }

  std::string header = "time";
  for (size_t m = 0; m < n; ++m) {
    const std::string name = label(m);
    // With meters labelled A and B the header reads time, A, A unit, A range, B, B unit, B range,
    // tab-separated.
    header += "\t" + name + "\t" + name + " unit\t" + name + " range";
  }
  std::cout << utf8ToLocale(header) << std::endl;

  long printed = 0;
  const auto print = [&](const std::vector<MergedRow>& rows) {
    for (const MergedRow& row : rows) {
      // The limit is checked before each row, so a batch of merged rows never prints past --count.
      if (options.count && printed >= *options.count) return;
      std::string line = localTimeText(row.utcMilliseconds);
      for (const auto& v : row.values) appendGroup(line, v);
      std::cout << utf8ToLocale(line) << "\n";
      ++printed;
    }
    std::cout.flush();
    // A failed standard output (for example a closed pipe) requests a stop, which ends the loop
    // below.
    if (!std::cout) requestStop();  // nobody takes the output any more
  };
  while (!stopRequested() && !(options.count && printed >= *options.count)) {
    for (const ChannelEvent& e : takeEvents()) {
      if (e.kind == ChannelEventKind::Lost) merge.setDelivering(e.meter, false);
      if (e.kind == ChannelEventKind::Back) merge.setDelivering(e.meter, true);
      // NotFound is not printed here; every other event is reported with the meter's current
      // serial number.
      if (e.kind != ChannelEventKind::NotFound)
        printMessage(meterEventMessage(e, label(e.meter), set.view(e.meter).identity.serialNumberText,
                                       options.language));
    }
    print(merge.take());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  set.stop();
  // take(true) hands out the rows still held back once the meters have stopped, unless --count has
  // already been reached.
  if (!(options.count && printed >= *options.count)) print(merge.take(true));
  std::cout.flush();
  // The exit status shows whether everything printed reached standard output.
  return std::cout ? ExitOk : ExitFileError;
}

}  // namespace lmv::cli
