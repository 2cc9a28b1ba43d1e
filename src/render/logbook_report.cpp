/*
 * Builds the PDF report of a logbook for the chosen meters and time span. LogbookReport first
 * computes span statistics and daily exposure for each meter in r_.meters, and gives up on the
 * first block that cannot be read. It then writes, in fixed order: title, facts, meter table,
 * graph, side-by-side statistics and exposure tables, each meter's judgement and daily sections,
 * notes and events. statistics_, days_ and name(k) all share the index order of r_.meters.
 * logbookReportPdf runs this inside an in-memory PDF, and writeLogbookReport stores that PDF in a
 * file.
 */
#include "render/logbook_report.h"

#include "analysis/analysis_texts.h"
#include "analysis/report_rows.h"
#include "base/utc_time.h"
#include "logbook/logbook_graph.h"
#include "logbook/logbook_notes.h"
#include "logbook/logbook_statistics.h"
#include "logbook/logbook_texts.h"
#include "render/exposure_sections.h"
#include "logbook/note_texts.h"
#include "render/report_pages.h"
#include "render/text_coverage.h"

namespace lmv::render {
namespace {

constexpr int kGraphWidth = 680;
constexpr int kGraphHeight = 380;
// A year's log has thousands of events; the report lists the first ones.
constexpr size_t kEventsListed = 200;
// Notes beyond this count are left out, and a paragraph after the table gives how many.
constexpr size_t kNotesListed = 1000;
// A table row is never taller than a page: a longer note is shown up to
// this many characters and says how many more the logbook holds.
constexpr qsizetype kNoteCharactersShown = 800;

// Texts from files and options: a character the faces lack is written as
// its code, never as an empty box.
QString q(const std::string& s) { return drawableText(QString::fromStdString(s)); }

// Local time with a space between date and time, cut to its first 19 characters.
std::string timeText(int64_t ms) { return localTimeText(ms, ' ').substr(0, 19); }

class LogbookReport {
 public:
  LogbookReport(ReportPages& pages, const LogbookReportRequest& r) : pages_(pages), r_(r) {}

  // All statistics are gathered before any page is written, because facts, meters and graph all
  // read statistics_. On a failed read, nothing is written and error, if given, holds the reason.
  bool write(std::string* error) {
    for (const size_t m : r_.meters) {
      auto s = logSpanStatistics(r_.book.series(m), r_.fromMilliseconds, r_.toMilliseconds, r_.thresholds,
                                 r_.responsivity);
      if (!s) {
        if (error) *error = "a block of the logbook cannot be read";
        return false;
      }
      statistics_.push_back(*s);
      auto d = logDailyExposure(r_.book.series(m), r_.fromMilliseconds, r_.toMilliseconds, r_.litAboveLux);
      if (!d) {
        if (error) *error = "a block of the logbook cannot be read";
        return false;
      }
      days_.push_back(std::move(*d));
    }
    pages_.heading(t(LogbookTextReportTitle), 0);
    facts();
    meters();
    pages_.picture(graph(), t(LogbookTextGraph));
    pages_.heading(a(AnalysisTextStatistics), 1);
    sideBySide([&](const SpanStatistics& s) { return statisticsRows(s, r_.language); });
    pages_.heading(a(AnalysisTextExposure), 1);
    sideBySide([&](const SpanStatistics& s) { return exposureRows(s, r_.language); });
    bool lowerBound = false;
    // The lower-bound note is printed once when any meter's exposure is only a lower bound.
    for (const LogSpanStatistics& s : statistics_) lowerBound = lowerBound || s.summary.exposure().lowerBound;
    if (lowerBound) pages_.paragraph(a(AnalysisTextLowerBoundNote));
    for (size_t k = 0; k < statistics_.size(); ++k) {
      // A meter without a judgement still gets its daily section. dailySection then receives an
      // empty optional and draws no limit line.
      if (statistics_[k].judgement) {
        const ExposureJudgement& j = *statistics_[k].judgement;
        judgementSection(pages_,
                         t(LogbookTextMeter, name(k)) + QStringLiteral(" — ") +
                             a(AnalysisTextJudgement, analysisText(responsivityText(j.responsivity), r_.language)),
                         j, r_.language);
      }
      dailySection(pages_, t(LogbookTextMeter, name(k)) + QStringLiteral(" — ") + a(AnalysisTextDaily), days_[k],
                   r_.litAboveLux, statistics_[k].judgement, r_.language);
    }
    notes();
    events();
    return true;
  }

