#pragma once
// The options that choose a span of a record file and what its statistics
// are measured against, as 'stats' and 'report' take them: --from TIME,
// --to TIME, --threshold LUX (repeatable, each once), --class
// low|medium|high and --lit LUX (the daily table's hours lit).
#include <optional>
#include <string>
#include <vector>

#include "analysis/exposure.h"
#include "base/ole_date.h"
#include "cli_options.h"
#include "record/record_data.h"

namespace lmv::cli {

// A span's end: the CSV's absolute form "YYYY/MM/DD,HH:MM:SS" (a blank may
// stand for the comma), or "+H:M:S" after the first sample.
struct TimeBound {
  std::optional<OleDate> absolute;
  std::optional<long long> offsetSeconds;
};

std::optional<TimeBound> parseTimeBound(const std::string& text);

struct SpanOptions {
  std::optional<TimeBound> from;
  std::optional<TimeBound> to;
  std::vector<double> thresholds;
  std::optional<Responsivity> responsivity;
  std::optional<double> litAbove;
};

// Takes args[i] when it is one of the span options: Yes when taken,
// MissingValue when its value is missing or wrong (error then says what it
// takes: a usage error), No when args[i] is none of them.
OptionMatch takeSpanOption(const std::vector<std::string>& args, size_t& i, SpanOptions& options, std::string& error);

// The samples whose times lie within [from, to]: [first, last) of records,
// first == last when none does. Empty, with the reason in error (a usage
// error), when --from lies after --to.
struct SampleSpan {
  size_t first = 0;
  size_t last = 0;
};
std::optional<SampleSpan> sampleSpan(const RecordArray& records, const SpanOptions& options, std::string& error);

}  // namespace lmv::cli
