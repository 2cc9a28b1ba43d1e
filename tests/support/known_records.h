#pragma once
// A small recording whose statistics were worked out by hand: 100, 300,
// 200 lx a second apart; over range; 400 lx ten seconds later (a gap);
// 10.0 fc (107.64 lx) a second after that. The interval is 1 s. As a
// record file it also has every header item and its meter.
#include <string>

#include "base/ole_date.h"
#include "files/record_file.h"
#include "test_files.h"

namespace lmv::test {

inline _RECORD_DATA knownSample(int32_t valueCode, int32_t range, int32_t unit, int second) {
  _RECORD_DATA r;
  r.nValue = valueCode;
  r.nRange = range;
  r.nUnit = unit;
  r.setDtTime(oleDateFromFields({2026, 1, 2, 10, 0, second}));
  return r;
}

inline RecordFileContents knownRecordFile() {
  RecordFileContents contents;
  contents.records = {knownSample(100, 3, 0, 0),     knownSample(300, 3, 0, 1),  knownSample(200, 3, 0, 2),
                      knownSample(1000000, 3, 0, 3), knownSample(400, 3, 0, 13), knownSample(100, 3, 1, 14)};
  contents.state.recordCount = 6;
  RecordHeader& h = contents.header;
  h.companyText = "Lumen Works";
  h.titleText = "Gallery 3 loan";
  h.operatorText = "K. Ito";
  h.dateText = "2026/01/02";
  h.temperatureText = "21";
  h.humidityText = "50";
  h.memoText = "north wall";
  contents.identity = {1, "SN0042", "1.03"};
  return contents;
}

// The file in dir, as known.lxrd.
inline std::string writeKnownRecordFile(const TempDir& dir) {
  const std::string path = dir.file("known.lxrd");
  writeFileBytes(path, encodeRecordFile(knownRecordFile()));
  return path;
}

}  // namespace lmv::test
