/*
 * Draws a logbook's meters over a span of time as a list of draw operations, with later operations
 * over earlier ones. A scale is chosen from the highest visible value and the levels. Then come
 * the background, the selection, the value and time axes, one curve per shown meter, the levels,
 * the notes, the legend and the frame, in that order. Each curve keeps at most four points per
 * pixel column through Envelope. It is fed from decoded samples when few fall in a column, or from
 * the blocks' and chunks' kept extremes when many do.
 */
#include "logbook/logbook_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/utc_time.h"
#include "logbook/logbook_notes.h"

namespace lmv {
namespace {

constexpr int kLabelPixels = 11;
constexpr int kCaptionPixels = 12;
constexpr int kTimeLabelWidth = 96;
// A time label's box width: the chosen step puts ticks at least this far apart, and each label is
// centred on its tick in a box this wide.
constexpr int kValueTicks = 5;
// One pixel: the screen's painter strokes it line by line, at every frame.
constexpr float kPen = 1.0f;
constexpr Rgb kSelectionShade{214, 228, 248};
constexpr int64_t kMillisecondsPerDay = 86400000;
// Notes on every meter; a note on one meter takes that meter's colour.
constexpr Rgb kNoteColour{70, 70, 80};
// Height and width of a note's flag triangle; the note's number starts just below it.
constexpr int kFlagPixels = 7;

// Candidate tick spacings in milliseconds, smallest first; steps of 28 days or more are replaced
// by whole months in drawTimeAxis.
constexpr std::array<int64_t, 23> kTimeSteps = {
    1000,     2000,     5000,     10000,     15000,     30000,     60000,     120000,
    300000,   600000,   900000,   1800000,   3600000,   7200000,   10800000,  21600000,
    43200000, 86400000, 172800000, 604800000, 1209600000, 2592000000, 7776000000};

// Meter m takes colour m modulo 8 (see meterColour), so a ninth meter repeats the first colour.
constexpr std::array<Rgb, 8> kMeterColours = {{{210, 30, 30},
                                               {20, 140, 60},
                                               {140, 40, 170},
                                               {0, 140, 150},
                                               {150, 95, 20},
                                               {200, 40, 140},
                                               {30, 50, 140},
                                               {110, 120, 0}}};

// The smallest of 1, 2, 5 or 10 times a power of ten that is at least value. For example, 23.4 has
// power 10: 10 and 20 fall short, so it gives 50. The 1e-9 lets a value that already sits on such
// a step give itself: 20 gives 20, not 50. value must be above zero for log10.
double niceStep(double value) {
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= value * (1 - 1e-9)) return m * power;
  return 10.0 * power;
}

std::string luxLabel(double lux, double step) {
  // Just enough decimals to tell the steps apart: 0 for a step of 1 or more, 1 for 0.5, 0.2 or
  // 0.1, and 2 for 0.05.
  const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, lux);
  return buf;
}

// A width estimate without a font: each ASCII byte counts 0.6 of the pixel size and each UTF-8
// lead byte a full size. Continuation bytes count nothing, so a multi-byte character counts once.
// For example, "lux" at 11 px gives 19.8, which rounds up to 20.
int roughTextWidth(const std::string& text, int pixels) {
  double width = 0;
  for (const unsigned char c : text) {
    if (c < 0x80) width += 0.6 * pixels;
    else if (c >= 0xC0) width += pixels;
  }
  return int(std::ceil(width));
}

// Maps time linearly onto x between start and end, and lux onto y, with 0 on the plot's bottom and
// topLux on its top.
struct Scale {
  PixelRect plot;
  int64_t start = 0, end = 1;
  double topLux = 10.0, luxStep = 2.0;

