/*
 * Turns a judged mains-failure result, its rules and a test's facts into text: key=value lines for
 * the command line, and labelled rows and sentences whose labels come from the emergency text
 * table in the chosen language. Times pass through centiseconds, which rounds them up to
 * hundredths, and illuminances pass through floorHundredths, which rounds them down, before any
 * formatting, so every caller gets the same rounding. Clock times come from OLE dates that
 * splitDays breaks into calendar fields and milliseconds of the day. The functions keep no state
 * and can be called in any order.
 */
#include "emergency/emergency_report.h"

#include <cmath>
#include <cstdio>

#include "base/ole_date.h"
#include "emergency/emergency_texts.h"
#include "ui/text_table.h"

namespace lmv {
namespace {

// Milliseconds in a day, used to turn the fractional part of an OLE date into a time of day.
constexpr double kMillisecondsPerDay = 86400000.0;
const std::string kNone = "none";
const std::string kDash = "—";

// Hundredths of a second, rounded up.
int64_t centiseconds(int64_t ms) {
  // Positive values round toward the next hundredth: 5004 ms gives (5004 + 9) / 10 = 501, shown as
  // 5.01 s. Negative values are truncated toward zero, which also moves toward the larger number:
  // -15 ms gives -1, that is -0.01 s.
  return ms >= 0 ? (ms + 9) / 10 : -((-ms) / 10);
}

// Hundredths of a lux, rounded down (a reading of 0.29 lx is 0.29 in a
// double a hair below it: the small allowance keeps it 0.29).
double floorHundredths(double lux) { return std::floor(lux * 100.0 + 1e-7) / 100.0; }

// Two decimals by printf rounding. Callers pass values already floored to hundredths, so the
// printed digits are those of the floored value: 0.996 prints as 0.99.
std::string fixed2(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

std::string centiText(int64_t cs) {
  char text[32];
  // The sign is printed apart from the magnitude so that a value between -99 and -1 keeps its
  // minus: -5 prints as -0.05, not 0.05.
  const int64_t a = cs < 0 ? -cs : cs;
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cs < 0 ? "-" : "", static_cast<long long>(a / 100),
                static_cast<long long>(a % 100));
  return text;
}

// Date fields and the milliseconds of the day of an OLE date.
bool splitDays(double days, CalendarTime& fields, int64_t& msOfDay) {
  // Negative and non-finite dates are refused here, so the floor and rounding below never see
  // them.
  if (!std::isfinite(days) || days < 0) return false;
  const double whole = std::floor(days);
  int64_t ms = std::llround((days - whole) * kMillisecondsPerDay);
  double dayNumber = whole;
  // The fraction can round up to a whole day, as for a date a few microseconds before midnight.
  // The time then becomes 00:00:00.000 of the next day instead of printing as 24:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    dayNumber += 1;
  }
  // When oleDateFields gives no fields, splitDays fails and leaves both outputs untouched.
  const auto f = oleDateFields({dayNumber, OleDate::Valid});
  if (!f) return false;
  fields = *f;
  msOfDay = ms;
  return true;
}

// Looks up an entry of the emergency text table. The value fills the entry's place for a value, if
// the entry has one.
std::string t(int entry, int language, std::string_view value = {}) { return emergencyText(entry, language, value); }

// The form used in the limit column: 5000 ms reads "≤ 5.00 s".
std::string limitSeconds(int64_t ms) { return "≤ " + testSecondsText(ms); }

}  // namespace

// An absent time prints as "none", so every key in the result line is present.
std::string resultSeconds(const std::optional<int64_t>& ms) { return ms ? centiText(centiseconds(*ms)) : kNone; }

std::string resultLux(const std::optional<double>& lux) { return lux ? fixed2(floorHundredths(*lux)) : kNone; }

std::string testVerdictWord(TestVerdict verdict) {
  switch (verdict) {
    case TestVerdict::Pass: return "pass";
    case TestVerdict::Fail: return "fail";
    case TestVerdict::Incomplete: return "incomplete";
  }
  // Reached only for a value outside the three enumerators.
  return "incomplete";
}

std::string resultLine(const MainsFailureResult& r) {
  return "t50=" + resultSeconds(r.t50Ms) + " t100=" + resultSeconds(r.t100Ms) + " e_min=" + resultLux(r.minLux) +
         " below_at=" + resultSeconds(r.belowAtMs) + " e_end=" + resultLux(r.endLux) +
         " verdict=" + testVerdictWord(r.verdict);
}

