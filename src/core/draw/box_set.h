#pragma once
// The rectangles already taken in a picture, so that a label can be placed
// where it covers nothing: a bucket grid over the picture finds the few
// rectangles near a new one, also among ten thousand markers.
#include <vector>

#include "draw/drawing.h"

namespace lmv {

class BoxSet {
 public:
  BoxSet(int width, int height);
  void add(const PixelRect& box);
  // Whether box shares a pixel with a rectangle added, or comes nearer to
  // one than gap pixels.
  bool hits(const PixelRect& box, int gap = 0) const;

 private:
  template <typename Visit>
  void forBuckets(const PixelRect& box, Visit&& visit) const;

  static constexpr int kBucket = 32;
  int columns_ = 0, rows_ = 0;
  std::vector<PixelRect> boxes_;
  std::vector<std::vector<int>> buckets_;
};

}  // namespace lmv
