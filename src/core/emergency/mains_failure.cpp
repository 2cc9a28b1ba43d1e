/*
 * Judges a mains-failure test one sample at a time. add() times each sample from the first timed
 * one, turns it into lux and passes it on by phase. Before the drop, before() keeps a look-back
 * window whose front is the highest recent reading. The first reading under half of that front
 * fixes t0 and hands over to after(). after() tracks unseen gaps and follows the fall to its
 * lowest reading, while judge() keeps t50, t100, the minimum and the first fall below the
 * requirement. result() may be called at any time and turns this state into rule states, shortfall
 * flags and a verdict.
 */
#include "emergency/mains_failure.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/ole_date.h"
#include "monitor/range_table.h"
#include "monitor/shown_value.h"
#include "monitor/value_codes.h"

namespace lmv {
namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

// The full scale of a range in lux; nothing for "Auto" (no range known).
std::optional<double> fullScaleLux(int32_t rangeIndex, int32_t unitCode) {
  // Range indices below 1 or from kRangeCount on give nothing before the table is indexed, so
  // "Auto" and unknown ranges have no full scale.
  if (rangeIndex < 1 || rangeIndex >= kRangeCount) return std::nullopt;
  const std::string_view text = rangeFullScale[static_cast<size_t>(rangeTableIndex(rangeIndex, unitCode))];
  int32_t count = 0;
  // The whole text must parse as an integer count; leftover characters or a failed parse give
  // nothing rather than a partial number.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return valueCodeLux(count, rangeIndex, unitCode);
}

}  // namespace

std::optional<double> judgedLux(const _RECORD_DATA& sample) {
  switch (sample.nValue) {
    case CodeOver:
      // An over-range reading counts as the range's full scale, a lower bound for the light, or as
      // nothing when the range is unknown.
      return fullScaleLux(sample.nRange, sample.nUnit);
    case CodeOverNegative:  // below the range's negative full scale: no light to speak of, and no reading
    case CodeNoValue:
    case CodeNotConnected:
      return std::nullopt;
    default:
      return valueCodeLux(sample.nValue, sample.nRange, sample.nUnit);
  }
}

MainsFailureJudge::MainsFailureJudge(const MainsFailureRules& rules) : rules_(rules) {}

void MainsFailureJudge::add(const _RECORD_DATA& sample) {
  // Every sample is counted, even ignored ones, so the index of a reading is its place in the
  // input.
  const size_t index = count_++;
  if (phase_ == Phase::Ended) return;
  // Samples without a valid, finite time are dropped before they count as timed or set the origin.
  if (sample.dtTimeStatus != OleDate::Valid || !std::isfinite(sample.dtTimeDays)) return;
  // A day count near 45000 holds a time to about a microsecond: whole
  // milliseconds are exact.
  const double absolute = sample.dtTimeDays * kMillisecondsPerDay;
  // A time more than half a millisecond from a whole second clears the flag for good. For example,
  // a sample at 0.4 s past a second stays 400 ms away and makes the uncertainty 0.
  if (std::fabs(absolute - 1000.0 * std::round(absolute / 1000.0)) > 0.5) wholeSeconds_ = false;
  ++timedSamples_;
  // The origin is the first timed sample, even one without a reading, so that ms values stay small
  // integers.
  if (!originDays_) originDays_ = sample.dtTimeDays;
  const std::optional<double> lux = judgedLux(sample);
  if (!lux) return;
  Reading r;
  // Half a second's worth of days after the origin gives 500.
  r.ms = std::llround((sample.dtTimeDays - *originDays_) * kMillisecondsPerDay);
  r.lux = *lux;
  r.index = index;
  r.days = sample.dtTimeDays;
  if (phase_ == Phase::Before) {
    before(r);
  } else {
    after(r);
  }
}

