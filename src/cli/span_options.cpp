/*
 * Parses the span options of the record-file commands and turns the chosen --from and --to bounds
 * into a range of sample indexes. takeSpanOption takes one argument at a time into SpanOptions,
 * using parseTimeBound for times and parseLux for illuminances. An offset bound stays unresolved
 * until sampleSpan, because it needs the first sample's time. sampleSpan resolves both bounds,
 * widens them by half a second, and scans the records for the first and last valid sample inside.
 */
#include "span_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/number_fields.h"

namespace lmv::cli {
namespace {

constexpr double kSecondsPerDay = 86400.0;

// The bound as an OLE date value, given the first sample's time.
double boundValue(const TimeBound& bound, double firstValue) {
  if (bound.absolute) return bound.absolute->value;
  // Needs one of the two members set, as parseTimeBound always sets one. An offset is in seconds
  // and OLE dates count days, so "+1:30:0" (5400 s) adds 5400 / 86400 = 0.0625 day.
  return firstValue + static_cast<double>(*bound.offsetSeconds) / kSecondsPerDay;
}

// A number of lux: finite, not negative; -0 is 0.
std::optional<double> parseLux(const std::string& text) {
  double lux = 0.0;
  char end = 0;
  // With "%lf%c", any character after the number makes sscanf return 2, so only a text that is
  // wholly a number gives 1; "12lx" is refused.
  if (std::sscanf(text.c_str(), "%lf%c", &lux, &end) != 1 || !std::isfinite(lux) || lux < 0) return std::nullopt;
  // Adding 0.0 turns -0 into +0, so "-0" is kept and printed as 0.
  return lux + 0.0;
}

}  // namespace

std::optional<TimeBound> parseTimeBound(const std::string& text) {
  TimeBound bound;
  if (!text.empty() && text[0] == '+') {
    const auto f = numberFields(std::string_view(text).substr(1), "::");
    // Hours are capped at 1000000, and minutes and seconds at 59; "+2:05:30" gives 2*3600 + 5*60 +
    // 30 = 7530 s.
    if (!f || (*f)[0] > 1000000 || (*f)[1] > 59 || (*f)[2] > 59) return std::nullopt;
    bound.offsetSeconds = (*f)[0] * 3600 + (*f)[1] * 60 + (*f)[2];
    return bound;
  }
  // "YYYY/MM/DD HH:MM:SS", or with a comma between date and time as the CSV
  // has it.
  auto f = numberFields(text, "// ::");
  // The blank-separated form is tried first, then the CSV's comma form.
  if (!f) f = numberFields(text, "//,::");
  // These caps only keep each field small enough for its int; oleDateFromFields then refuses a
  // date or time that does not exist.
  if (!f || (*f)[0] > 9999 || (*f)[1] > 99 || (*f)[2] > 99 || (*f)[3] > 99 || (*f)[4] > 99 || (*f)[5] > 99)
    return std::nullopt;
  CalendarTime t;
  t.year = int((*f)[0]);
  t.month = int((*f)[1]);
  t.day = int((*f)[2]);
  t.hour = int((*f)[3]);
  t.minute = int((*f)[4]);
  t.second = int((*f)[5]);
  const OleDate date = oleDateFromFields(t);
  if (date.status != OleDate::Valid) return std::nullopt;
  bound.absolute = date;
  return bound;
}

OptionMatch takeSpanOption(const std::vector<std::string>& args, size_t& i, SpanOptions& options, std::string& error) {
  std::string value;
  // Each option is tried against args[i] in turn, and the first match decides, so a call takes at
  // most one option.
  for (const auto& [name, target] : {std::pair{"--from", &options.from}, std::pair{"--to", &options.to}}) {
    const OptionMatch m = matchOption(args, i, name, value);
    if (m == OptionMatch::No) continue;
    // A missing value and a value that does not parse end in the same usage message.
    const auto bound = m == OptionMatch::Yes ? parseTimeBound(value) : std::nullopt;
    if (!bound) {
      error = std::string("option '") + name + "' takes YYYY/MM/DD,HH:MM:SS or +H:M:S";
      return OptionMatch::MissingValue;
    }
    *target = bound;
    return OptionMatch::Yes;
  }
  for (const char* name : {"--threshold", "--lit"}) {
    const OptionMatch m = matchOption(args, i, name, value);
    if (m == OptionMatch::No) continue;
    const auto lux = m == OptionMatch::Yes ? parseLux(value) : std::nullopt;
    if (!lux) {
      error = std::string("option '") + name + "' takes an illuminance of 0 lx or more";
      return OptionMatch::MissingValue;
    }
    if (std::string_view(name) == "--lit") {
      options.litAbove = *lux;
      return OptionMatch::Yes;
    }
    // Every threshold names its own output keys, so a value given twice is refused rather than
    // printed twice.
    if (std::find(options.thresholds.begin(), options.thresholds.end(), *lux) != options.thresholds.end()) {
      error = "threshold " + value + " lx is given twice";
      return OptionMatch::MissingValue;
    }
    options.thresholds.push_back(*lux);
    return OptionMatch::Yes;
  }
  OptionMatch m = OptionMatch::No;
  m = matchOption(args, i, "--class", value);
  if (m != OptionMatch::No) {
    const auto responsivity = m == OptionMatch::Yes ? responsivityFromKey(value) : std::nullopt;
    // The key may map to Irresponsive, but --class refuses it like an unknown word.
    if (!responsivity || *responsivity == Responsivity::Irresponsive) {
      error = "option '--class' takes low, medium or high";
      return OptionMatch::MissingValue;
    }
    options.responsivity = responsivity;
    return OptionMatch::Yes;
  }
  return OptionMatch::No;
}

std::optional<SampleSpan> sampleSpan(const RecordArray& records, const SpanOptions& options, std::string& error) {
  // Offsets count from the first sample; without one, from nothing.
  const double start = records.empty() ? 0.0 : records.front().dtTimeDays;
  // The order is checked even without records, when offsets count from 0.
  if (options.from && options.to && boundValue(*options.from, start) > boundValue(*options.to, start)) {
    error = "--from lies after --to";
    return std::nullopt;
  }
  // With no bound, or no records, the span is the whole file.
  if (records.empty() || (!options.from && !options.to)) return SampleSpan{0, records.size()};
  // Times are whole seconds; half a second either way keeps a bound on a
  // sample's own second inside.
  const double halfSecond = 0.5 / kSecondsPerDay;
  // An absent bound becomes an infinite one, so every comparison passes on that side.
  const double from = options.from ? boundValue(*options.from, start) - halfSecond : -INFINITY;
  const double to = options.to ? boundValue(*options.to, start) + halfSecond : INFINITY;
  // first == records.size() marks that no sample was found yet.
  SampleSpan span{records.size(), 0};
  for (size_t i = 0; i < records.size(); ++i) {
    const double t = records[i].dtTimeDays;
    // Samples with an invalid time are never chosen as first or last, but ones lying between them
    // stay inside [first, last).
    if (records[i].dtTimeStatus != OleDate::Valid || t < from || t > to) continue;
    if (span.first == records.size()) span.first = i;
    span.last = i + 1;
  }
  // When no sample qualifies, the span becomes {0, 0}.
  if (span.first == records.size()) span = {};
  return span;
}

}  // namespace lmv::cli
