// lumetrevisor-cli emergency test: the monitor runs as the Monitor button
// runs it; the test takes every new handed-over reading ten times a second,
// tells what happens as it happens, keeps its record file on disk while it
// grows, and gives the meter back before anything else once it ends,
// however it ends.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/monitor_control.h"
#include "base/charset.h"
#include "base/file_io.h"
#include "command.h"
#include "emergency/emergency_report.h"
#include "emergency/emergency_texts.h"
#include "emergency/file_checkpoint.h"
#include "emergency/test_recording.h"
#include "emergency_options.h"
#include "files/record_file_io.h"
#include "command_files.h"
#include "meter_session_cli.h"
#include "offscreen_gui.h"
#include "program_settings.h"
#include "render/fonts.h"
#include "render/mains_failure_report.h"
#include "ui/language_table.h"
#include "ui/monitor_controls.h"

namespace lmv::cli {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSampleTimer = 34001;
constexpr auto kSampleEvery = std::chrono::milliseconds(100);
constexpr auto kCheckpointEvery = std::chrono::seconds(10);
constexpr auto kProgressEvery = std::chrono::seconds(10);

void say(const std::string& text) { std::cout << utf8ToLocale(text) << std::endl; }

// Tells the events of the test once each, and its progress now and then.
class TestNarrator {
 public:
  TestNarrator(const TestRecording& recording, int language) : recording_(recording), language_(language) {}

  void sampleTaken() {
    const MainsFailureResult now = recording_.result();
    const auto t = [&](int entry, const std::string& value = {}) { return emergencyText(entry, language_, value); };
    const bool due = Clock::now() - lastProgress_ >= kProgressEvery;
    if (!now.dropFound) {
      if (!said_.dropFound && (recording_.records().size() == 1 || due)) {
        const std::optional<double> lux = judgedLux(recording_.records().back());
        say(t(EmergencyTextWaiting, lux ? testLuxText(*lux) : "----"));
        lastProgress_ = Clock::now();
      }
      said_ = now;
      return;
    }
    if (!said_.dropFound)
      say(t(EmergencyTextDropSeen, testClockText(now.t0Days)) + ", " +
          t(EmergencyTextLevelBefore, testLuxText(now.levelBeforeLux)));
    if (now.t50Ms && !said_.t50Ms) say(t(EmergencyTextHalfSeen, testSecondsText(*now.t50Ms)));
    if (now.t100Ms && !said_.t100Ms) say(t(EmergencyTextFullSeen, testSecondsText(*now.t100Ms)));
    if (now.belowAtMs && !said_.belowAtMs) say(t(EmergencyTextBelowSeen, testSecondsText(*now.belowAtMs)));
    if (due && !now.ended) {
      const std::optional<double> lux = judgedLux(recording_.records().back());
      std::string line = t(EmergencyTextProgress, testSecondsText(now.recordedMs)) + ": " + (lux ? testLuxText(*lux) : "----");
      if (now.minLux) line += ", " + t(EmergencyTextMinimum) + " " + testLuxText(*now.minLux);
      line += ", " + t(EmergencyTextToGo, testSecondsText(recording_.rules().durationMs - now.recordedMs));
      say(line);
      lastProgress_ = Clock::now();
    }
    said_ = now;
  }

 private:
  const TestRecording& recording_;
  int language_;
  MainsFailureResult said_;
  Clock::time_point lastProgress_ = Clock::now();
};

}  // namespace

