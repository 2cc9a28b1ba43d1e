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

#include "app/monitor_control.h"
#include "base/charset.h"
#include "cli_options.h"
#include "command_files.h"
#include "meter_session_cli.h"
#include "survey/point_capture.h"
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
  MeterOptions meter;
};

std::string pointLine(const StoredPoint& p) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "point %d\trow %d\tcolumn %d\tx %.3f\ty %.3f", p.place.number, p.place.row,
                p.place.column, p.place.x, p.place.y);
  return buf;
}

// The walk of the survey window, driven by lines of input: the session
// selects the points and keeps the captures, PointCapture decides which
// reading belongs to which point.
class ConsoleWalk {
 public:
  ConsoleWalk(SurveyWorkbook& workbook, SurveyOutcome outcome, bool lampsOff, int language)
      : session_(workbook, std::move(outcome), lampsOff ? SurveyPass::LampsOff : SurveyPass::LampsOn),
        taking_(session_),
        language_(language) {}
  bool done() const { return session_.finished(); }
  // The meter the readings come from, kept with the survey by its first
  // capture.
  void setMeter(MeterFacts meter) { meter_ = std::move(meter); }
  // An empty line waits for the first reading handed over after it: a
  // reading is never kept for two points, nor one taken before the meter
  // was carried to the point.
  bool waitingForReading() const { return taking_.pending().has_value(); }

  // The live value while a capture waits: taken when it is new.
  void offer(const std::optional<HandOverValue>& live) {
    if (!waitingForReading() || !live) return;
    OfferedReading offered;
    offered.sequence = live->sequence;
    offered.capture.reading = {live->valueCode, live->rangeIndex, live->unitCode};
    offered.capture.shownText = live->recordCopy.valueText;
    offered.capture.takenAt = std::chrono::system_clock::now();
    offered.capture.meter = meter_;
    offered.at = live->takenAt;
    const auto result = taking_.offer(offered);
    if (!result) return;
    if (result->error) {
      // Over range, no sensor: nothing is kept, the point is asked again.
      printMessage(result->error->message(language_));
    } else {
      // The results of the pass: the artificial light in the lamps-off one.
      const SurveyOutcome& o = session_.outcome();
      const SurveyResults& r = session_.pass() == SurveyPass::LampsOff && o.artificial ? *o.artificial : o.results;
      std::cout << utf8ToLocale("captured " + std::to_string(result->number) + "\t" + live->recordCopy.valueText +
                                " " + live->recordCopy.unitText)
                << "\te_avg " << luxText(r.mean) << "\te_min " << luxText(r.minimum) << "\tu0 "
                << ratioText(r.uniformity) << std::endl;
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
    if (line.empty()) {
      if (const auto refused = taking_.request(live ? live->sequence : 0)) printMessage(refused->message(language_));
      if (waitingForReading()) return true;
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
    } else if (line == "b") {
      std::optional<SurveyError> error;
      if (!taking_.back(error)) {
        std::cout << "no point to go back to\n";
      } else if (error) {
        printMessage(error->message(language_));
      }
    } else {
      std::cout << "empty line: capture, s: skip, o: obstructed, b: back, q: quit\n";
    }
    askForPoint();
    return true;
  }

 private:
  SurveySession session_;
  PointCapture taking_;
  int language_;
  std::optional<MeterFacts> meter_;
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
    } else if (args[i] == "--lamps-off") {
      options.lampsOff = true;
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
  files.writes("the workbook", options.workbook);
  files.reads("--port", options.meter.port);
  if (int status = files.check(command); status != ExitOk) return status;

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
  ConsoleWalk walk(*workbook, std::move(outcome.value()), options.lampsOff, language);
  if (walk.done()) {
    std::cout << "no point is left to take" << std::endl;
    return ExitOk;
  }

  if (prepareMeterPort(command, options.meter) == 0) return ExitFailed;
  installStopSignals();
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
  release.release();
  if (walk.done()) std::cout << "every point is taken" << std::endl;
  return std::cout ? ExitOk : ExitFileError;
}

}  // namespace lmv::cli
