#pragma once
// The Monitor button pressed until the monitor runs and shows its first
// value. On a loaded machine a reply can come after its time limit; the
// connect step (or the first passes) then end without the meter, as they
// would for a user, who presses Monitor again. Each attempt waits for the
// connect step to end, never for a time.
#include "app/monitor_control.h"
#include "fake_ui_host.h"
#include "ui/monitor_controls.h"

namespace lmv::test {

inline bool startMonitoring(FakeUiHost& ui, MonitorControl& control, MeterSession& session, int attempts = 5) {
  const auto running = [&] { return session.meterConnected && !ui.text(kValueText).empty(); };
  for (int i = 0; i < attempts; ++i) {
    control.onMonitorButton();
    // Ended: the button is enabled again, with the meter or without it.
    if (!ui.pumpUntil([&] { return running() || (ui.enabled(kMonitorButton) && !session.meterConnected); },
                      std::chrono::minutes(2)))
      return false;
    if (running()) return true;
  }
  return false;
}

}  // namespace lmv::test
