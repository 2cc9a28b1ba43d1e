#include "ui/window_placement.h"

#include <algorithm>

namespace lmv {
namespace {

// The offset that brings [low, high) inside [min, max): towards the lower
// end first, so that an oversized span shows its start.
int32_t shiftInto(int32_t low, int32_t high, int32_t min, int32_t max) {
  int32_t shift = 0;
  if (high > max) shift = max - high;
  if (low + shift < min) shift = min - low;
  return shift;
}

}  // namespace

IntRect keepInside(const IntRect& client, const FrameMargins& frame, const IntRect& available) {
  const int32_t dx =
      shiftInto(client.left - frame.left, client.right + frame.right, available.left, available.right);
  const int32_t dy =
      shiftInto(client.top - frame.top, client.bottom + frame.bottom, available.top, available.bottom);
  return {client.left + dx, client.top + dy, client.right + dx, client.bottom + dy};
}

}  // namespace lmv
