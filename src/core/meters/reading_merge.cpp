/*
 * Keeps the rows in a map keyed by time, so take releases them oldest first. add, setDelivering
 * and take share one mutex, so readings may arrive from each meter's own thread.
 */
#include "meters/reading_merge.h"

#include <algorithm>

namespace lmv {

ReadingMerge::ReadingMerge(size_t meters) : meters_(meters), latest_(meters), delivering_(meters, true) {}

void ReadingMerge::add(size_t meter, const HandOverValue& value) {
  if (meter >= meters_) return;
  std::lock_guard lock(mutex_);
  int64_t t = value.utcMilliseconds;
  // Two readings of one meter never share a row: the later one moves on by
  // a millisecond rather than replace the first.
  while (true) {
    auto it = rows_.find(t);
    // Example: meter 0 already has a reading at 5000, so its next reading at 5000 lands at 5001,
    // while meter 1's reading at 5000 joins the existing row.
    if (it == rows_.end() || !it->second.values[meter]) break;
    ++t;
  }
  MergedRow& row = rows_[t];
  if (row.values.empty()) {
    row.utcMilliseconds = t;
    row.values.resize(meters_);
  }
  row.values[meter] = value;
  latest_[meter] = std::max(latest_[meter].value_or(INT64_MIN), t);
  newest_ = std::max(newest_, t);
}

void ReadingMerge::setDelivering(size_t meter, bool delivering) {
  if (meter >= meters_) return;
  std::lock_guard lock(mutex_);
  delivering_[meter] = delivering;
}

std::vector<MergedRow> ReadingMerge::take(bool all) {
  std::lock_guard lock(mutex_);
  std::vector<MergedRow> out;
  while (!rows_.empty()) {
    auto it = rows_.begin();
    const int64_t t = it->first;
    // A row at or before one already released goes straight out. So does a row a second or more
    // behind the newest reading: with the newest at 5000, rows up to 4000 go out.
    bool due = all || t <= released_ || t <= newest_ - kHoldBackMilliseconds;
    if (!due) {
      due = true;
      for (size_t m = 0; m < meters_; ++m) {
        if (delivering_[m] && !(latest_[m] && *latest_[m] >= t)) {
          due = false;
          break;
        }
      }
    }
    if (!due) break;
    released_ = std::max(released_, t);
    out.push_back(std::move(it->second));
    rows_.erase(it);
  }
  return out;
}

}  // namespace lmv
