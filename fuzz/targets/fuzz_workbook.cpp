// Survey workbooks from anywhere: any file is refused or read whole, and
// whatever is read goes on through everything a list, the window and a
// report make of it (results and verdicts, the plan and the map, the PDF
// report) without a crash, a hang or memory beyond bounds; a workbook that
// opens for writing can take a capture.
#include <unistd.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "render/survey_report.h"
#include "survey/survey_outcome.h"
#include "survey/survey_workbook.h"
#include "ui/language_table.h"

namespace {

const std::string& folder() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lmv-fuzz-workbook-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return path;
}

// Fonts and PDF pages need a QGuiApplication: one for the whole run, on the
// offscreen platform, ended at exit (which lets the font library go before
// the leak check).
void guiOnce() {
  static const std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_workbook";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

// A refusal must say something.
void said(const lmv::SurveyError& error) {
  if (error.message().empty() || error.message(lmv::kLanguageJapanese).empty()) std::abort();
}

// Everything drawn of a survey, as the window and the report draw it.
void drawAll(const lmv::SurveyOutcome& o) {
  const lmv::PlanLayout layout = lmv::planLayout(o.survey);
  const std::vector<lmv::PlanPoint> points = lmv::planPoints(o.points);
  for (const lmv::LightBasis basis : {lmv::LightBasis::Total, lmv::LightBasis::Artificial}) {
    lmv::PlanOptions options;
    options.basis = basis;
    options.selected = 1;
    options.markBelow = lmv::pointMinimum(o.survey.facts.requirement);
    lmv::drawSurveyPlan(layout, points, options, 400, 300);
    lmv::drawSurveyMap(layout, points, options, 400, 300);
  }
}

void readAndReport(const std::string& path, bool japanese) {
  auto opened = lmv::SurveyWorkbook::open(path, lmv::WorkbookAccess::Read);
  if (!opened) return said(opened.error());
  const lmv::SurveyWorkbook& workbook = *opened.value();
  const auto areas = workbook.areas();
  if (!areas) return said(areas.error());
  const auto surveys = workbook.surveys();
  if (!surveys) return said(surveys.error());
  std::vector<lmv::SurveyOutcome> outcomes;
  for (const lmv::StoredSurvey& survey : *surveys) {
    auto outcome = lmv::surveyOutcome(workbook, survey);
    if (!outcome) return said(outcome.error());
    for (const lmv::StoredPoint& point : outcome->points)
      if (const auto readings = workbook.readings(survey.id, point.place.number); !readings)
        return said(readings.error());
    drawAll(*outcome);
    if (outcomes.size() < 3) outcomes.push_back(std::move(outcome.value()));
  }
  if (outcomes.empty()) return;
  guiOnce();
  lmv::render::SurveyReportRequest request;
  request.workbookName = "site.lxsv";
  request.language = japanese ? lmv::kLanguageJapanese : lmv::kLanguageEnglish;
  request.summary = outcomes.size() > 1;
  request.surveys = std::move(outcomes);
  if (lmv::render::surveyReportPdf(request).isEmpty()) std::abort();
}

void capture(const std::string& path) {
  auto opened = lmv::SurveyWorkbook::open(path, lmv::WorkbookAccess::Write);
  if (!opened) return said(opened.error());
  lmv::SurveyWorkbook& workbook = *opened.value();
  const auto surveys = workbook.surveys();
  if (!surveys || surveys->empty()) return;
  const auto points = workbook.points(surveys->front().id);
  if (!points || points->empty()) return;
  lmv::Capture c;
  c.reading = {500, 2, 0};
  c.shownText = "500";
  workbook.capture(surveys->front().id, points->front().place.number, c);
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
  readAndReport(path, size > 0 && (data[size - 1] & 1) != 0);
  capture(path);
  return 0;
}
