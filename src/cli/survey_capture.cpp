// lumetrevisor-cli survey capture: the points of a survey taken from the
// live meter, one line of standard input each. The meter is monitored as
// 'monitor' does; the value handed over by the measurement is what a
// capture keeps, and each capture is committed before the next point is
// asked for.
#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "app/monitor_control.h"
#include "base/charset.h"
#include "cli_options.h"
#include "command_files.h"
#include "meter_ports.h"
#include "meter_session_cli.h"
#include "meters/meter_set.h"
#include "meters/meter_texts.h"
#include "outdoor_words.h"
#include "survey/outdoor_log.h"
#include "survey/point_reading.h"
#include "survey_options.h"
#include "ui/monitor_controls.h"

namespace lmv::cli {
namespace {

constexpr int kInputTimer = 41;

// Lines of standard input as they arrive, read without blocking so that
// the console's event loop (and the meter's messages) keep running.
class InputLines {
 public:
  // The next whole line, if one has come.
  std::optional<std::string> next() {
    fill();
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
      if (!closed_ || buffer_.empty()) return std::nullopt;
      std::string last = std::move(buffer_);  // a last line without its line break
      buffer_.clear();
      return last;
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  bool closed() const { return closed_ && buffer_.empty(); }
  // A line taken and not used yet: it comes again first.
  void putBack(const std::string& line) { buffer_.insert(0, line + "\n"); }

 private:
  void fill() {
    while (!closed_) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return;
      char chunk[512];
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0) {
        closed_ = true;
        return;
      }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  std::string buffer_;
  bool closed_ = false;
};

struct CaptureOptions {
  std::string workbook;
  std::string area;
  bool lampsOff = false;
  bool doubtful = false;  // the doubtful points of a daylight-factor survey, again
  MeterOptions meter;
  std::string outdoorPort;            // the outdoor meter of a daylight-factor survey
  std::optional<double> outdoorLux;   // E_out typed once for every point
};

std::string percentText(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f %%", value);
  return buf;
}

// The points still to take, in order; with doubtful, the measured points
// whose pair of readings is doubtful, to be measured again.
std::vector<int> pointsToTake(const std::vector<StoredPoint>& points, bool lampsOff, bool doubtful = false) {
  std::vector<int> numbers;
  for (const StoredPoint& p : points) {
    const bool measured = p.state == PointState::Measured && p.latestLampsOn;
    const bool wanted = doubtful   ? measured && p.latestLampsOn->daylight && p.latestLampsOn->daylight->doubts
                        : lampsOff ? measured && !p.latestLampsOff
                                   : p.state == PointState::Open;
    if (wanted) numbers.push_back(p.place.number);
  }
  return numbers;
}

std::string pointLine(const StoredPoint& p) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "point %d\trow %d\tcolumn %d\tx %.3f\ty %.3f", p.place.number, p.place.row,
                p.place.column, p.place.x, p.place.y);
  return buf;
}

class CaptureWalk {
 public:
  CaptureWalk(SurveyWorkbook& workbook, SurveyOutcome outcome, bool lampsOff, bool doubtful, int language)
      : workbook_(workbook), survey_(std::move(outcome.survey)), lampsOff_(lampsOff), language_(language) {
    points_ = std::move(outcome.points);
    queue_ = pointsToTake(points_, lampsOff_, doubtful);
  }
  bool done() const { return queue_.empty(); }
  // The meter the readings come from, kept with the survey by its first
  // capture.
  void setMeter(MeterFacts meter) { meter_ = std::move(meter); }
  // A daylight-factor survey: E_out from the outdoor meter's log, or typed
  // (once for all points, or on each point's line).
  void setOutdoor(OutdoorLog* log) { outdoor_ = log; }
  void setTypedOutdoor(std::optional<double> forAll) {
    typedOutdoor_ = true;
    typedForAll_ = forAll;
  }
  // An empty line waits for the first reading handed over after it: a
  // reading is never kept for two points, nor one taken before the meter
  // was carried to the point.
  bool waitingForReading() const { return waiting_; }

  // The live value while a capture waits: taken when it is new.
  void offer(const std::optional<HandOverValue>& live) {
    if (!waiting_) return;
    if (!held_) {
      if (!live || !live->newerThan(waitAfter_)) return;
      held_ = live;
    }
    // The outdoor meter's reading of that moment may still be on its way.
    if (outdoor_ && !outdoor_->readyFor(takenAt(*held_), std::chrono::system_clock::now())) return;
    waiting_ = false;
    const HandOverValue value = *std::exchange(held_, std::nullopt);
    capture(queue_.front(), value);
    askForPoint();
  }

