/*
 * Formats one day's exposure figures in a fixed key order, either as blank-separated key=value
 * text or as one JSON object, and joins the days into lines or into a JSON array.
 */
#include "daily_lines.h"

#include <cstdio>
#include <optional>

namespace lmv::cli {
namespace {

// A missing value gives null in JSON and nothing in text: a day without a mean prints "mean=" or
// "\"mean\": null"; 12.5 with 2 decimals prints 12.50.
std::string number(const std::optional<double>& v, int decimals, bool json) {
  if (!v) return json ? "null" : "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, *v);
  return buf;
}

}  // namespace

std::string dayLine(const DayExposure& d, bool json) {
  char date[32];
  // %04d and %02d pad the year to four digits and the month and day to two.
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", d.date.year, d.date.month, d.date.day);
  const std::pair<const char*, std::string> fields[] = {
      {"date", json ? std::string("\"") + date + "\"" : std::string(date)},
      {"hours", number(d.hoursRecorded, 3, json)},
      {"lit_hours", number(d.hoursLit, 3, json)},
      {"mean", number(d.mean, 2, json)},
      {"max", number(d.maximum, 2, json)},
      {"exposure_lxh", number(d.luxHours, 2, json)},
      {"total_lxh", number(d.runningLuxHours, 2, json)},
      {"lower_bound", d.lowerBound ? "true" : "false"},
      {"total_lower_bound", d.runningLowerBound ? "true" : "false"},
  };
  std::string out;
  for (const auto& [key, value] : fields) {
    if (json) {
      // The first pair opens the object; each later one is preceded by a comma.
      out += (out.empty() ? "{\"" : ", \"") + std::string(key) + "\": " + value;
    } else {
      out += (out.empty() ? "" : " ") + std::string(key) + "=" + value;
    }
  }
  return json ? out + "}" : out;
}

std::string dailyTable(const std::vector<DayExposure>& days, bool json) {
  std::string out = json ? "[" : "";
  for (size_t i = 0; i < days.size(); ++i) {
    // For two days the JSON is "[\n{...},\n{...}\n]", for none "[]"; text ends each day with a
    // newline and is empty for no days.
    if (json) out += i ? ",\n" : "\n";
    out += dayLine(days[i], json);
    if (!json) out += "\n";
  }
  if (json) out += days.empty() ? "]" : "\n]";
  return out;
}

}  // namespace lmv::cli
