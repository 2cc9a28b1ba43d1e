/*
 * Builds the requirement a mains-failure test is judged by from the user's choice. It also
 * converts presets, lamp types and rated durations to and from the words used on the command line
 * and in record files. emergencyRequirement first refuses any value the preset does not take, then
 * fills the limits from the preset and from the values the user gave, and reports the first
 * problem it meets. Durations are parsed into whole seconds within the longest allowed test and
 * printed back as H:MM:SS.
 */
#include "emergency/emergency_requirement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace lmv {
namespace {

// EN 1838:2013 / ISO 30061: 50 % of the required illuminance within 5 s,
// 100 % within 60 s; a high-risk task area all of it within 0.5 s.
constexpr int64_t kHalfWithinMs = 5000;
constexpr int64_t kFullWithinMs = 60000;
constexpr int64_t kHighRiskFullWithinMs = 500;

// EN 1838 routes and open areas: at least 1 h; 告示1830号: at least 30 min.
constexpr int64_t kEn1838DurationSeconds = 3600;
constexpr int64_t kKokujiDurationSeconds = 1800;

// EN 1838: escape route centre line 1 lx, open area 0.5 lx, high-risk
// task area 10 % of the normal maintained illuminance and at least 15 lx.
// 告示1830号: 1 lx, 2 lx with fluorescent or LED lamps.
constexpr double kEscapeRouteLux = 1.0;
constexpr double kOpenAreaLux = 0.5;
constexpr double kKokujiLux = 1.0;
constexpr double kKokujiDischargeLux = 2.0;

// NaN and infinities fail isfinite, so only a finite number above zero counts.
bool positive(const std::optional<double>& v) { return v && std::isfinite(*v) && *v > 0; }

std::optional<int64_t> wholeNumber(std::string_view text) {
  // Six characters at most keep every part below a million, so hours * 3600 cannot overflow before
  // the range check in parseTestDuration.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars accepts a leading minus, so negative numbers are refused here. It takes no plus
  // sign or blank, and a trailing character leaves end short of the text, so "5x" also fails.
  if (ec != std::errc() || end != text.data() + text.size() || n < 0) return std::nullopt;
  return n;
}

}  // namespace

std::string_view emergencyPresetKey(EmergencyPreset preset) {
  switch (preset) {
    case EmergencyPreset::En1838EscapeRoute: return "en1838-escape-route";
    case EmergencyPreset::En1838OpenArea: return "en1838-open-area";
    case EmergencyPreset::En1838HighRisk: return "en1838-high-risk";
    case EmergencyPreset::Kokuji1830: return "kokuji1830";
    case EmergencyPreset::Custom: return "custom";
  }
  // Gives an empty view for a value outside the enumerators. No listed preset has an empty key, so
  // this view never matches in emergencyPresetFromKey.
  return {};
}

std::optional<EmergencyPreset> emergencyPresetFromKey(std::string_view key) {
  // A linear scan over the listed presets; an unknown or empty word matches none of them.
  for (const EmergencyPreset p : kEmergencyPresets)
    if (emergencyPresetKey(p) == key) return p;
  return std::nullopt;
}

std::string_view lampTypeKey(LampType lamp) {
  switch (lamp) {
    case LampType::Incandescent: return "incandescent";
    case LampType::Fluorescent: return "fluorescent";
    case LampType::Led: return "led";
  }
  return {};
}

std::optional<LampType> lampTypeFromKey(std::string_view key) {
  for (const LampType l : kLampTypes)
    if (lampTypeKey(l) == key) return l;
  return std::nullopt;
}

