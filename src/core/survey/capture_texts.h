#pragma once
// The survey window's texts about taking points and what the plan shows:
// the artificial light of the lamps-off pass, a point's two readings, the
// steady capture waiting for the meter to move, a reading over the range.
// "%1", "%2", ... stand for values (captureText).
#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/text_table.h"

namespace lmv {

enum CaptureText : int {
  CaptureTextArtificialShown,  // the plan and results show E_on − E_off
  CaptureTextPointReadings,    // "%1" lamps on, "%2" lamps off, "%3" artificial (lux)
  CaptureTextWaitingForMove,
  CaptureTextOverRange,        // "%1" = the range's full scale with its unit
  CaptureTextCount
};

const TextTable& captureTexts();
std::string captureText(int entry, int language, std::initializer_list<std::string_view> values = {});

}  // namespace lmv