  double y(double lux) const { return plot.bottom - lux / topLux * (plot.bottom - plot.top); }
  double x(int64_t ms) const {
    return plot.left + static_cast<double>(ms - start) / static_cast<double>(end - start) * (plot.right - plot.left);
  }
  // The pixel column, 0 to width-1, that a time falls in. Times outside the view are clamped onto
  // the edge columns, so callers drop such times themselves.
  int column(int64_t ms) const {
    const int width = plot.right - plot.left;
    const double share = static_cast<double>(ms - start) / static_cast<double>(end - start);
    return std::clamp(int(std::floor(share * width)), 0, width - 1);
  }
  int64_t columnStart(int c) const {
    return start + static_cast<int64_t>(std::floor(static_cast<double>(end - start) * c / (plot.right - plot.left)));
  }
};

// A pixel column's points in the order they came: first, lowest, highest,
// last, as the recording's graph keeps them.
class Envelope {
 public:
  Envelope(const Scale& s, std::vector<PointF>& run) : s_(s), run_(run) {}
  void add(int column, double lux, int64_t ms) {
    // A sample of another column closes the open one, so the samples of a column must come
    // together; a column met again later gets a second set of points.
    if (open_ && column != column_) flush();
    if (!open_) {
      open_ = true;
      column_ = column;
      first_ = last_ = low_ = high_ = lux;
      lowAt_ = highAt_ = ms;
      return;
    }
    last_ = lux;
    if (lux < low_) low_ = lux, lowAt_ = ms;
    if (lux > high_) high_ = lux, highAt_ = ms;
  }
  void flush() {
    if (!open_) return;
    open_ = false;
    const double x = s_.plot.left + column_ + 0.5;
    // The minimum is drawn before the maximum when it came first, so a dip followed by a spike
    // keeps its shape; on a tie, low goes first.
    const bool lowFirst = lowAt_ <= highAt_;
    for (const double lux : {first_, lowFirst ? low_ : high_, lowFirst ? high_ : low_, last_}) {
      const PointF p{x, s_.y(lux)};
      // Equal neighbours are not repeated, so a column with a single sample adds just one point.
      if (run_.empty() || !(run_.back() == p)) run_.push_back(p);
    }
  }

 private:
  const Scale& s_;
  std::vector<PointF>& run_;
  bool open_ = false;
  int column_ = 0;
  double first_ = 0, last_ = 0, low_ = 0, high_ = 0;
  int64_t lowAt_ = 0, highAt_ = 0;
};

class Curve {
 public:
  // Points go through the envelope into run_, and end() strokes the run so far as one polyline and
  // starts a new one; this is how gaps and invalid readings break the line.
  Curve(Drawing& d, const Scale& s, Rgb colour) : d_(d), colour_(colour), envelope_(s, run_) {}
  ~Curve() { end(); }
  void add(int column, double lux, int64_t ms) {
    envelope_.add(column, lux, ms);
    // Set even when deduplication drops the point; drawLogbookGraph uses it to decide whether to
    // show noValuesText.
    drawn_ = true;
  }
  void end() {
    envelope_.flush();
    if (run_.size() == 1) run_.push_back({run_[0].x + 1.0, run_[0].y});  // a lone sample is a short dash
    if (!run_.empty()) d_.polyline(run_, colour_, kPen);
    run_.clear();
  }
  bool drawn() const { return drawn_; }

 private:
  Drawing& d_;
  Rgb colour_;
  std::vector<PointF> run_;
  Envelope envelope_;
  bool drawn_ = false;
};

// Sample by sample, for a view of few samples a column.
void drawDecoded(Curve& curve, const LogSeries& series, size_t a, size_t b, const Scale& s) {
  // previous carries across blocks, so a gap between one block's last sample and the next block's
  // first, judged by stepBetween with the new block's interval, breaks the line.
  std::optional<LogSample> previous;
  for (size_t k = a; k < b; ++k) {
    const auto samples = series.blockSamples(k);
    // A block that cannot be decoded breaks the line and forgets previous, so its neighbours are
    // not joined across it.
    if (!samples) {
      curve.end();
      previous.reset();
      continue;
    }
    const int64_t interval = series.blocks()[k].intervalMilliseconds;
    for (const LogSample& sample : *samples) {
      const LuxReading r = sample.reading();
      // Any reading that is not Valid ends the line as well, and is itself not drawn.
      const bool breaks = r.kind != ReadingKind::Valid ||
                          (previous && stepBetween(*previous, sample, interval).gap);
      if (breaks) curve.end();
      previous = sample;
      // Samples outside the view still set previous, so the first sample inside is judged against
      // its real neighbour.
      if (r.kind != ReadingKind::Valid || sample.utcMilliseconds < s.start || sample.utcMilliseconds > s.end) continue;
      curve.add(s.column(sample.utcMilliseconds), r.lux, sample.utcMilliseconds);
    }
  }
}

