/*
 * Builds the CSV text of a survey's points: the start csvFileStart gives for the encoding, a
 * header row, then one row per point. Numbers are printed with fixed decimals and use the
 * settings' decimal symbol, and fields are joined by csvJoin with the list separator. Each line
 * goes through a CsvLineEncoder, which notes characters the encoding cannot hold; if there are
 * any, the whole text is dropped and an empty string returned.
 */
#include "files/survey_points_csv.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "daylight/daylight_point.h"
#include "files/csv_text.h"
#include "monitor/value_codes.h"

namespace lmv {
namespace {

// "YYYY/MM/DD HH:MM:SS", local time.
std::string readingTimeText(SurveyTime t) {
  // localtime_r fills the tm without shared state. Its year counts from 1900 and its month from 0,
  // so a tm_year of 124 and tm_mon of 0 print as "2024/01".
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

const char* stateWord(PointState state) {
  switch (state) {
    case PointState::Open: return "open";
    case PointState::Measured: return "measured";
    case PointState::Skipped: return "skipped";
    case PointState::Obstructed: return "obstructed";
  }
  // Reached only for a value outside the four named states.
  return "open";
}

}  // namespace

std::string surveyPointsCsv(const std::vector<StoredPoint>& points, const AppSettings& settings,
                            CsvEncoding encoding, CsvCharsetNotes* notes, bool daylight) {
  const CsvSymbols symbols = csvSymbols(settings.decimalSymbol, settings.listSeparator);
  // Example: 1234.5 with 2 decimals gives "1234.50", and with "," as the decimal symbol "1234,50".
  // Every '.' is replaced, not only the first.
  const auto number = [&](double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string text = buf;
    if (symbols.decimal != ".")
      for (size_t at = text.find('.'); at != std::string::npos; at = text.find('.', at))
        text.replace(at, 1, symbols.decimal);
    return text;
  };
  const std::string& sep = symbols.separator;
  // E_out, DF, the doubts and where E_out came from, of a lamps-on reading.
  const auto daylightFields = [&](const StoredReading* r, const std::string& separator) {
    const StoredDaylight* d = r && r->daylight ? &*r->daylight : nullptr;
    // Without a lamps-on reading or its daylight data, four empty fields keep the later columns in
    // place.
    if (!d) return csvJoin({"", "", "", ""}, separator);
    return csvJoin(
        {number(d->outdoorLux, 2), number(d->factor, 2), doubtWords(d->doubts), d->typed ? "typed" : "meter"},
        separator);
  };
  std::string out(csvFileStart(encoding));
  CsvLineEncoder encoder(encoding);
  // The lamps-off pass's reading and the artificial light E_on − E_off
  // follow the lamps-on columns, so that readers of those keep their places.
  // A daylight-factor survey's values after those, for the same reason.
  const std::string daylightHeader =
      daylight ? sep + csvJoin({"E_out lx", "DF %", "Doubtful", "E_out source"}, sep) : "";
  encoder.append(out, csvJoin({"No", "Row", "Column", "X (m)", "Y (m)", "State", "Reading", "Unit", "lx", "Time",
                               "Lamps-off reading", "Lamps-off unit", "Lamps-off lx", "Lamps-off time",
                               "Artificial lx"},
                              sep) +
                          daylightHeader);
  const auto unitOf = [](const StoredReading* r) {
    // "FC" for the foot-candle unit code, "lx" for any other, and empty without a reading.
    return !r ? "" : r->reading.unitCode == UnitFootCandle ? "FC" : "lx";
  };
  for (const StoredPoint& p : points) {
    const StoredReading* r = p.latestLampsOn ? &*p.latestLampsOn : nullptr;
    const StoredReading* off = p.latestLampsOff ? &*p.latestLampsOff : nullptr;
    // The artificial light is given only for a measured point that has both a lamps-on and a
    // lamps-off reading.
    const bool both = r && off && p.state == PointState::Measured;
    encoder.append(out, csvJoin({std::to_string(p.place.number), std::to_string(p.place.row),
                                 std::to_string(p.place.column), number(p.place.x, 3), number(p.place.y, 3),
                                 stateWord(p.state), r ? r->shownText : "", unitOf(r), r ? number(r->lux, 2) : "",
                                 r ? readingTimeText(r->takenAt) : "", off ? off->shownText : "", unitOf(off),
                                 off ? number(off->lux, 2) : "", off ? readingTimeText(off->takenAt) : "",
                                 both ? number(artificialLight(r->lux, off->lux).lux, 2) : ""},
                                sep) +
                             (daylight ? sep + daylightFields(r, sep) : ""),
                   "No " + std::to_string(p.place.number));
  }
  // Notes are handed over before the empty return, so a caller learns why nothing came back.
  if (notes) *notes = encoder.notes();
  if (encoder.notes().unheldCount > 0) return {};
  return out;
}

}  // namespace lmv