// Prints t0 to the millisecond, with a comma between date and time. A day position of 43203412 ms
// splits into 43203412 / 3600000 = 12 h, 720 % 60 = 0 min, 43203 % 60 = 3 s and 412 ms, giving
// 12:00:03.412. A result without a drop, or with a date that splitDays refuses, gives "t0=none".
std::string dropLine(const MainsFailureResult& r) {
  CalendarTime f;
  int64_t ms = 0;
  if (!r.dropFound || !splitDays(r.t0Days, f, ms)) return "t0=none";
  char text[96];
  std::snprintf(text, sizeof text, "t0=%04d/%02d/%02d,%02d:%02d:%02d.%03d level_before=", f.year, f.month, f.day,
                static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                static_cast<int>(ms % 1000));
  return text + resultLux(r.levelBeforeLux);
}

std::string testSecondsText(int64_t ms) {
  const int64_t cs = centiseconds(ms);
  // Below 60000 centiseconds (ten minutes) the value stays in seconds; from there on it takes the
  // H:MM:SS.cc form.
  if (cs < 60000 && cs > -60000) return centiText(cs) + " s";
  const int64_t a = cs < 0 ? -cs : cs;
  char text[48];
  // Example: 2400100 ms is 240010 cs. Then 240010 / 360000 = 0 h, 240010 / 6000 % 60 = 40 min,
  // 2400 % 60 = 0 s and 10 hundredths, giving 0:40:00.10.
  std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.%02lld", cs < 0 ? "-" : "", static_cast<long long>(a / 360000),
                static_cast<long long>(a / 6000 % 60), static_cast<long long>(a / 100 % 60),
                static_cast<long long>(a % 100));
  return text;
}

std::string testLuxText(double lux) { return fixed2(floorHundredths(lux)) + " lx"; }

// Splits the date as dropLine does, but puts a space between date and time and keeps only tenths,
// ms / 100 % 10, which truncates: 412 ms past the second reads .4. A date that cannot be split
// shows as a dash.
std::string testClockText(double days) {
  CalendarTime f;
  int64_t ms = 0;
  if (!splitDays(days, f, ms)) return kDash;
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%d", f.year, f.month, f.day,
                static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                static_cast<int>(ms / 100 % 10));
  return text;
}

// A row appears only for a fact that is set, in a fixed order. The sample count row is always
// added, even at zero.
FactRows testFactRows(const TestFacts& facts, int language) {
  FactRows rows;
  if (!facts.site.empty()) rows.emplace_back(t(EmergencyTextSite, language), facts.site);
  if (!facts.operatorName.empty()) rows.emplace_back(t(EmergencyTextOperator, language), facts.operatorName);
  if (facts.startDays) rows.emplace_back(t(EmergencyTextDateTime, language), testClockText(*facts.startDays));
  if (facts.meter) {
    const MeterIdentity& m = *facts.meter;
    // A modelIndex of 1 picks kModelNames[1] and any other value picks kModelNames[0].
    std::string meter = kModelNames[m.modelIndex == 1 ? 1 : 0];
    // The serial number and firmware are each joined with " / " only when present, so a meter with
    // neither shows its model name alone.
    for (const std::string* s : {&m.serialNumberText, &m.firmwareVersionText})
      if (!s->empty()) meter += " / " + *s;
    rows.emplace_back(t(EmergencyTextMeter, language), meter);
  }
  if (!facts.recordFileName.empty()) rows.emplace_back(t(EmergencyTextRecordFile, language), facts.recordFileName);
  rows.emplace_back(t(EmergencyTextSamples, language), std::to_string(facts.samples));
  return rows;
}

FactRows requirementRows(const TestSetup& setup, int language) {
  const EmergencyRequirement& r = setup.requirement;
  FactRows rows;
  // The requirement and its limits always make rows. Source, lamp type and normal illuminance make
  // rows only where the preset has them.
  rows.emplace_back(t(EmergencyTextRequirement, language), t(presetText(r.choice.preset), language));
  // presetSourceText gives -1 for a preset without a source, so the Custom preset gets no source
  // row.
  if (const int source = presetSourceText(r.choice.preset); source >= 0)
    rows.emplace_back(t(EmergencyTextSource, language), t(source, language));
  if (r.choice.lamp) rows.emplace_back(t(EmergencyTextLampType, language), t(lampTypeText(*r.choice.lamp), language));
  if (r.choice.normalLux) rows.emplace_back(t(EmergencyTextNormalLux, language), testLuxText(*r.choice.normalLux));
  rows.emplace_back(t(EmergencyTextRequiredLux, language), testLuxText(r.requiredLux));
  rows.emplace_back(t(EmergencyTextHalfWithin, language), testSecondsText(r.halfResponseLimitMs));
  rows.emplace_back(t(EmergencyTextFullWithin, language), testSecondsText(r.fullResponseLimitMs));
  // The rated duration shown is the one set for the test, which may differ from the requirement's
  // defaultDurationSeconds.
  rows.emplace_back(t(EmergencyTextRatedDuration, language), testDurationText(setup.durationSeconds));
  return rows;
}

