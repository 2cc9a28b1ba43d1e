/*
 * Builds the main window's status display once per tick and posts it to the window from a worker
 * thread. StatusTicker turns the meter session's flags (StatusInputs) into a StatusFrame: the
 * indicator strip and connection picture, the caption only when it changed, and the clock text at
 * most once per second. ClockThread wakes every period until stopAndJoin sets stop_, ticks, and
 * posts only the parts that differ from the last post through the bridge. start clears the record
 * of the last post, so the first frame after each start redraws everything.
 */
#include "app/status_pictures.h"

#include <cstdio>

#include "link/port_list.h"
#include "ui/language_table.h"
#include "ui/main_window_controls.h"

namespace lmv {
namespace {

// Horizontal offsets of the strip's five pictures.
constexpr int kOverOffset = 0;
constexpr int kOutputOffset = 114;
constexpr int kBuzzerOffset = 240;
constexpr int kApsOffset = 280;
constexpr int kBatteryOffset = 324;

constexpr int kPhaseZeroTicks = 6;
constexpr int kCycleTicks = 10;

}  // namespace

// Counts 1 to 10 and wraps: ticks 1–6 give phase 0 and ticks 7–10 phase 1, so each cycle is 6
// ticks of phase 0 and 4 of phase 1.
void BlinkPhase::advance() {
  ++counter_;
  if (counter_ <= kPhaseZeroTicks) {
    phase_ = 0;
  } else {
    phase_ = 1;
    if (counter_ >= kCycleTicks) counter_ = 0;
  }
}

StatusTicker::StatusTicker(std::string pictureDirectory, std::time_t start)
    : directory_(std::move(pictureDirectory)), lastSecond_(start) {}

std::string StatusTicker::picture(const char* name) const { return directory_ + "/" + name + ".bmp"; }

StatusFrame StatusTicker::tick(const StatusInputs& in, std::time_t now) {
  // The connection picture blinks only while no meter is connected; the over indicator's phase
  // advances on every tick.
  if (!in.meterConnected) diagram_.advance();
  over_.advance();

  StatusFrame frame;
  // Lit only during phase 0, so a set over flag makes the picture blink on for 6 ticks and off for
  // 4.
  const bool overLit = in.meterConnected && in.overFlag && over_.phase() == 0;
  const bool outputLit = in.meterConnected && in.output;
  const bool buzzerLit = in.meterConnected && in.buzzer;
  frame.strip = {
      {kOverOffset, picture(overLit ? "st_over_on" : "st_over_off"), true},
      {kOutputOffset, picture(outputLit ? "st_output_on" : "st_output_off"), true},
      {kBuzzerOffset, picture(buzzerLit ? "st_buzz_on" : "st_buzz_off"), true},
      {kApsOffset, picture("st_aps_off"), true},
      {kBatteryOffset, picture("st_batt3_off"), true},
  };
  // Connected: the meter picture, or "white" when its status is invalid. Otherwise it alternates
  // between two pictures, one pair when ports exist and another when the port list is empty.
  if (in.meterConnected) {
    frame.diagram = picture(in.statusInvalid ? "white" : "LX5810");
  } else if (!in.portListEmpty) {
    frame.diagram = picture(diagram_.phase() == 1 ? "uu_a_LX5810" : "uu_b_LX5810");
  } else {
    frame.diagram = picture(diagram_.phase() == 1 ? "cf_a" : "cf_b");
  }

  std::string caption = languageTable()[in.meterConnected ? TextCommunicating : TextUutUnconnected];
  if (caption != lastCaption_) {
    lastCaption_ = caption;
    frame.caption = std::move(caption);
  }
  // lastSecond_ starts at the construction time, so with start 100 the clock is sent at now 101
  // and not at 100.
  if (now - lastSecond_ >= 1) {
    lastSecond_ = now;
    frame.clock = clockText(now);
  }
  return frame;
}

std::string clockText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

StatusInputs readStatusInputs(const MeterSession& session) {
  StatusInputs in;
  // Only the exact value 1 counts as connected.
  in.meterConnected = session.meterConnected.load() == 1;
  in.statusInvalid = session.block.statusInvalid() != 0;
  in.overFlag = session.block.overFlag() != 0;
  in.output = session.block.status(StatusOutput) == 1;
  in.buzzer = session.block.status(StatusBuzzer) == 1;
  in.portListEmpty = portList().empty();
  return in;
}

ClockThread::ClockThread(UiHost& ui, const MeterSession& session, std::string programDirectory, Clock clock,
                         std::chrono::milliseconds period)
    : bridge_(ui),
      session_(session),
      pictureDirectory_(std::move(programDirectory) + "/Pictures"),
      clock_(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })),
      period_(period) {}

ClockThread::~ClockThread() { stopAndJoin(); }

void ClockThread::start() {
  // A second start while the thread runs does nothing.
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  bridge_.reopen();
  sentStrip_.reset();  // the first frame of a start shows everything
  thread_ = std::thread([this] { run(); });
}

void ClockThread::stopAndJoin() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  bridge_.close();
  if (thread_.joinable()) thread_.join();
}

void ClockThread::run() {
  StatusTicker ticker(pictureDirectory_, clock_());
  std::unique_lock lock(mutex_);
  for (;;) {
    // The predicate returns true once stop_ is set, which ends the thread; a timeout returns false
    // and runs one tick. The lock is released during the tick so stopAndJoin can set stop_.
    if (wake_.wait_for(lock, period_, [this] { return stop_; })) return;
    lock.unlock();
    show(ticker.tick(readStatusInputs(session_), clock_()));
    lock.lock();
  }
}

void ClockThread::show(const StatusFrame& frame) {
  // With no strip sent yet, both the strip and the diagram count as changed.
  const bool stripChanged = !sentStrip_ || *sentStrip_ != frame.strip;
  const bool diagramChanged = !sentStrip_ || sentDiagram_ != frame.diagram;
  if (!stripChanged && !diagramChanged && !frame.caption && !frame.clock) return;
  sentStrip_ = frame.strip;
  sentDiagram_ = frame.diagram;
  // The frame is captured by value because the posted call runs later on the window's thread.
  bridge_.post([&ui = bridge_.ui(), frame, stripChanged, diagramChanged] {
    if (stripChanged) ui.setPictures(kMainDialog, kIndicatorStrip, frame.strip);
    if (diagramChanged) ui.setPictures(kMainDialog, kConnectionPicture, {{0, frame.diagram, false}});
    if (frame.caption) ui.setText(kMainDialog, kConnectionGroup, *frame.caption);
    if (frame.clock) ui.setText(kMainDialog, kClockText, *frame.clock);
  });
}

}  // namespace lmv