void MainsFailureJudge::before(const Reading& r) {
  while (!window_.empty() && window_.front().ms < r.ms - kDropLookBackMs) window_.pop_front();
  // A drop needs an earlier reading and is found when r is under half the window's highest, e.g.
  // 150 against a front of 400. t0 is the latest reading before r, not the highest one.
  if (latest_ && !window_.empty() && r.lux < window_.front().lux / 2) {
    t0_ = *latest_;
    levelBefore_ = window_.front().lux;
    // The first step in after() is measured from t0, so a gap right after the drop is seen.
    previousMs_ = t0_.ms;
    window_.clear();
    phase_ = Phase::Falling;
    // The reading that showed the drop is also the first of the fall.
    after(r);
    return;
  }
  while (!window_.empty() && window_.back().lux <= r.lux) window_.pop_back();
  window_.push_back(r);
  latest_ = r;
}

void MainsFailureJudge::after(Reading r) {
  const int64_t step = r.ms - previousMs_;
  // A step back in time, or more than kUnseenAfterMs without a reading, marks a gap. For example,
  // readings at 4000 and 8000 leave 4000 ms unseen.
  if (step < 0 || step > kUnseenAfterMs) {
    // The meter away, no sensor, or the clock set back: what the light did
    // meanwhile is unknown.
    r.gapBefore = true;
    ++unseenStretches_;
    if (step > 0) unseen_ += step;
    // Only the first stretch's bounds are kept; a step back gives one of zero length.
    if (!unseenFrom_) {
      unseenFrom_ = sinceT0(previousMs_);
      unseenTo_ = step > 0 ? sinceT0(r.ms) : *unseenFrom_;
    }
  }
  r.previousMs = previousMs_;
  previousMs_ = r.ms;
  const int64_t since = sinceT0(r.ms);
  // recorded_ never shrinks on a step back and never exceeds the duration.
  recorded_ = std::max(recorded_, std::min(since, rules_.durationMs));
  // With whole-second times the end needs one second more, so the last second is surely inside the
  // recording.
  const bool atEnd = since >= rules_.durationMs + uncertaintyMs();

  if (phase_ == Phase::Falling) {
    // While each reading is lower than the last, the light is still falling and nothing is judged.
    // If the duration ends during the fall, the lowest is judged and the test ends.
    if (!lowest_ || r.lux < lowest_->lux) {
      lowest_ = r;
      if (!atEnd) return;
      judge(*lowest_);
      end(r);
      return;
    }
    // The first reading not below the lowest ends the fall. The lowest is judged before it, so t50
    // and t100 never come from earlier than the lowest.
    phase_ = Phase::Searching;
    judge(*lowest_);
  }
  judge(r);
  if (atEnd) end(r);
}

void MainsFailureJudge::judge(const Reading& r) {
  const int64_t since = sinceT0(r.ms);
  // A response reached right after an unseen stretch may have come at any
  // time within it.
  const int64_t earliest = r.gapBefore ? std::min(since, sinceT0(r.previousMs)) : since;
  const double required = rules_.requiredLux;
  if (!t50_) {
    if (r.lux >= required / 2) {
      t50_ = since;
      t50Earliest_ = earliest;
    } else {
      // The latest time seen still below half is kept so that result() can prove t50 late while it
      // is unreached.
      lastBelowHalf_ = since;
    }
  }
  if (!t100_) {
    if (r.lux >= required) {
      t100_ = since;
      t100Earliest_ = earliest;
      min_ = r.lux;
      minAt_ = since;
    } else {
      lastBelowFull_ = since;
    }
    // The hold span starts at t100, so the minimum and the fall below are not tracked until then.
    return;
  }
  if (r.lux < *min_) {
    min_ = r.lux;
    minAt_ = since;
  }
  if (r.lux < required && !belowAt_) belowAt_ = since;
}

// Ending fixes the light at the end and marks the whole duration as recorded.
void MainsFailureJudge::end(const Reading& r) {
  endLux_ = r.lux;
  recorded_ = rules_.durationMs;
  phase_ = Phase::Ended;
}