// From the kept extremes, for a view of many samples a column.
void drawFromExtremes(Curve& curve, const LogSeries& series, size_t a, size_t b, const Scale& s) {
  const auto& blocks = series.blocks();
  const auto& chunks = series.chunks();
  const auto addIfInView = [&](double lux, int64_t ms) {
    if (ms >= s.start && ms <= s.end) curve.add(s.column(ms), lux, ms);
  };
  int lastColumn = -1;
  for (size_t k = a; k < b; ++k) {
    const LogBlockEntry& e = blocks[k];
    // A gap in a block's lead starts a new line, except for the first block in view, which has
    // nothing drawn before it.
    if (e.lead.gap && k > a) curve.end();
    const int first = s.column(e.firstMilliseconds), last = s.column(e.lastMilliseconds);
    // A column left without a reading between blocks breaks the curve.
    if (lastColumn >= 0 && first > lastColumn + 1) curve.end();
    // The furthest column reached so far, so a block that begins in or next to it continues the
    // line.
    lastColumn = std::max(lastColumn, last);
    // A block that lies in one column and wholly inside the view adds only its two extremes. A
    // block without a minimum adds nothing.
    if (first == last && e.firstMilliseconds >= s.start && e.lastMilliseconds <= s.end) {
      // The whole block in one column: its extremes in the order they came.
      if (!e.summary.minimum) continue;
      const LogExtreme lo = *e.summary.minimum, hi = *e.summary.maximum;
      const bool lowFirst = lo.utcMilliseconds <= hi.utcMilliseconds;
      addIfInView(lowFirst ? lo.lux : hi.lux, lowFirst ? lo.utcMilliseconds : hi.utcMilliseconds);
      addIfInView(lowFirst ? hi.lux : lo.lux, lowFirst ? hi.utcMilliseconds : lo.utcMilliseconds);
      continue;
    }
    // Otherwise each chunk adds its minimum and maximum in time order, at the block's first time
    // plus the stored offsets. Chunks without a reading are skipped, and times outside the view
    // are dropped.
    for (uint32_t c = 0; c < e.chunkCount; ++c) {
      const ChunkExtremes& x = chunks[e.firstChunk + c];
      if (!x.hasReading) continue;
      const int64_t lo = e.firstMilliseconds + x.minOffset, hi = e.firstMilliseconds + x.maxOffset;
      const bool lowFirst = lo <= hi;
      addIfInView(lowFirst ? x.minLux : x.maxLux, lowFirst ? lo : hi);
      addIfInView(lowFirst ? x.maxLux : x.minLux, lowFirst ? hi : lo);
    }
  }
}

void drawValueAxis(Drawing& d, const Scale& s, const LogbookGraphRequest& r) {
  // lround absorbs float error. For example, topLux 250 with step 50 gives labels 0, 50, and so on
  // up to 250. No grid line is drawn at 0, because that is the plot's bottom edge.
  const int ticks = int(std::lround(s.topLux / s.luxStep));
  for (int k = 0; k <= ticks; ++k) {
    const double lux = k * s.luxStep;
    const int y = int(std::lround(s.y(lux)));
    if (k > 0) d.ops.push_back(DrawOp::dotted(s.plot.left + 1, y, s.plot.right, y, kGraphGrid));
    d.ops.push_back(DrawOp::textIn({0, y - 8, s.plot.left - 5, y + 8}, luxLabel(lux, s.luxStep), TextAlign::Right,
                                   GraphFont::Plain, kGraphBlack, kLabelPixels));
  }
  // The lux caption sits above the value labels in the left third; drawLegend stops before
  // reaching it.
  d.ops.push_back(DrawOp::textIn({0, 2, r.width / 3, s.plot.top - 4}, r.luxCaption, TextAlign::Left,
                                 GraphFont::Plain, kGraphBlack, kCaptionPixels));
}