 private:
  QString t(int entry, std::string_view value = {}) const { return q(logbookText(entry, r_.language, value)); }
  QString a(int entry, std::string_view value = {}) const { return q(analysisText(entry, r_.language, value)); }
  // k indexes r_.meters, which holds the book's series indices, not series indices directly.
  const std::string& name(size_t k) const { return r_.book.series(r_.meters[k]).meter().name; }

  void facts() {
    std::vector<std::pair<QString, QString>> rows{{t(LogbookTextLogbook), q(r_.fileName)}};
    std::optional<int64_t> first, last;
    for (const LogSpanStatistics& s : statistics_) {
      // Meters with no sample in the span are skipped. The span runs from the earliest first
      // sample to the latest last sample over all meters, and shows a dash when no meter has any.
      if (!s.summary.firstMilliseconds) continue;
      first = first ? std::min(*first, *s.summary.firstMilliseconds) : *s.summary.firstMilliseconds;
      last = last ? std::max(*last, *s.summary.lastMilliseconds) : *s.summary.lastMilliseconds;
    }
    rows.emplace_back(t(LogbookTextSpanStart), q(first ? timeText(*first) : "—"));
    rows.emplace_back(t(LogbookTextSpanEnd), q(last ? timeText(*last) : "—"));
    pages_.facts(rows);
  }

  void meters() {
    pages_.heading(t(LogbookTextMeters), 1);
    std::vector<ReportColumn> columns{{t(LogbookTextName), 2.2},       {t(LogbookTextModel), 1},
                                      {t(LogbookTextSerial), 1.4},     {t(LogbookTextFirmware), 1},
                                      {t(LogbookTextSamples), 1.2, Qt::AlignRight}};
    std::vector<std::vector<ReportCell>> rows;
    for (size_t k = 0; k < r_.meters.size(); ++k) {
      const LogMeter& m = r_.book.series(r_.meters[k]).meter();
      rows.push_back({q(m.name), q(m.model), q(m.serial), q(m.firmware),
                      q(std::to_string(statistics_[k].summary.samples))});
    }
    pages_.table(columns, rows);
  }

  // The rows of each meter in a column of its own, a time column after each
  // value where the rows have times.
  template <class Rows>
  void sideBySide(Rows rowsOf) {
    std::vector<std::vector<ReportRow>> perMeter;
    for (const LogSpanStatistics& s : statistics_) perMeter.push_back(rowsOf(asSpanStatistics(s)));
    // With no meters there is no table at all.
    if (perMeter.empty()) return;
    bool withTime = false;
    for (const auto& rows : perMeter)
      for (const ReportRow& row : rows) withTime = withTime || !row.time.empty();
    std::vector<ReportColumn> columns{{a(AnalysisTextQuantity), 2.2}};
    for (size_t k = 0; k < perMeter.size(); ++k) {
      columns.push_back({q(name(k)), 1.4, Qt::AlignRight});
      if (withTime) columns.push_back({a(AnalysisTextTime), 2.2, Qt::AlignRight});
    }
    std::vector<std::vector<ReportCell>> cells;
    // Rows are matched by index, with the labels taken from the first meter. Every meter's row
    // list must hold the same rows in the same order.
    for (size_t i = 0; i < perMeter[0].size(); ++i) {
      std::vector<ReportCell> line{q(perMeter[0][i].label)};
      for (const auto& rows : perMeter) {
        line.emplace_back(q(rows[i].value));
        if (withTime) line.emplace_back(q(rows[i].time));
      }
      cells.push_back(std::move(line));
    }
    pages_.table(columns, cells);
  }

