#pragma once
// The parts of a report that judge light exposure, written alike for a
// recording and for each meter of a logbook: the judgement against a CIE 157
// class (heading, verdict and table kept on one page) and the table of each
// calendar day with its bar chart of daily exposure.
#include <QString>
#include <optional>
#include <vector>

#include "analysis/daily_exposure.h"
#include "analysis/exposure.h"
#include "render/report_pages.h"

namespace lmv::render {

void judgementSection(ReportPages& pages, const QString& heading, const ExposureJudgement& judgement, int language);

// Nothing when there are no days. The class's annual limit spread over a
// year's days is drawn across the chart when judged has one.
void dailySection(ReportPages& pages, const QString& heading, const std::vector<DayExposure>& days, double litAboveLux,
                  const std::optional<ExposureJudgement>& judged, int language);

}  // namespace lmv::render