std::string tickText(const CalendarTime& f, int64_t step) {
  char buf[32];
  // Dates for steps of a day or more, seconds only for steps under a minute, and hours and minutes
  // otherwise.
  if (step >= kMillisecondsPerDay)
    std::snprintf(buf, sizeof buf, "%02d/%02d", f.month, f.day);
  else if (step < 60000)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", f.hour, f.minute, f.second);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d", f.hour, f.minute);
  return buf;
}

void drawTimeAxis(Drawing& d, const Scale& s, const LogbookGraphRequest& r) {
  const int captionTop = r.height - kCaptionPixels - 6;
  d.ops.push_back(DrawOp::textIn({s.plot.left, captionTop, s.plot.right, r.height - 2}, r.timeCaption,
                                 TextAlign::Center, GraphFont::Plain, kGraphBlack, kCaptionPixels));
  const double span = static_cast<double>(s.end - s.start);
  const double plotWidth = s.plot.right - s.plot.left;
  // Takes the first listed step whose ticks fall at least kTimeLabelWidth apart. For example, a
  // 600 px plot over one hour gives 50 px for 300000 ms and 100 px for 600000 ms, so ticks come
  // every ten minutes. Past the list, the step doubles until it fits.
  int64_t step = kTimeSteps.back();
  for (const int64_t candidate : kTimeSteps) {
    if (plotWidth * static_cast<double>(candidate) / span >= kTimeLabelWidth) {
      step = candidate;
      break;
    }
  }
  while (plotWidth * static_cast<double>(step) / span < kTimeLabelWidth) step *= 2;
  // Ticks on whole steps from the local midnight before the view (days
  // counted in whole local days, so that a change of daylight saving time
  // keeps them on midnight).
  const auto midnight = localMidnightAtOrBefore(s.start);
  // Without a local midnight, no ticks or labels are drawn; the caption is already pushed.
  if (!midnight) return;
  std::optional<CalendarTime> previous;
  std::vector<int64_t> ticks;
  if (step < kMillisecondsPerDay) {
    // Each tick loop stops after 400 ticks, whatever the span.
    for (int64_t t = *midnight; t <= s.end && ticks.size() < 400; t += step)
      if (t >= s.start) ticks.push_back(t);
  } else if (step < 28 * kMillisecondsPerDay) {
    const int days = static_cast<int>(step / kMillisecondsPerDay);
    for (auto t = midnight; t && *t <= s.end && ticks.size() < 400; t = localMidnightAfterDays(*t, days))
      if (*t >= s.start) ticks.push_back(*t);
  } else {
    // Months from the first of one: a quarter and a half year a tick where
    // they have room.
    int months = 1;
    for (const int m : {1, 2, 3, 6, 12, 24, 60}) {
      months = m;
      // 30.44 days is an average month length, used only to judge whether labels have room.
      if (plotWidth * 30.44 * kMillisecondsPerDay * m / span >= kTimeLabelWidth) break;
    }
    // step becomes a rough month length, so tickText writes dates and the row below the labels
    // shows years.
    step = months * 30 * kMillisecondsPerDay;
    for (auto t = localMonthStartAfter(*midnight, 0); t && *t <= s.end && ticks.size() < 400;
         t = localMonthStartAfter(*t, months))
      if (*t >= s.start) ticks.push_back(*t);
  }
  for (const int64_t t : ticks) {
    const auto f = localFieldsOf(t);
    if (!f) continue;
    const int x = int(std::lround(s.x(t)));
    d.ops.push_back(DrawOp::line(x, s.plot.bottom, x, s.plot.bottom + 4, kGraphFrame));
    if (x > s.plot.left && x < s.plot.right) d.ops.push_back(DrawOp::dotted(x, s.plot.top, x, s.plot.bottom, kGraphGrid));
    // Labels near the edges are shifted to stay inside the picture, not centred on their tick.
    const int left = std::clamp(x - kTimeLabelWidth / 2, 0, r.width - kTimeLabelWidth);
    const int top = s.plot.bottom + 5;
    d.ops.push_back(DrawOp::textIn({left, top, left + kTimeLabelWidth, top + 14}, tickText(*f, step),
                                   TextAlign::Center, GraphFont::Plain, kGraphBlack, kLabelPixels));
    // Below a day, the date is written under the first tick and under each tick of a new day. At a
    // day or more, the year is written under the first tick and under each new year.
    if (step < kMillisecondsPerDay &&
        (!previous || previous->day != f->day || previous->month != f->month || previous->year != f->year)) {
      char date[24];
      std::snprintf(date, sizeof date, "%04d/%02d/%02d", f->year, f->month, f->day);
      d.ops.push_back(DrawOp::textIn({left, top + 14, left + kTimeLabelWidth, top + 28}, date, TextAlign::Center,
                                     GraphFont::Plain, kGraphBlack, kLabelPixels));
    } else if (step >= kMillisecondsPerDay && (!previous || previous->year != f->year)) {
      d.ops.push_back(DrawOp::textIn({left, top + 14, left + kTimeLabelWidth, top + 28}, std::to_string(f->year),
                                     TextAlign::Center, GraphFont::Plain, kGraphBlack, kLabelPixels));
    }
    previous = f;
  }
}