  void askForPoint() {
    if (queue_.empty()) return;
    for (const StoredPoint& p : points_)
      if (p.place.number == queue_.front()) std::cout << pointLine(p) << std::endl;
  }

  // One input line; false when the walk is to end (q).
  bool onLine(const std::string& line, const std::optional<HandOverValue>& live) {
    if (line == "q") return false;
    if (queue_.empty()) return true;
    const int number = queue_.front();
    bool captureLine = line.empty();
    if (typedOutdoor_ && !lampsOff_ && (line.empty() || parseMetres(line, false))) {
      // E_out of this point as typed, else the one value for all.
      typedNow_ = line.empty() ? typedForAll_ : parseMetres(line, false);
      if (!typedNow_) {
        std::cout << "type E_out in lux for this point (no outdoor meter)" << std::endl;
        return true;
      }
      captureLine = true;
    }
    if (captureLine) {
      waiting_ = true;
      waitAfter_ = live ? live->sequence : 0;
      return true;
    } else if (line == "s" || line == "o") {
      if (lampsOff_) {
        std::cout << "only a lamps-on pass marks points\n";
      } else if (const auto error = workbook_.setPointState(
                     survey_.id, number, line == "s" ? PointState::Skipped : PointState::Obstructed)) {
        printMessage(error->message(language_));
      } else {
        std::cout << "point " << number << " " << (line == "s" ? "skipped" : "obstructed") << "\n";
        taken_.push_back(number);
        queue_.erase(queue_.begin());
      }
    } else if (line == "b") {
      if (taken_.empty()) {
        std::cout << "no point to go back to\n";
      } else {
        // Measured again: its earlier readings stay, the next one counts.
        queue_.insert(queue_.begin(), taken_.back());
        taken_.pop_back();
      }
    } else {
      std::cout << (typedOutdoor_ ? "E_out in lux or empty line: capture, s: skip, o: obstructed, b: back, q: quit\n"
                                  : "empty line: capture, s: skip, o: obstructed, b: back, q: quit\n");
    }
    askForPoint();
    return true;
  }

 private:
  void capture(int number, const HandOverValue& live) {
    Capture c;
    c.pass = lampsOff_ ? SurveyPass::LampsOff : SurveyPass::LampsOn;
    c.reading = {live.valueCode, live.rangeIndex, live.unitCode};
    c.shownText = live.recordCopy.valueText;
    c.takenAt = std::chrono::system_clock::now();
    c.meter = meter_;
    std::optional<DaylightPair> pair;
    const bool daylight = survey_.facts.daylight && !lampsOff_;
    if (daylight) {
      // E_in at the moment the meter handed it over, E_out of that moment.
      c.takenAt = takenAt(live);
      const Checked<double> indoor = readingLux(c.reading);
      if (!indoor) {
        printMessage(indoor.error().message(language_));
        return;
      }
      if (outdoor_) {
        const DaylightPairing paired = outdoor_->pair(c.takenAt, *indoor);
        if (!paired.pair) {
          printMessage("point " + std::to_string(number) + " was not captured: " +
                       (paired.outdoor.lux ? std::string("E_out gives no daylight factor")
                                           : outdoorRefusal(paired.outdoor)));
          return;
        }
        pair = paired.pair;
      } else {
        pair = pairWithTypedOutdoor(*indoor, typedNow_.value_or(0.0), survey_.facts.daylight->lowOutdoorLux);
        c.outdoorTyped = true;
        if (!pair) {
          printMessage(SurveyError{SurveyProblem::OutdoorLuxInvalid, {surveyNumberText(typedNow_.value_or(0.0))}}
                           .message(language_));
          return;
        }
      }
      c.outdoorLux = pair->outdoorLux;
      c.doubts = pair->doubts;
    }
    if (const auto error = workbook_.capture(survey_.id, number, c)) {
      // Over range, no sensor: nothing is kept, the point is asked again.
      printMessage(error->message(language_));
      return;
    }
    taken_.push_back(number);
    queue_.erase(queue_.begin());
    const Checked<SurveyOutcome> read = surveyOutcome(workbook_, survey_);
    if (!read) {
      // Kept, but the workbook cannot be read back as it was written.
      printMessage(read.error().message(language_));
      return;
    }
    const SurveyOutcome& o = *read;
    points_ = o.points;
    if (daylight && o.daylight) {
      const StoredPoint* kept = nullptr;
      for (const StoredPoint& p : points_)
        if (p.place.number == number) kept = &p;
      if (outdoor_ && kept && kept->latestLampsOn) outdoor_->captured(kept->latestLampsOn->id, number, c.takenAt, pair->indoorLux, *pair);
      std::cout << utf8ToLocale("captured " + std::to_string(number) + "\tE_in " + luxText(pair->indoorLux) +
                                " lx\tE_out " + luxText(pair->outdoorLux) + " lx\tDF " + percentText(pair->factor) +
                                "\tdf_avg " + percentText(o.daylight->results.average) +
                                (pair->doubts ? "\tdoubtful: " + doubtWords(pair->doubts) : std::string()))
                << std::endl;
      return;
    }
    std::cout << utf8ToLocale("captured " + std::to_string(number) + "\t" + c.shownText + " " +
                              live.recordCopy.unitText)
              << "\te_avg " << luxText(o.results.mean) << "\te_min " << luxText(o.results.minimum) << "\tu0 "
              << ratioText(o.results.uniformity) << std::endl;
  }

