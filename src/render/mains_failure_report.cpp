/*
 * Draws the report of a mains-failure test into PDF bytes and writes it to a file.
 * mainsFailureReportPdf builds the title, then lets pdfInMemory hand it a PdfDocument; the
 * callback wraps that in ReportPages, has MainsFailureReport lay out its sections in order and
 * finishes the pages. MainsFailureReport keeps references to the pages and the request, plus the
 * rules it derives from the setup once, and shares those rules with the shortfalls, the result
 * rows and both curves. writeMainsFailureReport checks the fonts before any drawing, and
 * writePdfFile turns empty bytes into an error message.
 */
#include "render/mains_failure_report.h"

#include "emergency/emergency_curve.h"
#include "emergency/emergency_report.h"
#include "emergency/emergency_texts.h"
#include "render/fonts.h"
#include "render/report_pages.h"
#include "render/text_coverage.h"

namespace lmv::render {
namespace {

// Pass is green, fail is red, and an incomplete verdict or open rule is amber; verdictColour and
// ruleColour share these colours.
const QColor kPassColour(0, 120, 50);
const QColor kFailColour(200, 20, 20);
const QColor kOpenColour(150, 90, 0);

// The curves are drawn this many units wide whatever the paper: their texts
// (11 to 12 units) come out at about 8 points on A4.
constexpr int kCurveWidth = 680;
constexpr int kCurveHeight = 330;

// Texts from files and options: a character the faces lack is written as
// its code, never as an empty box.
QString q(const std::string& s) { return drawableText(QString::fromStdString(s)); }

// The return after the switch covers a value outside the three enumerators.
QColor verdictColour(TestVerdict verdict) {
  switch (verdict) {
    case TestVerdict::Pass: return kPassColour;
    case TestVerdict::Fail: return kFailColour;
    case TestVerdict::Incomplete: return kOpenColour;
  }
  return kOpenColour;
}

// The result is matched against the localized met and missed texts, so language must be the one
// the row was made in. An empty result is drawn in black and any other text in amber.
QColor ruleColour(const std::string& result, int language) {
  if (result == emergencyText(EmergencyTextRuleMet, language)) return kPassColour;
  if (result == emergencyText(EmergencyTextRuleMissed, language)) return kFailColour;
  return result.empty() ? QColor(Qt::black) : kOpenColour;
}

class MainsFailureReport {
 public:
  // The request is held by reference, so it must outlive the report; mainsFailureReportPdf uses
  // the report only inside its callback. The rules are derived here once from the setup.
  MainsFailureReport(ReportPages& pages, const MainsFailureReportRequest& request)
      : pages_(pages), r_(request), rules_(testRules(request.setup)) {}

  void write() {
    const int language = r_.language;
    pages_.heading(t(EmergencyTextReportTitle), 0);
    pages_.heading(t(EmergencyTextTestSection), 1);
    {
      // The test's facts inside the block every signed report carries:
      // the client first, the meter's calibration after the meter.
      ReportFactRows rows;
      // Only the client is given; the six empty fields add no rows.
      addClientRows(rows, {r_.reportFacts.client, {}, {}, {}, {}, {}, {}}, language);
      ReportFactRows calibration;
      // The calibration rows are built apart so they can be spliced in after the meter's row
      // below.
      addMeterRows(calibration, {{}, {}, {}, {}, r_.reportFacts.calibrationDate, r_.reportFacts.certificateNumber,
                                 r_.reportFacts.accuracyClass},
                   language);
      const std::string meter = emergencyText(EmergencyTextMeter, language);
      for (const auto& [label, value] : testFactRows(r_.facts, language)) {
        rows.emplace_back(q(label), q(value));
        // The meter's row is found by its localized label, so the calibration follows it directly.
        if (label == meter) rows.insert(rows.end(), calibration.begin(), calibration.end());
      }
      // When the facts name no meter, the calibration rows go at the end of the block.
      if (!r_.facts.meter) rows.insert(rows.end(), calibration.begin(), calibration.end());
      pages_.facts(rows);
    }
    pages_.heading(t(EmergencyTextRequirementSection), 1);
    facts(requirementRows(r_.setup, language));

    pages_.heading(t(EmergencyTextResultsSection), 1);
    const TestVerdict verdict = r_.result.verdict;
    // The verdict is a level-2 heading, below the section's level-1 heading.
    pages_.heading(t(EmergencyTextVerdict) + QStringLiteral(": ") + t(verdictText(verdict)), 2);
    // Each reason the test is not a pass is drawn in the verdict's colour.
    for (const std::string& why : shortfallTexts(r_.result, rules_, language))
      pages_.paragraph(q(why), verdictColour(verdict));
    std::vector<std::vector<ReportCell>> rows;
    for (const TestRow& row : resultRows(r_.result, rules_, language))
      rows.push_back({q(row.item), q(row.limit), q(row.measured), ReportCell(q(row.result), ruleColour(row.result, language))});
    // The relative widths are 3.2 : 1.3 : 2.2 : 1.1; the limit and measured columns are
    // right-aligned for numbers.
    pages_.table({{t(EmergencyTextItem), 3.2}, {t(EmergencyTextLimit), 1.3, Qt::AlignRight},
                  {t(EmergencyTextMeasured), 2.2, Qt::AlignRight}, {t(EmergencyTextResult), 1.1}},
                 rows);

    pages_.picture(curve(CurveSpan::Response), t(EmergencyTextCurveResponse));
    // The whole-duration curve is drawn only when a drop was found.
    if (r_.result.dropFound) pages_.picture(curve(CurveSpan::Whole), t(EmergencyTextCurveWhole));
    signatureBlock(pages_, language);
  }

 private:
  QString t(int entry) const { return q(emergencyText(entry, r_.language)); }

  void facts(const FactRows& rows) {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& [label, value] : rows) out.emplace_back(q(label), q(value));
    pages_.facts(out);
  }

  // Both curves are drawn at the fixed kCurveWidth × kCurveHeight, and the page scales them.
  Drawing curve(CurveSpan span) const {
    return drawMainsFailureCurve(
        r_.records, testCurveRequest(span, r_.records, r_.result, rules_, r_.language, kCurveWidth, kCurveHeight));
  }

  ReportPages& pages_;
  const MainsFailureReportRequest& r_;
  MainsFailureRules rules_;
};

}  // namespace

QByteArray mainsFailureReportPdf(const MainsFailureReportRequest& request) {
  const int language = request.language;
  QString title = q(emergencyText(EmergencyTextReportTitle, language));
  // The site is joined with a dash only when it is given, so a test without one has just the
  // report's title.
  if (!request.facts.site.empty()) title += QStringLiteral(" — ") + q(request.facts.site);
  return pdfInMemory(title, [&](PdfDocument& pdf) {
    ReportPages pages(pdf, q(emergencyText(EmergencyTextPage, language, "%1")),
                      q(emergencyText(EmergencyTextMadeBy, language, LMV_VERSION_TEXT)));
    // Returning false makes pdfInMemory return empty bytes, which writePdfFile reports as a report
    // that could not be drawn.
    if (!pages.ok()) return false;
    MainsFailureReport(pages, request).write();
    pages.finish();
    return true;
  });
}

std::optional<std::string> writeMainsFailureReport(const std::string& path, const MainsFailureReportRequest& request) {
  // A missing face is reported before anything is drawn.
  if (auto missing = missingFontMessage(request.language)) return missing;
  return writePdfFile(path, mainsFailureReportPdf(request));
}

}  // namespace lmv::render
