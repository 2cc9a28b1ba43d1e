#pragma once
// The readings of several meters put on one time base: each reading carries
// the PC's time it was handed over (UTC milliseconds), and rows are made by
// that time, never by the order or the count of readings. Meters answer at
// their own pace, so a row is held back until every meter still delivering
// has passed its time (or a second of readings has gone by without one of
// them), and then comes out in time order; readings of the same millisecond
// share a row.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "link/hand_over.h"

namespace lmv {

struct MergedRow {
  int64_t utcMilliseconds = 0;
  std::vector<std::optional<HandOverValue>> values;  // one per meter; empty where it gave nothing
};

class ReadingMerge {
 public:
  // How far a row may trail the newest reading before it goes out even
  // though a meter has not passed its time (a meter that fell silent).
  static constexpr int64_t kHoldBackMilliseconds = 1000;

  explicit ReadingMerge(size_t meters);

  // Any thread.
  void add(size_t meter, const HandOverValue& value);
  // A meter that is lost or stopped holds nothing back any more.
  void setDelivering(size_t meter, bool delivering);
  // The rows that are due, in time order; with all, every row held.
  std::vector<MergedRow> take(bool all = false);

 private:
  mutable std::mutex mutex_;
  size_t meters_;
  std::map<int64_t, MergedRow> rows_;
  std::vector<std::optional<int64_t>> latest_;  // per meter, its newest reading's time
  std::vector<bool> delivering_;
  int64_t newest_ = INT64_MIN;
  int64_t released_ = INT64_MIN;  // rows at or before this went out
};

}  // namespace lmv