RequirementCheck emergencyRequirement(const EmergencyChoice& choice) {
  const auto refuse = [](RequirementProblem p) { return RequirementCheck{std::nullopt, p}; };
  const EmergencyPreset p = choice.preset;
  // Extra values are refused before any required value is checked. So a lamp type given with the
  // high-risk preset reports ValueNotUsed even when the normal illuminance is also missing.
  if (choice.lamp && p != EmergencyPreset::Kokuji1830) return refuse(RequirementProblem::ValueNotUsed);
  if (choice.normalLux && p != EmergencyPreset::En1838HighRisk) return refuse(RequirementProblem::ValueNotUsed);
  if (choice.customLux && p != EmergencyPreset::Custom) return refuse(RequirementProblem::ValueNotUsed);

  EmergencyRequirement r;
  r.choice = choice;
  // Defaults are 5 s for half and 60 s for all of the required illuminance. Only the high-risk
  // preset changes the second limit.
  r.halfResponseLimitMs = kHalfWithinMs;
  r.fullResponseLimitMs = kFullWithinMs;
  switch (p) {
    case EmergencyPreset::En1838EscapeRoute:
      r.requiredLux = kEscapeRouteLux;
      r.defaultDurationSeconds = kEn1838DurationSeconds;
      break;
    case EmergencyPreset::En1838OpenArea:
      r.requiredLux = kOpenAreaLux;
      r.defaultDurationSeconds = kEn1838DurationSeconds;
      break;
    case EmergencyPreset::En1838HighRisk:
      // Presence is tested before the value, so an empty field and a bad number give different
      // problems.
      if (!choice.normalLux) return refuse(RequirementProblem::NormalMissing);
      if (!positive(choice.normalLux)) return refuse(RequirementProblem::NormalInvalid);
      // The requirement is ten percent of the normal level and at least 15 lx: 200 lx gives 20 lx,
      // while 100 lx gives 10 lx and so 15 lx.
      r.requiredLux = std::max(kHighRiskLeastLux, kHighRiskShareOfNormal * *choice.normalLux);
      r.fullResponseLimitMs = kHighRiskFullWithinMs;
      // "As long as the risk lasts": the user gives the duration.
      break;
    case EmergencyPreset::Kokuji1830:
      if (!choice.lamp) return refuse(RequirementProblem::LampMissing);
      r.requiredLux = *choice.lamp == LampType::Incandescent ? kKokujiLux : kKokujiDischargeLux;
      r.defaultDurationSeconds = kKokujiDurationSeconds;
      break;
    case EmergencyPreset::Custom:
      if (!choice.customLux) return refuse(RequirementProblem::CustomMissing);
      if (!positive(choice.customLux)) return refuse(RequirementProblem::CustomInvalid);
      // No duration default is set here, so a custom requirement leaves defaultDurationSeconds
      // empty, as the high-risk preset does.
      r.requiredLux = *choice.customLux;
      break;
  }
  return {r, RequirementProblem::None};
}

std::optional<int64_t> parseTestDuration(std::string_view text) {
  std::optional<int64_t> seconds;
  // With one colon the text must have a second. Anything after the second colon, a third colon
  // included, makes wholeNumber fail for the seconds. "1:30:00" gives 5400.
  if (const size_t first = text.find(':'); first != std::string_view::npos) {
    const size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto h = wholeNumber(text.substr(0, first));
    const auto m = wholeNumber(text.substr(first + 1, second - first - 1));
    const auto s = wholeNumber(text.substr(second + 1));
    if (!h || !m || !s || *m >= 60 || *s >= 60) return std::nullopt;
    seconds = *h * 3600 + *m * 60 + *s;
  } else if (!text.empty()) {
    // The last character is the unit and the rest is the number: "30m" gives 1800. An unknown
    // unit, or a unit with no number, leaves seconds empty.
    const char unit = text.back();
    const auto n = wholeNumber(text.substr(0, text.size() - 1));
    if (!n) return std::nullopt;
    if (unit == 'h') seconds = *n * 3600;
    if (unit == 'm') seconds = *n * 60;
    if (unit == 's') seconds = *n;
  }
  // Zero, anything beyond kLongestTestSeconds and empty text are all refused.
  if (!seconds || *seconds <= 0 || *seconds > kLongestTestSeconds) return std::nullopt;
  return seconds;
}

std::string testDurationText(int64_t seconds) {
  char text[48];
  // Negative input prints as 0:00:00; 1800 prints as 0:30:00.
  const int64_t s = seconds < 0 ? 0 : seconds;
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

}  // namespace lmv