  static DaylightTime takenAt(const HandOverValue& v) {
    return DaylightTime{std::chrono::milliseconds(v.utcMilliseconds)};
  }

  SurveyWorkbook& workbook_;
  StoredSurvey survey_;
  OutdoorLog* outdoor_ = nullptr;
  bool typedOutdoor_ = false;
  std::optional<double> typedForAll_;
  std::optional<double> typedNow_;
  std::optional<HandOverValue> held_;  // the reading a capture waits to pair
  bool lampsOff_;
  int language_;
  std::optional<MeterFacts> meter_;
  std::vector<StoredPoint> points_;  // as last read
  std::vector<int> queue_;
  std::vector<int> taken_;
  bool waiting_ = false;
  uint64_t waitAfter_ = 0;
};

}  // namespace

int runSurveyCapture(const Command& command, const std::vector<std::string>& args, CommandFiles& files) {
  CaptureOptions options;
  std::vector<std::string> meterArgs;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    const OptionMatch m = matchOption(args, i, "--area", value);
    if (m == OptionMatch::Yes) {
      options.area = value;
    } else if (m == OptionMatch::MissingValue) {
      return usageError(command, "option '--area' takes a value");
    } else if (const OptionMatch o = matchOption(args, i, "--outdoor-port", value); o != OptionMatch::No) {
      if (o == OptionMatch::MissingValue) return usageError(command, "option '--outdoor-port' needs a device path");
      options.outdoorPort = value;
    } else if (const OptionMatch o = matchOption(args, i, "--outdoor-lux", value); o != OptionMatch::No) {
      options.outdoorLux = o == OptionMatch::Yes ? parseMetres(value, false) : std::nullopt;
      if (!options.outdoorLux) return usageError(command, "option '--outdoor-lux' takes a positive number of lux");
    } else if (args[i] == "--lamps-off") {
      options.lampsOff = true;
    } else if (args[i] == "--doubtful") {
      options.doubtful = true;
    } else if (args[i] == "--port" || args[i] == "--lang") {
      meterArgs.push_back(args[i]);
      if (i + 1 < args.size()) meterArgs.push_back(args[++i]);
    } else if (args[i].rfind("--port=", 0) == 0 || args[i].rfind("--lang=", 0) == 0) {
      meterArgs.push_back(args[i]);
    } else if (options.workbook.empty() && !args[i].empty() && args[i][0] != '-') {
      options.workbook = args[i];
    } else {
      return usageError(command, "capture: unknown argument '" + args[i] + "'");
    }
  }
  if (options.workbook.empty() || options.area.empty())
    return usageError(command, "capture needs the WORKBOOK and --area NAME");
  if (int status = parseMeterOptions(command, meterArgs, false, options.meter); status != ExitOk) return status;
  if (!options.outdoorPort.empty() && options.outdoorLux)
    return usageError(command, "--outdoor-port and --outdoor-lux exclude each other");
  if (options.lampsOff && (!options.outdoorPort.empty() || options.outdoorLux))
    return usageError(command, "--lamps-off takes no outdoor value");
  files.writes("the workbook", options.workbook);
  files.reads("--port", options.meter.port);
  files.reads("--outdoor-port", options.outdoorPort);
  if (int status = files.check(command); status != ExitOk) return status;
  if (!options.outdoorPort.empty() && !options.meter.port.empty() && sameDevice(options.meter.port, options.outdoorPort))
    return usageError(command, "--port and --outdoor-port are the same meter: the outdoor meter is another one");

  // Capturing writes: a read-only workbook, or one another program writes,
  // is refused here with the reason.
  const int language = options.meter.language;
  const auto workbook = openWorkbook(options.workbook, WorkbookAccess::Write, false, language);
  if (!workbook) return ExitFailed;
  const auto area = findArea(*workbook, options.area);
  if (!area) return refused(area.error(), language);
  if (!*area) return notInWorkbook("the workbook has no area '" + options.area + "'");
  const auto survey = latestSurvey(*workbook, (*area)->id);
  if (!survey) return refused(survey.error(), language);
  if (!*survey) return notInWorkbook("the area '" + options.area + "' has no survey yet ('survey new')");
  auto outcome = surveyOutcome(*workbook, **survey);
  if (!outcome) return refused(outcome.error(), language);
  // A daylight-factor survey names its outdoor meter, or takes E_out typed.
  const std::optional<DaylightFacts> daylight = (**survey).facts.daylight;
  if (!daylight && (!options.outdoorPort.empty() || options.outdoorLux))
    return usageError(command, "the area's latest survey is no daylight-factor survey: it takes no outdoor value");
  if (daylight && options.lampsOff)
    return usageError(command, "a daylight-factor survey has no lamps-off pass");
  if (daylight && !options.lampsOff) {
    if (!daylight->outdoorMeter.empty() && options.outdoorPort.empty())
      return usageError(command, "the survey reads E_out from the outdoor meter '" + daylight->outdoorMeter +
                                     "': give its port with --outdoor-port");
    if (daylight->outdoorMeter.empty() && !options.outdoorPort.empty())
      return usageError(command, "the survey names no outdoor meter: E_out is typed (--outdoor-lux or on each line)");
  }
  std::optional<OutdoorLog> outdoorLog;
  if (daylight && !options.outdoorPort.empty()) {
    auto kept = workbook->outdoorReadings((**survey).id);
    if (!kept) return refused(kept.error(), language);
    outdoorLog.emplace(*workbook, (**survey).id, *daylight, std::move(kept.value()));
  }
  if (options.doubtful && !daylight)
    return usageError(command, "--doubtful goes with a daylight-factor survey");
  CaptureWalk walk(*workbook, std::move(outcome.value()), options.lampsOff, options.doubtful, language);
  if (outdoorLog) walk.setOutdoor(&*outdoorLog);
  if (daylight && daylight->outdoorMeter.empty()) walk.setTypedOutdoor(options.outdoorLux);
  if (walk.done()) {
    std::cout << "no point is left to take" << std::endl;
    return ExitOk;
  }

  if (prepareMeterPort(command, options.meter) == 0) return ExitFailed;
  if (outdoorLog && !checkMeterDevices(command, {MeterSpec{options.outdoorPort, daylight->outdoorMeter, {}}}))
    return ExitFailed;
  installStopSignals();
  // The outdoor meter on its own thread, read at the meter's own pace from
  // before the first point to 10 s after the last; the same meter as
  // before when the survey knows its serial number.
  std::mutex outdoorMutex;
  std::vector<ChannelEvent> outdoorEvents;
  ChannelObserver observer;
  observer.reading = [&](size_t, const HandOverValue& v) { outdoorLog->add(v); };
  observer.event = [&](const ChannelEvent& e) {
    std::lock_guard lock(outdoorMutex);
    outdoorEvents.push_back(e);
  };
  MeterSet outdoorSet(observer);
  std::optional<MeterFacts> outdoorMeter;
  const auto takeOutdoorEvents = [&] {
    std::lock_guard lock(outdoorMutex);
    return std::exchange(outdoorEvents, {});
  };
  const auto outdoorLabel = [&] { return daylight->outdoorMeter; };
  if (outdoorLog) {
    if (auto refusedMeter = outdoorSet.add(MeterSpec{options.outdoorPort, daylight->outdoorMeter, daylight->outdoor.serial}))
      return usageError(command, *refusedMeter);
    outdoorSet.start();
    bool connected = false;
    while (!connected && !stopRequested()) {
      for (const ChannelEvent& e : takeOutdoorEvents()) {
        if (e.kind == ChannelEventKind::Connected) {
          connected = true;
          outdoorMeter = meterFactsOf(e.identity);
        } else if (e.kind == ChannelEventKind::NotFound || e.kind == ChannelEventKind::Refused ||
                   e.kind == ChannelEventKind::WrongMeter) {
          printMessage(meterEventMessage(e, outdoorLabel(), daylight->outdoor.serial, language));
          outdoorSet.stop();
          return ExitFailed;
        }
      }
      if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!connected) {
      outdoorSet.stop();
      return ExitFailed;
    }
  }
  ConsoleUiHost ui;
  MeterSession session;
  std::mutex liveMutex;
  std::optional<HandOverValue> live;
  MonitorHooks hooks;
  hooks.handedOver = [&](const HandOverValue& v) {
    std::lock_guard lock(liveMutex);
    live = v;
  };
  MonitorControl control(ui, session, std::move(hooks));
  MeterRelease release(ui, control, session);
  control.startUp(false);
  if (!connectMonitor(ui, control, session)) return ExitFailed;
  walk.setMeter(meterFactsOf(session.identity()));

  // The outdoor readings come since the last tick, kept; the outdoor
  // meter's events said; captures whose 10 s after came judged again.
  bool outdoorFailed = false;
  // Said once the outdoor meter was read for 10 s: a point taken before
  // that is doubtful (its E_out was not watched for long enough).
  const size_t keptBefore = outdoorLog ? outdoorLog->readings().size() : 0;
  bool watchedSaid = false;
  if (outdoorLog)
    std::cout << "outdoor meter connected: points are best taken once it was read for 10 s" << std::endl;
  const auto keepOutdoor = [&]() -> bool {
    if (!outdoorLog || outdoorFailed) return !outdoorFailed;
    for (const ChannelEvent& e : takeOutdoorEvents())
      if (e.kind != ChannelEventKind::NotFound)
        printMessage(meterEventMessage(e, outdoorLabel(), daylight->outdoor.serial, language));
    if (const auto error = outdoorLog->keep(outdoorMeter)) {
      printMessage(error->message(language));
      outdoorFailed = true;
      return false;
    }
    const auto& read = outdoorLog->readings();
    if (!watchedSaid && read.size() > keptBefore && read.back().takenAt - read[keptBefore].takenAt >= kSteadyWindow) {
      watchedSaid = true;
      std::cout << "outdoor meter read for 10 s\tE_out " << luxText(read.back().lux) << " lx" << std::endl;
    }
    std::optional<SurveyError> error;
    for (const OutdoorLog::Rejudged& r : outdoorLog->rejudge(std::chrono::system_clock::now(), error)) {
      if (r.changed)
        std::cout << "point " << r.pointNumber << "\tE_out " << luxText(r.pair.outdoorLux) << " lx\tDF "
                  << percentText(r.pair.factor)
                  << (r.pair.doubts ? "\tdoubtful: " + doubtWords(r.pair.doubts) : std::string("\tnot doubtful"))
                  << std::endl;
    }
    if (error) {
      printMessage(error->message(language));
      outdoorFailed = true;
    }
    return !outdoorFailed;
  };
  {
    // A meter lost on the way is waited for; the walk stays where it is.
    MeterRideThrough ride(ui, control, session);
    walk.askForPoint();
    InputLines input;
    bool quit = false;
    ui.setTimer(kInputTimer, std::chrono::milliseconds(20), [&] {
      const auto latest = [&] {
        std::lock_guard lock(liveMutex);
        return live;
      };
      if (outdoorLog && !keepOutdoor()) quit = true;
      walk.offer(latest());
      while (!quit && !walk.done() && !walk.waitingForReading()) {
        const auto line = input.next();
        if (!line) break;
        if (!walk.onLine(*line, latest())) quit = true;
      }
      // A capture waiting for a lost meter still hears q.
      if (ride.lost() && walk.waitingForReading()) {
        if (const auto line = input.next()) {
          if (*line == "q") {
            quit = true;
          } else {
            input.putBack(*line);
          }
        }
      }
      // A capture asked for is kept even when the input ends after it.
      if (input.closed() && !walk.waitingForReading()) quit = true;
    });
    ui.runUntil([&] { return quit || walk.done(); });
    ui.killTimer(kInputTimer);
  }
  if (outdoorLog) {
    // The last points are judged once the sky was read 10 s after them.
    if (!outdoorLog->settled() && !stopRequested())
      std::cout << "reading the outdoor meter for 10 s after the last point" << std::endl;
    bool failed = false;
    ui.setTimer(kInputTimer, std::chrono::milliseconds(20), [&] {
      if (!keepOutdoor()) failed = true;
    });
    ui.runUntil([&] { return failed || outdoorLog->settled(); });
    ui.killTimer(kInputTimer);
    outdoorSet.stop();
    keepOutdoor();
    if (outdoorLog->leftOut() > 0)
      printMessage(std::to_string(outdoorLog->leftOut()) +
                   " outdoor readings were left out: their times came before those kept (the clock went back)");
  }
  release.release();
  if (walk.done()) std::cout << "every point is taken" << std::endl;
  return std::cout ? ExitOk : ExitFileError;
}

}  // namespace lmv::cli
