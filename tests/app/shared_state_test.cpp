/*
 * Checks that SharedState::reset clears six atomic flags set to 1 beforehand and sets the version
 * number to 110 again after it was zeroed.
 */
#include "app/shared_state.h"

#include <gtest/gtest.h>

namespace lmv {
namespace {

TEST(SharedState, ResetClearsEveryFlagAndSetsTheVersion) {
  SharedState state;
  for (std::atomic<int32_t>* flag : {&state.initialised, &state.recording, &state.recordStartPending,
                                     &state.pasteDialogClosed, &state.settingsFromOtherVersion,
                                     &state.settingsDialogOpen}) {
    flag->store(1);
  }
  state.programVersionNumber = 0;
  state.reset();
  // Summing covers all six flags in one check: any flag left at 1 makes the sum non-zero.
  EXPECT_EQ(state.initialised + state.recording + state.recordStartPending + state.pasteDialogClosed +
                state.settingsFromOtherVersion + state.settingsDialogOpen,
            0);
  EXPECT_EQ(state.programVersionNumber, 110);
}

}  // namespace
}  // namespace lmv
