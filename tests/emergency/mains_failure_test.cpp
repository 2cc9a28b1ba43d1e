// The mains-failure test's timing rules on recordings made for them: where
// the drop is, when half and all of the requirement are reached, whether
// the light holds to the end of the rated duration, and a verdict that never
// says more than the samples show.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "emergency/emergency_report.h"
#include "emergency/mains_failure.h"
#include "emergency_recordings.h"

namespace lmv::test {
namespace {

// Fills MainsFailureRules in field order: minimum lux, a fixed 5000, the limit for full light and
// the rated duration turned into ms. The 5000 is the limit for reaching half, as the
// HalfWithinFiveSeconds cases show: t50 = 5000 passes and 5100 is HalfLate. Example: rules(1.0,
// 60000, 60) gives {1.0, 5000, 60000, 60000}.
MainsFailureRules rules(double lux, int64_t fullLimitMs, int64_t durationSeconds) {
  return {lux, 5000, fullLimitMs, durationSeconds * 1000};
}
const MainsFailureRules kEscapeRoute60s = rules(1.0, 60000, 60);
const MainsFailureRules kEscapeRoute1h = rules(1.0, 60000, 3600);
// Full light is due within 500 ms here, so the 5000 ms half limit is never the first to decide;
// the cases on it use 16 lx for full and 3 lx for half.
const MainsFailureRules kHighRisk15 = rules(15.0, 500, 60);
const MainsFailureRules kOpenArea120s = rules(0.5, 60000, 120);
const MainsFailureRules kKokujiLed = rules(2.0, 60000, 1800);

// 500 lx until 10 s, then 0.3 lx, then `half` from halfMs and `full` from
// fullMs on; the sample of t0 is the one at 9.9 s.
TestProfile start(int64_t halfMs, int64_t fullMs, int64_t lengthMs, double full = 1.5, double half = 0.6) {
  // The steps are (time ms, lux) pairs over a recording of lengthMs. Expected times are counted
  // from the 9.9 s sample. Example: start(10500, 11000, …) gives t50 = 10500 - 9900 = 600 and t100
  // = 1100.
  return lightOf({{0, 500}, {10000, 0.3}, {halfMs, half}, {fullMs, full}}, lengthMs);
}

// The added steps go after the four from start, so they are written with later times, e.g. a dip
// to 0.8 lx from 2410 s back to 1.5 lx at 2415 s.
TestProfile withSteps(TestProfile p, std::vector<LightStep> more) {
  p.steps.insert(p.steps.end(), more.begin(), more.end());
  return p;
}

// Adds a from..to span in which the recording holds no samples.
TestProfile withMissing(TestProfile p, int64_t from, int64_t to) {
  p.missing.push_back({from, to});
  return p;
}

// Adds a from..to span in which the samples say no sensor is connected.
TestProfile withNoSensor(TestProfile p, int64_t from, int64_t to) {
  p.noSensor.push_back({from, to});
  return p;
}

// Marks the recording's times as whole seconds, so the judge cannot tell how long a response took
// within each second.
TestProfile inWholeSeconds(TestProfile p) {
  p.wholeSeconds = true;
  return p;
}

// Time of the t0 sample in every start() profile; expected times are written as a step time minus
// this value.
constexpr int64_t kT0 = 9900;
// Means "don't check". Held in an optional, -1 differs from kNever (empty), so a case that expects
// no time at all is still checked.
constexpr int64_t kAny = -1;
constexpr double kAnyLux = -1;
// An empty optional: the judged time must be absent.
constexpr std::optional<int64_t> kNever;

// One recording, its rules and what the judge must find. The trailing fields default to "don't
// check", so a case names only the values that matter to it.
struct JudgeCase {
  const char* name;
  MainsFailureRules rules;
  TestProfile profile;
  TestVerdict verdict;
  TestShortfall shortfall;
  std::optional<int64_t> t50 = kAny;
  std::optional<int64_t> t100 = kAny;
  double minLux = kAnyLux;
  std::optional<int64_t> belowAt = kAny;
};

// Lets gtest print a failing case by its name.
void PrintTo(const JudgeCase& c, std::ostream* out) { *out << c.name; }

class MainsFailureJudging : public testing::TestWithParam<JudgeCase> {};

TEST_P(MainsFailureJudging, FindsTheTimesAndTheVerdict) {
  const JudgeCase& c = GetParam();
  const RecordArray records = recordingOf(c.profile);
  const MainsFailureResult r = judgeMainsFailure(records, c.rules);
  EXPECT_EQ(testVerdictWord(r.verdict), testVerdictWord(c.verdict));
  // Shortfall is a set of flags combined with |, so the whole set is compared as one number.
  EXPECT_EQ(static_cast<uint32_t>(r.shortfall), static_cast<uint32_t>(c.shortfall));
  // c.t50 is an optional compared with -1; kNever is empty and so unequal, which makes the test
  // also check that no time was found.
  if (c.t50 != kAny) {
    EXPECT_EQ(r.t50Ms, c.t50);
  }
  if (c.t100 != kAny) {
    EXPECT_EQ(r.t100Ms, c.t100);
  }
  if (c.minLux != kAnyLux) {
    // An ASSERT, so the optional is dereferenced only when it holds a value.
    ASSERT_TRUE(r.minLux);
    EXPECT_DOUBLE_EQ(*r.minLux, c.minLux);
  }
  if (c.belowAt != kAny) {
    EXPECT_EQ(r.belowAtMs, c.belowAt);
  }
  // Skipped where no drop is expected and for whole-second recordings. Otherwise t0Days must be
  // the timestamp of the record at t0Index.
  if (!has(c.shortfall, TestShortfall::NoDrop) && !c.profile.wholeSeconds) {
    EXPECT_TRUE(r.dropFound);
    EXPECT_EQ(records[r.t0Index].dtTimeDays, r.t0Days);
  }
}

using enum TestVerdict;
using S = TestShortfall;

// Worked limits: half at 14900 ms gives t50 = 5000 and passes, while 15000 gives 5100 and is
// HalfLate. A recording that stops short is Incomplete, unless a fail was already seen, which
// stays a Fail. Five seconds without samples leave time unseen (Incomplete), while two seconds do
// not.
INSTANTIATE_TEST_SUITE_P(
    Recordings, MainsFailureJudging,
    testing::Values(
        // The rules as the issue states them, on the recordings it names.
        JudgeCase{"CleanStart", kEscapeRoute1h, start(10500, 11000, 3615000), Pass, S::None, 10500 - kT0,
                  11000 - kT0, 1.5, kNever},
        JudgeCase{"SlowStartOfSixSecondsToHalf", kEscapeRoute60s, start(15900, 16400, 75000), Fail, S::HalfLate, 6000,
                  6500},
        JudgeCase{"DipBelowAtMinute40Of60", kEscapeRoute1h,
                  withSteps(start(10500, 11000, 3615000), {{2410000, 0.8}, {2415000, 1.5}}), Fail, S::FellBelow,
                  kAny, kAny, 0.8, 2410000 - kT0},
        JudgeCase{"NeverDrops", kEscapeRoute60s, lightOf({{0, 500}}, 600000), Incomplete, S::NoDrop | S::NotEnded, kNever,
                  kNever},

        // Each limit just met and just missed.
        JudgeCase{"HalfWithinFiveSecondsJustMet", kEscapeRoute60s, start(14900, 16000, 75000), Pass, S::None, 5000},
        JudgeCase{"HalfWithinFiveSecondsJustMissed", kEscapeRoute60s, start(15000, 16000, 75000), Fail, S::HalfLate,
                  5100},
        JudgeCase{"FullWithinSixtySecondsJustMet", rules(1.0, 60000, 120), start(10500, 69900, 135000), Pass, S::None,
                  kAny, 60000},
        JudgeCase{"FullWithinSixtySecondsJustMissed", rules(1.0, 60000, 120), start(10500, 70000, 135000), Fail,
                  S::FullLate, kAny, 60100},
        JudgeCase{"HighRiskFullWithinHalfASecondJustMet", kHighRisk15, start(10100, 10400, 75000, 16.0, 3.0), Pass,
                  S::None, 500, 500},
        JudgeCase{"HighRiskFullWithinHalfASecondJustMissed", kHighRisk15, start(10100, 10500, 75000, 16.0, 3.0),
                  Fail, S::FullLate, 600, 600},
        JudgeCase{"MinimumOfOneLuxJustMet", kEscapeRoute60s, start(10500, 11000, 75000, 1.0), Pass, S::None, kAny,
                  kAny, 1.0},
        JudgeCase{"MinimumOfOneLuxJustMissed", kEscapeRoute60s,
                  withSteps(start(10500, 11000, 75000), {{40000, 0.99}, {40100, 1.5}}), Fail, S::FellBelow, kAny,
                  kAny, 0.99, 40000 - kT0},
        JudgeCase{"OpenAreaHalfLuxJustMet", kOpenArea120s, start(10500, 11000, 135000, 0.5, 0.3), Pass, S::None},
        JudgeCase{"OpenAreaHalfLuxJustMissed", kOpenArea120s, start(10500, 11000, 135000, 0.49, 0.3), Fail,
                  S::FullLate | S::NotReached, kAny, kNever},
        JudgeCase{"KokujiLedTwoLuxJustMet", kKokujiLed, start(10500, 11000, 1815000, 2.0, 1.0), Pass, S::None},
        JudgeCase{"KokujiLedTwoLuxJustMissed", kKokujiLed, start(10500, 11000, 1815000, 1.99, 1.0), Fail,
                  S::FullLate | S::NotReached},

        // The end of the duration, and what was not seen.
        JudgeCase{"DurationRecordedToItsEnd", kEscapeRoute60s, start(10500, 11000, 70000), Pass, S::None},
        JudgeCase{"RecordingEndsJustBeforeTheEnd", kEscapeRoute60s, start(10500, 11000, 69900), Incomplete,
                  S::NotEnded},
        JudgeCase{"StoppedAfterAFailIsAFail", kEscapeRoute60s, start(15900, 16400, 20000), Fail,
                  S::HalfLate | S::NotEnded},
        JudgeCase{"StoppedAfterHalfOnly", kEscapeRoute60s, start(10500, 40000, 20000), Incomplete, S::NotEnded,
                  600, kNever},
        JudgeCase{"FiveSecondsWithoutSamples", kEscapeRoute60s, withMissing(start(10500, 11000, 75000), 40000, 45000),
                  Incomplete, S::Unseen},
        JudgeCase{"FourSecondsWithoutSensor", kEscapeRoute60s,
                  withNoSensor(start(10500, 11000, 75000), 40000, 44000), Incomplete, S::Unseen},
        JudgeCase{"TwoSecondsWithoutSamplesAreSeen", kEscapeRoute60s,
                  withMissing(start(10500, 11000, 75000), 40000, 42000), Pass, S::None},
        JudgeCase{"DropWhileNoSampleWasTaken", kEscapeRoute60s, withMissing(start(10500, 11000, 75000), 8000, 12000),
                  Incomplete, S::NoDrop | S::NotEnded},
        JudgeCase{"HalfReachedOnlyAfterUnseenTimeIsUndecided", kEscapeRoute60s,
                  withMissing(start(12000, 12500, 75000), 10100, 15000), Incomplete, S::Unseen, 15000 - kT0},
        JudgeCase{"HalfStillMissingAfterUnseenTimeIsLate", kEscapeRoute60s,
                  withMissing(start(25000, 26000, 75000), 10100, 16000), Fail, S::HalfLate | S::Unseen},

        // The fall of the normal lighting and the kinds of samples.
        JudgeCase{"NormalLightingFadesOverSamples", kEscapeRoute60s,
                  lightOf({{0, 500}, {10000, 400}, {10100, 240}, {10200, 120}, {10300, 0.3}, {10800, 1.5}}, 75000), Pass,
                  S::None, 800, 800, 1.5, kNever},
        JudgeCase{"MaintainedLuminaireNeverGoesDark", kEscapeRoute60s, lightOf({{0, 500}, {10000, 3.0}}, 75000), Pass,
                  S::None, 100, 100, 3.0},
        JudgeCase{"OverRangeBeforeTheDrop", kEscapeRoute60s,
                  lightOf({{0, kOverRange}, {10000, 0.3}, {10500, 0.6}, {11000, 1.5}}, 75000), Pass, S::None, 600, 1100},

        // Whole-second times count against the response.
        // (The times shown are the longest the responses may have taken.)
        JudgeCase{"WholeSecondTimesWellWithinTheLimits", kEscapeRoute60s, inWholeSeconds(start(10500, 11000, 75000)),
                  Pass, S::None, 2000, 3000},
        JudgeCase{"WholeSecondTimesTooCloseToTheLimit", kEscapeRoute60s, inWholeSeconds(start(14500, 16000, 75000)),
                  Incomplete, S::CoarseTimes, 6000},
        JudgeCase{"WholeSecondTimesNeverPassHighRisk", kHighRisk15,
                  inWholeSeconds(start(10100, 10200, 75000, 16.0, 3.0)), Incomplete, S::CoarseTimes}),
    [](const testing::TestParamInfo<JudgeCase>& info) { return std::string(info.param.name); });

// Sample by sample, a result never gets ahead of the samples: no pass before
// the end of the duration, and a fail once seen stays.
TEST(MainsFailureJudge, NeverPassesBeforeTheEndAndKeepsAFail) {
  // One recording that passes and one whose half arrives 6000 ms after t0, past the 5000 ms limit,
  // so it fails.
  for (const TestProfile& profile : {start(10500, 11000, 75000), start(15900, 16400, 75000)}) {
    const RecordArray records = recordingOf(profile);
    MainsFailureJudge judge(kEscapeRoute60s);
    bool failed = false;
    for (const _RECORD_DATA& r : records) {
      judge.add(r);
      const MainsFailureResult now = judge.result();
      // A Pass may show only once the rated duration has ended.
      EXPECT_TRUE(now.verdict != TestVerdict::Pass || now.ended);
      // Once a Fail has been seen, every later result must still be a Fail.
      EXPECT_TRUE(!failed || now.verdict == TestVerdict::Fail);
      failed = failed || now.verdict == TestVerdict::Fail;
    }
    // 75 s of samples covers the 10 s before the drop plus the 60 s duration.
    EXPECT_TRUE(judge.finished());
  }
}

TEST(MainsFailureResultLine, ShowsNoValueBetterThanTheJudgedOne) {
  MainsFailureResult r;
  r.t50Ms = 5004;
  r.t100Ms = 60000;
  r.minLux = 0.996;
  // 29/100.0 is not exact in binary and lies just under 0.29; the line must still show 0.29, so
  // rounding down must not drop it to 0.28.
  r.endLux = 29 / 100.0;
  r.verdict = TestVerdict::Fail;
  // Times are rounded up and lux rounded down, so no value shown is better than the judged one:
  // 5004 ms shows as 5.01 and 0.996 lx as 0.99.
  EXPECT_EQ(resultLine(r), "t50=5.01 t100=60.00 e_min=0.99 below_at=none e_end=0.29 verdict=fail");
  // 2400100 ms is 40 minutes and 0.1 s, shown as h:mm:ss.hh.
  EXPECT_EQ(testSecondsText(2400100), "0:40:00.10");
  // A default result has no drop, so no t0 is shown.
  EXPECT_EQ(dropLine(MainsFailureResult{}), "t0=none");
}

}  // namespace
}  // namespace lmv::test