  std::string who(const LogEvent& e) const {
    // An event whose meterId matches no meter in the book is attributed to all meters.
    for (size_t m = 0; m < r_.book.meterCount(); ++m)
      if (e.meterId == r_.book.series(m).meter().id) return r_.book.series(m).meter().name;
    return logbookText(LogbookTextAllMeters, r_.language);
  }

  static std::string when(const LogEvent& e) {
    std::string text = timeText(e.atMilliseconds);
    if (e.untilMilliseconds) text += " – " + timeText(*e.untilMilliseconds);
    return text;
  }

  QString noteShown(const std::string& text) const {
    // A character neither face has is written as its code, not an empty box.
    QString t = drawableText(q(text));
    if (t.size() <= kNoteCharactersShown) return t;
    qsizetype cut = kNoteCharactersShown;
    // If unit 799 opens a surrogate pair, the cut moves back to 799 so the pair is not split. The
    // "more" count is in code points, not UTF-16 units.
    if (t[cut - 1].isHighSurrogate()) --cut;
    const qsizetype more = t.mid(cut).toUcs4().size();
    return t.left(cut) + q(noteText(NoteTextCut, r_.language, {std::to_string(more)}));
  }

  // The notes of the meters reported (and of all meters) that meet the
  // span, numbered as on the graph.
  void notes() {
    std::vector<int64_t> ids;
    for (const size_t m : r_.meters) ids.push_back(r_.book.series(m).meter().id);
    const auto meeting = notesMeeting(r_.book, r_.fromMilliseconds, r_.toMilliseconds, ids);
    // With no note meeting the span, neither heading nor table is written.
    if (meeting.empty()) return;
    const auto numbers = numberedNotes(r_.book);
    std::vector<std::vector<ReportCell>> rows;
    for (const LogEvent* e : meeting) {
      // At kNotesListed rows the loop stops. The remaining count, meeting.size() minus the rows
      // written, is printed below the table.
      if (rows.size() == kNotesListed) break;
      int number = 0;
      // A note missing from numbers keeps number 0.
      for (const auto& [note, n] : numbers)
        if (note == e) number = n;
      rows.push_back({q(std::to_string(number)), q(when(*e)), q(who(*e)), noteShown(e->text)});
    }
    const auto n = [&](int entry) { return q(noteText(entry, r_.language)); };
    pages_.heading(n(NoteTextNotes), 1);
    pages_.table({{n(NoteTextNumber), 0.5, Qt::AlignRight},
                  {n(NoteTextTime), 2.4},
                  {n(NoteTextMeter), 1.3},
                  {n(NoteTextText), 3.8}},
                 rows);
    if (meeting.size() > rows.size())
      pages_.paragraph(t(LogbookTextMoreEvents, std::to_string(meeting.size() - rows.size())));
  }

  void events() {
    std::vector<std::vector<ReportCell>> rows;
    size_t more = 0;
    for (const LogEvent& e : r_.book.events()) {
      if (isNote(e)) continue;  // in the notes' own table
      // The span is inclusive at both ends.
      if (e.atMilliseconds < r_.fromMilliseconds || e.atMilliseconds > r_.toMilliseconds) continue;
      // Events past kEventsListed are still counted, for the closing paragraph.
      if (rows.size() == kEventsListed) {
        ++more;
        continue;
      }
      std::string who = logbookText(LogbookTextAllMeters, r_.language);
      for (size_t m = 0; m < r_.book.meterCount(); ++m)
        if (e.meterId == r_.book.series(m).meter().id) who = r_.book.series(m).meter().name;
      std::string when = timeText(e.atMilliseconds);
      if (e.untilMilliseconds) when += " – " + timeText(*e.untilMilliseconds);
      rows.push_back({q(when), q(logbookEventWord(e.kind, r_.language)), q(who), q(e.text)});
    }
    if (rows.empty()) return;
    pages_.heading(t(LogbookTextEvents), 1);
    pages_.table({{t(LogbookTextEventTime), 2.4},
                  {t(LogbookTextEventKind), 1.6},
                  {t(LogbookTextMeters), 1.4},
                  {t(LogbookTextEventText), 2.6}},
                 rows);
    if (more > 0) pages_.paragraph(t(LogbookTextMoreEvents, std::to_string(more)));
  }