void drawLegend(Drawing& d, const Scale& s, const Logbook& book, const LogbookGraphRequest& r) {
  int right = s.plot.right;
  // Names are laid out from the plot's right edge leftward, last meter first, so they read in
  // meter order left to right. Once the next name would reach the left third, it and all names
  // before it are left out. Each name counts at most 220 px, plus the swatch and spacing.
  for (size_t m = book.meterCount(); m-- > 0;) {
    if (m < r.shown.size() && !r.shown[m]) continue;
    const std::string& name = book.series(m).meter().name;
    const int width = std::min(roughTextWidth(name, kLabelPixels), 220) + 26;
    const int left = right - width;
    if (left < r.width / 3) break;
    const int y = s.plot.top / 2 + 1;
    d.ops.push_back(DrawOp::fill({left, y - 1, left + 16, y + 2}, meterColour(m)));
    d.ops.push_back(DrawOp::textIn({left + 20, y - 8, right, y + 8}, name, TextAlign::Left, GraphFont::Plain,
                                   kGraphBlack, kLabelPixels));
    right = left - 8;
  }
}

// The levels drawn as the recording's graph draws them: labels beside the
// plot, never over the curves.
SpanGraphRequest levelRequest(const LogbookGraphRequest& r) {
  SpanGraphRequest request;
  request.width = r.width;
  request.height = r.height;
  request.levels = r.levels;
  return request;
}

void drawLevels(Drawing& d, const Scale& s, const LogbookGraphRequest& r) {
  SpanGraphScale scale;
  scale.plot = s.plot;
  scale.topLux = s.topLux;
  scale.luxStep = s.luxStep;
  std::vector<GraphLevel> shown;
  // Only levels at or below topLux are passed on to be drawn.
  for (const GraphLevel& level : r.levels)
    if (level.lux <= s.topLux) shown.push_back(level);
  SpanGraphRequest request = levelRequest(r);
  request.levels = std::move(shown);
  drawGraphLevels(d, scale, request);
}

Rgb noteColour(const Logbook& book, const LogEvent& note) {
  // A note whose meterId matches a meter of the book takes that meter's colour; any other note
  // takes kNoteColour.
  for (size_t m = 0; m < book.meterCount(); ++m)
    if (note.meterId == book.series(m).meter().id) return meterColour(m);
  return kNoteColour;
}

