#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "ui/language_table.h"

int main(int argc, char** argv) {
  // Reports are drawn with fonts, which need a QGuiApplication: offscreen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  lmv::FillLanguageTable(lmv::kLanguageEnglish);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