  Drawing graph() const {
    LogbookGraphRequest g;
    g.width = kGraphWidth;
    g.height = kGraphHeight;
    std::optional<int64_t> first, last;
    for (const LogSpanStatistics& s : statistics_) {
      if (!s.summary.firstMilliseconds) continue;
      first = first ? std::min(*first, *s.summary.firstMilliseconds) : *s.summary.firstMilliseconds;
      last = last ? std::max(*last, *s.summary.lastMilliseconds) : *s.summary.lastMilliseconds;
    }
    // When no meter has samples, the graph starts at 0. The end is kept at least one second after
    // the start, so the time axis never has zero length.
    g.startMilliseconds = first.value_or(0);
    g.endMilliseconds = std::max(last.value_or(0), g.startMilliseconds + 1000);
    g.shown.assign(r_.book.meterCount(), false);
    // shown is indexed by the book's series index, the same index r_.meters holds.
    for (const size_t m : r_.meters) g.shown[m] = true;
    const std::optional<double> limit = r_.responsivity ? cie157Limits(*r_.responsivity).limitingLux : std::nullopt;
    // A threshold equal to the class's limiting lux is skipped here and drawn once as the limit
    // line, in its own colour and label.
    for (const double lux : r_.thresholds)
      if (lux != limit) g.levels.push_back({lux, kThresholdColour, reportLux(lux)});
    if (limit)
      g.levels.push_back({*limit, kLimitColour, analysisText(AnalysisTextLimitLine, r_.language, reportLux(*limit))});
    g.luxCaption = analysisText(AnalysisTextLuxAxis, r_.language);
    g.timeCaption = analysisText(AnalysisTextTimeAxis, r_.language);
    g.noValuesText = analysisText(AnalysisTextNoValues, r_.language);
    return drawLogbookGraph(r_.book, g);
  }

  ReportPages& pages_;
  const LogbookReportRequest& r_;
  std::vector<LogSpanStatistics> statistics_;
  std::vector<std::vector<DayExposure>> days_;  // of each meter
};

}  // namespace

QByteArray logbookReportPdf(const LogbookReportRequest& request, std::string* error) {
  const int language = request.language;
  const QString title = q(logbookText(LogbookTextReportTitle, language));
  return pdfInMemory(title + QStringLiteral(" — ") + q(request.fileName), [&](PdfDocument& pdf) {
    ReportPages pages(pdf, q(analysisText(AnalysisTextPage, language, "%1")),
                      q(analysisText(AnalysisTextMadeBy, language, LMV_VERSION_TEXT)));
    // Returning false from the callback abandons the PDF, both when the pages cannot start and
    // when a logbook block cannot be read.
    if (!pages.ok()) return false;
    if (!LogbookReport(pages, request).write(error)) return false;
    pages.finish();
    return true;
  });
}

std::optional<std::string> writeLogbookReport(const std::string& path, const LogbookReportRequest& request) {
  std::string error;
  const QByteArray pdf = logbookReportPdf(request, &error);
  // An empty PDF with an error text means the report could not be written, and that text is
  // returned. Otherwise the result is whatever writePdfFile returns.
  if (pdf.isEmpty() && !error.empty()) return error;
  return writePdfFile(path, pdf);
}

}  // namespace lmv::render
