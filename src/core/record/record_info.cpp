/*
 * Builds the texts of the record information panel and writes them into the panel's controls
 * through the host. The free functions turn raw settings and header fields into display strings,
 * and RecordInfoPage's methods each set one or more controls of kRecordInfoPage with them.
 */
#include "record/record_info.h"

#include <cstdio>

#include "link/meter_identity.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"
#include "record/record_controls.h"

namespace lmv {

// Each part above zero adds its value and unit letter, with one blank between parts: (1, 0, 30)
// gives "1h 30s". Negative parts are skipped like zero ones.
std::string intervalText(int32_t hours, int32_t minutes, int32_t seconds) {
  std::string text;
  char buf[24];
  const auto add = [&](int32_t value, const char* unit) {
    if (value <= 0) return;
    if (!text.empty()) text += ' ';
    std::snprintf(buf, sizeof buf, "%d%s", static_cast<int>(value), unit);
    text += buf;
  };
  add(hours, "h");
  add(minutes, "m");
  add(seconds, "s");
  // Only all three exactly zero become "0s"; (-1, 0, 0) stays an empty text.
  if (hours == 0 && minutes == 0 && seconds == 0) text = "0s";
  return text;
}

std::string recordIntervalText(const RecordSettings& settings) {
  // Mode 1 is the fast interval, in units of 100 ms widened to 64 bits before the product: 3 units
  // give "300ms".
  if (settings.intervalMode != 1)
    return intervalText(settings.intervalHours, settings.intervalMinutes, settings.intervalSeconds);
  return std::to_string(int64_t{fastIntervalUnits(settings)} * 100) + "ms";
}

std::string tempHumidText(std::string_view temperature, std::string_view humidity) {
  std::string text(temperature);
  text += "℃/";
  text += humidity;
  text += "%rh";
  return text;
}

std::string modelNameText(int32_t modelIndex) {
  // Any index outside 0..1 gives an empty text, so kModelNames is only read at 0 or 1.
  if (modelIndex < 0 || modelIndex > 1) return {};
  return kModelNames[modelIndex];
}

std::string recordRangeText(int32_t rangeIndex, int32_t unitCode) {
  std::string text(rangeLabel(rangeIndex, unitCode));
  // Only UnitFootCandle gives " FC"; every other unit code is shown as lux.
  text += unitCode == UnitFootCandle ? " FC" : " lx";
  return text;
}

void RecordInfoPage::refreshRecordInfo(const RecordHeader& header, const RecordSettings& settings,
                                       bool meterConnected, bool fileBound) {
  set(kInfoCompany, header.companyText);
  set(kInfoDate, header.dateText);
  set(kInfoOperator, header.operatorText);
  set(kInfoTempHumid, tempHumidText(header.temperatureText, header.humidityText));
  set(kInfoInterval, recordIntervalText(settings));
  set(kInfoMemo, header.memoText);
  // With a meter or a bound file the four meter fields keep what showMeter and showLastSample last
  // wrote.
  if (!meterConnected && !fileBound) {
    set(kInfoModel, "");
    set(kInfoSerialNumber, "");
    set(kInfoFunction, "");
    set(kInfoRange, "");
  }
}

void RecordInfoPage::showDataCount(int32_t recordCount) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(recordCount));
  set(kInfoDataCount, buf);
}

void RecordInfoPage::showMeter(int32_t modelIndex, std::string_view serialNumberText) {
  set(kInfoModel, modelNameText(modelIndex));
  set(kInfoSerialNumber, serialNumberText);
}

void RecordInfoPage::showLastSample(std::string_view rangeText) {
  set(kInfoFunction, kFunctionText);
  set(kInfoRange, rangeText);
}

void RecordInfoPage::showFunctionForModel(int32_t modelIndex) {
  set(kInfoFunction, modelIndex == 0 ? kFunctionText : std::string_view());
}

}  // namespace lmv
