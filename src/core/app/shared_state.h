#pragma once
// Process-wide flags shared by the main window and its worker threads. Each
// flag is written by one side and polled by the other, so each is atomic.
// Only what another thread reads belongs here (what the user-interface
// thread alone reads stays with its window); reset() must clear every one.
#include <atomic>
#include <cstdint>

#include "base/program_version.h"

namespace lmv {

struct SharedState {
  std::atomic<int32_t> initialised{0};
  std::atomic<int32_t> recording{0};
  std::atomic<int32_t> recordStartPending{0};
  // The paste dialog is not shown: so from the start, also before the
  // start-up sequence (the window may move before it).
  std::atomic<int32_t> pasteDialogClosed{1};
  std::atomic<int32_t> settingsFromOtherVersion{0};
  // The settings dialog is up: a device change rebuilds its port list.
  std::atomic<int32_t> settingsDialogOpen{0};

  // This program's version, set by reset().
  int32_t programVersionNumber = kProgramVersionNumber;

  // Start of the main window's initialisation: every flag to 0, then the
  // program version.
  void reset();
};

}  // namespace lmv
