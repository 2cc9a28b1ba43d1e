#pragma once
// The record store: every sample taken, the bookkeeping of the recording,
// the meter the records belong to and the file they are bound to. Changed on
// the user-interface thread only. Whoever shows or keeps the records follows
// them through the store's observers; each announced change advances the
// revision.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/ole_date.h"
#include "link/meter_identity.h"
#include "record/record_data.h"

namespace lmv {

struct RecordState {
  int32_t recordCount = 0;  // equals the number of stored samples
  int32_t runCount = 0;     // samples of the current run; the graph shows these
  OleDate baseTime;         // time of the first stored sample
  OleDate runStartTime;
  OleDate runStopTime;
  OleDate maxTime;
  OleDate minTime;
  std::string maxText;  // value, one blank, unit of the run's largest sample
  std::string minText;
  int32_t maxFunctionIndex = 0;
  std::string runStartText;  // absolute time texts, labels 1076 and 1077
  std::string runStopText;
  int32_t lastFunctionIndex = 0;
  std::string lastRangeText;  // range label, one blank, unit of the last sample
  int32_t fileBound = 0;      // the records belong to a record file
  int32_t dataSaved = 1;      // nothing in the store is unsaved
};

// The descriptive texts that go with the records into the CSV export and
// onto the record information page; each item has its CSV include flag.
struct RecordHeader {
  int32_t companyOn = 1;
  std::string companyText;
  int32_t titleOn = 1;
  std::string titleText;
  int32_t operatorOn = 1;
  std::string operatorText;
  int32_t dateOn = 1;
  std::string dateText;
  int32_t tempHumidOn = 1;
  std::string temperatureText;
  std::string humidityText;
  int32_t memoOn = 1;
  std::string memoText;
  bool operator==(const RecordHeader&) const = default;
};

// Edit limits of the header texts, in characters.
inline constexpr int kHeaderTextLimit = 256;  // company, title, operator
inline constexpr int kDateTextLimit = 64;
inline constexpr int kTempHumidTextLimit = 32;  // each of the two
inline constexpr int kMemoTextLimit = 512;

// What happened to the records.
enum class RecordChange {
  Appended,  // samples were added at the end
  Replaced,  // the records are another list now (Open, a recovery)
  Removed,   // records were removed (Clear, a new record list)
};

struct RecordStore {
  using Observer = std::function<void(RecordChange)>;

  RecordStore() = default;
  // The records and their bookkeeping only: observers stay with their store.
  RecordStore(const RecordStore& other)
      : records(other.records),
        state(other.state),
        fileIdentity(other.fileIdentity),
        recordFilePath(other.recordFilePath),
        recordFileName(other.recordFileName) {}
  RecordStore& operator=(const RecordStore&) = delete;

  RecordArray records;
  RecordState state;
  MeterIdentity fileIdentity;   // the meter the records belong to
  std::string recordFilePath;   // of the last open or save
  std::string recordFileName;   // bare name with extension

  // Adds one sample at the end (the caller has counted it and announces
  // it once the bookkeeping is done).
  void appendRecord(const _RECORD_DATA& sample) { records.push_back(sample); }

  // Announces a change the caller has finished: the revision advances and
  // every observer hears of it, in the order they subscribed.
  void changed(RecordChange change) {
    ++revision_;
    // An observer may unsubscribe itself or another one meanwhile.
    const auto snapshot = observers_;
    for (const auto& [id, observer] : snapshot) {
      if (subscribed(id)) observer(change);
    }
  }
  uint64_t revision() const { return revision_; }

  // Returns the id to unsubscribe with. Following a store does not change it.
  int subscribe(Observer observer) const {
    observers_.emplace_back(++lastId_, std::move(observer));
    return lastId_;
  }
  void unsubscribe(int id) const {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
  }

 private:
  bool subscribed(int id) const {
    for (const auto& entry : observers_)
      if (entry.first == id) return true;
    return false;
  }

  uint64_t revision_ = 0;
  mutable int lastId_ = 0;
  mutable std::vector<std::pair<int, Observer>> observers_;
};

}  // namespace lmv
