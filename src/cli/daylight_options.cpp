// The daylight-factor options of "survey new" and the results "survey
// report" prints of such a survey.
#include <cstdio>
#include <iostream>

#include "cli_options.h"
#include "survey_options.h"

namespace lmv::cli {

// Tries args[i] against every daylight-factor option in turn. Yes stores the value, No leaves i
// unchanged, and MissingValue sets error.
OptionMatch takeDaylightOption(const std::vector<std::string>& args, size_t& i, DaylightOptions& o,
                               std::string& error) {
  std::string value;
  DaylightFacts& d = o.facts;
  const std::pair<const char*, std::string*> texts[] = {
      {"--outdoor", &d.outdoorMeter}, {"--orientation", &d.orientation}, {"--windows", &d.windowSizes},
      {"--glazing", &d.glazing},      {"--sky", &d.skyState},            {"--obstructions", &d.obstructions},
      {"--room-state", &d.roomState}};
  for (const auto& [name, target] : texts) {
    const OptionMatch m = matchOption(args, i, name, value);
    if (m == OptionMatch::No) continue;
    // For a text option without a value, error is set and the target still takes the empty value
    // before MissingValue is returned.
    if (m == OptionMatch::MissingValue) error = std::string("option '") + name + "' takes a value";
    *target = value;
    o.anyGiven = true;
    return m;
  }
  const auto fail = [&](std::string text) {
    error = std::move(text);
    return OptionMatch::MissingValue;
  };
  // --kind daylight; the other kinds are the escape-lighting options'.
  const size_t at = i;
  if (const OptionMatch m = matchOption(args, i, "--kind", value); m != OptionMatch::No) {
    if (m == OptionMatch::Yes && value == "daylight") {
      o.kind = true;
      return OptionMatch::Yes;
    }
    i = at;
    return OptionMatch::No;
  }
  const struct {
    const char* name;
    double* target;
    const char* says;
  } numbers[] = {{"--df-target", &d.requirement.target, "a percentage above 0 and at most 100"},
                 {"--df-share", &d.requirement.areaShare, "a percentage above 0 and at most 100"},
                 {"--dull-sky", &d.lowOutdoorLux, "a positive number of lux"}};
  for (const auto& n : numbers) {
    const OptionMatch m = matchOption(args, i, n.name, value);
    if (m == OptionMatch::No) continue;
    // A missing value and a value parseMetres rejects both lead to the same message.
    const std::optional<double> number = m == OptionMatch::Yes ? parseMetres(value, false) : std::nullopt;
    if (!number) return fail(std::string("option '") + n.name + "' takes " + n.says);
    *n.target = *number;
    // Only --df-target and --df-share mark the requirement as own; daylightOptionsClash uses that
    // mark.
    if (n.target != &d.lowOutdoorLux) d.requirement.own = true;
    o.anyGiven = true;
    return OptionMatch::Yes;
  }
  if (const OptionMatch m = matchOption(args, i, "--room-height", value); m != OptionMatch::No) {
    d.roomHeight = m == OptionMatch::Yes ? parseMetres(value, false) : std::nullopt;
    if (!d.roomHeight) return fail("option '--room-height' takes a positive number of metres");
    o.anyGiven = true;
    return OptionMatch::Yes;
  }
  if (const OptionMatch m = matchOption(args, i, "--df-judge", value); m != OptionMatch::No) {
    const auto word = m == OptionMatch::Yes ? wordIndex(value, {"share", "lg10"}) : std::nullopt;
    if (!word) return fail("option '--df-judge' takes share or lg10");
    // Index 0 (share) is AreaShare, index 1 (lg10) is Lg10Bands.
    d.requirement.judging = *word == 0 ? DaylightJudging::AreaShare : DaylightJudging::Lg10Bands;
    o.anyGiven = true;
    return OptionMatch::Yes;
  }
  if (const OptionMatch m = matchOption(args, i, "--outdoor-class", value); m != OptionMatch::No) {
    const auto word = m == OptionMatch::Yes ? wordIndex(value, {"L", "A", "B", "C"}) : std::nullopt;
    if (!word) return fail("option '--outdoor-class' takes L, A, B or C (DIN 5032-7), not '" + value + "'");
    // The word's index, 0 to 3 for L, A, B and C, is cast straight to AccuracyClass.
    d.outdoorClass = static_cast<AccuracyClass>(*word);
    o.anyGiven = true;
    return OptionMatch::Yes;
  }
  // A flag without a value, matched exactly, so "--overcast=yes" is not taken here.
  if (args[i] == "--overcast") {
    d.overcastConfirmed = true;
    o.anyGiven = true;
    return OptionMatch::Yes;
  }
  return OptionMatch::No;
}

// Returns the first clash found, or an empty text when there is none: for example --kind daylight
// with --df-judge lg10 and --df-target 2 gives the third message.
std::string daylightOptionsClash(const DaylightOptions& o, bool illuminanceRequirement) {
  if (!o.kind && o.anyGiven) return "the daylight-factor options go with --kind daylight";
  if (o.kind && illuminanceRequirement)
    return "a daylight-factor survey is judged by its DF: it takes no --requirement or --em";
  const DaylightRequirement& q = o.facts.requirement;
  if (o.kind && q.judging == DaylightJudging::Lg10Bands && q.own)
    return "--df-target and --df-share go with --df-judge share";
  return {};
}

// None, and any value outside the cases, gives "none".
const char* daylightVerdictWord(DaylightOutcome outcome) {
  switch (outcome) {
    case DaylightOutcome::Pass: return "pass";
    case DaylightOutcome::Fail: return "fail";
    case DaylightOutcome::Underlit: return "underlit";
    case DaylightOutcome::Adequate: return "adequate";
    case DaylightOutcome::WellDaylit: return "well daylit";
    case DaylightOutcome::Incomplete: return "incomplete";
    case DaylightOutcome::None: break;
  }
  return "none";
}

// Requires o.daylight to be set, and for the outdoor line also o.survey.facts.daylight whenever
// d.typed is 0.
void printDaylightResults(const SurveyOutcome& o) {
  const DaylightSurveyOutcome& d = *o.daylight;
  const DaylightResults& r = d.results;
  // With nothing measured, every percentage prints as an empty value rather than a meaningless
  // number.
  const bool any = r.measured > 0;
  const auto percent = [&](double v) {
    if (!any) return std::string();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return std::string(buf);
  };
  // shareAtTarget is a fraction, printed as a percentage: 0.8 gives share_at_target=80.00; outdoor
  // is typed when any outdoor value was typed or no outdoor meter is named.
  std::cout << "points=" << o.points.size() << "\nmeasured=" << r.measured << "\nskipped=" << o.results.skipped
            << "\nobstructed=" << o.results.obstructed << "\ndf_avg=" << percent(r.average)
            << "\ndf_min=" << percent(r.minimum) << "\ndf_uniformity=" << ratioText(r.uniformity)
            << "\ndf_target=" << percent(r.target) << "\nshare_at_target=" << percent(100.0 * r.shareAtTarget)
            << "\ndoubtful=" << r.doubtful << "\noutdoor=" << (d.typed > 0 || o.survey.facts.daylight->outdoorMeter.empty() ? "typed" : "meter")
            << "\nverdict=" << daylightVerdictWord(d.verdict) << "\n";
}

}  // namespace lmv::cli
