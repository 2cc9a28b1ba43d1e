#pragma once
// Where a window may open: wholly inside the screen's available area (the
// part not taken by panels), whatever a stored position or a first-start
// offset would give. A window that is larger than the area keeps its size
// and shows its top-left corner, where the title and menu bars are.
#include "base/archive.h"

namespace lmv {

// The frame around a window's client rectangle (title bar, borders).
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// client: the window's rectangle without its frame; returns it moved (size
// kept) so that, with the frame around it, it lies inside available.
IntRect keepInside(const IntRect& client, const FrameMargins& frame, const IntRect& available);

}  // namespace lmv
