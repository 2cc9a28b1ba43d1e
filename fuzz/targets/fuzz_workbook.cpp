// Survey workbooks from anywhere: any file is refused or read whole, and a
// workbook that opens can take a capture, without a crash or a hang.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "survey/survey_workbook.h"

namespace {

const std::string& folder() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lmv-fuzz-workbook-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder() + "/site.lxsv";
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto opened = lmv::SurveyWorkbook::open(path);
  if (!opened) {
    if (opened.error().message().empty()) std::abort();
    return 0;
  }
  lmv::SurveyWorkbook& workbook = *opened.value();
  workbook.areas();
  for (const lmv::StoredSurvey& survey : workbook.surveys()) {
    for (const lmv::StoredPoint& point : workbook.points(survey.id)) {
      workbook.readings(survey.id, point.place.number);
      lmv::Capture capture;
      capture.reading = {500, 2, 0};
      capture.shownText = "500";
      workbook.capture(survey.id, point.place.number, capture);
      break;
    }
  }
  return 0;
}