void drawNotes(Drawing& d, const Logbook& book, const LogbookGraphRequest& r, const PixelRect& p) {
  // Numbers of marks close together go one under the other.
  int lastLabel = INT32_MIN / 2;
  int labelRow = 0;
  for (const NoteMark& mark : logbookNoteMarks(book, r)) {
    const Rgb colour = noteColour(book, *mark.note);
    const int x = std::clamp(mark.left, p.left, p.right);
    // A note whose end comes after its start gets a band along the top, clipped to the plot and at
    // least one pixel wide, plus a dotted line at its end when the end is in view.
    if (mark.right > mark.left) {
      const int right = std::clamp(mark.right, p.left, p.right);
      d.ops.push_back(DrawOp::fill({x, p.top + 1, std::max(right, x + 1), p.top + 4}, colour));
      if (mark.right <= p.right) d.ops.push_back(DrawOp::dotted(right, p.top, right, p.bottom, colour));
    }
    if (mark.left < p.left) continue;  // begun before the view: its band only
    d.ops.push_back(DrawOp::line(x, p.top, x, p.bottom, colour));
    const PointF flag[] = {{x + 0.5, static_cast<double>(p.top)},
                           {x + 0.5 + kFlagPixels, p.top + kFlagPixels / 2.0},
                           {x + 0.5, static_cast<double>(p.top + kFlagPixels)}};
    d.polygon(flag, colour);
    // At most four rows: a crowd of notes does not run down the plot.
    labelRow = x - lastLabel < 6 * static_cast<int>(std::to_string(mark.number).size()) + 4 ? (labelRow + 1) % 4 : 0;
    lastLabel = x;
    const int labelTop = p.top + kFlagPixels + labelRow * 12;
    d.ops.push_back(DrawOp::textIn({x + 2, labelTop, x + 40, labelTop + 14},
                                   std::to_string(mark.number), TextAlign::Left, GraphFont::Plain, colour,
                                   kLabelPixels));
  }
}

}  // namespace

std::vector<std::pair<const LogEvent*, int>> numberedNotes(const Logbook& book) {
  std::vector<std::pair<const LogEvent*, int>> out;
  // Notes are numbered 1, 2, 3 in the order book.events() holds them, counting every note whether
  // shown or not, so a note keeps its number in every view.
  for (const LogEvent& e : book.events())
    if (isNote(e)) out.emplace_back(&e, static_cast<int>(out.size()) + 1);
  return out;
}

std::vector<NoteMark> logbookNoteMarks(const Logbook& book, const LogbookGraphRequest& r) {
  std::vector<NoteMark> marks;
  // Returns no marks when notes are turned off. Otherwise it keeps notes that touch the view and
  // have no meter or a shown meter; meters beyond r.shown's size count as shown.
  if (!r.notes) return marks;
  Scale s;
  s.plot = logbookGraphPlot(r);
  s.start = r.startMilliseconds;
  s.end = std::max(r.endMilliseconds, r.startMilliseconds + 1);
  std::vector<int64_t> shown;
  for (size_t m = 0; m < book.meterCount(); ++m)
    if (m >= r.shown.size() || r.shown[m]) shown.push_back(book.series(m).meter().id);
  const auto pixel = [&](int64_t ms) {
    // x is clamped a million pixels past the plot before it becomes an int, so far-off times
    // cannot overflow.
    return static_cast<int>(std::floor(std::clamp(s.x(ms), s.plot.left - 1.0e6, s.plot.right + 1.0e6)));
  };
  for (const auto& [note, number] : numberedNotes(book)) {
    // A note without an until time has its end at its start, so both of its pixels are equal and
    // no band is drawn.
    const int64_t end = note->untilMilliseconds.value_or(note->atMilliseconds);
    if (end < s.start || note->atMilliseconds > s.end) continue;
    if (note->meterId && std::find(shown.begin(), shown.end(), *note->meterId) == shown.end()) continue;
    marks.push_back({note, number, pixel(note->atMilliseconds), pixel(end)});
  }
  return marks;
}