// Each row holds the item, the limit, the measured value and the rule state. A row with no limit
// shows a dash, and a row with no state leaves it empty.
std::vector<TestRow> resultRows(const MainsFailureResult& r, const MainsFailureRules& rules, int language) {
  const auto state = [&](RuleState s) { return t(ruleStateText(s), language); };
  const auto after = [&](int64_t ms) { return t(EmergencyTextAfterT0, language, testSecondsText(ms)); };
  const std::string required = "≥ " + testLuxText(rules.requiredLux);
  std::vector<TestRow> rows;
  rows.push_back({t(EmergencyTextRowDrop, language), kDash, r.dropFound ? testClockText(r.t0Days) : t(EmergencyTextNotReached, language), {}});
  // Without a drop there is no t0, and every later row is measured from t0, so the table then
  // holds only the drop row.
  if (!r.dropFound) return rows;
  rows.push_back({t(EmergencyTextRowLevelBefore, language), kDash, testLuxText(r.levelBeforeLux), {}});
  // A missing time reads "not reached" once the recording has ended and "not yet" while it still
  // runs.
  const std::string missing = t(r.ended ? EmergencyTextNotReached : EmergencyTextNotYet, language);
  rows.push_back({t(EmergencyTextRowHalf, language), limitSeconds(rules.halfLimitMs),
                  r.t50Ms ? after(*r.t50Ms) : missing, state(r.half)});
  rows.push_back({t(EmergencyTextRowFull, language), limitSeconds(rules.fullLimitMs),
                  r.t100Ms ? after(*r.t100Ms) : missing, state(r.full)});
  rows.push_back({t(EmergencyTextRowMinimum, language), required, r.minLux ? testLuxText(*r.minLux) : kDash, state(r.hold)});
  rows.push_back({t(EmergencyTextRowBelow, language), kDash,
                  r.belowAtMs ? after(*r.belowAtMs) : r.t100Ms ? t(EmergencyTextNever, language) : kDash, {}});
  rows.push_back({t(EmergencyTextRowEnd, language), kDash, r.endLux ? testLuxText(*r.endLux) : kDash, {}});
  rows.push_back({t(EmergencyTextRowRecorded, language), testSecondsText(rules.durationMs), testSecondsText(r.recordedMs), {}});
  return rows;
}

// One sentence for each shortfall flag that is set, in a fixed order, each filled with the limit
// or time it concerns.
std::vector<std::string> shortfallTexts(const MainsFailureResult& r, const MainsFailureRules& rules, int language) {
  std::vector<std::string> out;
  const TestShortfall s = r.shortfall;
  // A missing drop ends the list at once, because every other shortfall is counted from t0, which
  // does not exist then.
  if (has(s, TestShortfall::NoDrop)) {
    out.push_back(t(EmergencyTextWhyNoDrop, language));
    return out;
  }
  if (has(s, TestShortfall::HalfLate)) out.push_back(t(EmergencyTextWhyHalfLate, language, testSecondsText(rules.halfLimitMs)));
  if (has(s, TestShortfall::FullLate)) out.push_back(t(EmergencyTextWhyFullLate, language, testSecondsText(rules.fullLimitMs)));
  // FellBelow and Unseen add a sentence only when the times they cite are present; such a flag
  // without its times adds nothing.
  if (has(s, TestShortfall::FellBelow) && r.belowAtMs)
    out.push_back(t(EmergencyTextWhyFellBelow, language, testSecondsText(*r.belowAtMs)));
  if (has(s, TestShortfall::NotReached)) out.push_back(t(EmergencyTextWhyNotReached, language));
  if (has(s, TestShortfall::Unseen) && r.firstUnseenFromMs && r.firstUnseenToMs) {
    std::string span = testSecondsText(*r.firstUnseenFromMs);
    // A single unseen moment prints as one time. A span joins its two ends with a full-width tilde
    // in Japanese and with an en dash otherwise, as in "3.00 s–4.00 s".
    if (*r.firstUnseenToMs != *r.firstUnseenFromMs)
      span += (language == kLanguageJapanese ? "～" : "–") + testSecondsText(*r.firstUnseenToMs);
    out.push_back(t(EmergencyTextWhyUnseen, language, span));
  }
  if (has(s, TestShortfall::CoarseTimes)) out.push_back(t(EmergencyTextWhyCoarse, language));
  if (has(s, TestShortfall::NotEnded)) out.push_back(t(EmergencyTextWhyNotEnded, language));
  return out;
}

}  // namespace lmv
