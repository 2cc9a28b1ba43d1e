/*
 * Turns a source text into an IlluminanceSource and evaluates it over time. parse picks the kind
 * from the text before the first ':' and reads its numbers with parseNumber. It builds the source
 * directly or through constant, steps or failure, then keeps the text as its description. peek
 * computes the lux at a time without changing anything. sample calls peek and, for per-measurement
 * steps only, moves next_ on, so the order of sample calls decides which value each measurement
 * gets.
 */
#include "illuminance_source.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>

namespace lmv::sim {

namespace {

// Empty parts are kept: "1,,2" gives three parts with the middle one empty, and an empty text
// gives one empty part, so callers reject them when parseNumber fails.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// "VALUES[:SECONDS]" where VALUES may itself hold ':' (a file path): the last
// part counts as the seconds only when it is a number.
std::pair<std::string_view, std::optional<double>> splitSeconds(std::string_view rest) {
  // rfind takes the last ':', so "steps:1,2,3:10" leaves "1,2,3" and 10 seconds, while a path such
  // as "C:\data.txt" stays whole because "\data.txt" is not a number.
  size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos) {
    if (auto seconds = parseNumber(rest.substr(colon + 1))) return {rest.substr(0, colon), seconds};
  }
  return {rest, std::nullopt};
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  // One leading '+' is dropped because from_chars does not accept it.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be consumed, so "12abc" fails, and isfinite refuses infinities and
  // NaN.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

IlluminanceSource IlluminanceSource::constant(double lux) {
  IlluminanceSource s;
  s.a_ = lux;
  // parse overwrites this description with the text it was given.
  s.description_ = "constant:" + std::to_string(lux);
  return s;
}

IlluminanceSource IlluminanceSource::steps(std::vector<double> values, double secondsEach) {
  IlluminanceSource s;
  // An empty list leaves the default source, constant 0 lx.
  if (values.empty()) return s;
  s.kind_ = Kind::Steps;
  s.values_ = std::move(values);
  // A zero or negative time means per-measurement steps.
  s.period_ = secondsEach > 0 ? secondsEach : 0;
  s.description_ = "steps of " + std::to_string(s.values_.size()) + " values";
  return s;
}

IlluminanceSource IlluminanceSource::failure(double atSeconds, double delaySeconds, double riseSeconds, double normal,
                                             double dark, double emergency) {
  IlluminanceSource s;
  s.kind_ = Kind::Failure;
  s.a_ = normal;
  s.b_ = dark;
  s.c_ = emergency;
  s.at_ = atSeconds;
  s.delay_ = delaySeconds;
  s.rise_ = riseSeconds;
  return s;
}

std::optional<IlluminanceSource> IlluminanceSource::parse(std::string_view spec, std::string* error) {
  auto fail = [error](std::string message) -> std::optional<IlluminanceSource> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  // A bare number is tried first, so "500" never reaches the kind check.
  if (auto value = parseNumber(spec)) return constant(*value);
  size_t colon = spec.find(':');
  std::string_view kind = spec.substr(0, colon);
  std::string_view rest = colon == std::string_view::npos ? std::string_view() : spec.substr(colon + 1);
  auto numbers = [&](size_t count) -> std::optional<std::vector<double>> {
    auto parts = split(rest, ':');
    if (parts.size() != count) return std::nullopt;
    std::vector<double> out;
    for (auto part : parts) {
      auto n = parseNumber(part);
      if (!n) return std::nullopt;
      out.push_back(*n);
    }
    return out;
  };

  IlluminanceSource s;
  if (kind == "constant") {
    auto n = numbers(1);
    if (!n) return fail("constant needs one value, e.g. constant:500");
    s = constant((*n)[0]);
  } else if (kind == "ramp" || kind == "sine") {
    auto n = numbers(3);
    if (!n || (*n)[2] <= 0)
      return fail(std::string(kind) + " needs three values and a positive period, e.g. " +
                             (kind == "ramp" ? "ramp:0:2000:60" : "sine:500:100:10"));
    s.kind_ = kind == "ramp" ? Kind::Ramp : Kind::Sine;
    s.a_ = (*n)[0];
    s.b_ = (*n)[1];
    s.period_ = (*n)[2];
  } else if (kind == "failure") {
    auto n = numbers(3);
    // Three values are tried before six, and any other count fails. AT may be negative; only DELAY
    // and RISE are checked.
    if (!n) n = numbers(6);
    if (!n || (*n)[1] < 0 || (*n)[2] < 0)
      return fail("failure needs the drop time, the delay and the rise (not negative), optionally the normal, dark "
                  "and emergency lux, e.g. failure:5:0.5:1 or failure:5:0.5:1:500:0.3:1.5");
    const std::vector<double>& v = *n;
    s = v.size() == 3 ? failure(v[0], v[1], v[2]) : failure(v[0], v[1], v[2], v[3], v[4], v[5]);
  } else if (kind == "steps" || kind == "file") {
    auto [list, seconds] = splitSeconds(rest);
    if (seconds && *seconds < 0) return fail("the step time must not be negative");
    std::vector<double> values;
    if (kind == "steps") {
      for (auto part : split(list, ',')) {
        auto n = parseNumber(part);
        if (!n) return fail("not a number in steps: '" + std::string(part) + "'");
        values.push_back(*n);
      }
    } else {
      std::ifstream in{std::string(list)};
      if (!in) return fail("cannot read " + std::string(list));
      std::string line;
      // lineNumber counts every line, skipped ones too, so the message points at the file's own
      // line.
      for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::string_view text = line;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        // A lone "\r" is a blank line in a file with CRLF endings; parseNumber trims a trailing
        // "\r" after a number.
        if (text.empty() || text == "\r" || text.front() == '#') continue;
        auto n = parseNumber(text);
        if (!n)
          return fail(std::string(list) + ":" + std::to_string(lineNumber) + ": not a number");
        values.push_back(*n);
      }
    }
    // A file of only blank lines or comments fails here.
    if (values.empty()) return fail("no values in " + std::string(spec));
    s = steps(std::move(values), seconds.value_or(0));
  } else {
    return fail("unknown source '" + std::string(spec) +
                           "' (constant, ramp, sine, steps, file or failure)");
  }
  s.description_ = std::string(spec);
  return s;
}

double IlluminanceSource::peek(double seconds) const {
  switch (kind_) {
    case Kind::Constant:
      return a_;
    case Kind::Ramp:
      // fmod restarts the ramp each period: with 0, 2000 and 60, 30 s gives 1000 lx and 60 s gives
      // 0 again.
      return a_ + (b_ - a_) * (std::fmod(seconds, period_) / period_);
    case Kind::Sine:
      return a_ + b_ * std::sin(2 * std::numbers::pi * seconds / period_);
    case Kind::Failure:
      if (seconds < at_) return a_;
      if (seconds < at_ + delay_) return b_;
      // This is tested before the division below, so a zero RISE jumps straight from dark to
      // emergency without dividing by zero. With 5, 0.5, 1 and the defaults, 6 s gives 0.3 + 1.2 ×
      // 0.5 = 0.9 lx.
      if (seconds >= at_ + delay_ + rise_) return c_;
      return b_ + (c_ - b_) * (seconds - at_ - delay_) / rise_;
    case Kind::Steps:
      if (period_ > 0)
        return values_[static_cast<size_t>(std::floor(seconds / period_)) % values_.size()];
      return values_[next_ % values_.size()];
  }
  return 0;
}

double IlluminanceSource::sample(double seconds) {
  double value = peek(seconds);
  // Only per-measurement steps advance, and the index wraps at the list's length.
  if (kind_ == Kind::Steps && period_ == 0) next_ = (next_ + 1) % values_.size();
  return value;
}

}  // namespace lmv::sim
