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
#include "survey/point_capture.h"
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
  std::string outdoorPort;           // the outdoor meter of a daylight-factor survey
  std::optional<double> outdoorLux;  // E_out typed once for every point
};

std::string percentText(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f %%", value);
  return buf;
}

std::string pointLine(const StoredPoint& p) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "point %d\trow %d\tcolumn %d\tx %.3f\ty %.3f", p.place.number, p.place.row,
                p.place.column, p.place.x, p.place.y);
  return buf;
}

// The walk of the survey window, driven by lines of input: the session
// selects the points and keeps the captures, PointCapture decides which
// reading belongs to which point. A daylight-factor survey pairs each
// reading with E_out of its moment (from the outdoor meter's log, or typed)
// before it is kept.
class ConsoleWalk {
 public:
  ConsoleWalk(SurveyWorkbook& workbook, SurveyOutcome outcome, bool lampsOff, int language)
      : session_(workbook, std::move(outcome), lampsOff ? SurveyPass::LampsOff : SurveyPass::LampsOn),
        taking_(session_),
        language_(language) {}
  bool done() const { return doubtful_ ? again_.empty() : session_.finished(); }
  // The meter the readings come from, kept with the survey by its first
  // capture.
  void setMeter(MeterFacts meter) { meter_ = std::move(meter); }
  // A daylight-factor survey: E_out from the outdoor meter's log, or typed
  // (once for all points, or on each point's line).
  void setOutdoor(OutdoorLog* log) {
    outdoor_ = log;
    pairReadings();
  }
  void setTypedOutdoor(std::optional<double> forAll) {
    typedOutdoor_ = true;
    typedForAll_ = forAll;
    pairReadings();
  }
  // Walks the measured points whose pair of readings is doubtful instead of
  // the open ones, each opened again when its capture is asked for.
  void walkDoubtful() {
    doubtful_ = true;
    for (const StoredPoint& p : session_.outcome().points)
      if (p.state == PointState::Measured && p.latestLampsOn && p.latestLampsOn->daylight &&
          p.latestLampsOn->daylight->doubts)
        again_.push_back(p.place.number);
    if (!again_.empty()) taking_.select(again_.front());
  }
  // An empty line waits for the first reading handed over after it: a
  // reading is never kept for two points, nor one taken before the meter
  // was carried to the point.
  bool waitingForReading() const { return taking_.pending().has_value(); }

  // The live value while a capture waits: taken when it is new (and, in a
  // daylight-factor survey, once E_out of its moment can be had).
  void offer(const std::optional<HandOverValue>& live) {
    if (!waitingForReading()) return;
    std::optional<CaptureResult> result = taking_.complete();
    if (!result && live) {
      OfferedReading offered;
      offered.sequence = live->sequence;
      offered.capture.reading = {live->valueCode, live->rangeIndex, live->unitCode};
      offered.capture.shownText = live->recordCopy.valueText;
      // A daylight-factor pair is of the moment the meter handed it over.
      offered.capture.takenAt = daylight()
                                    ? std::chrono::system_clock::time_point(std::chrono::milliseconds(live->utcMilliseconds))
                                    : std::chrono::system_clock::now();
      offered.capture.meter = meter_;
      offered.at = live->takenAt;
      result = taking_.offer(offered);
      if (result) shownText_ = live->recordCopy.valueText + " " + live->recordCopy.unitText;
    }
    if (!result) return;
    if (!result->refusal.empty()) {
      printMessage("point " + std::to_string(result->number) + " was not captured: " + result->refusal);
    } else if (result->error) {
      // Over range, no sensor: nothing is kept, the point is asked again.
      printMessage(result->error->message(language_));
    } else {
      said(result->number);
      if (doubtful_ && !again_.empty() && again_.front() == result->number) {
        again_.erase(again_.begin());
        if (!again_.empty()) taking_.select(again_.front());
      }
    }
    askForPoint();
  }

  void askForPoint() {
    if (done()) return;
    if (const StoredPoint* p = session_.selectedPoint()) std::cout << pointLine(*p) << std::endl;
  }

  // One input line; false when the walk is to end (q).
  bool onLine(const std::string& line, const std::optional<HandOverValue>& live) {
    if (line == "q") return false;
    if (done()) return true;
    const int number = session_.selected();
    bool captureLine = line.empty();
    if (typedOutdoor_ && (line.empty() || parseMetres(line, false))) {
      // E_out of this point as typed, else the one value for all.
      typedNow_ = line.empty() ? typedForAll_ : parseMetres(line, false);
      if (!typedNow_) {
        std::cout << "type E_out in lux for this point (no outdoor meter)" << std::endl;
        return true;
      }
      captureLine = true;
    }
    if (captureLine) {
      // A doubtful point is opened again to be measured anew: its readings
      // stay, the next one counts.
      if (doubtful_) {
        if (const auto error = taking_.measureAgain()) printMessage(error->message(language_));
      }
      if (const auto refused = taking_.request(live ? live->sequence : 0)) printMessage(refused->message(language_));
      if (waitingForReading()) return true;
    } else if (doubtful_ && line == "s") {
      // Left as it is: the next doubtful point.
      std::cout << "point " << number << " left as it is\n";
      again_.erase(again_.begin());
      if (!again_.empty()) taking_.select(again_.front());
    } else if (line == "s" || line == "o") {
      const bool lampsOff = session_.pass() == SurveyPass::LampsOff;
      if (lampsOff && line == "o") {
        std::cout << "only a lamps-on pass marks points\n";
      } else if (const auto error = line == "s" ? taking_.skip() : taking_.markObstructed()) {
        printMessage(error->message(language_));
      } else {
        std::cout << "point " << number << " " << (lampsOff ? "passed by" : line == "s" ? "skipped" : "obstructed")
                  << "\n";
      }
    } else if (line == "b" && !doubtful_) {
      std::optional<SurveyError> error;
      if (!taking_.back(error)) {
        std::cout << "no point to go back to\n";
      } else if (error) {
        printMessage(error->message(language_));
      }
    } else {
      std::cout << (typedOutdoor_ ? "E_out in lux or empty line: capture, s: skip, o: obstructed, b: back, q: quit\n"
                  : doubtful_     ? "empty line: capture again, s: leave as it is, q: quit\n"
                                  : "empty line: capture, s: skip, o: obstructed, b: back, q: quit\n");
    }
    askForPoint();
    return true;
  }

