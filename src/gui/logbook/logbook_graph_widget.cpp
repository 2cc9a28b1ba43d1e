/*
 * Shows a logbook as a chart drawn by the core, and turns mouse, wheel and keys into changes of a
 * TimeView that counts days from the first sample. Every change goes through viewChanged, which
 * marks the cached Drawing stale. drawing() rebuilds the drawing and its note marks only when it
 * is stale or the size has changed, so painting, picture() and note tips share one build. While a
 * shift-drag is under way, selectionChanged is emitted at most once per 50 ms, and once more on
 * release.
 */
#include "gui/logbook/logbook_graph_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "base/utc_time.h"
#include "logbook/logbook.h"
#include "logbook/note_texts.h"
#include "render/drawing_painter.h"

namespace lmv::gui {
namespace {

// n wheel notches give std::pow(0.8, n): two notches up give 0.64, one notch down gives 1.25.
constexpr double kWheelZoom = 0.8;
constexpr double kMillisecondsPerDay = 86400000.0;
// How near the mouse must come to a note's line for its text.
constexpr int kNoteReach = 4;
// A tip shows this much of a long note.
constexpr qsizetype kTipCharacters = 600;

}  // namespace

LogbookGraphWidget::LogbookGraphWidget(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Gives the view its plot's pixel span before any resize event arrives.
  placePlot();
  selectionPending_.setSingleShot(true);
  selectionPending_.setInterval(kSelectionMilliseconds);
  connect(&selectionPending_, &QTimer::timeout, this, &LogbookGraphWidget::selectionChanged);
}

void LogbookGraphWidget::setLogbook(const Logbook* book) {
  book_ = book;
  view_.clear();
  request_.shown.assign(book ? book->meterCount() : 0, true);
  const auto first = book ? book->firstMilliseconds() : std::nullopt;
  // Without a first sample the view stays cleared, so drawing() paints only the no-values text and
  // input that needs bounds is ignored.
  if (first) {
    origin_ = *first;
    // Days run from 0 to the last sample: samples 36 hours apart give bounds of 0 to 1.5.
    view_.setBounds(0.0, static_cast<double>(*book->lastMilliseconds() - *first) / kMillisecondsPerDay);
    view_.showEverything();
  }
  viewChanged();
}

void LogbookGraphWidget::setShown(size_t meter, bool shown) {
  if (meter < request_.shown.size()) request_.shown[meter] = shown;
  viewChanged();
}

void LogbookGraphWidget::setTexts(std::string luxCaption, std::string timeCaption, std::string noValuesText) {
  request_.luxCaption = std::move(luxCaption);
  request_.timeCaption = std::move(timeCaption);
  request_.noValuesText = std::move(noValuesText);
  viewChanged();
}

void LogbookGraphWidget::viewChanged() {
  stale_ = true;
  marks_.clear();  // they point into the logbook's events, which may be read again
  update();
}

int64_t LogbookGraphWidget::utcOf(double days) const {
  // Rounds to the nearest millisecond: day 0.5 gives origin_ + 43200000.
  return origin_ + static_cast<int64_t>(std::llround(days * kMillisecondsPerDay));
}

std::optional<std::pair<int64_t, int64_t>> LogbookGraphWidget::selection() const {
  const auto s = view_.selection();
  if (!s || !book_) return std::nullopt;
  return std::pair{utcOf(s->first), utcOf(s->second)};
}

std::pair<int64_t, int64_t> LogbookGraphWidget::visible() const { return {utcOf(view_.start()), utcOf(view_.end())}; }

PixelRect LogbookGraphWidget::plotArea() const {
  // Uses a copy, so the request that drawing() compares and fills is left untouched.
  LogbookGraphRequest sized = request_;
  sized.width = width();
  sized.height = height();
  return logbookGraphPlot(sized);
}

void LogbookGraphWidget::placePlot() {
  const PixelRect plot = plotArea();
  view_.setPlot(plot.left, plot.right - plot.left);
}

const Drawing& LogbookGraphWidget::drawing() {
  // A size change alone also forces a rebuild, even when stale_ is false.
  if (stale_ || drawing_.width != width() || drawing_.height != height()) {
    request_.width = width();
    request_.height = height();
    request_.selection = selection();
    if (book_ && view_.hasBounds()) {
      const auto [start, end] = visible();
      request_.startMilliseconds = start;
      request_.endMilliseconds = end;
      drawing_ = drawLogbookGraph(*book_, request_);
      // The marks come from the same request as the drawing, so hover tests match what is painted.
      marks_ = logbookNoteMarks(*book_, request_);
    } else {
      marks_.clear();
      Drawing empty(width(), height());
      empty.ops.push_back(DrawOp::fill({0, 0, width(), height()}, kGraphBackground));
      empty.ops.push_back(DrawOp::textIn({0, 0, width(), height()}, request_.noValuesText, TextAlign::Center,
                                         GraphFont::Plain, kGraphBlack, 12));
      drawing_ = std::move(empty);
    }
    stale_ = false;
  }
  return drawing_;
}

QImage LogbookGraphWidget::picture() {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  render::drawDrawing(painter, drawing());
  return image;
}

void LogbookGraphWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  render::drawDrawing(painter, drawing());
  // The dotted focus frame is drawn only on screen and is not part of picture().
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2, Qt::DotLine));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void LogbookGraphWidget::resizeEvent(QResizeEvent* event) {
  placePlot();
  stale_ = true;
  QWidget::resizeEvent(event);
}

void LogbookGraphWidget::wheelEvent(QWheelEvent* event) {
  // angleDelta counts 120 per notch; a high-resolution wheel gives fractions such as 0.25.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0 || !view_.hasBounds()) return;
  view_.zoomAt(event->position().x(), std::pow(kWheelZoom, notches));
  viewChanged();
  event->accept();
}

void LogbookGraphWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Any button takes focus, so keys work after a click; only the left button starts a drag, and
  // only once the view has bounds.
  if (event->button() != Qt::LeftButton || !view_.hasBounds()) return;
  dragFrom_ = event->position().x();
  // Shift is read only at the press and is not checked again while dragging.
  drag_ = event->modifiers() & Qt::ShiftModifier ? Drag::Select : Drag::Pan;
}

void LogbookGraphWidget::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  if (drag_ == Drag::Pan) {
    // Pans by the pixels moved since the last event and then restarts from here, so the steps add
    // up to the whole drag.
    view_.panPixels(x - dragFrom_);
    dragFrom_ = x;
    viewChanged();
  } else if (drag_ == Drag::Select) {
    view_.selectPixels(dragFrom_, x);
    viewChanged();
    // The timer is not restarted while it runs, so listeners hear at most one change per 50 ms
    // while dragging.
    if (!selectionPending_.isActive()) selectionPending_.start();
  }
  const PixelRect plot = plotArea();
  // A time is reported only over the plot's horizontal span; anywhere else gives none.
  const bool inside = book_ && view_.hasBounds() && x >= plot.left && x <= plot.right;
  cursorTime_ = inside ? std::optional<int64_t>(utcOf(view_.timeAt(x))) : std::nullopt;
  emit cursorMoved(cursorTime_);
  const QString tip = drag_ == Drag::None ? noteTipAt(static_cast<int>(std::lround(x))) : QString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    // As plain text: a note's "<b>" is shown, never taken for markup.
    QToolTip::showText(event->globalPosition().toPoint(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), this);
  }
}

QString LogbookGraphWidget::noteTipAt(int x) {
  // Called for its side effect: marks_ is filled only while the drawing is rebuilt.
  drawing();  // the marks of what is shown
  QString tip;
  const int language = noteTexts().language().get();
  for (const NoteMark& mark : marks_) {
    // A mark at 100 matches x from 96 to 104; a span note also matches anywhere between its two
    // ends.
    const bool onLine = std::abs(x - mark.left) <= kNoteReach;
    const bool inSpan = mark.right > mark.left && x >= mark.left && x <= mark.right;
    if (!onLine && !inSpan) continue;
    const LogEvent& note = *mark.note;
    std::string when = localTimeText(note.atMilliseconds, ' ').substr(0, 19);
    if (note.untilMilliseconds) when += " – " + localTimeText(*note.untilMilliseconds, ' ').substr(0, 19);
    // A note whose meter id matches no meter is shown as being for all meters; if ids repeat, the
    // last match wins.
    std::string who = noteText(NoteTextAllMeters, language);
    for (size_t m = 0; book_ && m < book_->meterCount(); ++m)
      if (note.meterId == book_->series(m).meter().id) who = book_->series(m).meter().name;
    QString text = QString::fromStdString(note.text);
    if (text.size() > kTipCharacters) {
      // The rest is counted in code points, so a character outside the BMP counts once and not as
      // two UTF-16 units.
      const qsizetype more = text.mid(kTipCharacters).toUcs4().size();
      text = text.left(kTipCharacters) +
             QString::fromStdString(noteText(NoteTextCut, language, {std::to_string(more)}));
    }
    // Every note that matches x is listed, in marks_ order, with a blank line between notes.
    if (!tip.isEmpty()) tip += QStringLiteral("\n\n");
    tip += QString::number(mark.number) + QStringLiteral(". ") + QString::fromStdString(when + "  [" + who + "]") +
           QStringLiteral("\n") + text;
  }
  return tip;
}

void LogbookGraphWidget::mouseReleaseEvent(QMouseEvent*) {
  if (drag_ == Drag::Select) {
    // Stops the pending timer and announces the final selection at once.
    selectionPending_.stop();
    emit selectionChanged();
  }
  drag_ = Drag::None;
}

void LogbookGraphWidget::leaveEvent(QEvent*) {
  cursorTime_.reset();
  emit cursorMoved(std::nullopt);
}

void LogbookGraphWidget::keyPressEvent(QKeyEvent* event) {
  // Ctrl and Alt combinations, and every key before a logbook has bounds, go to the base handler,
  // which leaves them to the parent.
  if (!view_.hasBounds() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QWidget::keyPressEvent(event);
    return;
  }
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Plus:
    // = shares a key with + on many keyboards, so it zooms in without Shift.
    case Qt::Key_Equal:
      view_.zoomKey(TimeView::kKeyZoom);
      break;
    case Qt::Key_Minus:
    // The Unicode minus sign is treated like the hyphen-minus.
    case 0x2212:
      view_.zoomKey(1 / TimeView::kKeyZoom);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int direction = event->key() == Qt::Key_Left ? -1 : 1;
      if (shift) {
        // Shift with an arrow goes to extendSelection instead of panning, and the result is
        // announced at once, without the timer.
        view_.extendSelection(direction);
        viewChanged();
        emit selectionChanged();
        return;
      }
      view_.panKey(direction);
      break;
    }
    case Qt::Key_Home:
      view_.showEverything();
      break;
    case Qt::Key_Escape:
      // With no selection, Esc is passed on so the window's own handler can close the window; with
      // a selection, Esc only clears it.
      if (!view_.selection()) {
        QWidget::keyPressEvent(event);
        return;
      }
      view_.clearSelection();
      viewChanged();
      emit selectionChanged();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  viewChanged();
  event->accept();
}

}  // namespace lmv::gui