MainsFailureResult MainsFailureJudge::result() const {
  MainsFailureResult out;
  out.samples = count_;
  const int64_t u = uncertaintyMs();
  out.timeUncertaintyMs = u;
  if (phase_ == Phase::Before) {
    // Without a drop nothing else is known, and the verdict stays Incomplete.
    out.shortfall = TestShortfall::NoDrop | TestShortfall::NotEnded;
    return out;
  }
  out.dropFound = true;
  out.t0Index = t0_.index;
  out.t0Days = t0_.days;
  out.levelBeforeLux = levelBefore_;
  // Whole-second times give each response at most this long: shown as
  // such, never shorter than it may have been.
  if (t50_) out.t50Ms = *t50_ + u;
  if (t100_) out.t100Ms = *t100_ + u;
  out.minLux = min_;
  if (min_) out.minAtMs = minAt_;
  out.belowAtMs = belowAt_;
  out.endLux = endLux_;
  out.ended = phase_ == Phase::Ended;
  out.recordedMs = recorded_;
  out.unseenMs = unseen_;
  out.firstUnseenFromMs = unseenFrom_;
  out.firstUnseenToMs = unseenTo_;

  const auto response = [u](const std::optional<int64_t>& at, int64_t earliest,
                            const std::optional<int64_t>& lastBelow, int64_t limit) {
    if (at) {
      // Met when the latest bound at+u is within limit. Missed when even the earliest bound less u
      // exceeds it. Otherwise Open. For example, with limit 5000 and u 1000, at 4000 is met, and
      // at 4500 is open.
      if (*at + u <= limit) return RuleState::Met;
      return earliest - u > limit ? RuleState::Missed : RuleState::Open;
    }
    // An unreached level is missed only once a reading still below it is seen more than u after
    // the limit.
    return lastBelow && *lastBelow - u > limit ? RuleState::Missed : RuleState::Open;
  };
  out.half = response(t50_, t50Earliest_, lastBelowHalf_, rules_.halfLimitMs);
  out.full = response(t100_, t100Earliest_, lastBelowFull_, rules_.fullLimitMs);
  const bool neverReached = out.ended && !t100_;
  // Hold fails on any fall below, or on an end without t100. It is met only after an ended
  // recording without unseen stretches or steps back.
  if (belowAt_ || neverReached) {
    out.hold = RuleState::Missed;
  } else if (out.ended && unseenStretches_ == 0) {
    out.hold = RuleState::Met;
  }

  TestShortfall s = TestShortfall::None;
  if (out.half == RuleState::Missed) s = s | TestShortfall::HalfLate;
  if (out.full == RuleState::Missed) s = s | TestShortfall::FullLate;
  if (belowAt_) s = s | TestShortfall::FellBelow;
  if (neverReached) s = s | TestShortfall::NotReached;
  if (!out.ended) s = s | TestShortfall::NotEnded;
  if (unseenStretches_ > 0) s = s | TestShortfall::Unseen;
  // CoarseTimes is set only when a level was reached but the second of uncertainty leaves its rule
  // open.
  if (u > 0 && ((out.half == RuleState::Open && t50_) || (out.full == RuleState::Open && t100_)))
    s = s | TestShortfall::CoarseTimes;
  out.shortfall = s;

  const RuleState rules[] = {out.half, out.full, out.hold};
  // Any missed rule fails the test and all three met passes it; anything else keeps the default
  // Incomplete.
  if (std::find(std::begin(rules), std::end(rules), RuleState::Missed) != std::end(rules)) {
    out.verdict = TestVerdict::Fail;
  } else if (std::all_of(std::begin(rules), std::end(rules), [](RuleState r) { return r == RuleState::Met; })) {
    out.verdict = TestVerdict::Pass;
  }
  return out;
}

MainsFailureResult judgeMainsFailure(std::span<const _RECORD_DATA> samples, const MainsFailureRules& rules) {
  MainsFailureJudge judge(rules);
  for (const _RECORD_DATA& s : samples) {
    judge.add(s);
    // The rest cannot change the result; it is only counted.
    if (judge.finished()) break;
  }
  MainsFailureResult result = judge.result();
  // The count covers every given sample, including those after an early stop.
  result.samples = samples.size();
  return result;
}

}  // namespace lmv
