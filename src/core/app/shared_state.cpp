/*
 * Sets every flag to 0, including pasteDialogClosed, which starts at 1, then restores the program
 * version.
 */
#include "app/shared_state.h"

namespace lmv {

void SharedState::reset() {
  for (std::atomic<int32_t>* flag :
       {&initialised, &recording, &recordStartPending, &pasteDialogClosed, &settingsFromOtherVersion,
        &settingsDialogOpen}) {
    flag->store(0);
  }
  programVersionNumber = kProgramVersionNumber;
}

}  // namespace lmv
