/*
 * Keeps rectangles in a grid of 32-pixel buckets so that a test looks only at the rectangles filed
 * in the buckets its area touches. add stores each rectangle once and files its index in every
 * bucket it overlaps. hits widens the query and checks those candidates.
 */
#include "draw/box_set.h"

#include <algorithm>

namespace lmv {

// The grid size is rounded up and never below one bucket: width 100 gives (100 + 31) / 32 = 4
// columns, and a width of 0 or less gives 1.
BoxSet::BoxSet(int width, int height)
    : columns_(std::max(1, (std::max(width, 1) + kBucket - 1) / kBucket)),
      rows_(std::max(1, (std::max(height, 1) + kBucket - 1) / kBucket)),
      buckets_(size_t(columns_) * size_t(rows_)) {}

template <typename Visit>
void BoxSet::forBuckets(const PixelRect& box, Visit&& visit) const {
  // Rectangles beyond the picture share its edge buckets.
  const auto bucket = [](int v, int n) { return std::clamp(v >= 0 ? v / kBucket : -1, 0, n - 1); };
  // right and bottom are exclusive, hence the − 1: a box from 0 to 32 lies in column 0 only.
  const int c0 = bucket(box.left, columns_), c1 = bucket(box.right - 1, columns_);
  const int r0 = bucket(box.top, rows_), r1 = bucket(box.bottom - 1, rows_);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) visit(size_t(r) * size_t(columns_) + size_t(c));
}

void BoxSet::add(const PixelRect& box) {
  // Empty or inverted rectangles are not stored, so they never make hits true.
  if (box.right <= box.left || box.bottom <= box.top) return;
  const int index = int(boxes_.size());
  boxes_.push_back(box);
  forBuckets(box, [&](size_t b) { buckets_[b].push_back(index); });
}

bool BoxSet::hits(const PixelRect& box, int gap) const {
  // Widening by gap on every side turns "nearer than gap" into a plain overlap test.
  const PixelRect wide{box.left - gap, box.top - gap, box.right + gap, box.bottom + gap};
  bool hit = false;
  forBuckets(wide, [&](size_t b) {
    for (int i : buckets_[b]) {
      const PixelRect& o = boxes_[size_t(i)];
      // Strict comparisons with exclusive edges: rectangles that only touch along an edge do not
      // hit.
      if (wide.left < o.right && o.left < wide.right && wide.top < o.bottom && o.top < wide.bottom) hit = true;
    }
  });
  return hit;
}

}  // namespace lmv