  // Points judged again beside the session: read the workbook anew.
  void reread() {
    if (const auto error = session_.reread()) printMessage(error->message(language_));
  }

 private:
  bool daylight() const { return session_.survey().facts.daylight && session_.pass() == SurveyPass::LampsOn; }

  // A daylight-factor survey's readings are paired with E_out before they
  // are kept; the pair made is remembered for what is said after.
  void pairReadings() {
    if (!daylight()) return;
    const double lowLux = session_.survey().facts.daylight->lowOutdoorLux;
    taking_.setCompleter([this, lowLux](Capture& c) {
      Completion done;
      const Checked<double> indoor = readingLux(c.reading);
      if (!indoor) {
        // Over range, no sensor: the session refuses it with its reason.
        return done;
      }
      const DaylightTime at{std::chrono::duration_cast<std::chrono::milliseconds>(c.takenAt.time_since_epoch())};
      std::optional<DaylightPair> pair;
      if (outdoor_) {
        if (!outdoor_->readyFor(at, std::chrono::system_clock::now())) {
          done.kind = Completion::Kind::Later;
          return done;
        }
        const DaylightPairing paired = outdoor_->pair(at, *indoor);
        if (!paired.pair) {
          done.kind = Completion::Kind::Refused;
          done.refusal = paired.outdoor.lux ? std::string("E_out gives no daylight factor") : outdoorRefusal(paired.outdoor);
          return done;
        }
        pair = paired.pair;
      } else {
        pair = pairWithTypedOutdoor(*indoor, typedNow_.value_or(0.0), lowLux);
        c.outdoorTyped = true;
        if (!pair) {
          done.kind = Completion::Kind::Refused;
          done.refusal = SurveyError{SurveyProblem::OutdoorLuxInvalid, {surveyNumberText(typedNow_.value_or(0.0))}}
                             .message(language_);
          return done;
        }
      }
      c.outdoorLux = pair->outdoorLux;
      c.doubts = pair->doubts;
      paired_ = {at, *pair};
      return done;
    });
  }

  // What a capture kept says: the value and the running results of the pass
  // (the artificial light in the lamps-off one), or for a daylight-factor
  // point E_in, E_out, its DF and the running average DF.
  void said(int number) {
    const SurveyOutcome& o = session_.outcome();
    const StoredPoint* kept = nullptr;
    for (const StoredPoint& p : o.points)
      if (p.place.number == number) kept = &p;
    if (daylight() && paired_ && o.daylight) {
      const auto& [at, pair] = *paired_;
      if (outdoor_ && kept && kept->latestLampsOn) outdoor_->captured(kept->latestLampsOn->id, number, at, pair.indoorLux, pair);
      std::cout << utf8ToLocale("captured " + std::to_string(number) + "\tE_in " + luxText(pair.indoorLux) +
                                " lx\tE_out " + luxText(pair.outdoorLux) + " lx\tDF " + percentText(pair.factor) +
                                "\tdf_avg " + percentText(o.daylight->results.average) +
                                (pair.doubts ? "\tdoubtful: " + doubtWords(pair.doubts) : std::string()))
                << std::endl;
      paired_.reset();
      return;
    }
    const SurveyResults& r = session_.pass() == SurveyPass::LampsOff && o.artificial ? *o.artificial : o.results;
    std::cout << utf8ToLocale("captured " + std::to_string(number) + "\t" + shownText_)
              << "\te_avg " << luxText(r.mean) << "\te_min " << luxText(r.minimum) << "\tu0 "
              << ratioText(r.uniformity) << std::endl;
  }

  SurveySession session_;
  PointCapture taking_;
  int language_;
  std::optional<MeterFacts> meter_;
  OutdoorLog* outdoor_ = nullptr;
  bool typedOutdoor_ = false;
  std::optional<double> typedForAll_;
  std::optional<double> typedNow_;
  std::optional<std::pair<DaylightTime, DaylightPair>> paired_;  // of the capture being kept
  bool doubtful_ = false;
  std::vector<int> again_;  // the doubtful points still to measure again
  std::string shownText_;  // the value and unit of the reading kept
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
  ConsoleWalk walk(*workbook, std::move(outcome.value()), options.lampsOff, language);
  if (options.doubtful) walk.walkDoubtful();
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
    bool changed = false;
    for (const OutdoorLog::Rejudged& r : outdoorLog->rejudge(std::chrono::system_clock::now(), error)) {
      changed = changed || r.changed;
      if (r.changed)
        std::cout << "point " << r.pointNumber << "\tE_out " << luxText(r.pair.outdoorLux) << " lx\tDF "
                  << percentText(r.pair.factor)
                  << (r.pair.doubts ? "\tdoubtful: " + doubtWords(r.pair.doubts) : std::string("\tnot doubtful"))
                  << std::endl;
    }
    if (changed) walk.reread();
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
