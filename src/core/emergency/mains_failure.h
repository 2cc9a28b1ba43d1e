#pragma once
// The mains-failure test of emergency lighting, judged from a recording of
// the illuminance on the floor taken from before the normal supply is cut:
//
// - t0 is the drop of the normal lighting: the last sample before the first
//   one that lies below half of the level before it (the highest reading of
//   the preceding kDropLookBackMs, so that lamps fading out over a few
//   samples still count as one drop). Taking the last sample at the normal
//   level, not the first one after it, can only lengthen the response times.
// - While the light goes on falling after t0 it is still the normal
//   lighting going out; the emergency light is judged from the lowest sample
//   of that fall on. t50 and t100 are the first samples from there at or
//   above 50 % and 100 % of the requirement, in milliseconds after t0.
// - From t100 to the end of the rated duration (counted from t0) the light
//   must stay at or above the requirement: the minimum of that span, when it
//   first fell below, and the light at the end (the first sample at or after
//   it) are kept.
//
// The verdict never says more than the samples show: pass needs every rule
// met, the whole duration recorded and no unseen stretch in it (no reading
// for longer than kUnseenAfterMs: the meter away, no sensor); fail needs a
// rule seen broken; anything else is incomplete. Recordings whose times are
// whole seconds (the program's ordinary fast recordings) know each time only
// to a second, and are judged with that second against them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "record/record_data.h"

namespace lmv {

inline constexpr int64_t kDropLookBackMs = 2000;
// Three recording intervals of a second: the gap rule of exposure sums.
inline constexpr int64_t kUnseenAfterMs = 3000;

struct MainsFailureRules {
  double requiredLux = 0.0;
  int64_t halfLimitMs = 0;  // t50 at most
  int64_t fullLimitMs = 0;  // t100 at most
  int64_t durationMs = 0;   // the rated duration
};

enum class TestVerdict { Pass, Fail, Incomplete };

// Each rule on its own: met, seen broken, or not known (yet).
enum class RuleState { Met, Missed, Open };

// Why a test is not a pass, for the messages.
enum class TestShortfall : uint32_t {
  None = 0,
  NoDrop = 1u << 0,         // no drop of the normal lighting found
  HalfLate = 1u << 1,       // t50 later than its limit, or not reached by then
  FullLate = 1u << 2,       // t100 likewise
  FellBelow = 1u << 3,      // below the requirement after t100
  NotReached = 1u << 7,     // the requirement not reached within the duration
  NotEnded = 1u << 4,       // the duration has not been recorded to its end
  Unseen = 1u << 5,         // an unseen stretch within it
  CoarseTimes = 1u << 6,    // whole-second times leave a response time undecided
};

inline constexpr TestShortfall operator|(TestShortfall a, TestShortfall b) {
  return static_cast<TestShortfall>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline constexpr bool has(TestShortfall set, TestShortfall one) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(one)) != 0;
}

struct MainsFailureResult {
  size_t samples = 0;
  bool dropFound = false;
  size_t t0Index = 0;     // the sample of t0
  double t0Days = 0.0;    // its time
  double levelBeforeLux = 0.0;
  // With whole-second times, the longest the response may have taken.
  std::optional<int64_t> t50Ms;
  std::optional<int64_t> t100Ms;
  std::optional<double> minLux;  // from t100 to the end
  std::optional<int64_t> minAtMs;
  std::optional<int64_t> belowAtMs;
  std::optional<double> endLux;
  bool ended = false;
  // How far after t0 the recording reaches (at most the duration).
  int64_t recordedMs = 0;
  // Unseen time after t0, and the first unseen stretch.
  int64_t unseenMs = 0;
  std::optional<int64_t> firstUnseenFromMs;
  std::optional<int64_t> firstUnseenToMs;
  // 1000 for recordings of whole-second times, else 0.
  int64_t timeUncertaintyMs = 0;

  RuleState half = RuleState::Open;
  RuleState full = RuleState::Open;
  RuleState hold = RuleState::Open;
  TestVerdict verdict = TestVerdict::Incomplete;
  TestShortfall shortfall = TestShortfall::None;
};

// Takes the samples one at a time, as they are recorded or read from a
// file; a result is ready after any of them, in constant time per sample.
class MainsFailureJudge {
 public:
  explicit MainsFailureJudge(const MainsFailureRules& rules);

  void add(const _RECORD_DATA& sample);
  MainsFailureResult result() const;

  const MainsFailureRules& rules() const { return rules_; }
  size_t count() const { return count_; }
  // The result will change no more: the duration has ended.
  bool finished() const { return phase_ == Phase::Ended; }

 private:
  enum class Phase { Before, Falling, Searching, Ended };
  struct Reading {
    int64_t ms = 0;  // after the first sample
    double lux = 0.0;
    size_t index = 0;
    double days = 0.0;
    bool gapBefore = false;  // the step from the reading before was unseen
    int64_t previousMs = 0;  // the reading before it
  };

  void before(const Reading& r);
  void after(Reading r);
  void judge(const Reading& r);
  int64_t sinceT0(int64_t ms) const { return ms - t0_.ms; }

  MainsFailureRules rules_;
  size_t count_ = 0;
  Phase phase_ = Phase::Before;
  std::optional<double> originDays_;
  bool wholeSeconds_ = true;
  size_t timedSamples_ = 0;

  int64_t uncertaintyMs() const { return wholeSeconds_ && timedSamples_ >= 2 ? 1000 : 0; }
  void end(const Reading& r);

  // Before the drop: the readings of the look-back, highest first (each
  // lower and later than the one before), and the latest reading.
  std::deque<Reading> window_;
  std::optional<Reading> latest_;

  Reading t0_;
  double levelBefore_ = 0.0;
  std::optional<Reading> lowest_;  // of the fall after t0
  int64_t previousMs_ = 0;         // the latest reading after t0

  std::optional<int64_t> t50_, t100_;
  int64_t t50Earliest_ = 0, t100Earliest_ = 0;
  std::optional<int64_t> lastBelowHalf_, lastBelowFull_;
  std::optional<double> min_;
  int64_t minAt_ = 0;
  std::optional<int64_t> belowAt_;
  std::optional<double> endLux_;
  int64_t recorded_ = 0;
  int64_t unseen_ = 0;
  int unseenStretches_ = 0;  // also steps back in time
  std::optional<int64_t> unseenFrom_, unseenTo_;
};

// The whole recording at once.
MainsFailureResult judgeMainsFailure(std::span<const _RECORD_DATA> samples, const MainsFailureRules& rules);

// What a sample says about the light in lux: a reading, or for an
// over-range sample of a known range the range's full scale (the light was
// at least that); nothing for samples without a reading.
std::optional<double> judgedLux(const _RECORD_DATA& sample);

}  // namespace lmv