int runEmergencyTest(const Command& command, const EmergencyOptions& o, CommandFiles& files) {
  files.writes("--out", o.out);
  files.writes("--pdf", o.pdf);
  files.reads("--port", o.port);
  files.reads("the settings file", programSettingsPath(o.settingsFile));
  if (int status = files.check(command); status != ExitOk) return status;
  // Found out now rather than after the test.
  for (const std::string& file : {o.out, o.pdf}) {
    if (file.empty()) continue;
    if (const std::string refusal = fileWriteRefusal(file); !refusal.empty()) {
      std::cerr << "lumetrevisor-cli " << command.name << ": cannot write '" << file << "': " << refusal << "\n";
      return ExitFileError;
    }
  }
  if (!o.pdf.empty()) {
    OffscreenGui gui;
    if (const auto missing = render::missingFontMessage(o.language)) {
      printMessage(*missing);
      return ExitFailed;
    }
  }
  MeterOptions meterOptions;
  meterOptions.port = o.port;
  meterOptions.language = o.language;
  if (prepareMeterPort(command, meterOptions) == 0) return ExitFailed;
  installStopSignals();

  ConsoleUiHost ui;
  MeterSession session;
  MonitorControl control(ui, session);
  // Whatever ends the test, the meter is given back.
  MeterRelease release(ui, control, session);
  control.startUp(false);
  // Connect as the Monitor button does; this always runs to its end.
  if (!connectMonitor(ui, control, session)) return ExitFailed;

  TestRecording recording(o.setup, session.identity(), o.language);
  TestNarrator narrator(recording, o.language);
  std::optional<FileCheckpoint> checkpoint(std::in_place, o.out);
  auto lastCheckpoint = Clock::now();
  std::string checkpointError;
  bool told = false;
  ui.setTimer(kSampleTimer, kSampleEvery, [&] {
    if (!recording.offer(session.handOver.take(), Clock::now(), std::chrono::system_clock::now())) return;
    if (!told) {
      say(emergencyText(EmergencyTextRecording, o.language, o.out));
      told = true;
    }
    narrator.sampleTaken();
    if (Clock::now() - lastCheckpoint >= kCheckpointEvery) {
      lastCheckpoint = Clock::now();
      const std::string error = checkpoint->error();
      if (!error.empty() && error != checkpointError) printMessage(emergencyText(EmergencyTextCheckpointFailed, o.language, error));
      checkpointError = error;
      checkpoint->submit(recording.fileBytes());
    }
  });
  ui.runUntil([&] { return recording.finished() || recording.full() || !session.meterConnected; });
  ui.killTimer(kSampleTimer);

  // The meter first: whatever follows, it is back in local operation.
  // A communication failure stopped the monitor; its message has been shown.
  const bool lostMeter = !session.meterConnected;
  release.release();
  if (recording.finished()) say(emergencyText(EmergencyTextDurationOver, o.language));
  else if (recording.full()) say(emergencyText(EmergencyTextRecordingFull, o.language));
  else say(emergencyText(EmergencyTextStoppedEarly, o.language));

  int status = lostMeter ? ExitFailed : ExitOk;
  const std::vector<uint8_t> bytes = recording.fileBytes();
  checkpoint->submit(bytes);
  const std::string error = checkpoint->finish();
  checkpoint.reset();
  if (error.empty()) {
    std::cout << "Wrote " << recording.records().size() << " records to " << o.out << std::endl;
  } else {
    printMessage(emergencyText(EmergencyTextCheckpointFailed, o.language, error));
    status = ExitFileError;
    // The test cannot be taken again: keep its samples somewhere, in a file
    // of a fresh name that no one else could have prepared.
    const char* tmp = std::getenv("TMPDIR");
    std::string rescue = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumetrevisor-record-XXXXXX.lxrd";
    if (writeNewUniqueFile(rescue, 5, bytes).ok)
      std::cerr << "lumetrevisor-cli " << command.name << ": the records were written to " << rescue << "\n";
  }

  const MainsFailureResult result = recording.result();
  printOutcome(result, recording.rules(), o.language);
  if (!o.pdf.empty()) {
    OffscreenGui gui;
    const TestFacts facts = testFactsOf(recording.header(), recording.meter(), fileNameOf(o.out), recording.records());
    if (const auto failed =
            render::writeMainsFailureReport(o.pdf, {o.setup, facts, recording.records(), result, o.language,
                                                    o.reportFacts})) {
      printMessage(*failed);
      status = ExitFileError;
    }
  }
  if (!std::cout && status == ExitOk) status = ExitFileError;
  return status;
}

}  // namespace lmv::cli