Rgb meterColour(size_t meter) { return kMeterColours[meter % kMeterColours.size()]; }

// The plot depends only on width, height and levels, through the span graph's layout.
PixelRect logbookGraphPlot(const LogbookGraphRequest& request) { return spanGraphPlot(levelRequest(request)); }

Drawing drawLogbookGraph(const Logbook& book, const LogbookGraphRequest& r) {
  Drawing d(r.width, r.height);
  Scale s;
  s.plot = logbookGraphPlot(r);
  s.start = r.startMilliseconds;
  // An end at or before the start becomes start + 1 ms, so the scale never divides by zero.
  s.end = std::max(r.endMilliseconds, r.startMilliseconds + 1);
  const auto shown = [&](size_t m) { return m >= r.shown.size() || r.shown[m]; };
  // For example, a highest value of 234 gives step niceStep(46.8) = 50 and top ceil(4.68)×50 =
  // 250. With no value and no level, 10 gives step 2 and top 10.
  double highest = 0.0;
  for (size_t m = 0; m < book.meterCount(); ++m) {
    if (!shown(m)) continue;
    const LogSummary visible = book.series(m).summary(s.start, s.end);
    if (visible.maximum) highest = std::max(highest, visible.maximum->lux);
  }
  for (const GraphLevel& level : r.levels) highest = std::max(highest, level.lux);
  if (!(highest > 0.0)) highest = 10.0;
  s.luxStep = niceStep(highest / kValueTicks);
  s.topLux = std::ceil(highest / s.luxStep - 1e-9) * s.luxStep;

  d.ops.push_back(DrawOp::fill({0, 0, r.width, r.height}, kGraphBackground));
  // The selection is filled before the grid and the curves, so they are drawn over it.
  if (r.selection) {
    const int left = std::clamp(int(std::floor(s.x(r.selection->first))), s.plot.left, s.plot.right);
    const int right = std::clamp(int(std::ceil(s.x(r.selection->second))), s.plot.left, s.plot.right);
    if (right >= left)
      d.ops.push_back(DrawOp::fill({left, s.plot.top, std::max(right, left + 1), s.plot.bottom}, kSelectionShade));
  }
  drawValueAxis(d, s, r);
  drawTimeAxis(d, s, r);
  const int width = s.plot.right - s.plot.left;
  bool any = false;
  for (size_t m = 0; m < book.meterCount(); ++m) {
    if (!shown(m)) continue;
    const LogSeries& series = book.series(m);
    const auto [a, b] = series.blocksMeeting(s.start, s.end);
    if (a >= b) continue;
    uint64_t samples = 0;
    for (size_t k = a; k < b; ++k) samples += series.blocks()[k].samples;
    Curve curve(d, s, meterColour(m));
    // The count is of whole blocks, including any parts outside the view, compared against
    // kDecodedColumnSamples per pixel column.
    if (samples <= static_cast<uint64_t>(width) * kDecodedColumnSamples) {
      drawDecoded(curve, series, a, b, s);
    } else {
      drawFromExtremes(curve, series, a, b, s);
    }
    curve.end();
    any = any || curve.drawn();
  }
  if (!any)
    d.ops.push_back(DrawOp::textIn(s.plot, r.noValuesText, TextAlign::Center, GraphFont::Plain, kGraphBlack,
                                   kCaptionPixels));
  // Levels, notes, legend and frame come after the curves, so they are drawn over them.
  drawLevels(d, s, r);
  drawNotes(d, book, r, s.plot);
  drawLegend(d, s, book, r);
  const PixelRect& p = s.plot;
  d.ops.push_back(DrawOp::line(p.left, p.top, p.right, p.top, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.top, p.right, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.right, p.bottom, p.left, p.bottom, kGraphFrame));
  d.ops.push_back(DrawOp::line(p.left, p.bottom, p.left, p.top, kGraphFrame));
  return d;
}

}  // namespace lmv
